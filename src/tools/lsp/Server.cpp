#include "tools/lsp/Server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <unordered_map>
#include <vector>

#include <cadxmlcfg/tools/Checker.h>

#include "tools/lsp/Features.h"

#ifndef CADCFG_VERSION
#define CADCFG_VERSION "unknown"
#endif

namespace cadxmlcfg::tools::lsp {

namespace {

using nlohmann::json;

// The protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kNotInitialized = -32002;

struct Refusal {
    int code;
    std::string message;
};

[[noreturn]] void BadParams(const std::string& what) { throw Refusal{kInvalidParams, what}; }

const json& Member(const json& object, const char* key, const char* within) {
    if (!object.is_object()) BadParams(std::string(within) + " is not an object");
    const auto it = object.find(key);
    if (it == object.end()) BadParams(std::string(within) + " has no " + key);
    return *it;
}

const json& ObjectIn(const json& object, const char* key, const char* within) {
    const json& value = Member(object, key, within);
    if (!value.is_object()) BadParams(std::string(key) + " is not an object");
    return value;
}

std::string StringIn(const json& object, const char* key, const char* within) {
    const json& value = Member(object, key, within);
    if (!value.is_string()) BadParams(std::string(key) + " is not a string");
    return value.get<std::string>();
}

long IntegerIn(const json& object, const char* key, const char* within) {
    const json& value = Member(object, key, within);
    if (!value.is_number_integer()) BadParams(std::string(key) + " is not an integer");
    return value.get<long>();
}

// The string, moved out of the message, which holds it no more.
std::string TakeString(json& object, const char* key, const char* within) {
    json& value = const_cast<json&>(Member(object, key, within));
    if (!value.is_string()) BadParams(std::string(key) + " is not a string");
    return std::move(value.get_ref<std::string&>());
}

Position PositionIn(const json& object, const char* key) {
    const json& p = ObjectIn(object, key, "params");
    const long line = IntegerIn(p, "line", key), character = IntegerIn(p, "character", key);
    if (line < 0 || character < 0) BadParams(std::string(key) + " is before the text");
    return {line, character};
}

Range RangeIn(const json& object, const char* key) {
    const json& r = ObjectIn(object, key, "params");
    return {PositionIn(r, "start"), PositionIn(r, "end")};
}

// JSON text of a value; bytes that are no UTF-8 (a file's own, quoted in a finding) replaced.
std::string Dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

int SeverityOf(Severity s) {
    switch (s) {
        case Severity::Error:
            return 1;
        case Severity::Warning:
            return 2;
        case Severity::Note:
            return 3;
    }
    return 1;
}

// What a finding's place covers in the text the editor shows: from its column (else from the
// line's first character that is no blank) to the end of the line's text; line 0, the file as
// a whole, is its first line.
Range RangeOfPlace(Folder& folder, const cadxmlcfg::FileDescription& file, long line, long column) {
    const Text& text = folder.TextOf(file);
    const long n = line < 1 ? 1 : line;
    const std::string_view s = text.Line(n);
    const std::size_t first = s.find_first_not_of(" \t");
    const std::size_t last = s.find_last_not_of(" \t");
    const std::size_t start = text.LineStart(n);
    const std::size_t from = first == std::string_view::npos ? 0 : first;
    const std::size_t to = last == std::string_view::npos ? 0 : last + 1;
    const Position begin = line >= 1 && column > 0 ? text.At(n, column) : text.At(start + from);
    Position end = text.At(start + to);
    if (end.line != begin.line || end.character < begin.character) end = begin;
    return {begin, end};
}

// The protocol's JSON of a finding, written without a document of it: there are many.
void AppendString(std::string& out, const std::string& s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) {
            out += Dump(s);  // where its bytes must be judged as UTF-8
            return;
        }
    out += '"';
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendPosition(std::string& out, Position p) {
    out += "{\"line\":" + std::to_string(p.line) + ",\"character\":" + std::to_string(p.character) +
           "}";
}

void AppendRange(std::string& out, Range r) {
    out += "{\"start\":";
    AppendPosition(out, r.start);
    out += ",\"end\":";
    AppendPosition(out, r.end);
    out += '}';
}

std::size_t IndexOf(const cadxmlcfg::FileDescription& file) {
    const auto& all = cadxmlcfg::Descriptions();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == &file) return i;
    return 0;
}

std::size_t Mix(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 12) + (seed >> 4));
}

std::string Directory(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The directory as the check names its files: absolute, its dots resolved, no trailing slash.
std::string Normal(const std::string& directory) {
    std::string normal = std::filesystem::path(directory).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

bool HoldsAStandard(const std::string& directory) {
    for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions()) {
        struct stat st;
        if (::stat((directory + "/" + file->fileName).c_str(), &st) == 0) return true;
    }
    return false;
}

std::string GlobOfTheFiles() {
    std::string glob = "**/{";
    for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions()) {
        if (glob.back() != '{') glob += ',';
        glob += file->fileName;
    }
    return glob + "}";
}

}  // namespace

void Server::Log(const std::string& text) {
    const std::string line = "cadcfg lsp: " + text + "\n";
    // The standard error stream is the editor's log; what cannot be written there is lost.
    if (::write(STDERR_FILENO, line.data(), line.size()) < 0) return;
}

void Server::Send(const json& message) {
    if (m_gone) return;
    if (!m_transport.Write(Dump(message))) m_gone = true;
}

int Server::Run() {
    std::string body, why;
    while (!m_exit && !m_gone) {
        // A burst of messages is handled whole before the standards are checked again.
        if (m_state == State::Running && !m_transport.Waiting()) PublishChanged();
        if (m_gone) break;
        const Transport::Got got = m_transport.Read(body, why);
        if (got == Transport::Got::End) break;
        if (got == Transport::Got::BadFrame) {
            Log("passed over " + why);
            continue;
        }
        try {
            Handle(body);
        } catch (const std::exception& e) {  // out of memory for a message, say: the next
            Log(std::string("a message could not be handled: ") + e.what());
        }
    }
    return m_state == State::ShutDown ? 0 : 1;
}

void Server::Handle(std::string& body) {
    json message = json::parse(body.data(), body.data() + body.size(), nullptr, false);
    std::string().swap(body);  // a large text is held once, in the message
    if (message.is_discarded()) {
        Log("a message that is not JSON");
        return;  // without its id there is no one to answer
    }
    if (!message.is_object()) {
        Log("a message that is not a JSON object");
        return;
    }
    const auto id = message.find("id");
    const auto method = message.find("method");
    const auto params = message.find("params");
    const bool request = id != message.end();
    if (request && method == message.end() &&
        (message.contains("result") || message.contains("error")))
        return;  // the editor's answer to a request of the server's
    json answer = {{"jsonrpc", "2.0"}, {"id", nullptr}};
    if (request && (id->is_string() || id->is_number_integer())) answer["id"] = *id;
    const auto fail = [&](int code, const std::string& text) {
        if (!request) {
            Log(text);
            return;
        }
        answer["error"] = {{"code", code}, {"message", text}};
        Send(answer);
    };
    if (request && answer["id"].is_null()) return fail(kInvalidRequest, "the id is no id");
    if (method == message.end() || !method->is_string())
        return fail(kInvalidRequest, "a message without a method");
    const std::string name = method->get<std::string>();
    json none;
    json& given = params == message.end() ? none : *params;
    try {
        if (!request) return Notification(name, given);
        if (m_state == State::Starting && name != "initialize")
            return fail(kNotInitialized, "the server is not initialized");
        if (m_state == State::ShutDown)
            return fail(kInvalidRequest, "the server is shut down; only exit follows");
        answer["result"] = Request(name, given);
        Send(answer);
    } catch (const Refusal& r) {
        fail(r.code, name + ": " + r.message);
    } catch (const std::exception& e) {
        fail(kInternalError, name + " failed: " + e.what());
    } catch (...) {
        fail(kInternalError, name + " failed");
    }
}

json Server::Request(const std::string& method, const json& params) {
    if (method == "initialize") return Initialize(params);
    if (method == "shutdown") {
        m_state = State::ShutDown;
        return nullptr;
    }
    const auto document = [&] { return Locate(params, false); };
    if (method == "textDocument/hover") {
        const Position at = PositionIn(params, "position");
        const Document d = document();
        return d.folder ? Hover(*d.folder, *d.file, at) : json(nullptr);
    }
    if (method == "textDocument/definition") {
        const Position at = PositionIn(params, "position");
        const Document d = document();
        return d.folder ? Definition(*d.folder, *d.file, at) : json::array();
    }
    if (method == "textDocument/references") {
        const Position at = PositionIn(params, "position");
        bool declaration = false;
        const auto context = params.find("context");
        if (context != params.end() && context->is_object()) {
            const auto include = context->find("includeDeclaration");
            declaration =
                include != context->end() && include->is_boolean() && include->get<bool>();
        }
        const Document d = document();
        return d.folder ? References(*d.folder, *d.file, at, declaration) : json::array();
    }
    if (method == "textDocument/completion") {
        const Position at = PositionIn(params, "position");
        const Document d = document();
        return d.folder ? Completion(*d.folder, *d.file, at) : json::array();
    }
    if (method == "textDocument/documentSymbol") {
        const Document d = document();
        return d.folder ? DocumentSymbols(*d.folder, *d.file) : json::array();
    }
    if (method == "textDocument/codeAction") {
        const Range range = RangeIn(params, "range");
        const json& context = ObjectIn(params, "context", "params");
        const Document d = document();
        return d.folder ? CodeActions(*d.folder, *d.file, range, context) : json::array();
    }
    throw Refusal{kMethodNotFound, "no such method"};
}

json Server::Initialize(const json& params) {
    if (m_state != State::Starting) throw Refusal{kInvalidRequest, "initialized already"};
    if (!params.is_object()) BadParams("params is not an object");
    m_workspace = json::array();
    const auto folders = params.find("workspaceFolders");
    if (folders != params.end() && folders->is_array()) {
        for (const json& f : *folders)
            if (f.is_object() && f.contains("uri") && f["uri"].is_string())
                m_workspace.push_back(f["uri"]);
    } else if (params.contains("rootUri") && params["rootUri"].is_string()) {
        m_workspace.push_back(params["rootUri"]);
    }
    const json* watch = &params;
    for (const char* key : {"capabilities", "workspace", "didChangeWatchedFiles"}) {
        if (!watch->is_object() || !watch->contains(key)) {
            watch = nullptr;
            break;
        }
        watch = &(*watch)[key];
    }
    m_watchFiles = watch && watch->is_object() && watch->contains("dynamicRegistration") &&
                   (*watch)["dynamicRegistration"] == true;
    m_state = State::Running;
    return {{"capabilities",
             {{"textDocumentSync",
               {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
              {"hoverProvider", true},
              {"definitionProvider", true},
              {"referencesProvider", true},
              {"completionProvider", {{"triggerCharacters", {"\"", "'", "<", "|"}}}},
              {"documentSymbolProvider", true},
              {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}}}},
            {"serverInfo", {{"name", "cadcfg"}, {"version", CADCFG_VERSION}}}};
}

void Server::Initialized() {
    // The workspace's standards are judged from the start, opened or not.
    for (const json& uri : m_workspace) {
        std::string path;
        if (lsp::PathOf(uri.get<std::string>(), path) && !path.empty() && path[0] == '/' &&
            HoldsAStandard(path))
            StandardIn(path, true);
    }
    if (m_watchFiles) {
        const json watchers = json::array({{{"globPattern", GlobOfTheFiles()}}});
        Send({{"jsonrpc", "2.0"},
              {"id", "cadcfg-watch"},
              {"method", "client/registerCapability"},
              {"params",
               {{"registrations",
                 json::array({{{"id", "cadcfg-watch"},
                               {"method", "workspace/didChangeWatchedFiles"},
                               {"registerOptions", {{"watchers", watchers}}}}})}}}});
    }
}

void Server::Notification(const std::string& method, json& params) {
    if (method == "exit") {
        m_exit = true;
        return;
    }
    if (m_state != State::Running) return;  // before initialize and after shutdown, nothing
    if (method == "initialized") return Initialized();
    if (method == "textDocument/didOpen") return Open(params);
    if (method == "textDocument/didChange") return Change(params);
    if (method == "textDocument/didClose" || method == "textDocument/didSave") {
        const Document d = Locate(params, false);
        if (!d.folder || (method == "textDocument/didSave" && d.folder->IsOpen(*d.file))) return;
        d.folder->Revert(*d.file);
        Touched(d);
        return;
    }
    if (method == "workspace/didChangeWatchedFiles") {
        const json& changes = Member(params, "changes", "params");
        if (!changes.is_array()) BadParams("changes is not an array");
        for (const json& change : changes) {
            const Document d = Locate(StringIn(change, "uri", "a change"), false);
            if (!d.folder || d.folder->IsOpen(*d.file)) continue;
            d.folder->Revert(*d.file);
            Touched(d);
        }
    }
    // Anything else ($/cancelRequest, $/setTrace, ...) asks for nothing the server does.
}

void Server::Open(json& params) {
    // Checked as the others are, and held as given: its text is moved out.
    json& item = const_cast<json&>(ObjectIn(params, "textDocument", "params"));
    std::string text = TakeString(item, "text", "textDocument");
    const long version = IntegerIn(item, "version", "textDocument");
    const Document d = Locate(StringIn(item, "uri", "textDocument"), true);
    if (!d.folder) return;
    d.folder->Edit(*d.file, std::move(text), version);
    Touched(d);
}

void Server::Change(json& params) {
    const json& item = ObjectIn(params, "textDocument", "params");
    const long version = IntegerIn(item, "version", "textDocument");
    json& changes = const_cast<json&>(Member(params, "contentChanges", "params"));
    if (!changes.is_array()) BadParams("contentChanges is not an array");
    const Document d = Locate(StringIn(item, "uri", "textDocument"), true);
    if (!d.folder) return;
    std::string text;
    bool whole = false;  ///< text holds the document (else it is TextOf's)
    for (json& change : changes) {
        std::string inserted = TakeString(change, "text", "a change");
        if (!change.contains("range")) {
            text = std::move(inserted);
            whole = true;
            continue;
        }
        const Range range = RangeIn(change, "range");
        std::size_t from, to;
        if (!whole) {
            // The first change is placed in the text the folder holds, lines already indexed.
            const Text& before = d.folder->TextOf(*d.file);
            from = before.Offset(range.start);
            to = before.Offset(range.end);
            text = before.Utf8();
            whole = true;
        } else {
            const Text before(std::move(text));
            from = before.Offset(range.start);
            to = before.Offset(range.end);
            text = before.Utf8();
        }
        if (to < from) std::swap(from, to);
        text.replace(from, to - from, inserted);
    }
    if (!whole) text = d.folder->TextOf(*d.file).Utf8();
    d.folder->Edit(*d.file, std::move(text), version);
    Touched(d);
}

void Server::Touched(const Document& d) {
    d.standard->changed = true;
    ++d.standard->generation[IndexOf(*d.file)];
}

Server::Document Server::Locate(const json& params, bool make) {
    const json& item = ObjectIn(params, "textDocument", "params");
    return Locate(StringIn(item, "uri", "textDocument"), make);
}

Server::Document Server::Locate(const std::string& uri, bool make) {
    std::string path;
    if (!lsp::PathOf(uri, path) || path.empty() || path[0] != '/') return {};
    const cadxmlcfg::FileDescription* file = Folder::FileNamed(BaseName(path));
    if (!file) return {};
    const std::string directory = Normal(Directory(path));
    if (directory.size() <= 1) return {};  // a file of the root: no folder to name it by
    Standard* standard = StandardIn(directory, make);
    if (!standard) return {};
    return {standard, standard->folder.get(), file};
}

Server::Standard* Server::StandardIn(const std::string& directory, bool make) {
    const auto it = m_standards.find(directory);
    if (it != m_standards.end()) return &it->second;
    if (!make) return nullptr;
    Standard& made = m_standards[directory];
    made.folder = std::make_unique<Folder>(directory);
    return &made;
}

void Server::PublishChanged() {
    for (auto& [directory, standard] : m_standards) {
        if (!standard.changed) continue;
        standard.changed = false;
        try {
            Publish(standard);
        } catch (const std::exception& e) {
            Log("the check of " + directory + " failed: " + e.what());
        } catch (...) {
            Log("the check of " + directory + " failed");
        }
        if (m_gone) return;
    }
}

void Server::Publish(Standard& standard) {
    Folder& folder = *standard.folder;
    detail::LiveCheck& check = folder.Check();
    std::vector<std::string> entries;
    std::string error;
    const bool ran = detail::ListEntries(check.Options().cfgDir, entries, error);
    if (!ran) Log(error);
    const auto& all = cadxmlcfg::Descriptions();
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < all.size(); ++i) index[folder.PathOf(*all[i])] = i;
    // The files the check judged anew. The others' findings are those last published, whose
    // message only a change of a text their places are found in can change: those files are
    // left without a digest of all their findings.
    std::vector<bool> judged(all.size(), !ran || standard.blank);
    if (ran)
        for (const cadxmlcfg::FileDescription* file : check.Refresh())
            judged[IndexOf(*file)] = true;
    standard.blank = !ran;
    std::vector<bool> retexted(all.size());
    bool anyRetexted = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        retexted[i] = standard.generation[i] != standard.judgedGeneration[i];
        anyRetexted = anyRetexted || retexted[i];
    }
    standard.judgedGeneration = standard.generation;
    static const std::vector<const Diagnostic*> none;
    const std::hash<std::string> hash;
    // The files the editor shows first: their diagnostics are the ones awaited.
    std::vector<std::size_t> order;
    for (const bool first : {true, false})
        for (std::size_t i = 0; i < all.size(); ++i)
            if (folder.IsOpen(*all[i]) == first) order.push_back(i);
    for (const std::size_t i : order) {
        const cadxmlcfg::FileDescription& file = *all[i];
        const std::vector<const Diagnostic*>& found = ran ? check.FindingsOf(file) : none;
        bool spell = judged[i] || retexted[i];
        for (std::size_t f = 0; anyRetexted && f < found.size() && !spell; ++f) {
            for (const Location& l : found[f]->related) {
                const auto in = index.find(l.file);
                spell = spell || (in != index.end() && retexted[in->second]);
            }
        }
        if (!spell) continue;
        std::vector<const Diagnostic*> of;
        for (const Diagnostic* d : found)
            if (index.count(d->file)) of.push_back(d);  // else not a file of this standard
        const bool has = !of.empty(), open = folder.IsOpen(file);
        // A file without findings that had none is left alone, unless the editor changed it:
        // its version then tells the editor that this state of it was judged.
        if (!has && !standard.had[i] && !open) continue;
        // What the message would say, without writing it: the findings, and the texts their
        // places are found in.
        std::size_t digest =
            Mix(Mix(standard.generation[i], open), open ? folder.Version(file) : 0);
        for (const Diagnostic* d : of) {
            digest =
                Mix(Mix(Mix(digest, d->line), d->column), static_cast<std::size_t>(d->severity));
            digest = Mix(Mix(digest, hash(d->rule)), hash(d->message));
            for (const Location& l : d->related) {
                const auto in = index.find(l.file);
                digest = Mix(Mix(Mix(digest, hash(l.file)), l.line), l.column);
                digest = Mix(digest, hash(l.message));
                // The range a place covers in another file's text, rather than that text's
                // generation: an edit of that file elsewhere leaves this message as it was.
                if (in == index.end()) continue;
                const Range r = RangeOfPlace(folder, *all[in->second], l.line, l.column);
                digest = Mix(Mix(Mix(Mix(digest, r.start.line), r.start.character), r.end.line),
                             r.end.character);
            }
        }
        if (digest == standard.published[i] && has == standard.had[i]) continue;
        // Each diagnostic written as it is made: a large file's are never all held at once.
        std::string message = R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics",)"
                              R"("params":{"uri":)" +
                              Dump(folder.UriOf(file));
        if (open) message += ",\"version\":" + std::to_string(folder.Version(file));
        message += ",\"diagnostics\":[";
        for (const Diagnostic* d : of) {
            if (message.back() != '[') message += ',';
            message += "{\"range\":";
            AppendRange(message, RangeOfPlace(folder, file, d->line, d->column));
            message += ",\"severity\":" + std::to_string(SeverityOf(d->severity)) + ",\"code\":";
            AppendString(message, d->rule);
            message += ",\"source\":\"cadcfg\",\"message\":";
            AppendString(message, d->message);
            if (!d->related.empty()) {
                message += ",\"relatedInformation\":[";
                for (const Location& l : d->related) {
                    if (message.back() != '[') message += ',';
                    const auto in = index.find(l.file);
                    const Position p{l.line > 0 ? l.line - 1 : 0, 0};
                    message += "{\"location\":{\"uri\":";
                    AppendString(message, lsp::UriOf(l.file));
                    message += ",\"range\":";
                    AppendRange(message, in != index.end() ? RangeOfPlace(folder, *all[in->second],
                                                                          l.line, l.column)
                                                           : Range{p, p});
                    message += "},\"message\":";
                    AppendString(message, l.message);
                    message += '}';
                }
                message += ']';
            }
            message += '}';
        }
        message += "]}}";
        standard.published[i] = digest;
        standard.had[i] = has;
        if (!m_transport.Write(message)) {
            m_gone = true;
            return;
        }
    }
}

}  // namespace cadxmlcfg::tools::lsp
