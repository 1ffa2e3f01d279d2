// A definition file must not make the library read or fetch anything else: external entities,
// an external DTD, an external parameter entity and XInclude name a local file or a network
// address. The files they name are watched with inotify and the address is a listening socket
// of the test, so an open or a connection attempt is seen, whatever the outcome of the load.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "hostile/HostileLoad.h"
#include "support/TempDir.h"

namespace {

const char kSecret[] = "SECRET-7f3a9c";

// Counts opens and reads of anything in a directory.
class DirectoryWatch {
  public:
    explicit DirectoryWatch(const std::string& dir)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0) m_watch = ::inotify_add_watch(m_fd, dir.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~DirectoryWatch() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Ready() const { return m_fd >= 0 && m_watch >= 0; }
    /// The number of events since the last call.
    int Events() const {
        alignas(inotify_event) char buffer[4096];
        int events = 0;
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) return events;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                ++events;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }

  private:
    int m_fd;
    int m_watch = -1;
};

// A TCP listener on the loopback address; a connection attempt waits in its backlog.
class Listener {
  public:
    Listener() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_fd, 16) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
            return;
        m_port = ntohs(addr.sin_port);
    }
    ~Listener() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Ready() const { return m_port != 0; }
    std::string Url(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/" + name;
    }
    /// The number of connection attempts since the last call.
    int Connections() const {
        int n = 0;
        for (int c; (c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++n) ::close(c);
        return n;
    }

  private:
    int m_fd;
    int m_port = 0;
};

// Loads every case and checks its outcome, that the secret never got in, and that nothing
// outside was opened or contacted.
void CheckEveryCase(const char* prefix) {
    testing_support::TempDir dir;
    // The files a document names live beside, not in, the directory of the documents, so the
    // loader's own open of a document is not seen as an open of a named file.
    const std::string secret = dir.Write("outside/secret.txt", kSecret);
    const std::string dtd =
        dir.Write("outside/rules.dtd", std::string("<!ENTITY y '") + kSecret +
                                           "'><!ATTLIST L ID CDATA '" + kSecret + "'>");
    DirectoryWatch watch(dir.File("outside"));
    Listener listener;
    ASSERT_TRUE(watch.Ready());
    ASSERT_TRUE(listener.Ready());
    int index = 0;
    for (const hostile::Case& c : hostile::ExternalCases()) {
        SCOPED_TRACE(c.name);
        const std::string content = hostile::Replace(
            hostile::Replace(hostile::Replace(c.content, "@FILE@", secret), "@DTD@", dtd), "@URL@",
            listener.Url("x"));
        const std::string path = dir.Write("docs/case" + std::to_string(index++) + ".xml", content);
        const hostile::Outcome o = hostile::LoadRules(path);
        hostile::Report((prefix + std::string(c.name)).c_str(), o);
        hostile::ExpectOutcome(o, c.loads, c.rules);
        EXPECT_EQ(o.allText.find(kSecret), std::string::npos);
        EXPECT_EQ(watch.Events(), 0) << "a named file was opened or read";
        EXPECT_EQ(listener.Connections(), 0) << "the network address was contacted";
    }
}

TEST(ExternalReferences, NothingIsReadOrFetchedAndNothingOfItGetsIn) { CheckEveryCase(""); }

// A host that parses documents of its own may have changed libxml2's process-wide defaults
// (they are per thread, so this thread's are the loader's): substituting entities, loading
// the external subset, validating, dropping blank text. None of it may reach the loader.
TEST(ExternalReferences, TheHostsLibxml2DefaultsChangeNothing) {
    const int substitute = xmlSubstituteEntitiesDefault(1);
    const int keepBlanks = xmlKeepBlanksDefault(0);
    const int loadSubset = xmlLoadExtDtdDefaultValue;
    const int validate = xmlDoValidityCheckingDefaultValue;
    xmlLoadExtDtdDefaultValue = XML_DETECT_IDS | XML_COMPLETE_ATTRS;
    xmlDoValidityCheckingDefaultValue = 1;
    CheckEveryCase("host defaults: ");
    xmlSubstituteEntitiesDefault(substitute);
    xmlKeepBlanksDefault(keepBlanks);
    xmlLoadExtDtdDefaultValue = loadSubset;
    xmlDoValidityCheckingDefaultValue = validate;
}

}  // namespace
