#pragma once

// What the benchmark programs share: the sizes they measure, the generated standards they read,
// and the keys they ask.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <cadxmlcfg/cadxmlcfg.h>

#include "support/LiteralScan.h"
#include "support/StandardGenerator.h"

namespace bench {

/// The options of the benchmark programs themselves, taken out of the command line before
/// Google Benchmark reads the rest.
struct Options {
    /// Only the smallest size, one iteration of each benchmark (--quick).
    bool quick = false;
    /// The numbers of records to measure at (--sizes=1000,20000 replaces the default).
    std::vector<std::size_t> sizes;
    /// How often each short benchmark is repeated (--repetitions=N; 3, or 1 in quick mode).
    /// The results give the median of the repetitions.
    int repetitions = 3;
};

/// Reads --quick, --sizes=... and --repetitions=N from the command line and removes them; in
/// quick mode adds
/// --benchmark_min_time=0 so that each benchmark runs once.
Options TakeOptions(int& argc, char**& argv, const std::vector<std::size_t>& defaultSizes);

/// Runs the registered benchmarks with the rest of the command line; the program's exit code.
int Run(int argc, char** argv);

/// A standard generated with records records in each file, in a temporary directory that is
/// removed when the program ends. Generated once per size.
struct Generated {
    std::string dir;
    std::uintmax_t bytes = 0;
};
const Generated& Standard(std::size_t records);

/// The same standard loaded into definition objects of its own, once per size.
const testing_support::LoadedStandard& Loaded(std::size_t records);

/// How many different keys each lookup benchmark asks, round robin: the same workload whatever
/// the size of the standard, spread evenly over its records.
constexpr std::size_t kKeys = 1024;

/// Positions of kKeys records spread evenly over n records (n must not be 0).
inline std::vector<std::size_t> Spread(std::size_t n) {
    std::vector<std::size_t> at;
    at.reserve(kKeys);
    for (std::size_t i = 0; i < kKeys; ++i) at.push_back((i * n + n / 2) / kKeys % n);
    return at;
}

/// The value of a text field (read through its description) in kKeys records spread evenly over
/// records.
template <class Record>
std::vector<CComString> SpreadKeys(const std::vector<Record>& records,
                                   const cadxmlcfg::FieldDescription& field) {
    std::vector<CComString> keys;
    for (const std::size_t i : Spread(records.size())) keys.push_back(*field.text(&records[i]));
    return keys;
}

/// The keys of a getter's lookup, from the records of a definition object: the lookup's field in
/// kKeys records spread evenly over them.
template <class Def>
std::vector<CComString> SpreadKeys(const Def& def, const char* getter) {
    return SpreadKeys(def.Items(),
                      *literal::Resolve(testing_support::DescriptionOf<Def>(), getter).field);
}

/// The literal listings take up to a minute each at 100,000 records and no target reads them
/// there: they run at this many records at most.
constexpr std::size_t kLiteralListingsUpTo = 20000;

}  // namespace bench
