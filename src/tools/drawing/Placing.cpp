/*
 * Puts a finished export where the user asked for it without losing what was there. Check judges
 * the output path and records its parts, Stage makes a private folder beside it, the driver writes
 * to the path Staged gives, and Place renames the results out of that folder, taking the moves
 * back through Undo when one fails. These methods share the recorded path parts, so Check has to
 * succeed before the rest are called. What was replaced ends up in the staging folder and goes
 * when the destructor removes it. StopSignals keeps the first stop signal in a global that can be
 * polled between steps.
 */
#include "tools/drawing/Placing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cpl_error.h>
#include <gdal_priv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include <cadxmlcfg/tools/Options.h>
#include <cadxmlcfg/tools/StopSignals.h>
#include "tools/drawing/Formats.h"
#include "tools/text/Ascii.h"

namespace cadxmlcfg::tools::drawing {

namespace {

namespace fs = std::filesystem;

// Where a move puts what it replaces when the file system cannot exchange two names at once.
constexpr const char* kAside = ".cadcfg-replaced";
// StagingPrefix builds names from this and Abandoned parses them back, so a change to the form of
// the name has to be made in both.
constexpr const char* kPrefix = ".cadcfg-export-";
std::string Taken() {
    return "it exists; " + Mention(Option::Overwrite) + " replaces what an earlier export wrote";
}

// The name becomes part of a folder name, so it is cut to 64 characters and anything but letters,
// digits, '.' and '-' becomes '_'; a '/' could otherwise split the path.
std::string Host() {
    char name[256] = "";
    if (::gethostname(name, sizeof name - 1) != 0 || !*name) return "host";
    std::string out;
    for (const char* c = name; *c && out.size() < 64; ++c)
        out += std::isalnum(static_cast<unsigned char>(*c)) || *c == '.' || *c == '-' ? *c : '_';
    return out;
}

// A file that the driver writes for a layer or beside its dataset (a name the export does not
// write is no file of an earlier export).
bool IsLayerFile(const std::string& name, const std::string& driver) {
    // A driver without an entry in the format table has no recognised files, so nothing in a
    // folder can pass as its earlier output.
    const OutputFormat* format = FindOutputFormat(driver);
    if (!format) return false;
    // Only the file's name is lowered, so the table's names and suffixes match only when they are
    // written in lower case.
    const std::string lower = LowerAscii(name);
    for (const char* whole : format->datasetFiles)
        if (lower == whole) return true;
    // The size test asks for at least one character before the dot: with suffix "shp", "a.shp"
    // passes (5 > 4) and a bare ".shp" does not (4 > 4 fails).
    for (const std::string suffix : format->layerFiles)
        if (lower.size() > suffix.size() + 1 &&
            lower.compare(lower.size() - suffix.size() - 1, std::string::npos, "." + suffix) == 0)
            return true;
    return false;
}

std::string Suffixes(const std::string& driver) {
    std::string out;
    if (const OutputFormat* format = FindOutputFormat(driver))
        for (const char* s : format->layerFiles) out += std::string(out.empty() ? "." : " .") + s;
    return out.empty() ? "none known" : out;
}

// Uses lstat, so a symbolic link counts as existing even when its target is gone. The info is
// filled only when the result is true.
bool Exists(const std::string& path, struct stat* info = nullptr) {
    struct stat own {};
    return ::lstat(path.c_str(), info ? info : &own) == 0;
}

// True when inner is outer or lies inside it, both absolute and without . or .. parts.
bool Within(const fs::path& inner, const fs::path& outer) {
    // Compares whole path parts, so /a/bc is not inside /a/b as a plain string prefix would have
    // it. An empty outer would contain everything, which is why Check rejects an empty resolved
    // path before calling this.
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

// Symbolic links are followed as far as the path exists, and the rest may be missing, as a new
// output is. If that fails the path is only tidied as text; it is empty only when no absolute path
// can be formed.
fs::path Resolved(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) return {};
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : resolved;
}

// Moves from to to, which must be free: never over a name that appeared meanwhile.
bool MoveToFree(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These errors mean that the kernel or file system lacks the flag, and only then is the plain
    // rename tried. Any other error, such as EEXIST, stays in errno for the caller's message.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    if (Exists(to)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Swaps two existing names in one step, so neither is ever missing. Doing it again restores the
// first state, which is how Undo reverses it.
bool Exchange(const std::string& a, const std::string& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// A staging folder of a process of this host that is gone, as its name and owner say.
bool Abandoned(const fs::path& dir, const std::string& host) {
    // Takes the name apart by position. For host web1, ".cadcfg-export-4321-web1-Ab3xYz" has its
    // digits from 15 to 19, and its length has to be 19 + 4 + 8 = 31: two dashes around the host
    // and six final characters.
    const std::string name = dir.filename().string();
    const std::size_t start = std::strlen(kPrefix);
    if (name.compare(0, start, kPrefix) != 0) return false;
    std::size_t end = start;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
    // PID, then -HOST-, then mkdtemp's six letters and digits.
    if (end == start || end - start > 9 || name.size() != end + host.size() + 8 ||
        name.compare(end, host.size() + 2, "-" + host + "-") != 0 ||
        !std::all_of(name.end() - 6, name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return false;
    // The limit of nine digits above keeps the number within what stol and a 32-bit pid_t can
    // hold.
    const pid_t pid = static_cast<pid_t>(std::stol(name.substr(start, end - start)));
    struct stat info {};
    if (pid <= 0 || pid == ::getpid() || ::lstat(dir.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    // Signal 0 delivers nothing and only tests for the process. EPERM means that it exists under
    // another user, so only ESRCH counts as gone; a PID in use again merely leaves the folder for
    // a later sweep.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Puts back what a killed export had moved aside and not yet replaced, then removes its
// staging folder; leaves it where anything could not be put back.
void Sweep(const std::string& parent) {
    const std::string host = Host();
    std::error_code ec;
    // The folders are collected first, so that nothing is moved or removed in the parent while it
    // is being listed.
    std::vector<fs::path> abandoned;
    for (const fs::directory_entry& e : fs::directory_iterator(parent, ec))
        if (Abandoned(e.path(), host)) abandoned.push_back(e.path());
    for (const fs::path& dir : abandoned) {
        bool restored = true;
        const fs::path aside = dir / kAside;
        std::error_code none;
        for (const fs::directory_entry& e : fs::directory_iterator(aside, none)) {
            const std::string target = (fs::path(parent) / e.path().filename()).string();
            // If the target exists, the replacement had arrived or something else took the name,
            // so the old copy is left to go with the folder. Without an aside folder the loop is
            // empty and the staging folder is simply removed.
            if (!Exists(target) && !MoveToFree(e.path().string(), target)) restored = false;
        }
        if (restored) fs::remove_all(dir, none);
    }
}

// A signal handler may portably write only an object of this kind, so the handler does nothing but
// set it.
volatile std::sig_atomic_t g_caught = 0;
// The position of a signal here is also its index in m_installed and m_before.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The first signal is kept; later ones do not overwrite it.
void Record(int signal) {
    if (!g_caught) g_caught = signal;
}

}  // namespace

std::string StagingPrefix() { return kPrefix + std::to_string(::getpid()) + "-" + Host() + "-"; }

// Accepts two shapes: a regular file that the driver itself opens, or a non-empty folder holding
// nothing but regular files with names the driver writes. On false, why holds a clause that
// Replaceable puts into its message.
bool IsEarlierOutput(const std::string& path, const std::string& driver, std::string& why) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        why = std::string("it cannot be read: ") + std::strerror(errno);
        return false;
    }
    if (S_ISREG(info.st_mode)) {
        // The list limits GDAL to this one driver, so a valid dataset of another format is not
        // taken for an earlier export. The quiet handler keeps a failed attempt from printing
        // errors and has to be popped again.
        const char* const allowed[] = {driver.c_str(), nullptr};
        CPLPushErrorHandler(CPLQuietErrorHandler);
        GDALDatasetUniquePtr dataset(GDALDataset::Open(
            path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, allowed, nullptr, nullptr));
        CPLPopErrorHandler();
        if (dataset) return true;
        why = "it is a file that GDAL's " + driver + " driver does not open as its dataset";
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        why = S_ISLNK(info.st_mode) ? "it is a symbolic link (name what it links to)"
                                    : "it is neither a file nor a folder";
        return false;
    }
    std::error_code ec;
    std::size_t count = 0;
    // One foreign entry refuses the whole folder, because Place replaces the folder as a whole and
    // the old one is then deleted with its contents.
    for (const fs::directory_entry& e : fs::directory_iterator(path, ec)) {
        const std::string name = e.path().filename().string();
        struct stat entry {};
        if (::lstat(e.path().c_str(), &entry) != 0 || !S_ISREG(entry.st_mode)) {
            why = "it is a folder holding " + name + ", which is not a file";
            return false;
        }
        if (!IsLayerFile(name, driver)) {
            why = "it is a folder holding " + name + ", which is not a file that GDAL's " + driver +
                  " driver writes for a layer (" + Suffixes(driver) + ")";
            return false;
        }
        ++count;
    }
    // Comes before the count, since a folder that cannot be opened yields no entries and would
    // otherwise be reported as empty.
    if (ec) {
        why = "its folder cannot be listed: " + ec.message();
        return false;
    }
    if (count == 0) {
        why = "it is an empty folder, which no export leaves";
        return false;
    }
    return true;
}

// One completed rename, kept so that Undo can reverse it. Placed moved a staged file to a free
// name, Exchanged swapped it with the old one, and Aside moved the old one into the aside folder.
struct Placement::Move {
    enum Kind { Placed, Exchanged, Aside } kind;
    std::string name;
};

// Removing the folder also deletes the old output that was exchanged or moved into it. After a
// failed Undo it may hold the only copy, so m_keep leaves it alone.
Placement::~Placement() {
    if (m_dir.empty() || m_keep) return;
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
}

bool Placement::Check(const std::string& output, const std::string& driver, bool overwrite,
                      const std::string& drawing, std::string& error) {
    auto refuse = [&](const std::string& why) {
        error = Mention(Option::Output, output) + ": " + why;
        return false;
    };
    if (output.empty())
        return refuse("name the output (a file, or a folder for a driver that writes one)");
    std::string named = output;
    while (named.size() > 1 && named.back() == '/') named.pop_back();
    const fs::path path(named);
    const std::string name = path.filename().string();
    const fs::path here = Resolved(".");
    const fs::path resolved = Resolved(named);
    // Replacing a folder that holds the current one would take the working folder away: run in
    // /home/a/work, the outputs ".", "/home/a" and "/" are all refused.
    if (name.empty() || name == "." || name == ".." || resolved.empty() || Within(here, resolved))
        return refuse(
            "that is the current folder or a folder above it, which an export never "
            "replaces; name a file or folder of its own, e.g. " +
            Mention(Option::Output, "out.gpkg"));
    if (named != output)
        return refuse("name the output without a trailing '/' (" + Mention(Option::Output, named) +
                      "); the driver decides whether it is a file or a folder");
    // Recorded before the remaining tests because Replaceable reads these members. A bare name
    // such as out.gpkg has no parent part, so "." stands in for it.
    m_output = output;
    m_name = name;
    m_parent = path.has_parent_path() ? path.parent_path().string() : ".";
    m_driver = driver;
    m_overwrite = overwrite;
    if (!Exists(output)) return true;
    std::error_code ec;
    // The first test finds the same file under another name, such as a link; the second finds a
    // drawing inside the output folder, which would be deleted with it.
    if (fs::equivalent(output, drawing, ec) || Within(Resolved(drawing), resolved))
        return refuse("that is the drawing, or holds it; name another output");
    if (!overwrite) return refuse(Taken());
    return Replaceable(m_name, error);
}

// The output itself is judged by its content, but a file beside it only by being a regular file
// with a name the driver writes. MayReplace therefore also requires that the output existed
// before.
bool Placement::Replaceable(const std::string& name, std::string& error) const {
    const std::string target = (fs::path(m_parent) / name).string();
    if (name == m_name) {
        std::string why;
        if (IsEarlierOutput(target, m_driver, why)) return true;
        error = Mention(Option::Output, m_output) + ": " + Mention(Option::Overwrite) +
                " replaces only what an earlier " + m_driver + " export wrote, and " + why +
                "; name another output, or move it away yourself";
        return false;
    }
    struct stat info {};
    if (Exists(target, &info) && S_ISREG(info.st_mode) && IsLayerFile(name, m_driver)) return true;
    error = Mention(Option::Output, m_output) + ": the " + m_driver + " driver writes " + name +
            " beside it, and " + target +
            " is there and is no file of a layer of an earlier export; name the output elsewhere";
    return false;
}

bool Placement::Stage(std::string& error) {
    Sweep(m_parent);
    // Staging in the output's parent folder lets Place work by rename, which cannot cross file
    // systems.
    std::string pattern = (fs::path(m_parent) / (StagingPrefix() + "XXXXXX")).string();
    if (!::mkdtemp(&pattern[0])) {
        error =
            "cannot write beside " + m_output + " (in " + m_parent + "): " + std::strerror(errno);
        return false;
    }
    // Set only once mkdtemp has created the folder and filled in the pattern, so the destructor
    // never removes a folder that Stage did not make.
    m_dir = pattern;
    return true;
}

std::string Placement::Staged() const { return (fs::path(m_dir) / m_name).string(); }

// Returns true only when everything is in place. A stop gives false with signal set, and error
// then gains text only if Undo fails.
bool Placement::Place(const std::function<int()>& stopped, int& signal, std::string& error) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(m_dir, ec))
        if (e.path().filename() != kAside) names.push_back(e.path().filename().string());
    if (ec) {
        error = "cannot list " + m_dir + ": " + ec.message();
        return false;
    }
    // Read once before any move, because after the first move the output exists in any case and
    // would make files beside it look replaceable.
    const bool replacing = Exists((fs::path(m_parent) / m_name).string());
    // The output itself first, so that it is what a refusal names.
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return (a == m_name) != (b == m_name) ? a == m_name : a < b;
    });
    // Everything is tested before the first rename, so a refusal found here has changed nothing.
    for (const std::string& name : names)
        if (!MayReplace(name, replacing, error)) return false;

    std::vector<Move> done;
    const std::string aside = (fs::path(m_dir) / kAside).string();
    // Has to run straight after the failing call: it reads errno for the message before Undo makes
    // calls that can change it.
    auto failed = [&](const std::string& target) {
        error = "cannot move the output into place as " + target + ": " + std::strerror(errno);
        Undo(done, error);
        return false;
    };
    for (const std::string& name : names) {
        if ((signal = stopped ? stopped() : 0) != 0) {
            Undo(done, error);
            return false;
        }
        // Asked again: the folder may have changed while the others moved.
        if (!MayReplace(name, replacing, error)) {
            Undo(done, error);
            return false;
        }
        const std::string target = (fs::path(m_parent) / name).string();
        const std::string staged = (fs::path(m_dir) / name).string();
        if (Exists(target)) {
            if (Exchange(staged, target)) {
                // The old file now has the staged name, ready for Undo to swap back or for the
                // destructor to delete.
                done.push_back({Move::Exchanged, name});
                continue;
            }
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return failed(target);
            // EEXIST is fine here, as an earlier name in this loop may have created the folder.
            if (::mkdir(aside.c_str(), 0700) != 0 && errno != EEXIST) return failed(target);
            if (!MoveToFree(target, (fs::path(aside) / name).string())) return failed(target);
            // Recorded before the new file is moved in, so that if that move fails, Undo still
            // puts the old one back.
            done.push_back({Move::Aside, name});
        }
        if (!MoveToFree(staged, target)) return failed(target);
        done.push_back({Move::Placed, name});
    }
    return true;
}

bool Placement::MayReplace(const std::string& name, bool replacing, std::string& error) const {
    const std::string target = (fs::path(m_parent) / name).string();
    struct stat old {};
    if (!Exists(target, &old)) return true;
    if (name == m_name && !m_overwrite) {
        error = Mention(Option::Output, m_output) + ": " + Taken();
        return false;
    }
    // A file beside OUT is an earlier export's only when OUT is.
    if (name != m_name && (!m_overwrite || !replacing)) {
        error = Mention(Option::Output, m_output) + ": the " + m_driver + " driver writes " + name +
                " beside it, and " + target + " exists" +
                (m_overwrite ? ", though " + m_output + " does not"
                             : "; " + Mention(Option::Overwrite) +
                                   " replaces it only as a file of the earlier export's layers, "
                                   "with that export") +
                "; name the output elsewhere";
        return false;
    }
    if (!Replaceable(name, error)) return false;
    struct stat made {};
    Exists((fs::path(m_dir) / name).string(), &made);
    // A folder may replace only a folder, and a file only a file, even when the old one passed as
    // an earlier export.
    if (S_ISDIR(old.st_mode) == S_ISDIR(made.st_mode)) return true;
    error = Mention(Option::Output, m_output) + ": the " + m_driver + " driver wrote " +
            (S_ISDIR(made.st_mode) ? "a folder" : "a file") + " named " + name + ", and " + target +
            " is " + (S_ISDIR(old.st_mode) ? "a folder" : "a file") +
            ", which no such export wrote; name another output";
    return false;
}

bool Placement::Undo(std::vector<Move>& done, std::string& error) {
    // Runs from the newest move to the oldest: a name that was moved aside and then placed has two
    // entries, and the new file has to leave the target before the old one can return.
    for (auto move = done.rbegin(); move != done.rend(); ++move) {
        const std::string target = (fs::path(m_parent) / move->name).string();
        const std::string staged = (fs::path(m_dir) / move->name).string();
        const bool undone =
            move->kind == Move::Placed ? MoveToFree(target, staged)
            : move->kind == Move::Exchanged
                ? Exchange(staged, target)
                : MoveToFree((fs::path(m_dir) / kAside / move->name).string(), target);
        if (!undone) {
            // Stops at the first failure and keeps the staging folder, whose path the message
            // gives so that the user can recover the old files.
            m_keep = true;
            error += (error.empty() ? "" : "; ") + std::string("cannot put ") + target +
                     " back as it was (" + std::strerror(errno) + "): what it held is in " + m_dir;
            return false;
        }
    }
    done.clear();
    return true;
}

StopSignals::StopSignals() {
    struct sigaction record {};
    record.sa_handler = Record;
    sigemptyset(&record.sa_mask);
    // GDAL and SQLite read and write on through a signal as if none had come.
    record.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        struct sigaction before {};
        // A signal the process was started to ignore (nohup) stays ignored.
        m_installed[i] = ::sigaction(kStopSignals[i], nullptr, &before) == 0 &&
                         before.sa_handler != SIG_IGN &&
                         ::sigaction(kStopSignals[i], &record, &m_before[i]) == 0;
    }
}

StopSignals::~StopSignals() {
    // Only the handlers that were installed are put back, as m_before is not filled for a signal
    // that was left ignored.
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        if (m_installed[i]) ::sigaction(kStopSignals[i], &m_before[i], nullptr);
    // The flag is global, so it is cleared for the next object; two living at the same time would
    // share it.
    g_caught = 0;
}

// The number of the first signal caught, or 0 when none has come.
int StopSignals::Caught() { return g_caught; }

}  // namespace cadxmlcfg::tools::drawing
