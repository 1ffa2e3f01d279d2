// Reads the JSON results of the benchmark programs and prints, for each benchmark, the library
// beside its baseline, then each target with the ratio that decides it. Informative only: the
// exit code says whether the files could be read, never whether a target was met.
//
// Usage: cadxmlcfg_bench_summary [--markdown] RESULT.json...
// With --markdown, only the targets, as one Markdown table.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// One measured benchmark: kind/subject/implementation/records.
struct Key {
    // The implementation is left out of the key, so the library and its baseline land in the same
    // Measured and can be compared.
    std::string kind;
    std::string subject;
    std::size_t records;
    // Orders by kind, then subject, then records as a number, so 1000 comes before 20000 within
    // one subject. The tables rely on this for their rows.
    bool operator<(const Key& o) const {
        if (kind != o.kind) return kind < o.kind;
        if (subject != o.subject) return subject < o.subject;
        return records < o.records;
    }
};

// Every repetition of one benchmark; each figure is the median of its repetitions.
struct Measured {
    // Wall times in seconds, one entry for each repetition.
    std::map<std::string, std::vector<double>> seconds;  // by implementation
    // By field name and not by implementation: a counter that two implementations both report is
    // pooled into one median.
    std::map<std::string, std::vector<double>> counters;
};

// Takes a copy because it sorts. An even count averages the two middle values: {4, 1, 3, 2} gives
// (2 + 3) / 2 = 2.5. An empty list gives NaN, the mark for "not measured" throughout.
double Median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Takes a reference, so a caller holding a pointer from Find must test it for null first.
double Counter(const Measured& m, const char* name) {
    const auto it = m.counters.find(name);
    return it == m.counters.end() ? NAN : Median(it->second);
}

// Filled by Read and only looked up afterwards. Results of several files merge here, equal keys
// adding repetitions to the same entry.
std::map<Key, Measured> g_results;
std::vector<std::string> g_order;  // subjects in the order first seen, for the tables
std::string g_machine;

// A unit other than these three, "s" included, leaves the value as it is. For example 250 us
// becomes 0.00025.
double ToSeconds(double value, const std::string& unit) {
    if (unit == "ns") return value * 1e-9;
    if (unit == "us") return value * 1e-6;
    if (unit == "ms") return value * 1e-3;
    return value;
}

// Cuts a name at its slashes and drops the settings: "find/A::B/library/20000/iterations:1" gives
// four parts, since "::" marks a qualified name and not a setting.
std::vector<std::string> Split(const std::string& name) {
    std::vector<std::string> parts;
    std::stringstream in(name);
    for (std::string part; std::getline(in, part, '/');) {
        // Google Benchmark appends settings such as iterations:1.
        if (part.find(':') == std::string::npos || part.find("::") != std::string::npos)
            parts.push_back(part);
    }
    return parts;
}

bool Read(const char* path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    json doc;
    try {
        in >> doc;
    } catch (const json::exception& e) {
        std::fprintf(stderr, "%s: %s\n", path, e.what());
        return false;
    }
    // The first file that has a context describes the machine; later files leave the line as it
    // is.
    if (g_machine.empty() && doc.contains("context")) {
        const json& c = doc["context"];
        std::ostringstream m;
        m << c.value("host_name", "?") << ", " << c.value("num_cpus", 0) << " CPUs at "
          << c.value("mhz_per_cpu", 0) << " MHz, load average";
        for (const json& load : c.value("load_avg", json::array())) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, " %.1f", load.get<double>());
            m << buffer;
        }
        m << ", " << c.value("date", "");
        g_machine = m.str();
    }
    for (const json& b : doc.value("benchmarks", json::array())) {
        // Aggregate rows such as means would otherwise count as further repetitions and distort
        // the median. Runs that reported an error are dropped as well.
        if (b.value("run_type", "iteration") != "iteration" || b.value("error_occurred", false))
            continue;
        const std::vector<std::string> parts = Split(b.value("name", ""));
        // The kind and subject are taken from the front, the implementation and record count from
        // the back, so four parts are the least that keeps them apart. The last part has to start
        // with a number for std::stoul.
        if (parts.size() < 4) continue;
        Key key{parts[0], parts[1], std::stoul(parts[parts.size() - 1])};
        const std::string impl = parts[parts.size() - 2];
        Measured& m = g_results[key];
        m.seconds[impl].push_back(ToSeconds(b.value("real_time", 0.0), b.value("time_unit", "ns")));
        // Google Benchmark writes user counters as plain fields beside its own, so every numeric
        // field that isn't one of its known bookkeeping fields is taken as a counter.
        for (const auto& [field, value] : b.items()) {
            if (value.is_number() && field != "real_time" && field != "cpu_time" &&
                field != "iterations" && field.find("repetition") == std::string::npos &&
                field != "family_index" && field != "per_family_instance_index" &&
                field != "threads")
                m.counters[field].push_back(value.get<double>());
        }
        // The map sorts its keys, so the order of first appearance has to be kept apart. Table and
        // Subjects find the kind again by this "kind/" prefix.
        const std::string subject = key.kind + "/" + key.subject;
        bool seen = false;
        for (const std::string& s : g_order) seen = seen || s == subject;
        if (!seen) g_order.push_back(subject);
    }
    return true;
}

// Picks the unit by size: 0.0000025 gives "2.50 us". NaN fails every comparison and ends in the
// last branch, so callers that want a dash must test for it themselves.
std::string Time(double s) {
    char buffer[32];
    if (s < 1e-6)
        std::snprintf(buffer, sizeof buffer, "%.0f ns", s * 1e9);
    else if (s < 1e-3)
        std::snprintf(buffer, sizeof buffer, "%.2f us", s * 1e6);
    else if (s < 1)
        std::snprintf(buffer, sizeof buffer, "%.2f ms", s * 1e3);
    else
        std::snprintf(buffer, sizeof buffer, "%.2f s", s);
    return buffer;
}

// Drops the decimals from 100 up: 123.4 gives "123x", 2.5 gives "2.50x".
std::string Ratio(double r) {
    char buffer[32];
    if (r >= 100)
        std::snprintf(buffer, sizeof buffer, "%.0fx", r);
    else
        std::snprintf(buffer, sizeof buffer, "%.2fx", r);
    return buffer;
}

// The pointer leads into g_results and stays valid while the entry exists; null means that this
// size was not run.
const Measured* Find(const std::string& kind, const std::string& subject, std::size_t records) {
    const auto it = g_results.find(Key{kind, subject, records});
    return it == g_results.end() ? nullptr : &it->second;
}

// Accepts null so that the result of Find can be passed straight in. A missing size and a missing
// implementation both come back as NaN, which then carries through any ratio.
double Seconds(const Measured* m, const char* impl) {
    if (!m) return NAN;
    const auto it = m->seconds.find(impl);
    return it == m->seconds.end() ? NAN : Median(it->second);
}

// One target of one benchmark and the ratio that decides it.
struct Target {
    std::string subject;
    std::string rule;  // what is compared, and the bound
    double value;      // NaN when not measured at the sizes it needs
    bool higherIsBetter;
    // The same number is spelled out in rule, so the two have to change together.
    double bound;
    std::string detail;  // the two figures behind the ratio
    // Reaching the bound exactly counts as met. NaN compares false both ways, so callers must sort
    // out unmeasured targets first.
    bool Met() const { return higherIsBetter ? value >= bound : value <= bound; }
};

std::vector<Target> g_targets;

void Add(std::string subject, std::string rule, double value, bool higherIsBetter, double bound,
         std::string detail) {
    g_targets.push_back(Target{std::move(subject), std::move(rule), value, higherIsBetter, bound,
                               std::move(detail)});
}

// Empty when either figure is missing, in which case the ratio of the two is NaN too.
std::string Versus(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return "";
    return Time(a) + " vs " + Time(b);
}

// Every measured pair of one kind: records, library, baseline, baseline over library.
void Table(const std::string& kind, const char* baseline, const char* title) {
    // Without a result of this kind not even the title is printed.
    bool any = false;
    for (const auto& [key, m] : g_results) any = any || key.kind == kind;
    if (!any) return;
    std::printf("\n%s\n", title);
    std::printf("  %-50s %8s %12s %12s %10s\n", "", "records", "library", baseline, "ratio");
    for (const std::string& subject : g_order) {
        // The slash is part of the comparison, so "query" does not also pick up
        // "query-listing/..." subjects.
        if (subject.compare(0, kind.size() + 1, kind + "/") != 0) continue;
        const std::string name = subject.substr(kind.size() + 1);
        // The outer loop gives the order of the run, this one the sizes of a subject in ascending
        // order.
        for (const auto& [key, m] : g_results) {
            if (key.kind != kind || key.subject != name) continue;
            const double lib = Seconds(&m, "library"), base = Seconds(&m, baseline);
            std::string extra;
            const double distinct = Counter(m, "distinct");
            if (!std::isnan(distinct))
                extra = "  (" + std::to_string(static_cast<long>(distinct)) + " distinct)";
            // For "load" the ratio is library over baseline, so lower is better; elsewhere it is
            // baseline over library: 100 ms against 2 ms prints 50.00x. The temporary strings
            // behind c_str() live only until this call ends, so they can't be moved into pointers
            // beforehand.
            std::printf("  %-50s %8zu %12s %12s %10s%s\n", name.c_str(), key.records,
                        std::isnan(lib) ? "-" : Time(lib).c_str(),
                        std::isnan(base) ? "-" : Time(base).c_str(),
                        std::isnan(lib) || std::isnan(base)
                            ? "-"
                            : (kind == "load" ? Ratio(lib / base) : Ratio(base / lib)).c_str(),
                        extra.c_str());
        }
    }
}

// The subjects of one kind, in the order the benchmarks ran.
std::vector<std::string> Subjects(const std::string& kind) {
    std::vector<std::string> subjects;
    for (const std::string& s : g_order)
        if (s.compare(0, kind.size() + 1, kind + "/") == 0)
            subjects.push_back(s.substr(kind.size() + 1));
    return subjects;
}

void PrintTables() {
    Table("find", "literal", "Find-one getters, time per call (ratio: literal scan / library)");
    Table("listing", "literal", "Listings, time per call (ratio: literal AddUnique / library)");
    Table("query", "literal", "Facade queries, time per call (ratio: literal scan / library)");
    Table("query-listing", "literal",
          "Facade listing queries, time per call (ratio: literal / library)");
    Table("load", "libxml2",
          "Loading, time per load (ratio: library / libxml2 parsing into a document and freeing "
          "it)");
    // Printed without a heading, in the column widths of Table, so that these rows continue the
    // loading table above. Both times are counters in seconds, as Time expects.
    for (const auto& [key, m] : g_results) {
        if (key.kind == "load-paired")
            std::printf("  %-50s %8zu %12s %12s %10s  (paired, in turns)\n", "whole standard",
                        key.records, Time(Counter(m, "library_s")).c_str(),
                        Time(Counter(m, "libxml2_s")).c_str(), Ratio(Counter(m, "ratio")).c_str());
    }
    // Delays the heading until the first memory result, so it appears once or not at all.
    bool memoryShown = false;
    for (const auto& [key, m] : g_results) {
        if (key.kind != "memory") continue;
        if (!memoryShown)
            std::printf(
                "\nMemory a loaded standard adds to a process of its own (heap untrimmed)\n"
                "  %8s %12s %12s %12s %10s %10s\n",
                "records", "files MB", "heap MB", "resident MB", "heap/files", "rss/files");
        memoryShown = true;
        std::printf("  %8zu %12.1f %12.1f %12.1f %10.2f %10.2f\n", key.records,
                    Counter(m, "files_MB"), Counter(m, "heap_MB"), Counter(m, "rss_MB"),
                    Counter(m, "heap_ratio"), Counter(m, "rss_ratio"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool markdown = false;
    int first = 1;
    if (argc > 1 && std::string(argv[1]) == "--markdown") {
        markdown = true;
        first = 2;
    }
    // Also catches --markdown with no file after it.
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--markdown] RESULT.json...\n", argv[0]);
        return 2;
    }
    // Reading finishes before anything goes to standard output, so an unreadable file leaves no
    // partial report.
    for (int i = first; i < argc; ++i)
        if (!Read(argv[i])) return 1;

    std::printf("Machine: %s\n", g_machine.c_str());
    if (!markdown) PrintTables();
    // Only the 20,000 record size decides. A subject without it still adds a target, whose value
    // is NaN; a subject absent from the results adds none. With 5 ms literal and 50 us library the
    // value is 100, which meets 50.
    for (const char* kind : {"find", "query"}) {
        for (const std::string& s : Subjects(kind)) {
            const Measured* at20k = Find(kind, s, 20000);
            const double lib = Seconds(at20k, "library"), lit = Seconds(at20k, "literal");
            Add(s, "literal / library at 20,000 >= 50x", lit / lib, true, 50, Versus(lit, lib));
        }
    }
    for (const char* kind : {"listing", "query-listing"}) {
        for (const std::string& s : Subjects(kind)) {
            const Measured* at20k = Find(kind, s, 20000);
            const double lib = Seconds(at20k, "library"), lit = Seconds(at20k, "literal");
            // Counter needs an object, so null is handled here, whereas Seconds copes with it.
            const double distinct = at20k ? Counter(*at20k, "distinct") : NAN;
            std::string detail = Versus(lit, lib);
            if (!std::isnan(distinct))
                detail += ", " + std::to_string(static_cast<long>(distinct)) + " distinct";
            Add(s, "literal / library at 20,000 >= 100x", lit / lib, true, 100, detail);
        }
    }
    // Loading is judged on the paired runs, where both took turns in the same iterations.
    for (const auto& [key, m] : g_results) {
        // Each record count gets its own target. The value is the median of the reported ratios,
        // which need not equal the quotient of the two median times shown beside it.
        if (key.kind == "load-paired" && key.subject == "standard")
            Add("whole standard, " + std::to_string(key.records) + " records",
                "library / libxml2 document parse and free <= 1.0x", Counter(m, "ratio"), false,
                1.0, Versus(Counter(m, "library_s"), Counter(m, "libxml2_s")));
    }
    // One target for each size measured; only the resident set is judged, and the heap figure is
    // there for information.
    for (const auto& [key, m] : g_results) {
        if (key.kind != "memory") continue;
        char detail[96];
        std::snprintf(detail, sizeof detail, "%.1f MB heap, %.1f MB resident, %.1f MB of files",
                      Counter(m, "heap_MB"), Counter(m, "rss_MB"), Counter(m, "files_MB"));
        Add("memory, " + std::to_string(key.records) + " records",
            "resident set added, heap untrimmed / size of the files <= 1.5x",
            Counter(m, "rss_ratio"), false, 1.5, detail);
    }

    int met = 0, missed = 0, unmeasured = 0;
    if (markdown) {
        std::printf("| Benchmark | Target | Measured | Met |\n|---|---|---|---|\n");
    } else {
        std::printf("\nTargets\n");
    }
    for (const Target& t : g_targets) {
        // Has to come before Met, which would report NaN as missed. Such targets get no row and
        // show up only in the closing count.
        if (std::isnan(t.value)) {
            ++unmeasured;
            continue;
        }
        t.Met() ? ++met : ++missed;
        if (markdown)
            std::printf("| `%s` | %s | %s (%s) | %s |\n", t.subject.c_str(), t.rule.c_str(),
                        Ratio(t.value).c_str(), t.detail.c_str(), t.Met() ? "yes" : "**no**");
        else
            std::printf("  %-7s %9s  %s: %s  (%s)\n", t.Met() ? "met" : "MISSED",
                        Ratio(t.value).c_str(), t.subject.c_str(), t.rule.c_str(),
                        t.detail.c_str());
    }
    std::printf("\n%d met, %d missed, %d not measured%s\n", met, missed, unmeasured,
                unmeasured ? " (they need 20000 records: run without --quick)" : "");
    // Missed targets do not change the exit code.
    return 0;
}
