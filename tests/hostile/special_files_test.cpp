// Things that are not regular files in place of a definition file: none may block the caller,
// be read without end, or load.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "hostile/HostileLoad.h"
#include "support/TempDir.h"

namespace {

// Keeps a FIFO open for writing and fills it for as long as the object lives, so a reader of
// it would never meet its end.
class EndlessWriter {
  public:
    explicit EndlessWriter(const std::string& fifo) {
        // O_RDWR opens a FIFO without waiting for a reader.
        m_fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0) return;
        m_thread = std::thread([this] {
            const std::string chunk = "<CADLogicSet.Root>" + std::string(4000, ' ');
            while (!m_stop.load()) {
                if (::write(m_fd, chunk.data(), chunk.size()) < 0) ::usleep(1000);
            }
        });
    }
    ~EndlessWriter() {
        m_stop.store(true);
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Ready() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST(SpecialFiles, NoneBlocksNoneLoads) {
    testing_support::TempDir dir;
    const std::string valid = "<CADLogicSet.Root><L ID='a'/></CADLogicSet.Root>";

    const struct {
        const char* name;
        std::function<std::string()> make;  // gives the path to load
    } cases[] = {
        {"FIFO without a writer",
         [&] {
             const std::string p = dir.File("fifo.xml");
             return ::mkfifo(p.c_str(), 0600) == 0 ? p : "";
         }},
        {"directory",
         [&] {
             const std::string p = dir.File("dir.xml");
             return ::mkdir(p.c_str(), 0700) == 0 ? p : "";
         }},
        {"dangling symbolic link",
         [&] {
             const std::string p = dir.File("dangling.xml");
             return ::symlink(dir.File("nowhere.xml").c_str(), p.c_str()) == 0 ? p : "";
         }},
        {"symbolic link loop",
         [&] {
             const std::string p = dir.File("loop.xml");
             return ::symlink(p.c_str(), p.c_str()) == 0 ? p : "";
         }},
        {"link to an endless device (/dev/zero)",
         [&] {
             const std::string p = dir.File("zero.xml");
             return ::symlink("/dev/zero", p.c_str()) == 0 ? p : "";
         }},
        {"file without read permission",
         [&] {
             const std::string p = dir.Write("secret.xml", valid);
             return ::chmod(p.c_str(), 0) == 0 ? p : "";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make();
        ASSERT_FALSE(path.empty()) << "fixture";
        if (std::string(c.name) == "file without read permission" && ::geteuid() == 0) {
            std::printf("[ hostile  ] %-52s skipped: root reads every file\n", c.name);
            continue;
        }
        const hostile::Outcome o = hostile::LoadRules(path);
        hostile::Report(c.name, o);
        hostile::ExpectOutcome(o, false, {});
    }

    // A FIFO that a writer keeps filling: reading it would never end.
    const std::string fed = dir.File("fed.xml");
    ASSERT_EQ(::mkfifo(fed.c_str(), 0600), 0);
    EndlessWriter writer(fed);
    ASSERT_TRUE(writer.Ready());
    const hostile::Outcome o = hostile::LoadRules(fed);
    hostile::Report("FIFO that a writer keeps filling", o);
    hostile::ExpectOutcome(o, false, {});
}

}  // namespace
