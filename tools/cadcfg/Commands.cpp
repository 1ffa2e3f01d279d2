#include "Commands.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <cadxmlcfg/facade/Standard.h>

#include <cadxmlcfg/tools/Checker.h>
#include <cadxmlcfg/tools/Diff.h>
#include "Definitions.h"
#include "Describe.h"
#include "HelpFormat.h"
#include "Queries.h"
#include "Records.h"
#include "Skeleton.h"
#include "Text.h"

namespace cadcfg {

using namespace cadxmlcfg::tools;

namespace {

using cadxmlcfg::FileDescription;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LoadFailure;
using cadxmlcfg::LookupDescription;
using cadxmlcfg::Standard;

void Out(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }
void Err(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

void OutJson(const Json& value) { Out(Serialize(value) + "\n"); }

std::string Quoted(const std::string& text) { return Serialize(Json(text), -1); }

std::string PathOf(const Context& context, const FileDescription& file) {
    return context.standard->PathOf(file).str();
}

const FileDescription* Resolve(const Context& context, const std::string& name, int& exit) {
    const FileDescription* file = FindDefinition(name);
    if (!file)
        exit = Fail(context, kUsage,
                    "unknown definition " + Quoted(name) + ". Name one of: " + DefinitionNames() +
                        " (short name, class name or file name; letter case ignored).");
    return file;
}

// What a load of a definition file came to: a token for JSON, the words for people, what to do
// about it, and the details JSON gives (line, column, reason, the document elements).
struct FileState {
    std::string token, text, remedy;
    Json details = Json::object();
};

// A message on one line: libxml2's may hold line breaks (the bytes it could not decode follow).
std::string OneLine(const std::string& message) {
    std::string line;
    for (const char c : message) {
        const bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (!blank)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

FileState StateOf(const FileDescription& file, const Standard::LoadState& load) {
    FileState state;
    const std::string reason = OneLine(load.message);
    if (load.loaded) {
        state.token = state.text = "loaded";
        return state;
    }
    switch (load.failure) {
        case LoadFailure::Missing:
            state.token = state.text = "missing";
            state.remedy =
                "Put the file there, or give the directory that holds it with --cfg DIR.";
            break;
        case LoadFailure::NotRegularFile:
        case LoadFailure::Unreadable:
            state.token = "unreadable";
            state.text = "unreadable" + (reason.empty() ? "" : ": " + reason);
            state.remedy = "Make it a regular file that this user may read.";
            break;
        case LoadFailure::NotWellFormed:
        case LoadFailure::OverLimit: {
            const long line = load.line, column = load.column;
            state.token = "not-well-formed";
            state.text = "not well-formed at line " + std::to_string(line) +
                         (column > 0 ? ", column " + std::to_string(column) : "") +
                         (reason.empty() ? "" : ": " + reason);
            state.remedy = "Correct the XML at that place.";
            state.details["line"] = line;
            state.details["column"] = column;
            break;
        }
        case LoadFailure::WrongRoot: {
            const std::string& found = load.root;
            state.token = "wrong-root";
            state.text = "wrong document element" + (found.empty() ? "" : " <" + found + ">") +
                         ", expected <" + file.root + ">";
            state.remedy = std::string("Rename the document element to <") + file.root + ">.";
            state.details["foundRoot"] = found;
            state.details["expectedRoot"] = file.root;
            return state;
        }
        case LoadFailure::None:
            state.token = "not-loaded";
            state.text = "not loaded";
            return state;
    }
    if (!reason.empty()) state.details["reason"] = reason;
    return state;
}

// A definition loaded by the command (its file read at most once), and the level its nested
// records were read as: the file's switch may choose the layout.
struct Opened {
    Standard::LoadState state;
    const LevelDescription* nested = nullptr;
};

Opened Open(const Context& context, const FileDescription& file) {
    struct Layout : cadxmlcfg::ReadListener {
        bool switched = false;
        void Root(const std::string&, bool switchOn, long) override { switched = switchOn; }
    } layout;
    Opened opened;
    opened.state = context.standard->Load(file, &layout);
    const LevelDescription& record = *file.record;
    opened.nested = record.nested ? record.nested : record.nestedWhenSwitched;
    if (layout.switched && file.switchKind == FileDescription::Switch::Layout &&
        record.nestedWhenSwitched)
        opened.nested = record.nestedWhenSwitched;
    return opened;
}

int NotLoaded(const Context& context, const FileDescription& file,
              const Standard::LoadState& load) {
    const FileState state = StateOf(file, load);
    const std::string path = PathOf(context, file);
    return Fail(context, kNotFound,
                std::string(file.fileName) + " did not load from " + path + ": " + state.text +
                    ". " + state.remedy + " (`cadcfg status` shows every file.)");
}

std::vector<std::string> Listed(const Context& context, const FileDescription& file) {
    std::vector<std::string> out;
    const LookupDescription* listing = ListingOf(file);
    _StringVectorImpl<CComString> ids;
    if (listing && context.standard->List(file, *listing, CComString(), ids))
        for (const CComString& id : ids) out.push_back(id.str());
    return out;
}

// What to suggest when a key finds nothing: the identifier it differs from only in letter case
// or in blanks at its ends, which a lookup that counts them does not match.
std::string NearMiss(const LookupDescription& lookup, const std::string& key,
                     const std::vector<std::string>& ids) {
    const auto trim = [](const std::string& s) {
        const auto b = s.find_first_not_of(" \t\r\n");
        if (b == std::string::npos) return std::string();
        return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
    };
    const bool ignoresCase = lookup.compare == cadxmlcfg::Compare::IgnoreCase;
    for (const std::string& id : ids) {
        if (!ignoresCase && ::strcasecmp(id.c_str(), key.c_str()) == 0)
            return " Did you mean " + Quoted(id) + "?";
        if (id != key && trim(id) == trim(key) && !trim(key).empty())
            return " Did you mean " + Quoted(id) + "? Blanks at either end count.";
    }
    return "";
}

}  // namespace

int Fail(const Context& context, int code, const std::string& message) {
    Err("cadcfg: " + message + "\n");
    if (context.format == Format::Json) OutJson(Json::object({{"error", message}, {"exit", code}}));
    // A SARIF reader learns of a run that failed before checking from the log itself.
    if (context.format == Format::Sarif) {
        CheckReport failed;
        failed.ran = false;
        failed.error = message;
        Out(FormatSarif(failed));
    }
    return code;
}

namespace {

// A directory as its real path when it exists, else with "." and ".." worked out.
std::string Normalised(const std::string& dir) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(dir, error);
    if (error) return dir;
    const std::filesystem::path real = std::filesystem::weakly_canonical(absolute, error);
    std::string text = (error ? absolute.lexically_normal() : real).string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string FileNames() {
    std::string names;
    for (const FileDescription* file : cadxmlcfg::Descriptions())
        names += (names.empty() ? "" : ", ") + std::string(file->fileName);
    return names;
}

std::string FirstFiles() {
    return cadxmlcfg::Descriptions().front()->fileName + std::string(" and the others");
}

const char kOtherStandard[] =
    " Point at a standard with --cfg DIR or the environment variable CADXMLCFG_DIR, or write a "
    "new one with `cadcfg new DIR`.";

// The sample standard installed with this program (relative to the directory of the program,
// or absolute), when it is there.
std::string InstalledSample() {
    std::error_code error;
    std::filesystem::path sample(CADCFG_INSTALLED_SAMPLE);
    if (sample.is_relative()) {
        const std::filesystem::path program =
            std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) return std::string();
        sample = program.parent_path() / sample;
    }
    if (!std::filesystem::is_directory(sample, error)) return std::string();
    return Normalised(sample.string());
}

}  // namespace

int OpenStandard(Context& context, const std::string* cfg, std::unique_ptr<Standard>& own) {
    if (cfg) {
        struct stat info {};
        const std::string shown = cfg->empty() ? std::string("\"\"") : *cfg;
        // The path the directory is known by, when the one given is relative or takes a turn.
        const std::string real = cfg->empty() ? std::string() : Normalised(*cfg);
        const std::string named =
            "--cfg " + shown + (real.empty() || real == *cfg ? "" : " (" + real + ")");
        if (cfg->empty() || ::stat(cfg->c_str(), &info) != 0) {
            const int error = cfg->empty() ? ENOENT : errno;
            return Fail(context, kUsage,
                        named + ": " +
                            (error == ENOENT ? std::string("no such directory")
                                             : std::string(std::strerror(error))) +
                            ". Give the directory that holds the definition files (" +
                            FirstFiles() + ")." + kOtherStandard);
        }
        if (!S_ISDIR(info.st_mode)) {
            return Fail(context, kUsage,
                        named + " is a file, not a directory. Give the directory that holds the " +
                            "definition files (" + FirstFiles() + "), not one of them.");
        }
        context.cfgDir = *cfg;
        own = std::make_unique<Standard>(CComString(*cfg));
    }
    context.standard = own ? own.get() : &Standard::Default();

    // The directory the files are read from now: the library's rule may name one that is not
    // there, or that holds no standard.
    bool any = false;
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        struct stat info {};
        any = any || ::stat(PathOf(context, *file).c_str(), &info) == 0 || errno != ENOENT;
    }
    if (any) return kOk;
    const FileDescription& first = *cadxmlcfg::Descriptions().front();
    const std::string path = PathOf(context, first);
    const std::string dir = path.substr(0, path.size() - std::strlen(first.fileName));
    const char* env = std::getenv("CADXMLCFG_DIR");
    const std::string from = cfg           ? "given with --cfg"
                             : env && *env ? "named by CADXMLCFG_DIR"
                                           : "beside libcadxmlcfg.so, where the library looks";
    struct stat info {};
    const bool exists = ::stat(dir.empty() ? "." : dir.c_str(), &info) == 0;
    const std::string where = Normalised(dir.empty() ? "." : dir);
    const std::string sample = InstalledSample();
    return Fail(
        context, kUsage,
        "no standard found in " + where + " (" + from + "): " +
            (exists ? "it holds none of the eleven definition files (" + FileNames() + ")."
                    : std::string("no such directory.")) +
            (sample.empty() || sample == where
                 ? std::string()
                 : " The sample standard is installed in " + sample + ": read it with --cfg " +
                       sample + ", or copy its files to " + where + ".") +
            kOtherStandard);
}

int StatusCommand(const Context& context) {
    struct Row {
        const FileDescription* file;
        std::string path, state;
        std::size_t records = 0;
        Json json;
    };
    std::vector<Row> rows;
    int failed = 0;
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        const Standard::LoadState load = context.standard->Load(*file);
        const FileState state = StateOf(*file, load);
        Row row{file, PathOf(context, *file), state.text, 0, Json()};
        row.records = load.loaded ? context.standard->RecordCount(*file) : 0;
        row.json = Json::object({{"definition", file->name},
                                 {"class", file->className},
                                 {"file", file->fileName},
                                 {"path", row.path},
                                 {"state", state.token}});
        for (const auto& [key, value] : state.details.items()) row.json[key] = value;
        if (!load.loaded) ++failed;
        row.json["records"] = row.records;
        rows.push_back(std::move(row));
    }

    if (context.format == Format::Text) {
        std::size_t fileWidth = 0, pathWidth = 0;
        for (const Row& r : rows) {
            fileWidth = std::max(fileWidth, std::string(r.file->fileName).size());
            pathWidth = std::max(pathWidth, r.path.size());
        }
        const auto pad = [](std::string s, std::size_t width) {
            s.resize(std::max(width, s.size()), ' ');
            return s;
        };
        for (const Row& r : rows)
            Out(pad(r.file->fileName, fileWidth) + "  " + pad(r.path, pathWidth) + "  " + r.state +
                " (" + std::to_string(r.records) + (r.records == 1 ? " record)\n" : " records)\n"));
    } else {
        Json all = Json::array();
        for (Row& r : rows) all.push_back(std::move(r.json));
        OutJson(all);
    }
    if (failed) {
        Err("cadcfg: " + std::to_string(failed) + " of " + std::to_string(rows.size()) +
            " definition files did not load; `cadcfg check` tells what to change in them.\n");
        return kNotFound;
    }
    return kOk;
}

int ListCommand(const Context& context, const std::string& name) {
    int exit = kOk;
    const FileDescription* file = Resolve(context, name, exit);
    if (!file) return exit;
    const Opened opened = Open(context, *file);
    if (!opened.state.loaded) return NotLoaded(context, *file, opened.state);
    const std::vector<std::string> ids = Listed(context, *file);
    if (context.format == Format::Text) {
        for (const std::string& id : ids) Out(id + "\n");
    } else {
        OutJson(Json(ids));
    }
    return kOk;
}

int ShowCommand(const Context& context, const std::string& name, const std::string& key) {
    int exit = kOk;
    const FileDescription* file = Resolve(context, name, exit);
    if (!file) return exit;
    const LookupDescription* lookup = FindOneOf(*file);
    if (!lookup)
        return Fail(context, kUsage, std::string(file->name) + " has no lookup by key to show.");
    const Opened opened = Open(context, *file);
    if (!opened.state.loaded) return NotLoaded(context, *file, opened.state);
    const void* record = context.standard->Find(*file, *lookup, CComString(key));
    if (!record) {
        const std::string compare =
            lookup->compare == cadxmlcfg::Compare::IgnoreCase ? "ignores" : "counts";
        Err("cadcfg: no record of " + std::string(file->name) + " has the key " + Quoted(key) +
            " (" + lookup->getter + " " + compare + " letter case)." +
            NearMiss(*lookup, key, Listed(context, *file)) + " `cadcfg list " + file->name +
            "` shows the keys.\n");
        if (context.format != Format::Text) OutJson(Json(nullptr));
        return kNotFound;
    }
    const Json json = RecordJson(*file->record, record, opened.nested);
    Out(context.format == Format::Text ? ToText(json) : Serialize(json) + "\n");
    return kOk;
}

int DumpCommand(const Context& context, const std::string& name) {
    int exit = kOk;
    const FileDescription* file = Resolve(context, name, exit);
    if (!file) return exit;
    const Opened opened = Open(context, *file);
    if (!opened.state.loaded) return NotLoaded(context, *file, opened.state);
    Json records = Json::array();
    const std::size_t count = context.standard->RecordCount(*file);
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(
            RecordJson(*file->record, context.standard->RecordAt(*file, i), opened.nested));
    Out(context.format == Format::Text ? ToText(records) : Serialize(records) + "\n");
    return kOk;
}

int QueryCommand(const Context& context, const std::string& name,
                 const std::vector<std::string>& args) {
    const cadxmlcfg::QueryDescription* q = cadxmlcfg::FindQuery(name.c_str());
    if (!q) {
        std::string names;
        for (const cadxmlcfg::QueryDescription& each : cadxmlcfg::QueryDescriptions())
            names += (names.empty() ? "" : ", ") + std::string(each.name);
        return Fail(context, kUsage,
                    "unknown query " + Quoted(name) + ". The queries are: " + names +
                        ". `cadcfg query --help` shows the arguments of each.");
    }
    const std::size_t inputs = q->arguments.size();
    if (args.size() != inputs) {
        return Fail(context, kUsage,
                    std::string(q->name) + " takes " + std::to_string(inputs) +
                        (inputs == 1 ? " argument" : " arguments") + ", " +
                        std::to_string(args.size()) + " given. Usage: cadcfg query " +
                        QueryUsage(*q) + " (quote an argument that holds blanks).");
    }
    const QueryAnswer answer = RunQuery(*q, *context.standard, args);
    if (context.format == Format::Text) {
        Out("result: " + std::to_string(answer.result) + "\n" + ToText(answer.out));
    } else {
        Json arguments = Json::object();
        for (std::size_t i = 0; i < inputs; ++i) arguments[q->arguments[i].name] = args[i];
        OutJson(Json::object({{"query", q->name},
                              {"arguments", arguments},
                              {"result", answer.result},
                              {"out", answer.out}}));
    }
    if (answer.result != 1) {
        Err("cadcfg: " + std::string(q->name) + " returned " + std::to_string(answer.result) +
            ". `cadcfg status` shows whether its files loaded and `cadcfg check` whether a link "
            "between them points at nothing.\n");
        return kNotFound;
    }
    return kOk;
}

int CheckCommand(const Context& context, const std::set<std::string>& ignored, bool listRules,
                 bool strict) {
    const std::vector<RuleInfo>& rules = Rules();
    if (listRules) {
        if (context.format == Format::Text) {
            for (const RuleInfo& r : rules) Out(r.id + "  " + r.summary + "\n");
        } else {
            Json all = Json::array();
            for (const RuleInfo& r : rules)
                all.push_back(Json::object({{"id", r.id}, {"summary", r.summary}}));
            OutJson(all);
        }
        return kOk;
    }
    for (const std::string& id : ignored) {
        bool known = false;
        for (const RuleInfo& r : rules) known = known || r.id == id;
        if (!known) {
            std::string ids;
            for (const RuleInfo& r : rules) ids += (ids.empty() ? "" : ", ") + r.id;
            return Fail(context, kUsage,
                        "--ignore " + Quoted(id) +
                            ": no such rule. The rules are: " + (ids.empty() ? "(none)" : ids) +
                            " (`cadcfg check --list-rules` describes them).");
        }
    }

    CheckOptions options;
    options.ignored = ignored;
    options.strict = strict;
    if (!context.cfgDir.empty()) {
        options.cfgDir = context.cfgDir;
    } else {
        // The directory the standard reads from: the path of a file, without the file's name.
        const FileDescription& first = *cadxmlcfg::Descriptions().front();
        const std::string path = PathOf(context, first);
        options.cfgDir = path.substr(0, path.size() - std::strlen(first.fileName) - 1);
    }
    // The same standard the other commands read, so that each file is read once.
    CheckReport report = RunChecks(*context.standard, options);
    if (!report.ran)
        report.error += " Name a directory that holds the definition files (--cfg DIR).";
    switch (context.format) {
        case Format::Text:
        case Format::Markdown:  // refused before: markdown is for describe
            if (report.ran) Out(FormatText(report));
            break;
        case Format::Json:
            Out(FormatJson(report));
            break;
        case Format::Sarif:
            Out(FormatSarif(report));
            break;
    }
    if (!report.ran) {
        Err("cadcfg: check could not run on " + options.cfgDir + ": " + report.error + "\n");
        return kUsage;
    }
    return report.failed ? kNotFound : kOk;
}

int DescribeCommand(const Context& context, const std::string& name) {
    Files files = cadxmlcfg::Descriptions();
    if (!name.empty()) {
        int exit = kOk;
        const FileDescription* file = Resolve(context, name, exit);
        if (!file) return exit;
        files = {file};
    }
    switch (context.format) {
        case Format::Json:
            OutJson(DescribeJson(files));
            break;
        case Format::Markdown:
            Out(DescribeMarkdown(files));
            break;
        default:
            Out(DescribeText(files, OutputWidth()));
    }
    return kOk;
}

namespace {

// Puts a written file in its place unless something is there already.
bool PlaceNew(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int NewCommand(const Context& context, const std::string& dir) {
    if (dir.empty()) return Fail(context, kUsage, "new: give the directory to write to.");
    const std::vector<SkeletonFile> files = Skeleton();
    const auto pathOf = [&](const SkeletonFile& f) { return dir + "/" + f.file->fileName; };
    struct stat info {};
    if (::stat(dir.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            return Fail(context, kUsage,
                        dir +
                            " is a file, not a directory: give a new or empty directory "
                            "for the standard.");
        std::string present;
        for (const SkeletonFile& f : files) {
            struct stat entry {};
            if (::lstat(pathOf(f).c_str(), &entry) == 0 || errno != ENOENT)
                present += (present.empty() ? "" : ", ") + std::string(f.file->fileName);
        }
        if (!present.empty())
            return Fail(context, kUsage,
                        dir + " already holds " + present +
                            ". `cadcfg new` writes over no file and wrote nothing: give a new or "
                            "empty directory, or move those files away.");
    } else {
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error)
            return Fail(context, kUsage,
                        "cannot make the directory " + dir + ": " + error.message() + ".");
    }

    // Each file is written beside its place and renamed into it once all are written, so that
    // a failure leaves none of them behind.
    std::vector<std::string> written, placed;
    const auto undo = [&](const std::string& why) {
        for (const std::string& path : written) ::unlink(path.c_str());
        for (const std::string& path : placed) ::unlink(path.c_str());
        return Fail(context, kUsage, why + " None of the files was left in " + dir + ".");
    };
    for (const SkeletonFile& f : files) {
        const std::string temporary =
            dir + "/." + f.file->fileName + ".new-" + std::to_string(::getpid());
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return undo("cannot write " + temporary + ": " + std::strerror(errno) + ".");
        written.push_back(temporary);
        const bool ok = WriteAll(fd, f.text);
        const int saved = errno;
        if (::close(fd) != 0 || !ok)
            return undo("cannot write " + temporary + ": " + std::strerror(ok ? errno : saved) +
                        ".");
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string path = pathOf(files[i]);
        if (!PlaceNew(written[i], path))
            return undo("cannot put " + path + " in place: " + std::strerror(errno) + ".");
        placed.push_back(path);
        written[i].clear();
    }

    const std::string where = Normalised(dir);
    if (context.format == Format::Json) {
        Json paths = Json::array();
        for (const SkeletonFile& f : files) paths.push_back(where + "/" + f.file->fileName);
        OutJson(Json::object({{"directory", where}, {"files", paths}}));
    } else {
        std::string text;
        for (const SkeletonFile& f : files) text += where + "/" + f.file->fileName + "\n";
        Out(text + "A new standard of " + std::to_string(files.size()) +
            " files with example records. `cadcfg --cfg " + dir +
            " check --strict` checks it, and `cadcfg describe` gives every key of every file.\n");
    }
    return kOk;
}

int DiffCommand(const Context& context, const std::string& older, const std::string& newer) {
    std::string out, err;
    const int code =
        diff::RunDiff(older, newer, context.format == Format::Json ? "json" : "text", out, err);
    if (code == kUsage) return Fail(context, kUsage, "diff: " + err);
    Out(out);
    return code;
}

int ReportCommand(const Context& context, const report::ReportOptions& options) {
    const report::ReportWritten written =
        report::WriteReport(*context.standard, context.cfgDir, options);
    if (!written.written) {
        Err("cadcfg: report: " + written.error + "\n");
        return kUsage;
    }
    std::printf("wrote %s (%.1f MB): %zu records, ", options.output.c_str(),
                static_cast<double>(written.bytes) / 1e6, written.records);
    if (!options.skipChecks) std::printf("%zu findings, ", written.findings);
    std::printf("read in %.1f s, ", written.read);
    if (!options.skipChecks) std::printf("checked in %.1f s, ", written.checked);
    if (!options.older.empty()) std::printf("compared in %.1f s, ", written.compared);
    std::printf("written in %.1f s\n", written.writing);
    return kOk;
}

std::string DefinitionsFooter() {
    return "Definitions are named by short name (" + ShortNames() +
           "), class name or file name. `cadcfg COMMAND --help` describes each command.";
}

std::string DefinitionHelp() {
    std::string text =
        "DEF names one of the eleven definitions by short name, class name or "
        "file name, letter case ignored:\n";
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        std::string line = "  " + std::string(file->name);
        line.resize(std::max<std::size_t>(line.size() + 1, 18), ' ');
        const LookupDescription* listing = ListingOf(*file);
        text += line + file->className + ", " + file->fileName +
                (listing ? std::string(" (listing: ") + listing->getter + ")\n" : "\n");
    }
    return text;
}

std::string KeyHelp() {
    std::string text = "KEY is what the definition's find-one getter takes:\n";
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        const LookupDescription* lookup = FindOneOf(*file);
        if (!lookup) continue;
        std::string line = "  " + std::string(file->name) + " " + Placeholder(lookup->field);
        line.resize(std::max<std::size_t>(line.size() + 1, 34), ' ');
        text += line + lookup->getter +
                (lookup->compare == cadxmlcfg::Compare::IgnoreCase ? ", letter case ignored\n"
                                                                   : ", letter case counting\n");
    }
    return text;
}

std::string QueryHelp() {
    std::string text = "The queries, with their arguments and out-parameters:\n";
    for (const cadxmlcfg::QueryDescription& q : cadxmlcfg::QueryDescriptions()) {
        std::string line = "  " + QueryUsage(q);
        line.resize(std::max<std::size_t>(line.size() + 1, 48), ' ');
        std::string outs;
        for (const cadxmlcfg::QueryOutput& out : q.outputs)
            outs += (outs.empty() ? "" : ", ") + std::string(out.name);
        text += line + "-> " + (outs.empty() ? "(the result only)" : outs) + "\n";
        for (const cadxmlcfg::QueryArgument& argument : q.arguments)
            text += "      " + Placeholder(argument.name) + "  " + ArgumentWords(argument) + "\n";
    }
    text += "Exit 0 when the query returned 1, 1 when it returned 0.\n";
    return text;
}

}  // namespace cadcfg
