// The language server as an editor meets it: messages over two pipes to a server serving in a
// thread, its answers, and the diagnostics it publishes for the files of a standard folder as
// their buffers change.

#include <gtest/gtest.h>

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include <cadxmlcfg/tools/Checker.h>
#include <cadxmlcfg/tools/LanguageServer.h>

#include "hostile/HostileLoad.h"
#include "support/TempDir.h"
#include "tools/lsp/Folder.h"

namespace {

using nlohmann::json;
using testing_support::TempDir;

// Long enough for a sanitizer build on a busy machine; a server that answers never waits it.
constexpr auto kPatience = std::chrono::seconds(120);

#ifdef __SANITIZE_ADDRESS__
constexpr std::size_t kHugeText = std::size_t(16) << 20;
#else
constexpr std::size_t kHugeText = std::size_t(100) << 20;
#endif

std::string Frame(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string Convert(const std::string& in, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string out(in.size() * 4 + 16, '\0');
    char* p = const_cast<char*>(in.data());
    char* o = &out[0];
    std::size_t left = in.size(), room = out.size();
    EXPECT_NE(iconv(cd, &p, &left, &o, &room), static_cast<std::size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - room);
    return out;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A copy of a standard of the examples in a directory of its own.
std::string CopyOf(const TempDir& dir, const std::string& example) {
    const std::string to = dir.path() + "/std";
    std::filesystem::copy(testing_support::SourceDir() + "/examples/" + example, to);
    return to;
}

// An editor's side of the pipes: what it sends, and what the server said, read as it comes.
class Editor {
  public:
    /// With onStandardOutput, the server serves on this process's standard output.
    explicit Editor(bool onStandardOutput = false) {
        if (::pipe(m_toServer) != 0 || ::pipe(m_fromServer) != 0) throw std::runtime_error("pipe");
        int out = m_fromServer[1];
        if (onStandardOutput) {
            std::fflush(stdout);
            m_savedOut = ::dup(STDOUT_FILENO);
            ::dup2(m_fromServer[1], STDOUT_FILENO);
            ::close(m_fromServer[1]);
            out = STDOUT_FILENO;
        }
        m_server = std::thread([this, out] {
            m_exit = cadxmlcfg::tools::ServeLanguageServer(m_toServer[0], out);
            if (out != STDOUT_FILENO) {
                ::close(out);
                return;
            }
            std::fflush(stdout);
            ::dup2(m_savedOut, STDOUT_FILENO);
            ::close(m_savedOut);
        });
        m_reader = std::thread([this] { ReadAnswers(); });
    }
    ~Editor() {
        CloseInput();
        if (m_server.joinable()) m_server.join();
        m_reader.join();
        EXPECT_TRUE(m_wellFramed) << "a message that is no frame of JSON";
        ::close(m_toServer[0]);
        ::close(m_fromServer[0]);
    }

    void Raw(const std::string& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::write(m_toServer[1], bytes.data() + at, bytes.size() - at);
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    }
    void Notify(const std::string& method, json params) {
        Raw(Frame(
            json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}.dump()));
    }
    /// Sends a request and waits for its answer (the whole response).
    json Ask(const std::string& method, json params = nullptr) {
        const long id = ++m_id;
        json request = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
        if (!params.is_null()) request["params"] = std::move(params);
        Raw(Frame(request.dump()));
        return Answer(id);
    }
    /// Waits for a request of the server's with this method.
    json RequestOfTheServer(const std::string& method) {
        json found;
        Wait([&] {
            for (const json& m : m_answers)
                if (m.value("method", "") == method) found = m;
            return !found.is_null();
        });
        return found;
    }
    json Answer(long id) {
        json found;
        Wait([&] {
            for (auto it = m_answers.begin(); it != m_answers.end(); ++it)
                if (it->value("id", json()) == id) {
                    found = *it;
                    m_answers.erase(it);
                    return true;
                }
            return false;
        });
        return found;
    }
    void CloseInput() {
        if (m_toServer[1] >= 0) ::close(m_toServer[1]);
        m_toServer[1] = -1;
    }
    int ExitCode() {
        CloseInput();
        if (m_server.joinable()) m_server.join();
        return m_exit;
    }

    json Initialize(const std::string& root = "", json capabilities = json::object()) {
        json params = {{"processId", nullptr}, {"capabilities", std::move(capabilities)}};
        params["rootUri"] = root.empty() ? json() : json(cadxmlcfg::tools::lsp::UriOf(root));
        const json answer = Ask("initialize", params);
        Notify("initialized", json::object());
        return answer;
    }
    void Open(const std::string& path, const std::string& text, long version = 1) {
        Notify(
            "textDocument/didOpen",
            {{"textDocument",
              {{"uri", Uri(path)}, {"languageId", "xml"}, {"version", version}, {"text", text}}}});
    }
    void ChangeAll(const std::string& path, const std::string& text, long version) {
        Notify("textDocument/didChange",
               {{"textDocument", {{"uri", Uri(path)}, {"version", version}}},
                {"contentChanges", {{{"text", text}}}}});
    }
    static std::string Uri(const std::string& path) { return cadxmlcfg::tools::lsp::UriOf(path); }

    /// Waits until the diagnostics of path's buffer of this version are published, then until
    /// the server answers: all that the same check published has arrived by then.
    void Judged(const std::string& path, long version) {
        Wait([&] {
            const auto it = m_versions.find(Uri(path));
            return it != m_versions.end() && it->second == version;
        });
        Ask("textDocument/hover", {{"textDocument", {{"uri", "file:///nowhere/x.txt"}}},
                                   {"position", {{"line", 0}, {"character", 0}}}});
    }
    /// Every message so far came as a frame of its own.
    bool WellFramed() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_wellFramed;
    }
    /// The diagnostics last published for path (none when there were none).
    json Diagnostics(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_published.find(Uri(path));
        return it == m_published.end() ? json::array() : it->second;
    }
    /// Every URI whose last diagnostics are not empty.
    std::set<std::string> Flagged() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::set<std::string> flagged;
        for (const auto& [uri, d] : m_published)
            if (!d.empty()) flagged.insert(uri);
        return flagged;
    }
    /// Waits until path's diagnostics satisfy what.
    void WaitDiagnostics(const std::string& path, const std::function<bool(const json&)>& what) {
        const std::string uri = Uri(path);
        Wait([&] {
            const auto it = m_published.find(uri);
            return what(it == m_published.end() ? json::array() : it->second);
        });
    }

  private:
    void Wait(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(m_mutex);
        bool met = false;
        m_arrived.wait_for(lock, kPatience, [&] { return (met = done()) || m_ended; });
        ASSERT_TRUE(met) << "the server did not say it";
    }
    void ReadAnswers() {
        std::string buffer;
        char chunk[1 << 16];
        for (;;) {
            const ssize_t n = ::read(m_fromServer[0], chunk, sizeof chunk);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<std::size_t>(n));
            for (;;) {
                const std::size_t end = buffer.find("\r\n\r\n");
                if (end == std::string::npos) break;
                const std::string header = buffer.substr(0, end);
                const std::size_t length =
                    header.compare(0, 16, "Content-Length: ") == 0 &&
                            header.find_first_not_of("0123456789", 16) == std::string::npos
                        ? std::stoul(header.substr(16))
                        : 0;
                if (buffer.size() < end + 4 + length) break;
                const json message = json::parse(buffer.substr(end + 4, length), nullptr, false);
                buffer.erase(0, end + 4 + length);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_wellFramed = m_wellFramed && length > 0 && message.is_object();
                if (message.value("method", "") == "textDocument/publishDiagnostics") {
                    const json& p = message["params"];
                    m_published[p["uri"]] = p["diagnostics"];
                    if (p.contains("version")) m_versions[p["uri"]] = p["version"].get<long>();
                } else {
                    m_answers.push_back(message);
                }
                m_arrived.notify_all();
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
        m_arrived.notify_all();
    }

    int m_toServer[2] = {-1, -1}, m_fromServer[2] = {-1, -1}, m_savedOut = -1;
    std::thread m_server, m_reader;
    int m_exit = -1;
    long m_id = 0;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    bool m_ended = false;

    bool m_wellFramed = true;
    std::deque<json> m_answers;
    std::map<std::string, json> m_published;
    std::map<std::string, long> m_versions;
};

int ErrorCode(const json& answer) { return answer["error"].value("code", 0); }

// (line from 0, rule) of each diagnostic.
std::set<std::pair<long, std::string>> Places(const json& diagnostics) {
    std::set<std::pair<long, std::string>> places;
    for (const json& d : diagnostics)
        places.insert({d["range"]["start"]["line"].get<long>(), d["code"].get<std::string>()});
    return places;
}

TEST(Server, LifecycleFromInitializeToExit) {
    Editor editor;
    EXPECT_EQ(ErrorCode(editor.Ask("shutdown")), -32002);  // not initialized yet
    const json answer = editor.Initialize();
    const json& capabilities = answer["result"]["capabilities"];
    EXPECT_EQ(capabilities["textDocumentSync"]["change"], 2);
    EXPECT_EQ(capabilities["textDocumentSync"]["openClose"], true);
    EXPECT_EQ(capabilities["codeActionProvider"]["codeActionKinds"], json({"quickfix"}));
    for (const char* provider :
         {"hoverProvider", "definitionProvider", "referencesProvider", "documentSymbolProvider"})
        EXPECT_EQ(capabilities[provider], true) << provider;
    EXPECT_TRUE(capabilities["completionProvider"]["triggerCharacters"].is_array());
    EXPECT_EQ(answer["result"]["serverInfo"]["name"], "cadcfg");
    EXPECT_EQ(ErrorCode(editor.Ask("initialize", {{"capabilities", json::object()}})), -32600);
    editor.Notify("$/cancelRequest", {{"id", 1}});
    editor.Notify("workspace/somethingNew", json::object());
    EXPECT_TRUE(editor.Ask("shutdown")["result"].is_null());
    EXPECT_EQ(ErrorCode(editor.Ask("textDocument/documentSymbol")), -32600);  // after shutdown
    editor.Notify("exit", nullptr);
    EXPECT_EQ(editor.ExitCode(), 0);

    // An editor that takes registrations is asked to watch the eleven files.
    Editor watching;
    watching.Initialize(
        "", {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}});
    const json asked = watching.RequestOfTheServer("client/registerCapability");
    const json& registration = asked["params"]["registrations"][0];
    EXPECT_EQ(registration["method"], "workspace/didChangeWatchedFiles");
    const std::string glob = registration["registerOptions"]["watchers"][0]["globPattern"];
    for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions())
        EXPECT_NE(glob.find(file->fileName), std::string::npos) << glob;
    watching.Raw(Frame(json{{"jsonrpc", "2.0"}, {"id", asked["id"]}, {"result", nullptr}}.dump()));
    EXPECT_TRUE(watching.Ask("shutdown")["result"].is_null());

    Editor unshut;  // exit without shutdown, and an input that ends, are a failure
    unshut.Initialize();
    unshut.Notify("exit", nullptr);
    EXPECT_EQ(unshut.ExitCode(), 1);
    Editor ended;
    ended.Initialize();
    EXPECT_EQ(ended.ExitCode(), 1);
}

TEST(Server, MessagesThatAreWrongAreAnsweredAndPassedOver) {
    Editor editor;
    editor.Initialize();
    const std::string hover =
        R"("method":"textDocument/hover","params":{"textDocument":{"uri":"file:///x/CADLayerSet.xml"},)";
    struct Case {
        const char* name;
        std::string bytes;
        int code;  ///< of the answer to id 100; 0 when none is due
    };
    const std::vector<Case> cases = {
        {"a header without a length", "Content-Type: x\r\n\r\n", 0},
        {"a length that is no number", "Content-Length: lots\r\n\r\n", 0},
        {"a length beyond any number", "Content-Length: 99999999999999999999999\r\n\r\n", 0},
        {"a body that is not JSON", Frame("{\"id\": 100, oops"), 0},
        {"a body that is not an object", Frame("[1, 2]"), 0},
        {"a body nested beyond reason", Frame(std::string(100000, '[')), 0},
        {"a header with a Content-Type",
         Replace(Frame(R"({"jsonrpc":"2.0","id":100,"method":"no/such"})"), "\r\n",
                 "\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n"),
         -32601},
        {"a body cut short by its length", "Content-Length: 4\r\n\r\n{\"id\":100}", 0},
        {"an unknown method", Frame(R"({"jsonrpc":"2.0","id":100,"method":"no/such"})"), -32601},
        {"no method", Frame(R"({"jsonrpc":"2.0","id":100})"), -32600},
        {"an answer of the editor's", Frame(R"({"jsonrpc":"2.0","id":100,"result":null})"), 0},
        {"a method that is no string", Frame(R"({"jsonrpc":"2.0","id":100,"method":7})"), -32600},
        {"params of the wrong type",
         Frame(R"({"jsonrpc":"2.0","id":100,"method":"textDocument/hover","params":[]})"), -32602},
        {"a position of the wrong type",
         Frame(std::string(R"({"jsonrpc":"2.0","id":100,)") + hover +
               R"("position":{"line":"one","character":0}}})"),
         -32602},
        {"a notification of the wrong type",
         Frame(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":5}})"),
         0},
        {"a change of a document never opened",
         Frame(
             R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///x/CADLayerSet.xml","version":2},"contentChanges":[{"range":{"start":{"line":9,"character":0},"end":{"line":0,"character":0}},"text":"x"}]}})"),
         0},
    };
    long id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.Raw(c.bytes);
        if (c.code != 0) {
            EXPECT_EQ(ErrorCode(editor.Answer(100)), c.code);
        }
        // Whatever came before, the server answers the next request.
        const json answer = editor.Ask("no/such/method");
        EXPECT_EQ(ErrorCode(answer), -32601);
        EXPECT_GT(answer["id"].get<long>(), id);
        id = answer["id"].get<long>();
    }
    EXPECT_TRUE(editor.Ask("shutdown")["result"].is_null());
}

// The checker's findings of a standard, as (URI, line from 0, rule).
std::set<std::tuple<std::string, long, std::string>> Findings(const std::string& dir) {
    cadxmlcfg::tools::CheckOptions options;
    options.cfgDir = dir;
    std::set<std::tuple<std::string, long, std::string>> findings;
    for (const cadxmlcfg::tools::Diagnostic& d : cadxmlcfg::tools::RunChecks(options).diagnostics)
        findings.insert({Editor::Uri(d.file), d.line > 0 ? d.line - 1 : 0, d.rule});
    return findings;
}

std::set<std::tuple<std::string, long, std::string>> Published(Editor& editor) {
    std::set<std::tuple<std::string, long, std::string>> published;
    for (const std::string& uri : editor.Flagged()) {
        std::string path;
        cadxmlcfg::tools::lsp::PathOf(uri, path);
        for (const auto& [line, rule] : Places(editor.Diagnostics(path)))
            published.insert({uri, line, rule});
    }
    return published;
}

TEST(Server, TheCheckersFindingsArriveAtTheirLinesInEveryFileOfTheStandard) {
    for (const char* example :
         {"cfg", "broken/dangling-link", "broken/unreachable-record", "broken/key-in-wrong-form",
          "broken/link-disagrees", "broken/not-well-formed"}) {
        SCOPED_TRACE(example);
        TempDir dir;
        const std::string std = CopyOf(dir, example);
        Editor editor;
        editor.Initialize();
        // One file opened, which reads alike in any encoding: the others are the disk's.
        std::string opened;
        for (const auto& entry : std::filesystem::directory_iterator(std)) {
            const std::string bytes = ReadFile(entry.path().string());
            if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > 0; }))
                opened = entry.path().string();
        }
        ASSERT_FALSE(opened.empty());
        editor.Open(opened, ReadFile(opened));
        editor.Judged(opened, 1);
        const auto expected = Findings(std);
        EXPECT_EQ(Published(editor), expected);
        if (std::string(example) == "cfg") {
            EXPECT_TRUE(expected.empty());
        }
    }
}

TEST(Server, DiagnosticsCarryTheFindingsShape) {
    TempDir dir;
    const std::string std = CopyOf(dir, "broken/unreachable-record");
    Editor editor;
    editor.Initialize(std);  // a workspace folder that holds a standard is judged at once
    editor.WaitDiagnostics(std + "/CADLayerSet.xml", [](const json& d) { return !d.empty(); });
    bool related = false;
    for (const json& d : editor.Diagnostics(std + "/CADLayerSet.xml")) {
        EXPECT_EQ(d["source"], "cadcfg");
        EXPECT_TRUE(d["severity"] == 1 || d["severity"] == 2 || d["severity"] == 3);
        if (d["code"] == "unreachable-record") {
            ASSERT_TRUE(d.contains("relatedInformation"));
            const json& r = d["relatedInformation"][0];
            EXPECT_EQ(r["location"]["uri"], Editor::Uri(std + "/CADLayerSet.xml"));
            EXPECT_FALSE(r["message"].get<std::string>().empty());
            related = true;
        }
        // Starts at a character of its line that is no blank, ends where the line's text does.
        EXPECT_LE(d["range"]["start"]["character"], d["range"]["end"]["character"]);
    }
    EXPECT_TRUE(related);
}

TEST(Server, EditingALayerIdUpdatesTheEntitiesThatNameIt) {
    TempDir dir;
    const std::string std = CopyOf(dir, "cfg");
    const std::string layers = std + "/CADLayerSet.xml", entities = std + "/CADEntSet.xml";
    Editor editor;
    editor.Initialize();
    const cadxmlcfg::tools::lsp::Text text(ReadFile(layers));
    editor.Open(layers, text.Utf8());
    editor.Judged(layers, 1);
    EXPECT_TRUE(editor.Flagged().empty());
    // LayerID="KZD" on line 7: one character typed into the identifier, in UTF-16 places.
    const std::string line(text.Line(7));
    const long at = static_cast<long>(line.find("\"KZD\"")) + 4;
    const json insert = {
        {"range",
         {{"start", {{"line", 6}, {"character", at}}}, {"end", {{"line", 6}, {"character", at}}}}},
        {"text", "X"}};
    editor.Notify("textDocument/didChange",
                  {{"textDocument", {{"uri", Editor::Uri(layers)}, {"version", 2}}},
                   {"contentChanges", {insert}}});
    editor.Judged(layers, 2);
    const auto flagged = Places(editor.Diagnostics(entities));
    EXPECT_TRUE(flagged.count({11, "dangling-link"})) << editor.Diagnostics(entities).dump();
    // Taken out again: the entities are clean, and said so.
    const json remove = {{"range",
                          {{"start", {{"line", 6}, {"character", at}}},
                           {"end", {{"line", 6}, {"character", at + 1}}}}},
                         {"text", ""}};
    editor.Notify("textDocument/didChange",
                  {{"textDocument", {{"uri", Editor::Uri(layers)}, {"version", 3}}},
                   {"contentChanges", {remove}}});
    editor.Judged(layers, 3);
    EXPECT_TRUE(editor.Flagged().empty());
}

TEST(Server, AFileInGB18030IsJudgedAsItsEditorShowsIt) {
    // The sample's entities are stored in GB18030; the editor holds them as Unicode. Judged as
    // the file would be saved, the buffer is as clean as the disk, and so is its UTF-8 twin.
    TempDir gb, utf8;
    const std::string inGb = CopyOf(gb, "cfg") + "/CADEntSet.xml";
    const std::string inUtf8 = CopyOf(utf8, "cfg") + "/CADEntSet.xml";
    const std::string text = Convert(ReadFile(inGb), "GB18030", "UTF-8");
    ASSERT_NE(text.find("\xE4\xB8\x89\xE8\xA7\x92\xE7\x82\xB9"), std::string::npos);  // 三角点
    const std::string twin = Replace(text, "encoding=\"GB18030\"", "encoding=\"UTF-8\"");
    std::ofstream(inUtf8, std::ios::binary | std::ios::trunc) << twin;
    // A mismatched end tag after Chinese characters: found at the same place in both.
    const std::string broken = Replace(text, "</Des>", "</Dez>");
    const std::string brokenTwin = Replace(twin, "</Des>", "</Dez>");
    json places[2];
    int i = 0;
    for (const auto& [path, buffer, mended] :
         {std::make_tuple(inGb, broken, text), std::make_tuple(inUtf8, brokenTwin, twin)}) {
        SCOPED_TRACE(path);
        Editor editor;
        editor.Initialize();
        editor.Open(path, mended);
        editor.Judged(path, 1);
        EXPECT_TRUE(editor.Flagged().empty()) << editor.Diagnostics(path).dump();
        editor.ChangeAll(path, buffer, 2);
        editor.Judged(path, 2);
        for (const json& d : editor.Diagnostics(path))
            if (d["code"] == "not-well-formed") places[i] = d["range"];
        ++i;
    }
    EXPECT_EQ(places[0], places[1]);
    // Line 10, "    <Des>三角点</Dez>": the reader stops after the end tag, at character 18.
    EXPECT_EQ(places[0]["start"], json({{"line", 9}, {"character", 18}}));
}

TEST(Server, AFileMisdeclaredIsFlaggedThroughTheEditorsReading) {
    // Declared GB18030, saved as UTF-8: the editor reads it as declared, and saved again it is
    // the same bytes, which the checker finds garbled.
    TempDir dir;
    const std::string layers = CopyOf(dir, "broken/misdeclared-encoding") + "/CADLayerSet.xml";
    Editor editor;
    editor.Initialize();
    editor.Open(layers, Convert(ReadFile(layers), "GB18030", "UTF-8"));
    editor.Judged(layers, 1);
    EXPECT_TRUE(Places(editor.Diagnostics(layers)).count({3, "misdeclared-encoding"}))
        << editor.Diagnostics(layers).dump();
}

TEST(Server, ACharacterTheDeclaredEncodingLacksIsFlagged) {
    // Saved as declared, the buffer cannot be: it is judged as the editor holds it.
    TempDir dir;
    const std::string rules = CopyOf(dir, "cfg") + "/CADLogicSet.xml";
    const std::string text = Replace(Replace(ReadFile(rules), "UTF-8", "GB2312"), "</LogicType>",
                                     "\xF0\x9F\x98\x80</LogicType>");  // U+1F600
    Editor editor;
    editor.Initialize();
    editor.Open(rules, text);
    editor.Judged(rules, 1);
    EXPECT_TRUE(Places(editor.Diagnostics(rules)).count({5, "bad-encoding"}))
        << editor.Diagnostics(rules).dump();
}

TEST(Server, ABufferNotWellFormedIsFlaggedAtItsLineUntilTheFileIsClosed) {
    TempDir dir;
    const std::string std = CopyOf(dir, "cfg");
    const std::string rules = std + "/CADLogicSet.xml";
    const std::string disk = ReadFile(rules);
    Editor editor;
    editor.Initialize();
    editor.Open(rules, Replace(disk, "</LogicType>", "</LogicTyp>"));
    editor.Judged(rules, 1);
    EXPECT_TRUE(Places(editor.Diagnostics(rules)).count({5, "not-well-formed"}))
        << editor.Diagnostics(rules).dump();
    // Closed unsaved: the disk's file, which is clean, is the file again.
    editor.Notify("textDocument/didClose", {{"textDocument", {{"uri", Editor::Uri(rules)}}}});
    editor.WaitDiagnostics(rules, [](const json& d) { return d.empty(); });
    // Changed on disk while closed, the file is read again.
    std::ofstream(rules, std::ios::binary | std::ios::trunc) << "<CADLogicSet.Root>";
    editor.Notify("workspace/didChangeWatchedFiles",
                  {{"changes", {{{"uri", Editor::Uri(rules)}, {"type", 2}}}}});
    editor.WaitDiagnostics(rules, [](const json& d) {
        return Places(d).count({0, "not-well-formed"}) > 0;
    });
}

TEST(Server, FilesMissingFromTheFolderAreFlaggedOnTheirOwnUris) {
    // A folder of one file: each missing file's finding is published on the URI the file would
    // have, for the file as a whole (its first line), as the editor shows it when opened.
    TempDir dir;
    const std::string layers =
        dir.Write("CADLayerSet.xml",
                  ReadFile(testing_support::SourceDir() + "/examples/cfg/CADLayerSet.xml"));
    Editor editor;
    editor.Initialize();
    editor.Open(layers, ReadFile(layers));
    editor.Judged(layers, 1);
    std::set<std::string> missing;
    for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions()) {
        const std::string path = dir.File(file->fileName);
        for (const json& d : editor.Diagnostics(path)) {
            if (d["code"] != "file-missing") continue;
            EXPECT_EQ(d["range"]["start"], json({{"line", 0}, {"character", 0}}));
            missing.insert(file->fileName);
        }
    }
    EXPECT_EQ(missing.size(), cadxmlcfg::Descriptions().size() - 1);
    EXPECT_FALSE(missing.count("CADLayerSet.xml"));
    // Files that are no definition, and places outside any folder, are answered with nothing.
    const std::string other = dir.Write("notes.xml", "<x/>");
    editor.Open(other, "<x/>");
    EXPECT_TRUE(
        editor
            .Ask("textDocument/hover", {{"textDocument", {{"uri", Editor::Uri(other)}}},
                                        {"position", {{"line", 0}, {"character", 0}}}})["result"]
            .is_null());
    EXPECT_EQ(editor.Ask("textDocument/documentSymbol",
                         {{"textDocument", {{"uri", "untitled:CADLayerSet.xml"}}}})["result"],
              json::array());
}

// A standard of the sample's files, its layers one of them.
struct Sample {
    TempDir dir;
    std::string std = CopyOf(dir, "cfg");
    std::string layers = std + "/CADLayerSet.xml", rules = std + "/CADLogicSet.xml";
    Editor editor;
    Sample() { editor.Initialize(); }
};

TEST(Server, ALayerFileOfTwentyThousandRecords) {
    Sample s;
    // The sample's layers, then 20,000 of their own identifiers, one of which is there twice.
    std::string many = ReadFile(s.layers);
    std::string more;
    for (int i = 0; i < 20000; ++i)
        more += "  <Layer LayerID=\"L" + std::to_string(i == 19999 ? 7 : i) + "\" LayerName=\"N" +
                std::to_string(i) +
                "\" GroupName=\"G\" EntType=\"LINE\" Color=\"1\""
                " LineType=\"Continuous\" LineWidth=\"0\"/>\n";
    many = Replace(many, "</CADLayerSet.Root>", more + "</CADLayerSet.Root>");
    const cadxmlcfg::tools::lsp::Text text(many);
    const long last = text.LineCount() - 3;
    s.editor.Open(s.layers, many);
    s.editor.Judged(s.layers, 1);
    EXPECT_EQ(Published(s.editor), (std::set<std::tuple<std::string, long, std::string>>{
                                       {Editor::Uri(s.layers), last, "unreachable-record"}}));
    EXPECT_TRUE(s.editor.Ask("shutdown")["result"].is_null());
}

TEST(Server, HostileBuffersLeaveItAnswering) {
    Sample s;
    s.editor.Open(s.rules, hostile::BillionLaughs("<L ID='a'><Message>&l9;</Message></L>"));
    s.editor.Judged(s.rules, 1);
    EXPECT_FALSE(s.editor.Diagnostics(s.rules).empty());
    // A hundred megabytes of text, which is no XML (a sixth of it in a sanitizer build, where
    // reading the JSON of it alone takes seconds a megabyte).
    const std::string head = R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{)"
                             R"("textDocument":{"uri":")" +
                             Editor::Uri(s.rules) + R"(","version":2},"contentChanges":[{"text":")";
    s.editor.Raw(Frame(head + std::string(kHugeText, 'x') + "\"}]}}"));
    s.editor.Judged(s.rules, 2);
    EXPECT_TRUE(Places(s.editor.Diagnostics(s.rules)).count({0, "not-well-formed"}));
    EXPECT_TRUE(s.editor.Ask("shutdown")["result"].is_null());
}

TEST(Server, ServingOnStandardOutputItKeepsTheStreamToItself) {
    Editor editor(true);
    editor.Initialize();
    std::printf("words of someone else\n");
    std::fflush(stdout);
    EXPECT_EQ(::write(STDOUT_FILENO, "and more\n", 9), 9);
    EXPECT_TRUE(editor.Ask("shutdown")["result"].is_null());
    editor.Notify("exit", nullptr);
    EXPECT_EQ(editor.ExitCode(), 0);
    EXPECT_TRUE(editor.WellFramed());
}

}  // namespace
