/*
 * Carries out the subcommands of cadcfg: names and keys from the command line are turned into
 * descriptions, the cadxmlcfg library is asked, and the answer is printed in the chosen format.
 * OpenStandard has to succeed before any command that reads a standard, because it sets the
 * context.standard they use; describing, writing a new standard and comparing two do without it.
 * The commands on a single definition resolve its name, load the file and only then format.
 * Commands return their exit code: kOk, kUsage for a request that cannot be carried out, or
 * kNotFound for one that ran without the wanted result.
 */
#include "cadcfg/Commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <cadxmlcfg/facade/Standard.h>

#include <nlohmann/json.hpp>

#include <cadxmlcfg/tools/Checker.h>
#include <cadxmlcfg/tools/Describe.h>
#include <cadxmlcfg/tools/Diff.h>
#include <cadxmlcfg/tools/Inspect.h>
#include <cadxmlcfg/tools/NewStandard.h>
#include "cadcfg/HelpFormat.h"
#include "cadcfg/Print.h"

namespace cadcfg {

using namespace cadxmlcfg::tools;

namespace {

using cadxmlcfg::FileDescription;
using cadxmlcfg::LookupDescription;
using cadxmlcfg::Standard;

using Json = nlohmann::ordered_json;

// Bytes that are not UTF-8 become U+FFFD: names and keys come from the command line.
std::string Serialized(const Json& value, int indent = 2) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

void OutJson(const Json& value) { Out(Serialized(value) + "\n"); }

// Writes a name as a JSON string, so that quotes, line breaks and control characters in it appear
// as escapes within the message. The indent of -1 keeps it on one line.
std::string Quoted(const std::string& text) { return Serialized(text, -1); }

// The command's choice of output for what the tools library writes.
Output OutputOf(const Context& context) {
    // Every format but Text becomes Json here, Markdown and Sarif included.
    return context.format == Format::Text ? Output::Text : Output::Json;
}

std::string PathOf(const Context& context, const FileDescription& file) {
    return context.standard->PathOf(file).str();
}

// Finds the definition a name stands for. On null the message is already written and exit holds
// the code to return; on success exit is left as it was, so callers set it to kOk first.
const FileDescription* Resolve(const Context& context, const std::string& name, int& exit) {
    const FileDescription* file = FindDefinition(name);
    if (!file)
        exit = Fail(context, kUsage,
                    "unknown definition " + Quoted(name) + ". Name one of: " + DefinitionNames() +
                        " (short name, class name or file name; letter case ignored).");
    return file;
}

// Reports a file that was found in the descriptions but not loaded, with its path, its state and
// what to do about it. Returns kNotFound, for the caller to return in turn.
int NotLoaded(const Context& context, const FileDescription& file,
              const Standard::LoadState& load) {
    const LoadWords state = WordsOfLoad(file, load);
    const std::string path = PathOf(context, file);
    return Fail(context, kNotFound,
                std::string(file.fileName) + " did not load from " + path + ": " + state.text +
                    ". " + state.remedy + " (`cadcfg status` shows every file.)");
}

}  // namespace

// Writes the message through Err in every format and, for JSON and SARIF, also a document through
// Out, so that a program reading the output gets something it can parse. It hands code back, which
// lets callers write "return Fail(...)".
int Fail(const Context& context, int code, const std::string& message) {
    Err("cadcfg: " + message + "\n");
    if (context.format == Format::Json) Out(ErrorJson(message, code));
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
    // The error_code overloads are used so that a path that cannot be resolved gives a usable text
    // instead of an exception; if it cannot even be made absolute, it is returned as given.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(dir, error);
    if (error) return dir;
    const std::filesystem::path real = std::filesystem::weakly_canonical(absolute, error);
    // weakly_canonical resolves the leading part that exists and tidies the rest: in /srv,
    // "a/../b/" with neither folder there becomes "/srv/b/", and the loop below takes off the last
    // slash. The root "/" keeps its own.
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

// The folder a link names, followed to its end whether that is there or not.
std::string LinkedTo(const std::string& path) {
    // The count of turns ends a ring of links that point at each other. When a link cannot be
    // read, the path reached so far is returned.
    std::filesystem::path at(path);
    std::error_code error;
    for (int turns = 0; turns < 40 && std::filesystem::is_symlink(at, error); ++turns) {
        const std::filesystem::path to = std::filesystem::read_symlink(at, error);
        if (error) break;
        // A relative target counts from the folder of the link, not from the working directory:
        // /a/cfg pointing to ../b gives /a/../b, which the caller tidies with Normalised.
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return at.string();
}

// The sample standard installed with this program (relative to the directory of the program,
// or absolute), when it is there.
std::string InstalledSample() {
    // A relative sample path is joined to the folder of the running program, read from
    // /proc/self/exe, so the result does not depend on the working directory. An empty text means
    // there is no sample to offer.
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

// Chooses the standard the commands read: the directory of --cfg, or the library's default when
// cfg is null. The context holds a plain pointer, so own must live as long as the context is used.
// Returns kOk when at least one definition file seems to be there, else writes the message and
// returns kUsage.
int OpenStandard(Context& context, const std::string* cfg, std::unique_ptr<Standard>& own) {
    if (cfg) {
        struct stat info {};
        const std::string shown = cfg->empty() ? std::string("\"\"") : *cfg;
        // The path the directory is known by, when the one given is relative or takes a turn.
        const std::string real = cfg->empty() ? std::string() : Normalised(*cfg);
        // The real path is added only when it differs from the text given: in /srv, "std" is shown
        // as "--cfg std (/srv/std)", while "/srv/std" is shown alone.
        const std::string named =
            "--cfg " + shown + (real.empty() || real == *cfg ? "" : " (" + real + ")");
        // An empty argument is tested first because no stat is made for it, so errno would hold an
        // older value; ENOENT stands in for it. named is built before the stat, so nothing comes
        // between the failing call and the reading of errno.
        if (cfg->empty() || ::stat(cfg->c_str(), &info) != 0) {
            const int error = cfg->empty() ? ENOENT : errno;
            return Fail(context, kUsage,
                        named + ": " +
                            (error == ENOENT ? std::string("no such directory")
                                             : std::string(std::strerror(error))) +
                            ". Give the directory that holds the definition files (" +
                            FirstFiles() + ")." + kOtherStandard);
        }
        // stat follows links, so a link to a directory is accepted.
        if (!S_ISDIR(info.st_mode)) {
            return Fail(context, kUsage,
                        named + " is a file, not a directory. Give the directory that holds the " +
                            "definition files (" + FirstFiles() + "), not one of them.");
        }
        // The directory is kept as the user wrote it, and only when --cfg was given; CheckCommand
        // takes an empty cfgDir as a sign to ask the library.
        context.cfgDir = *cfg;
        own = std::make_unique<Standard>(CComString(*cfg));
    }
    context.standard = own ? own.get() : &Standard::Default();

    // The directory the files are read from now: the library's rule may name one that is not
    // there, or that holds no standard.
    bool any = false;
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        struct stat info {};
        // Any error but ENOENT, such as a denied permission, counts as a file that is there, so
        // that the command goes on and reports that file's own trouble instead of claiming the
        // folder is empty. After the first hit, no further stat is made.
        any = any || ::stat(PathOf(context, *file).c_str(), &info) == 0 || errno != ENOENT;
    }
    if (any) return kOk;
    const FileDescription& first = *cadxmlcfg::Descriptions().front();
    const std::string path = PathOf(context, first);
    // Cutting the file name off its path leaves the folder with its slash: "/srv/std/a.xml" less
    // the five characters of "a.xml" is "/srv/std/".
    const std::string dir = path.substr(0, path.size() - std::strlen(first.fileName));
    const char* env = std::getenv("CADXMLCFG_DIR");
    // Tells where the folder came from. --cfg goes before the variable, and a variable set to
    // nothing counts as not set.
    const std::string from = cfg           ? "given with --cfg"
                             : env && *env ? "named by CADXMLCFG_DIR"
                                           : "beside libcadxmlcfg.so, where the library looks";
    struct stat info {};
    const bool exists = ::stat(dir.empty() ? "." : dir.c_str(), &info) == 0;
    // The folder the library reads may be a link (the packages' cfg beside the library, to the
    // system's standard in /etc): named is where the files go, the link is named beside it.
    std::string folder = dir.empty() ? std::string(".") : dir;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The slashes had to go before this question: with one at the end, the system follows the link
    // and describes its target, and is_symlink would say no.
    std::error_code error;
    const bool link = std::filesystem::is_symlink(folder, error);
    // Normalised alone leaves a link with a missing target as it stands, so the link is followed
    // first; the message then names the folder that has to be filled.
    const std::string where = Normalised(link ? LinkedTo(folder) : folder);
    const std::filesystem::path at(folder);
    // Only the parent is normalised and the last name is put back after it, because resolving the
    // whole path would replace the link by its target.
    const std::string through =
        link ? ", through the link " +
                   (std::filesystem::path(
                        Normalised(at.parent_path().empty() ? "." : at.parent_path().string())) /
                    at.filename())
                       .string()
             : std::string();
    // The sample is not offered when it is the very folder that was found wanting, since copying
    // it there would mean copying it onto itself.
    const std::string sample = InstalledSample();
    return Fail(
        context, kUsage,
        "no standard found in " + where + " (" + from + through + "): " +
            (exists ? "it holds none of the eleven definition files (" + FileNames() + ")."
                    : std::string("no such directory.")) +
            (sample.empty() || sample == where
                 ? std::string()
                 : " The sample standard is installed in " + sample + ": read it with --cfg " +
                       sample + ", or copy its files to " + where + ".") +
            kOtherStandard);
}

// Shows every file and succeeds only if all of them loaded. The table is printed in either case;
// the count of failures goes through Err, apart from the output.
int StatusCommand(const Context& context) {
    const std::vector<FileStatus> files = Status(*context.standard);
    Out(FormatStatus(files, OutputOf(context)));
    std::size_t failed = 0;
    for (const FileStatus& f : files) failed += f.load.loaded ? 0 : 1;
    if (failed) {
        Err("cadcfg: " + std::to_string(failed) + " of " + std::to_string(files.size()) +
            " definition files did not load; `cadcfg check` tells what to change in them.\n");
        return kNotFound;
    }
    return kOk;
}

int ListCommand(const Context& context, const std::string& name) {
    int exit = kOk;
    const FileDescription* file = Resolve(context, name, exit);
    if (!file) return exit;
    // The load state is asked before the keys, so that a file that did not load is reported as
    // such and not listed as one without records.
    const LoadedDefinition loaded = LoadDefinition(*context.standard, *file);
    if (!loaded.state.loaded) return NotLoaded(context, *file, loaded.state);
    Out(FormatKeys(ListKeys(*context.standard, *file), OutputOf(context)));
    return kOk;
}

int ShowCommand(const Context& context, const std::string& name, const std::string& key) {
    int exit = kOk;
    const FileDescription* file = Resolve(context, name, exit);
    if (!file) return exit;
    // A definition need not have a find-one lookup; without one there is no key to search by,
    // which is an error of usage and not a missing record.
    const LookupDescription* lookup = FindOneOf(*file);
    if (!lookup)
        return Fail(context, kUsage, std::string(file->name) + " has no lookup by key to show.");
    const LoadedDefinition loaded = LoadDefinition(*context.standard, *file);
    if (!loaded.state.loaded) return NotLoaded(context, *file, loaded.state);
    const void* record = context.standard->Find(*file, *lookup, CComString(key));
    if (!record) {
        const std::string compare =
            lookup->compare == cadxmlcfg::Compare::IgnoreCase ? "ignores" : "counts";
        // A key that is not there is an answer, not a misuse, so this does not go through Fail.
        // The message says whether letter case counts and may add a near miss from the file's
        // keys.
        Err("cadcfg: no record of " + std::string(file->name) + " has the key " + Quoted(key) +
            " (" + lookup->getter + " " + compare + " letter case)." +
            NearMiss(*lookup, key, ListKeys(*context.standard, *file)) + " `cadcfg list " +
            file->name + "` shows the keys.\n");
        // Formats other than text get a JSON null in place of the record, so that their output
        // still parses.
        if (context.format != Format::Text) OutJson(Json(nullptr));
        return kNotFound;
    }
    Out(FormatRecord(loaded, record, OutputOf(context)));
    return kOk;
}

// Prints all the records of one definition, with the same order of steps and the same exit codes
// as ListCommand.
int DumpCommand(const Context& context, const std::string& name) {
    int exit = kOk;
    const FileDescription* file = Resolve(context, name, exit);
    if (!file) return exit;
    const LoadedDefinition loaded = LoadDefinition(*context.standard, *file);
    if (!loaded.state.loaded) return NotLoaded(context, *file, loaded.state);
    Out(FormatRecords(*context.standard, loaded, OutputOf(context)));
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
    // Ask answers a wrong number of arguments with result 0 and no outputs, which would look like
    // a failed search, so the count is checked here first.
    if (args.size() != inputs) {
        return Fail(context, kUsage,
                    std::string(q->name) + " takes " + std::to_string(inputs) +
                        (inputs == 1 ? " argument" : " arguments") + ", " +
                        std::to_string(args.size()) + " given. Usage: cadcfg query " +
                        QueryUsage(*q) + " (quote an argument that holds blanks).");
    }
    const cadxmlcfg::QueryAnswer answer = q->Ask(*context.standard, args);
    // The answer is printed whatever the result is, so a reader of the output sees the result 0 as
    // well; only then does the exit code tell the two apart.
    Out(FormatAnswer(*q, args, answer, OutputOf(context)));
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
    // Listing the rules reads no definition file and leaves the ignored ids unchecked.
    if (listRules) {
        Out(FormatRules(rules, OutputOf(context)));
        return kOk;
    }
    // An unknown id is refused, since a misspelt one would otherwise have no effect and the rule
    // meant would still report.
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
    // Without --cfg, cfgDir is empty, and the directory is asked of the standard itself.
    options.cfgDir = context.cfgDir.empty() ? StandardDirectory(*context.standard) : context.cfgDir;
    // The same standard the other commands read, so that each file is read once.
    CheckReport report = RunChecks(*context.standard, options);
    if (!report.ran)
        report.error += " Name a directory that holds the definition files (--cfg DIR).";
    // A run that failed before checking prints no text report, because its error goes through Err
    // below; the JSON and SARIF reports are written all the same and carry the error.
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
    // A check that could not run gives kUsage, and one that ran and failed gives kNotFound, so
    // that a script can tell the two apart.
    if (!report.ran) {
        Err("cadcfg: check could not run on " + options.cfgDir + ": " + report.error + "\n");
        return kUsage;
    }
    return report.failed ? kNotFound : kOk;
}

int DescribeCommand(const Context& context, const std::string& name) {
    // An empty name means all definitions. The text comes from the descriptions alone, so no
    // definition file is loaded here.
    Files files = cadxmlcfg::Descriptions();
    if (!name.empty()) {
        int exit = kOk;
        const FileDescription* file = Resolve(context, name, exit);
        if (!file) return exit;
        files = {file};
    }
    switch (context.format) {
        case Format::Json:
            Out(DescribeJson(files));
            break;
        case Format::Markdown:
            Out(DescribeMarkdown(files));
            break;
        // The default takes Text and Sarif. Only this form is given the output width.
        default:
            Out(DescribeText(files, OutputWidth()));
    }
    return kOk;
}

// Writes a new standard to dir and names the files it made. An empty dir is refused before the
// library is called, and a refusal by the library returns kUsage with its reason.
int NewCommand(const Context& context, const std::string& dir) {
    if (dir.empty()) return Fail(context, kUsage, "new: give the directory to write to.");
    const NewStandard made = WriteNewStandard(dir);
    if (!made.written) return Fail(context, kUsage, made.error);
    // The path is worked out after the writing, when the directory exists and its links can be
    // resolved.
    const std::string where = Normalised(dir);
    if (context.format == Format::Json) {
        Json paths = Json::array();
        for (const FileDescription* file : made.files)
            paths.push_back(where + "/" + file->fileName);
        OutJson(Json::object({{"directory", where}, {"files", paths}}));
    } else {
        std::string text;
        for (const FileDescription* file : made.files) text += where + "/" + file->fileName + "\n";
        Out(text + "A new standard of " + std::to_string(made.files.size()) +
            " files with example records. `cadcfg --cfg " + dir +
            " check --strict` checks it, and `cadcfg describe` gives every key of every file.\n");
    }
    return kOk;
}

// Apart from kUsage, the result of RunDiff is passed on as the exit code with its output. For
// kUsage, err holds the reason, and out is not printed.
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
    // The library knows nothing of the command line, so its reason is completed here by the option
    // concerned. A refusal without a case below keeps the library's words.
    if (!written.written) {
        // The library's reason, with the options that change it.
        using Refusal = report::ReportWritten::Refusal;
        std::string error = written.error;
        if (written.refusal == Refusal::DefinitionFile)
            error = "-o " + error + ", e.g. -o report.html";
        // The example builds on what was given: "-o out", where out is a folder, suggests "-o
        // out/report.html".
        if (written.refusal == Refusal::Folder)
            error = "-o " + error + ", e.g. -o " + options.output + "/report.html";
        if (written.refusal == Refusal::NotAPage)
            error = "-o " + options.output +
                    ": it exists and is no page of cadcfg report; --overwrite replaces it, or name "
                    "another file";
        if (written.refusal == Refusal::NoOlder) error = "--diff " + error;
        Err("cadcfg: report: " + error + "\n");
        return kUsage;
    }
    // Sizes are in millions of bytes, so 2500000 bytes print as 2.5 MB. The parts of the line that
    // concern checks or a comparison appear only when these were asked for.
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
        // The column is 18 wide, but a longer name still gets one blank after it: "  layers" has 8
        // characters and is filled up to 18. Giving resize a smaller size would cut the name.
        line.resize(std::max<std::size_t>(line.size() + 1, 18), ' ');
        // Not every definition need have a listing getter; without one the line ends after the
        // file name.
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
        // Definitions without a find-one lookup are left out, as ShowCommand refuses them.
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
        // A usage of 48 characters or more is not cut, and the arrow follows it after one blank.
        line.resize(std::max<std::size_t>(line.size() + 1, 48), ' ');
        std::string outs;
        for (const cadxmlcfg::QueryOutput& out : q.outputs)
            outs += (outs.empty() ? "" : ", ") + std::string(out.name);
        // A query without out-parameters answers by its result alone, and the line says so instead
        // of ending at the arrow.
        text += line + "-> " + (outs.empty() ? "(the result only)" : outs) + "\n";
        for (const cadxmlcfg::QueryArgument& argument : q.arguments)
            text += "      " + Placeholder(argument.name) + "  " + ArgumentWords(argument) + "\n";
    }
    // This sentence has to agree with what QueryCommand returns.
    text += "Exit 0 when the query returned 1, 1 when it returned 0.\n";
    return text;
}

}  // namespace cadcfg
