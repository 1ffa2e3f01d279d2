// Loading: each definition file and the whole standard through the library, beside libxml2's
// own parse of the same files into a document (xmlReadFile, then xmlFreeDoc) in the same run;
// and the memory a loaded standard adds to a process of its own, against the size of its files.
//
// Names: load/<file|standard>/<library|libxml2>/<records>, load-paired/standard/library/<records>
// (both in turn, with their ratio as a counter) and memory/standard/library/<records>.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"

namespace {

using testing_support::LoadedStandard;

// The options the library parses with, so that both sides do the same work.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

bench::Options g_options;

std::size_t Size(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

benchmark::internal::Benchmark* Sized(benchmark::internal::Benchmark* b) {
    for (const std::size_t n : g_options.sizes) b->Arg(static_cast<long>(n));
    return b->Unit(benchmark::kMillisecond);
}

std::uintmax_t FileSize(const std::string& path) { return std::filesystem::file_size(path); }

// A fresh definition object loading one file; its records are freed outside the timing, since
// they are what loading leaves behind.
// Each load benchmark starts from a settled heap: glibc consolidates the blocks of a freed
// document at the next large allocation, and the previous benchmark's largest document would
// otherwise be paid for by the first iteration here.
void Settle() { malloc_trim(0); }

template <class Def>
void LoadFile(benchmark::State& state, const std::string& path) {
    Settle();
    for (auto _ : state) {
        auto def = std::make_unique<Def>();
        if (!def->Load(path)) state.SkipWithError("the file did not load");
        state.PauseTiming();
        def.reset();
        state.ResumeTiming();
    }
}

void ParseFile(benchmark::State& state, const std::string& path) {
    Settle();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, kParseOptions);
        if (!doc) state.SkipWithError("libxml2 did not parse the file");
        xmlFreeDoc(doc);
    }
}

struct File {
    const char* name;
    void (*load)(benchmark::State&, const std::string&);
};

const File kFiles[] = {
    {"CADLayerSet.xml", LoadFile<CLayerDef>},
    {"CADCheckItemSet.xml", LoadFile<CCheckItemDef>},
    {"CADLogicSet.xml", LoadFile<CEntLogicDef>},
    {"CADEntAttrSet.xml", LoadFile<CEntAttrDef>},
    {"CADEntSet.xml", LoadFile<CEntDef>},
    {"CADLayerToEntSet.xml", LoadFile<CLayerToEntDef>},
    {"CADCmdEntIDMap.xml", LoadFile<CCmdEntIdMapDef>},
    {"CADtoGISDef.xml", LoadFile<CCADtoGISDef>},
    {"GISAttDef.xml", LoadFile<CGisEntAttrDef>},
    {"GISLayerDef.xml", LoadFile<CGisLayerDef>},
    {"CADEntSubjectSet.xml", LoadFile<CCadSubjectDef>},
};

// libxml2 alone parsing every file of the standard and freeing each document.
void ParseStandard(benchmark::State& state, const std::string& dir) {
    for (const std::string& name : testing_support::StandardFileNames()) {
        xmlDocPtr doc = xmlReadFile((dir + "/" + name).c_str(), nullptr, kParseOptions);
        if (!doc) state.SkipWithError("libxml2 did not parse a file");
        xmlFreeDoc(doc);
    }
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Memory in use, as it stands (the heap is not trimmed): the allocator's bytes in use (small
// blocks, and the blocks it maps for large requests such as a file's records) and the resident
// set of the process.
struct Usage {
    double heap = 0;
    double resident = 0;
};

Usage Now() {
    const struct mallinfo2 info = mallinfo2();
    Usage u;
    u.heap = static_cast<double>(info.uordblks + info.hblkhd);
    unsigned long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lu %lu", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    u.resident = static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
    return u;
}

// The memory of a loaded standard is measured in a process of its own that does nothing else:
// in the benchmark's process the heap that generating the files left free would take the
// records in without growing. The process loads a small standard first, so that the code of
// both libraries is paged in, then the standard, and prints what the second load added.
constexpr const char* kMemoryOf = "--memory-of=";
constexpr const char* kWarmUp = "--warm-up=";

int MeasureMemory(const std::string& dir, const std::string& warmUp) {
    xmlInitParser();
    if (auto warm = std::make_unique<LoadedStandard>(); !warm->Load(warmUp)) return 1;
    const Usage before = Now();
    auto loaded = std::make_unique<LoadedStandard>();
    if (!loaded->Load(dir)) return 1;
    const Usage after = Now();
    std::printf("%.0f %.0f\n", after.heap - before.heap, after.resident - before.resident);
    return 0;
}

// Runs this program in the mode above and reads what it printed; false when it failed.
bool MemoryOfStandard(const std::string& dir, const std::string& warmUp, Usage& added) {
    int out[2];
    if (::pipe(out) != 0) return false;
    const std::string memoryOf = kMemoryOf + dir, warm = kWarmUp + warmUp;
    char* const args[] = {const_cast<char*>("cadxmlcfg_bench_load"),
                          const_cast<char*>(memoryOf.c_str()), const_cast<char*>(warm.c_str()),
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return false;
    return std::sscanf(text.c_str(), "%lf %lf", &added.heap, &added.resident) == 2;
}

void Memory(benchmark::State& state) {
    const bench::Generated& g = bench::Standard(Size(state));
    const bench::Generated& small = bench::Standard(10);
    for (auto _ : state) {
        Usage added;
        if (!MemoryOfStandard(g.dir, small.dir, added)) {
            state.SkipWithError("the memory of the standard could not be measured");
            break;
        }
        const double files = static_cast<double>(g.bytes);
        state.counters["files_MB"] = files / 1e6;
        state.counters["heap_MB"] = added.heap / 1e6;
        state.counters["rss_MB"] = added.resident / 1e6;
        state.counters["heap_ratio"] = added.heap / files;
        state.counters["rss_ratio"] = added.resident / files;
    }
}

// The library and libxml2 alone taking turns in the same iterations, so that a machine whose
// speed drifts during the run slows both alike; the ratio of their sums decides the loading
// target.
void Paired(benchmark::State& state) {
    const bench::Generated& g = bench::Standard(Size(state));
    double library = 0, parse = 0;
    std::uint64_t round = 0;
    // One untimed turn of each first: at the larger sizes a repetition is a single round,
    // and whichever went first would pay alone for the memory the process takes from the
    // system.
    Settle();
    if (auto warm = std::make_unique<LoadedStandard>(); !warm->Load(g.dir))
        state.SkipWithError("the standard did not load");
    ParseStandard(state, g.dir);
    for (auto _ : state) {
        // Each goes first every other round.
        for (const bool libraryTurn : {round % 2 == 0, round % 2 != 0}) {
            const auto start = std::chrono::steady_clock::now();
            if (libraryTurn) {
                auto loaded = std::make_unique<LoadedStandard>();
                if (!loaded->Load(g.dir)) state.SkipWithError("the standard did not load");
                library += Since(start);
                state.PauseTiming();
                loaded.reset();
                state.ResumeTiming();
            } else {
                ParseStandard(state, g.dir);
                parse += Since(start);
            }
        }
        ++round;
    }
    state.counters["library_s"] = library / static_cast<double>(state.iterations());
    state.counters["libxml2_s"] = parse / static_cast<double>(state.iterations());
    state.counters["ratio"] = library / parse;
}

void RegisterAll() {
    Sized(benchmark::RegisterBenchmark("memory/standard/library", Memory))->Iterations(1);

    Sized(benchmark::RegisterBenchmark("load/standard/library", [](benchmark::State& state) {
        const bench::Generated& g = bench::Standard(Size(state));
        Settle();
        for (auto _ : state) {
            auto loaded = std::make_unique<LoadedStandard>();
            if (!loaded->Load(g.dir)) state.SkipWithError("the standard did not load");
            state.PauseTiming();
            loaded.reset();
            state.ResumeTiming();
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g.bytes));
    }));
    Sized(benchmark::RegisterBenchmark("load/standard/libxml2", [](benchmark::State& state) {
        const bench::Generated& g = bench::Standard(Size(state));
        Settle();
        for (auto _ : state) ParseStandard(state, g.dir);
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g.bytes));
    }));

    auto* paired = Sized(benchmark::RegisterBenchmark("load-paired/standard/library", Paired));
    paired->Repetitions(g_options.repetitions);
    // Time for both orders to come round at the middle sizes.
    if (!g_options.quick) paired->MinTime(5);

    for (const File& file : kFiles) {
        const std::string name = file.name;
        const auto load = file.load;
        Sized(benchmark::RegisterBenchmark(
            ("load/" + name + "/library").c_str(), [name, load](benchmark::State& state) {
                const std::string path = bench::Standard(Size(state)).dir + "/" + name;
                load(state, path);
                state.SetBytesProcessed(
                    static_cast<std::int64_t>(state.iterations() * FileSize(path)));
            }));
        Sized(benchmark::RegisterBenchmark(
            ("load/" + name + "/libxml2").c_str(), [name](benchmark::State& state) {
                const std::string path = bench::Standard(Size(state)).dir + "/" + name;
                ParseFile(state, path);
                state.SetBytesProcessed(
                    static_cast<std::int64_t>(state.iterations() * FileSize(path)));
            }));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strncmp(argv[1], kMemoryOf, std::strlen(kMemoryOf)) == 0 &&
        std::strncmp(argv[2], kWarmUp, std::strlen(kWarmUp)) == 0)
        return MeasureMemory(argv[1] + std::strlen(kMemoryOf), argv[2] + std::strlen(kWarmUp));
    g_options = bench::TakeOptions(argc, argv, {1000, 10000, 100000});
    xmlInitParser();
    RegisterAll();
    return bench::Run(argc, argv);
}
