/*
 * Parses the benchmark programs' own options, passes the rest of the command line to Google
 * Benchmark, and generates and loads standards on demand. Standard and Loaded go through one
 * function-local Standards object whose maps cache a result per record count, so a size is written
 * and loaded once however many benchmarks ask for it. TakeOptions has to run before Run, because
 * Run returns 1 when a flag is left that Google Benchmark does not know.
 */
#include "BenchSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

// The generated standards, each in a directory of its own, removed at exit.
class Standards {
  public:
    ~Standards() {
        std::error_code ignored;
        if (!m_root.empty()) std::filesystem::remove_all(m_root, ignored);
    }

    const Generated& Get(std::size_t records) {
        auto it = m_generated.find(records);
        if (it != m_generated.end()) return it->second;
        Generated g;
        g.dir = Root() + "/" + std::to_string(records);
        testing_support::StandardShape shape;
        shape.records = records;
        g.bytes = testing_support::WriteStandard(g.dir, shape);
        // Map nodes do not move when others are inserted, so references handed out earlier stay
        // valid as more sizes are added. If writing the files throws, nothing is cached for that
        // size.
        return m_generated.emplace(records, g).first->second;
    }

    const testing_support::LoadedStandard& Load(std::size_t records) {
        auto it = m_loaded.find(records);
        if (it != m_loaded.end()) return *it->second;
        auto loaded = std::make_unique<testing_support::LoadedStandard>();
        if (!loaded->Load(Get(records).dir))
            throw std::runtime_error("the generated standard did not load");
        return *m_loaded.emplace(records, std::move(loaded)).first->second;
    }

  private:
    const std::string& Root() {
        if (m_root.empty()) {
            const char* base = std::getenv("TMPDIR");
            std::string pattern =
                std::string(base && *base ? base : "/tmp") + "/cadxmlcfg-bench-XXXXXX";
            // mkdtemp replaces the six X characters in place. m_root is set only after that
            // succeeds, so the destructor has either a real directory to remove or nothing.
            if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
            m_root = pattern;
        }
        return m_root;
    }

    std::string m_root;
    std::map<std::size_t, Generated> m_generated;
    std::map<std::size_t, std::unique_ptr<testing_support::LoadedStandard>> m_loaded;
};

Standards& TheStandards() {
    static Standards standards;
    return standards;
}

[[noreturn]] void BadArgument(const char* argument) {
    std::fprintf(stderr, "bad argument %s (--sizes=N[,N...], --repetitions=N, --quick)\n",
                 argument);
    std::exit(2);
}

std::vector<std::size_t> ParseSizes(const char* argument) {
    std::vector<std::size_t> sizes;
    // For --sizes=1000,20000 the scan starts behind the 8 characters of the flag; strtoull stops
    // at the comma, 1000 is stored and p moves on to 20000. A zero, or an empty entry as in
    // 1000,,20000, ends the program with code 2.
    for (const char* p = argument + 8; *p;) {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(p, &end, 10);
        if (end == p || n == 0 || (*end && *end != ',')) BadArgument(argument);
        sizes.push_back(static_cast<std::size_t>(n));
        p = *end ? end + 1 : end;
    }
    if (sizes.empty()) BadArgument(argument);
    return sizes;
}

}  // namespace

Options TakeOptions(int& argc, char**& argv, const std::vector<std::size_t>& defaultSizes) {
    // Static because the caller's argv points into this vector's storage after the return; a
    // second call would overwrite it.
    static std::vector<char*> kept;
    static char minTime[] = "--benchmark_min_time=0";
    Options options;
    options.sizes = defaultSizes;
    bool sizesGiven = false, repetitionsGiven = false;
    kept.assign(argv, argv + 1);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            options.quick = true;
        } else if (std::strncmp(argv[i], "--repetitions=", 14) == 0) {
            options.repetitions = std::atoi(argv[i] + 14);
            if (options.repetitions < 1) BadArgument(argv[i]);
            repetitionsGiven = true;
        } else if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
            options.sizes = ParseSizes(argv[i]);
            sizesGiven = true;
        } else {
            kept.push_back(argv[i]);
        }
    }
    if (options.quick) {
        // Keeps the first default, so callers list their smallest size first.
        if (!sizesGiven) options.sizes.resize(1);
        if (!repetitionsGiven) options.repetitions = 1;
        // Before the caller's own flags, so that an explicit --benchmark_min_time still wins.
        kept.insert(kept.begin() + 1, minTime);
    }
    kept.push_back(nullptr);
    // The terminating null belongs to argv but is not counted in argc.
    argc = static_cast<int>(kept.size()) - 1;
    argv = kept.data();
    return options;
}

int Run(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

const Generated& Standard(std::size_t records) { return TheStandards().Get(records); }

const testing_support::LoadedStandard& Loaded(std::size_t records) {
    return TheStandards().Load(records);
}

}  // namespace bench
