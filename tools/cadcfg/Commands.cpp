#include "Commands.h"

#include <strings.h>

#include <cstdio>

#include <cadxmlcfg/facade/CfgLocation.h>

#include "Definitions.h"
#include "Queries.h"
#include "Text.h"
#include "checker/Checker.h"
#include "checker/Probe.h"

namespace cadcfg {

namespace {

void Out(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }
void Err(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

void OutJson(const Json& value) { Out(Serialize(value) + "\n"); }

std::string Quoted(const std::string& text) { return Serialize(Json(text), -1); }

std::string PathOf(const Definition& d) { return cadxmlcfg::CfgFilePath(d.fileName).str(); }

const Definition* Resolve(const Context& context, const std::string& name, int& exit) {
    const Definition* d = FindDefinition(name);
    if (!d)
        exit = Fail(context, kUsage,
                    "unknown definition " + Quoted(name) + ". Name one of: " + DefinitionNames() +
                        " (short name, class name or file name; letter case ignored).");
    return d;
}

// Why a file did not load, in words, from what the reader makes of it.
std::string ProbeText(const FileProbe& p) {
    switch (p.state) {
        case FileProbe::State::Loaded:
            return "loaded";
        case FileProbe::State::Missing:
            return "missing";
        case FileProbe::State::Unreadable:
            return "unreadable" + (p.reason.empty() ? "" : ": " + p.reason);
        case FileProbe::State::NotWellFormed:
            return "not well-formed at line " + std::to_string(p.line) +
                   (p.column > 0 ? ", column " + std::to_string(p.column) : std::string()) +
                   (p.reason.empty() ? "" : ": " + p.reason);
        case FileProbe::State::WrongRoot:
            return "wrong document element <" + p.foundRoot + ">, expected <" + p.expectedRoot +
                   ">";
    }
    return "not loaded";
}

const char* ProbeToken(FileProbe::State state) {
    switch (state) {
        case FileProbe::State::Loaded:
            return "loaded";
        case FileProbe::State::Missing:
            return "missing";
        case FileProbe::State::Unreadable:
            return "unreadable";
        case FileProbe::State::NotWellFormed:
            return "not-well-formed";
        case FileProbe::State::WrongRoot:
            return "wrong-root";
    }
    return "not-loaded";
}

std::string Remedy(const FileProbe& p) {
    switch (p.state) {
        case FileProbe::State::Missing:
            return "Put the file there, or give the directory that holds it with --cfg DIR.";
        case FileProbe::State::Unreadable:
            return "Make it a regular file that this user may read.";
        case FileProbe::State::NotWellFormed:
            return "Correct the XML at that place.";
        case FileProbe::State::WrongRoot:
            return "Rename the document element to <" + p.expectedRoot + ">.";
        case FileProbe::State::Loaded:
            break;
    }
    return "";
}

int NotLoaded(const Context& context, const Definition& d) {
    const FileProbe probe = ProbeFile(PathOf(d), d.root);
    std::string why = probe.state == FileProbe::State::Loaded ? "not loaded" : ProbeText(probe);
    return Fail(context, kNotFound,
                std::string(d.fileName) + " did not load from " + PathOf(d) + ": " + why + ". " +
                    Remedy(probe) + " (`cadcfg status` shows every file.)");
}

// What to suggest when a key finds nothing: the identifier it differs from only in letter case
// or in blanks at its ends, which a lookup that counts them does not match.
std::string NearMiss(const Definition& d, const std::string& key,
                     const std::vector<std::string>& ids) {
    const auto trim = [](const std::string& s) {
        const auto b = s.find_first_not_of(" \t\r\n");
        if (b == std::string::npos) return std::string();
        return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
    };
    for (const std::string& id : ids) {
        if (!d.keyIgnoresCase && ::strcasecmp(id.c_str(), key.c_str()) == 0)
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
    return code;
}

int StatusCommand(const Context& context) {
    struct Row {
        const Definition* d;
        std::string path, state;
        std::size_t records = 0;
        Json json;
    };
    std::vector<Row> rows;
    int failed = 0;
    for (const Definition& d : Definitions()) {
        Row row{&d, PathOf(d), "", 0, Json()};
        const bool loaded = d.load();
        row.records = loaded ? d.count() : 0;
        const FileProbe probe = ProbeFile(row.path, d.root);
        row.json = Json::object({{"definition", d.name},
                                 {"class", d.className},
                                 {"file", d.fileName},
                                 {"path", row.path}});
        if (loaded) {
            // What the library loaded is the answer; the probe only explains a failure.
            row.state = "loaded";
            row.json["state"] = "loaded";
        } else {
            ++failed;
            row.state = probe.state == FileProbe::State::Loaded ? "not loaded" : ProbeText(probe);
            row.json["state"] =
                probe.state == FileProbe::State::Loaded ? "not-loaded" : ProbeToken(probe.state);
            if (probe.state == FileProbe::State::NotWellFormed) {
                row.json["line"] = probe.line;
                row.json["column"] = probe.column;
            }
            if (!probe.reason.empty()) row.json["reason"] = probe.reason;
            if (probe.state == FileProbe::State::WrongRoot) {
                row.json["foundRoot"] = probe.foundRoot;
                row.json["expectedRoot"] = probe.expectedRoot;
            }
        }
        row.json["records"] = row.records;
        rows.push_back(std::move(row));
    }

    if (context.format == Format::Text) {
        std::size_t fileWidth = 0, pathWidth = 0;
        for (const Row& r : rows) {
            fileWidth = std::max(fileWidth, std::string(r.d->fileName).size());
            pathWidth = std::max(pathWidth, r.path.size());
        }
        const auto pad = [](std::string s, std::size_t width) {
            s.resize(std::max(width, s.size()), ' ');
            return s;
        };
        for (const Row& r : rows)
            Out(pad(r.d->fileName, fileWidth) + "  " + pad(r.path, pathWidth) + "  " + r.state +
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
    const Definition* d = Resolve(context, name, exit);
    if (!d) return exit;
    const auto ids = d->list();
    if (!ids) return NotLoaded(context, *d);
    if (context.format == Format::Text) {
        for (const std::string& id : *ids) Out(id + "\n");
    } else {
        OutJson(Json(*ids));
    }
    return kOk;
}

int ShowCommand(const Context& context, const std::string& name, const std::string& key) {
    int exit = kOk;
    const Definition* d = Resolve(context, name, exit);
    if (!d) return exit;
    if (!d->load()) return NotLoaded(context, *d);
    const auto record = d->find(key);
    if (!record) {
        const std::string compare = d->keyIgnoresCase ? "ignores" : "counts";
        Err("cadcfg: no record of " + std::string(d->name) + " has the key " + Quoted(key) + " (" +
            d->findOne + " " + compare + " letter case)." +
            NearMiss(*d, key, d->list().value_or(std::vector<std::string>{})) + " `cadcfg list " +
            d->name + "` shows the keys.\n");
        if (context.format != Format::Text) OutJson(Json(nullptr));
        return kNotFound;
    }
    Out(context.format == Format::Text ? ToText(*record) : Serialize(*record) + "\n");
    return kOk;
}

int DumpCommand(const Context& context, const std::string& name) {
    int exit = kOk;
    const Definition* d = Resolve(context, name, exit);
    if (!d) return exit;
    if (!d->load()) return NotLoaded(context, *d);
    const Json records = d->records();
    Out(context.format == Format::Text ? ToText(records) : Serialize(records) + "\n");
    return kOk;
}

int QueryCommand(const Context& context, const std::string& name,
                 const std::vector<std::string>& args) {
    const Query* q = FindQuery(name);
    if (!q) {
        std::string names;
        for (const Query& each : Queries()) names += (names.empty() ? "" : ", ") + each.name;
        return Fail(context, kUsage,
                    "unknown query " + Quoted(name) + ". The queries of CADXmlCfg are: " + names +
                        ". `cadcfg query --help` shows the arguments of each.");
    }
    if (args.size() != q->inputs) {
        return Fail(context, kUsage,
                    q->name + " takes " + std::to_string(q->inputs) +
                        (q->inputs == 1 ? " argument" : " arguments") + ", " +
                        std::to_string(args.size()) + " given. Usage: cadcfg query " +
                        QueryUsage(*q) + " (quote an argument that holds blanks).");
    }
    const QueryAnswer answer = q->Run(args);
    if (context.format == Format::Text) {
        Out("result: " + std::to_string(answer.result) + "\n" + ToText(answer.out));
    } else {
        Json arguments = Json::object();
        for (std::size_t i = 0; i < q->inputs; ++i) arguments[q->params[i]] = args[i];
        OutJson(Json::object({{"query", q->name},
                              {"arguments", arguments},
                              {"result", answer.result},
                              {"out", answer.out}}));
    }
    if (answer.result != 1) {
        Err("cadcfg: " + q->name + " returned " + std::to_string(answer.result) +
            ". `cadcfg status` shows whether its files loaded and `cadcfg check` whether a link "
            "between them points at nothing.\n");
        return kNotFound;
    }
    return kOk;
}

int CheckCommand(const Context& context, const std::set<std::string>& ignored, bool listRules) {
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
    if (!context.cfgDir.empty()) {
        options.cfgDir = context.cfgDir;
    } else {
        // The directory the library reads from: the path of any file name, without the name.
        const std::string probe = cadxmlcfg::CfgFilePath("x").str();
        options.cfgDir = probe.substr(0, probe.size() - 2);
    }
    const CheckReport report = RunChecks(options);
    switch (context.format) {
        case Format::Text:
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
    for (const Diagnostic& diagnostic : report.diagnostics)
        if (diagnostic.severity == Severity::Error) return kNotFound;
    return kOk;
}

std::string DefinitionHelp() {
    std::string text =
        "DEF names one of the eleven definitions by short name, class name or "
        "file name, letter case ignored:\n";
    for (const Definition& d : Definitions()) {
        std::string line = "  " + std::string(d.name);
        line.resize(18, ' ');
        text += line + d.className + ", " + d.fileName + " (listing: " + d.listing + ")\n";
    }
    return text;
}

std::string KeyHelp() {
    std::string text = "KEY is what the definition's find-one getter takes:\n";
    for (const Definition& d : Definitions()) {
        std::string line = "  " + std::string(d.name) + " " + d.keyName;
        line.resize(34, ' ');
        text += line + d.findOne +
                (d.keyIgnoresCase ? ", letter case ignored\n" : ", letter case counting\n");
    }
    return text;
}

std::string QueryHelp() {
    std::string text = "The queries of CADXmlCfg, with their arguments and out-parameters:\n";
    for (const Query& q : Queries()) {
        std::string line = "  " + QueryUsage(q);
        line.resize(std::max<std::size_t>(line.size() + 1, 48), ' ');
        std::string outs;
        for (std::size_t i = q.inputs; i < q.params.size(); ++i)
            outs += (outs.empty() ? "" : ", ") + q.params[i];
        text += line + "-> " + (outs.empty() ? "(the result only)" : outs) + "\n";
    }
    text += "Exit 0 when the query returned 1, 1 when it returned 0.\n";
    return text;
}

}  // namespace cadcfg
