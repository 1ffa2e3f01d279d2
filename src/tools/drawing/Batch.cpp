// Many drawings in one run: found in folders, run on threads of their own, handed on in order.

#include <cadxmlcfg/tools/DrawingBatch.h>

#include <gdal_priv.h>

#include <cadxmlcfg/tools/Options.h>
#include "tools/drawing/Formats.h"
#include "tools/drawing/Judge.h"
#include "tools/drawing/Reader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

namespace cadxmlcfg::tools::drawing {

namespace fs = std::filesystem;

namespace {

// The ending must be given in lower case, since only the letters of the name are folded, and of
// those only A to Z. For PLAN.DXF and .dxf the comparison starts at index 8 - 4 = 4 and folds D, X
// and F before it compares them.
bool EndsWithIgnoringCase(const std::string& name, const char* ending) {
    const std::size_t n = std::strlen(ending);
    if (name.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = name[name.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

// The drawings below a folder, sorted by path; a folder that cannot be read on the way is
// passed over, and so is a symbolic link to a folder.
std::vector<std::string> DrawingsBelow(const fs::path& folder, bool dwg, std::string& error) {
    std::vector<std::string> found;
    std::error_code ec;
    // A failure to start the walk comes back through error with an empty list, not as an
    // exception.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        error = folder.string() + ": " + ec.message();
        return found;
    }
    // A failed increment sets ec and moves the iterator to the end, so the walk stops there. What
    // was found up to then is still returned, together with the error.
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::directory_entry& entry = *it;
        // An error code apart from ec: a failed look at one entry, such as a dangling link, passes
        // over that entry and does not end the walk.
        std::error_code kind;
        if (entry.is_symlink(kind) && entry.is_directory(kind)) {
            it.disable_recursion_pending();
            continue;
        }
        // The test follows links, so a link to a drawing file counts like the file itself.
        if (!entry.is_regular_file(kind)) continue;
        const std::string name = entry.path().filename().string();
        if (EndsWithIgnoringCase(name, ".dxf") || (dwg && EndsWithIgnoringCase(name, ".dwg")))
            found.push_back(entry.path().string());
    }
    if (ec) error = folder.string() + ": " + ec.message();
    // The file system lists entries in no set order; sorting makes the order of the batch
    // repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

// Only exactly 1 takes the singular, so zero reads as "0 errors".
std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The counts of a summary line, after "DRAWING: " or "total: ".
std::string Counts(std::size_t entities, std::size_t errors, std::size_t warnings,
                   std::size_t notes, std::size_t exported, bool exports) {
    std::string out = Count(entities, "entity", "entities") + ", " +
                      Count(errors, "error", "errors") + ", " +
                      Count(warnings, "warning", "warnings");
    // Notes appear only when there are some, while an export is named even with "0 features
    // exported".
    if (notes) out += ", " + Count(notes, "note", "notes");
    if (exports) out += ", " + Count(exported, "feature exported", "features exported");
    return out;
}

std::size_t Exported(const DrawingReport& report) {
    std::size_t n = 0;
    for (const GisLayerCount& g : report.gisLayers) n += g.exported;
    return n;
}

}  // namespace

// Keeps the order of the paths given, with the drawings of a folder sorted in its place. A bad
// path adds an error and the others are still searched. The ending is checked only below folders:
// a file named directly is taken whatever it is called.
DrawingSet FindDrawings(const std::vector<std::string>& paths) {
    // The drivers have to be registered before GDAL can be asked for one; without a DWG driver,
    // folders are searched for .dxf only.
    RegisterDrivers();
    const bool dwg = GDALGetDriverByName("DWG") != nullptr;
    DrawingSet set;
    std::set<std::string> seen;
    auto add = [&](const std::string& drawing) {
        std::error_code ec;
        const fs::path canonical = fs::weakly_canonical(drawing, ec);
        // A drawing reached twice, say as a.dxf and ./a.dxf, is kept once, in the spelling met
        // first. When no canonical path can be had, the spelling itself is the key.
        if (seen.insert(ec ? drawing : canonical.string()).second) set.drawings.push_back(drawing);
    };
    for (const std::string& path : paths) {
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (fs::is_directory(status)) {
            std::string error;
            const std::vector<std::string> below = DrawingsBelow(path, dwg, error);
            // A folder whose walk failed gets that error alone, not also the one about holding no
            // drawing; drawings found before the failure are still added below.
            if (!error.empty())
                set.errors.push_back(error);
            else if (below.empty())
                set.errors.push_back(path + ": a folder without a drawing (no file ending in .dxf" +
                                     std::string(dwg ? " or .dwg" : "") + ")");
            for (const std::string& drawing : below) add(drawing);
        } else if (fs::exists(status)) {
            add(path);
        } else {
            set.errors.push_back(path + ": no such file or folder");
        }
    }
    return set;
}

unsigned DefaultJobs() {
    // The library may answer 0 when it cannot tell, and a batch needs at least one thread.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores ? cores : 1;
}

// Worker threads call run for the drawings in whatever order they get to them, while the calling
// thread hands each result to done in the order of the list. So run and options.stopped may be
// called from several threads at once, but done is called by one thread only.
void RunBatch(const std::vector<std::string>& drawings, const BatchOptions& options,
              const std::function<DrawingReport(std::size_t, FindingSink&)>& run,
              const std::function<void(DrawingRun&)>& done) {
    const std::size_t count = drawings.size();
    if (count == 0) return;
    RegisterDrivers();  // before the threads read drawings
    // No more threads than drawings: 3 drawings with 8 jobs start 3 threads, and jobs 0 means
    // DefaultJobs.
    const std::size_t jobs =
        std::min<std::size_t>(count, options.jobs ? options.jobs : DefaultJobs());

    std::mutex mutex;
    std::condition_variable ready;
    // One slot per drawing, filled by a worker and emptied by the calling thread, both under the
    // mutex.
    std::vector<std::optional<DrawingRun>> runs(count);
    std::atomic<std::size_t> next{0};
    std::atomic<int> stopped{0};
    std::atomic<bool> abandoned{false};  // done threw: nothing more starts

    auto notRun = [&](std::size_t i, std::string error) {
        DrawingReport report;
        report.drawing = drawings[i];
        report.ran = false;
        report.error = std::move(error);
        return report;
    };
    auto work = [&] {
        // Taking the index and moving next on is one atomic step, so no two threads get the same
        // drawing. Values from count upwards just end the loop.
        for (std::size_t i; !abandoned && (i = next++) < count;) {
            DrawingRun one;
            one.index = i;
            // Asked before a drawing starts; one that is already running is not interrupted from
            // here.
            if (!stopped && options.stopped) stopped = options.stopped();
            if (const int signal = stopped.load()) {
                one.report = notRun(i, "stopped by signal " + std::to_string(signal) + " (" +
                                           ::strsignal(signal) + ") before it started");
                // notRun leaves the signal unset, and ExitCode needs it to return 128 plus the
                // signal.
                one.report.signal = signal;
            } else {
                FindingList findings;
                // An exception that left a thread's function would end the whole program, so it
                // becomes the report of this one drawing and the batch goes on.
                try {
                    one.report = run(i, findings);
                } catch (const std::exception& e) {
                    one.report = notRun(i, e.what());
                } catch (...) {
                    one.report = notRun(i, "stopped by an unknown error");
                }
                one.findings = std::move(findings.items);
            }
            const std::lock_guard<std::mutex> lock(mutex);
            // Each index taken must end up in its slot, failed or stopped ones too: the calling
            // thread waits for every slot in turn and would otherwise wait forever.
            runs[i] = std::move(one);
            ready.notify_all();
        }
    };

    std::vector<std::thread> threads;
    threads.reserve(jobs);
    auto joined = [&] {
        for (std::thread& t : threads) t.join();
    };
    try {
        for (std::size_t t = 0; t < jobs; ++t) threads.emplace_back(work);
        for (std::size_t i = 0; i < count; ++i) {
            std::optional<DrawingRun> one;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // If drawing 2 is finished before drawing 0, it stays in its slot until 0 and 1
                // have been handed on.
                ready.wait(lock, [&] { return runs[i].has_value(); });
                one = std::move(runs[i]);
                // Moving from an optional leaves it engaged, so the reset is what empties the
                // slot.
                runs[i].reset();
            }
            // Called without the lock, so a slow done does not keep the workers from storing their
            // results.
            done(*one);
        }
    } catch (...) {
        // The threads use what this frame holds: they end before it does.
        abandoned = true;
        joined();
        throw;
    }
    joined();
}

// The same readiness test that Check makes for each drawing, here without opening one.
bool JudgesDrawings(cadxmlcfg::Standard& standard, std::string& error) {
    StandardView view(standard);
    return view.Ready(error);
}

// Gives one path per drawing, in the same order, or an empty list with error set. Names are
// compared before anything is written, so a clash stops the batch rather than letting one output
// replace another.
std::vector<std::string> BatchOutputs(const std::vector<std::string>& drawings,
                                      const std::string& folder, const std::string& format,
                                      std::string& error, const OptionWords& words) {
    const OutputFormat* kind = FindOutputFormat(format);
    if (!kind) {
        error = Spelled(
            Mention(Option::Format, format) + ": the export writes " + OutputFormatNames(), words);
        return {};
    }
    std::vector<std::string> outputs;
    std::map<std::string, std::size_t> taken;  // by OutputNameKey, the drawing that has it
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        // Only the last extension goes: plan.v2.dxf becomes plan.v2. Drawings a/plan.dxf and
        // b/plan.dxf therefore clash, though their folders differ.
        std::string name = fs::path(drawings[i]).stem().string();
        // A format that writes a folder gets the bare name, the others their extension.
        if (!kind->folder) name += std::string(".") + kind->extension;
        const auto placed = taken.emplace(OutputNameKey(name), i);
        if (!placed.second) {
            error = drawings[placed.first->second] + " and " + drawings[i] +
                    " would both be written as " + (fs::path(folder) / name).string() +
                    " (letter case ignored): give them names of their own, or export them in "
                    "two runs";
            return {};
        }
        outputs.push_back((fs::path(folder) / name).string());
    }
    return outputs;
}

int ExitCode(const DrawingReport& report, bool strict) {
    // The signal comes first because a stopped drawing also has ran false, which would give 2.
    // Signal 2 gives 130.
    if (report.signal) return 128 + report.signal;
    if (!report.ran || !report.unwritten.empty()) return 2;
    return Fails(report, strict) ? 1 : 0;
}

// In a batch, a drawing that could not be run or written counts as a failure, 1; codes for signals
// pass through.
int BatchExitCode(const DrawingReport& report, bool strict) {
    const int exit = ExitCode(report, strict);
    return exit == 2 ? 1 : exit;
}

int WorseExit(int a, int b) {
    // All codes above 2 rank alike and a tie keeps a: 1 and 130 give 130, while 130 and 143 give
    // 130, the one met first.
    auto rank = [](int exit) { return exit > 2 ? 3 : exit; };
    return rank(b) > rank(a) ? b : a;
}

std::string FormatSummaryLine(const DrawingReport& report) {
    if (!report.ran) {
        // A run's error mostly begins with the drawing's name, which the line gives already.
        const std::string named = report.drawing + ": ";
        // For a.dxf, the error "a.dxf: cannot open" becomes "a.dxf: not run: cannot open". An
        // error shorter than the prefix just compares unequal.
        const bool begins = report.error.compare(0, named.size(), named) == 0;
        return named + "not run: " + report.error.substr(begins ? named.size() : 0) + "\n";
    }
    const DrawingSummary& s = report.summary;
    const bool exports = !report.gisLayers.empty() || !report.unwritten.empty();
    return report.drawing + ": " +
           Counts(s.entities, s.errors, s.warnings, s.notes, Exported(report), exports) + "\n";
}

std::string FormatBatchSummary(const std::vector<DrawingReport>& reports) {
    std::string out;
    std::size_t entities = 0, errors = 0, warnings = 0, notes = 0, exported = 0, notRun = 0;
    bool exports = false;
    for (const DrawingReport& r : reports) {
        out += FormatSummaryLine(r);
        // A drawing that did not run keeps its line and its place in the number of drawings, but
        // adds nothing to the other totals.
        if (!r.ran) {
            ++notRun;
            continue;
        }
        entities += r.summary.entities;
        errors += r.summary.errors;
        warnings += r.summary.warnings;
        notes += r.summary.notes;
        exported += Exported(r);
        exports = exports || !r.gisLayers.empty() || !r.unwritten.empty();
    }
    out += "total: " + Count(reports.size(), "drawing", "drawings") + ", " +
           Counts(entities, errors, warnings, notes, exported, exports);
    if (notRun) out += ", " + std::to_string(notRun) + " not run";
    return out + "\n";
}

}  // namespace cadxmlcfg::tools::drawing
