// Code actions: each mechanical mend of a planted-defect standard, asked for at its finding,
// applied to the text and given back as the buffer, leaves the file without that finding and
// with no new one; findings without one mend offer none; a context the text has moved past
// gives no edit.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"
#include "tools/lsp/Features.h"
#include "tools/lsp/Folder.h"

namespace {

namespace fs = std::filesystem;
using cadxmlcfg::tools::Diagnostic;
using cadxmlcfg::tools::lsp::CodeActions;
using cadxmlcfg::tools::lsp::Folder;
using cadxmlcfg::tools::lsp::Position;
using cadxmlcfg::tools::lsp::Range;
using cadxmlcfg::tools::lsp::Text;
using nlohmann::json;

// A planted-defect standard copied where the test may change it, or a standard of one file
// (a fixture that is a text).
struct Copy {
    testing_support::TempDir dir;
    explicit Copy(const std::string& fixture, const std::string& file = "") {
        if (fixture.find('<') != std::string::npos) {
            dir.Write(file, fixture);
            return;
        }
        const fs::path from = fs::path(testing_support::SourceDir()) / "examples/broken" / fixture;
        for (const fs::directory_entry& e : fs::directory_iterator(from))
            fs::copy_file(e.path(), fs::path(dir.path()) / e.path().filename());
    }
};

const cadxmlcfg::FileDescription& Named(const std::string& name) {
    const cadxmlcfg::FileDescription* file = Folder::FileNamed(name);
    EXPECT_NE(file, nullptr) << name;
    return *file;
}

// The findings of the standard as (file, rule) pairs, and the one at line with rule and a
// message that holds about. A key read once mended may link into a file the fixture leaves
// out: the notes of links not checked do not count.
std::multiset<std::pair<std::string, std::string>> Kinds(const std::vector<Diagnostic>& all) {
    std::multiset<std::pair<std::string, std::string>> kinds;
    for (const Diagnostic& d : all)
        if (d.rule != "unchecked-links") kinds.insert({d.file, d.rule});
    return kinds;
}

const Diagnostic* FindingAt(const std::vector<Diagnostic>& all, const std::string& path, long line,
                            const std::string& rule, const std::string& about) {
    for (const Diagnostic& d : all)
        if (d.file == path && d.line == line && d.rule == rule &&
            d.message.find(about) != std::string::npos)
            return &d;
    return nullptr;
}

// The protocol's diagnostic for a finding, as the editor sends it back.
json AsSent(const Diagnostic& d) {
    const json at = {{"line", d.line - 1}, {"character", 0}};
    return {{"range", {{"start", at}, {"end", at}}},
            {"code", d.rule},
            {"source", "cadcfg"},
            {"message", d.message}};
}

Range LineRange(long line) { return {{line - 1, 0}, {line - 1, 0}}; }

// The text with the edits applied, each range as the protocol places it in the text before.
std::string Apply(const Text& text, const json& edits) {
    std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::string>> spans;
    for (const json& e : edits) {
        const json& r = e["range"];
        const Position from{r["start"]["line"], r["start"]["character"]};
        const Position to{r["end"]["line"], r["end"]["character"]};
        spans.push_back({{text.Offset(from), text.Offset(to)}, e["newText"]});
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].first.second, spans[i].first.first) << "edits overlap";
    std::string out = text.Utf8();
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        out.replace(it->first.first, it->first.second - it->first.first, it->second);
    return out;
}

struct Mend {
    const char* fixture;
    const char* file;
    long line;
    const char* rule;
    const char* about;  ///< a part of the finding's message, where a line has two of a rule
    const char* title;  ///< nullptr: no action
    const char* then = nullptr;  ///< a finding of the file the mend brings to light
};

const Mend kMends[] = {
    {"unknown-key", "CADEntSet.xml", 6, "unknown-key", "", "Rename 'LayerId' to 'LayerID'"},
    {"unknown-key", "CADEntSet.xml", 7, "unknown-key", "", "Rename 'ColourIndex' to 'ColorIndex'"},
    {"unknown-key", "CADtoGISDef.xml", 10, "unknown-key", "",
     "Rename 'IsNatureAttr' to 'IsNatrueAttr'"},
    {"blank-around-id", "CADEntSet.xml", 6, "blank-around-id", "",
     "Remove the blanks around '310101'"},
    // Trimmed, the description is the other entity's: getEntItemByName finds the first.
    {"blank-around-id", "CADEntSet.xml", 13, "blank-around-id", "",
     "Remove the blanks around 'Building'", "unreachable-record"},
    {"key-in-wrong-form", "CADCheckItemSet.xml", 5, "key-in-wrong-form", "",
     "Write Command as a child element <Command>"},
    {"key-in-wrong-form", "CADLayerSet.xml", 5, "key-in-wrong-form", "",
     "Write IsClose as a child element <IsClose>"},
    {"key-in-wrong-form", "CADLayerSet.xml", 6, "key-in-wrong-form", "",
     "Write LayerName as an attribute of <Layer>"},
    {"key-in-wrong-form", "CADLogicSet.xml", 5, "key-in-wrong-form", "",
     "Write ID as an attribute of <Logic>"},
    {"key-in-wrong-form", "CADEntSubjectSet.xml", 5, "key-in-wrong-form", "",
     "Write ID as an attribute of <Subject>"},
    {"dangling-link", "CADEntSet.xml", 16, "dangling-link", "", "Change 'att_jmd' to 'ATT_JMD'"},
    {"dangling-link", "CADtoGISDef.xml", 22, "dangling-link", "", "Change 'respy' to 'RESPY'"},
    {"unknown-value", "CADLayerSet.xml", 5, "unknown-value", "LineWidth", "Change '17' to '18'"},
    {"unknown-value", "GISAttDef.xml", 11, "unknown-value", "", "Change 'Interger' to 'Integer'"},
    // Forms the planted defects do not show: a container in other letter case, whose end tag
    // lies lines below; a misspelt attribute and switch; a key moved out of an empty element;
    // blanks in an attribute; one item of a list.
    {"<CADToGISLayerTemplet>\n  <Map>\n    <CADEntityCode>310101</CADEntityCode>\n"
     "    <attributes>\n      <Pair>\n        <CADAttCode>FLOORS</CADAttCode>\n"
     "        <GISAttCode>FLOORS</GISAttCode>\n      </Pair>\n    </attributes>\n  </Map>\n"
     "</CADToGISLayerTemplet>\n",
     "CADtoGISDef.xml", 4, "unknown-key", "", "Rename 'attributes' to 'Attributes'"},
    {"<CADLayerToEntSet.Root>\n  <Layer LayerIDs=\"JMD\">\n    <Ent><EntId>310101</EntId></Ent>\n"
     "  </Layer>\n</CADLayerToEntSet.Root>\n",
     "CADLayerToEntSet.xml", 2, "unknown-key", "", "Rename 'LayerIDs' to 'LayerID'"},
    {"<CADLayerSet.Root IsAtr=\"true\">\n  <Layer LayerID=\"JMD\" LayerName=\"Settlements\"/>\n"
     "</CADLayerSet.Root>\n",
     "CADLayerSet.xml", 1, "unknown-key", "", "Rename 'IsAtr' to 'IsAttr'"},
    {"<CADLayerSet.Root>\n  <Layer>\n    <LayerID>JMD</LayerID>\n  </Layer>\n"
     "  <Layer LayerID=\"JTS\"/>\n</CADLayerSet.Root>\n",
     "CADLayerSet.xml", 5, "key-in-wrong-form", "", "Write LayerID as a child element <LayerID>"},
    {"<CADLayerSet.Root IsAttr=\"true\">\n  <Layer LayerID=\" JMD\" LayerName=\"S\"/>\n"
     "</CADLayerSet.Root>\n",
     "CADLayerSet.xml", 2, "blank-around-id", "", "Remove the blanks around 'JMD'"},
    {"<CADEntSet.Root>\n  <Ent>\n    <Code>310101</Code>\n"
     "    <EntType>LWPOLYLINE|HATCHH</EntType>\n  </Ent>\n</CADEntSet.Root>\n",
     "CADEntSet.xml", 4, "unknown-value", "", "Change 'LWPOLYLINE|HATCHH' to 'LWPOLYLINE|HATCH'"},
    // No one mend: the keys of another layout, a nested record outside its container, a layer
    // that is not there, a colour with no nearest.
    {"key-in-wrong-form", "CADEntAttrSet.xml", 5, "key-in-wrong-form", "", nullptr},
    {"key-in-wrong-form", "CADtoGISDef.xml", 7, "key-in-wrong-form", "", nullptr},
    {"dangling-link", "CADEntSet.xml", 14, "dangling-link", "", nullptr},
    {"unknown-value", "CADLayerSet.xml", 5, "unknown-value", "Color", nullptr},
};

TEST(CodeActions, EachMendRemovesItsFindingAndAddsNone) {
    for (const Mend& m : kMends) {
        SCOPED_TRACE(std::string(m.file) + ":" + std::to_string(m.line) + " " + m.rule + " " +
                     m.about);
        Copy copy(m.fixture, m.file);
        Folder folder(copy.dir.path());
        const cadxmlcfg::FileDescription& file = Named(m.file);
        const std::string path = folder.PathOf(file);
        const std::vector<Diagnostic> before = folder.Check().Report().diagnostics;
        const Diagnostic* found = FindingAt(before, path, m.line, m.rule, m.about);
        ASSERT_NE(found, nullptr);
        const json context = {{"diagnostics", json::array({AsSent(*found)})}};
        const json actions = CodeActions(folder, file, LineRange(m.line), context);
        ASSERT_TRUE(actions.is_array());
        if (!m.title) {
            EXPECT_TRUE(actions.empty()) << actions.dump();
            continue;
        }
        ASSERT_EQ(actions.size(), 1u) << actions.dump();
        const json& action = actions[0];
        EXPECT_EQ(action["title"], m.title);
        EXPECT_EQ(action["kind"], "quickfix");
        EXPECT_EQ(action["isPreferred"], true);
        EXPECT_EQ(action["diagnostics"], json::array({AsSent(*found)}));
        const std::string uri = folder.UriOf(file);
        const json& edits = action["edit"]["changes"][uri];
        EXPECT_EQ(action["edit"]["documentChanges"][0]["edits"], edits);
        EXPECT_EQ(action["edit"]["documentChanges"][0]["textDocument"]["uri"], uri);

        const std::string message = found->message;
        // Every finding after the mend was there before (a mend may take others along: a switch
        // spelt right reads every key it misread), but the one mended.
        auto was = Kinds(before);
        was.erase(was.find({path, m.rule}));
        if (m.then) was.insert({path, m.then});
        folder.Edit(file, Apply(folder.TextOf(file), edits), 2);
        const std::vector<Diagnostic> after = folder.Check().Report().diagnostics;
        const auto now = Kinds(after);
        EXPECT_TRUE(std::includes(was.begin(), was.end(), now.begin(), now.end()))
            << folder.TextOf(file).Utf8();
        for (const Diagnostic& d : after) EXPECT_NE(d.message, message);
    }
}

TEST(CodeActions, AContextTheTextHasMovedPastGivesNoWrongEdit) {
    Copy copy("unknown-value");
    Folder folder(copy.dir.path());
    const cadxmlcfg::FileDescription& file = Named("GISAttDef.xml");
    const std::string original = folder.TextOf(file).Utf8();
    const std::vector<Diagnostic> before = folder.Check().Report().diagnostics;
    const Diagnostic* found = FindingAt(before, folder.PathOf(file), 11, "unknown-value", "");
    ASSERT_NE(found, nullptr);
    const json told = {{"diagnostics", json::array({AsSent(*found)})}};

    auto retyped = [&](const std::string& from, const std::string& to, long version) {
        std::string text = original;
        text.replace(text.find(from), from.size(), to);
        folder.Edit(file, text, version);
    };
    // Mended by hand since: nothing to do.
    retyped("Interger", "Integer", 2);
    EXPECT_EQ(CodeActions(folder, file, LineRange(11), told), json::array());
    // Another near miss there now: the edit is of what the line holds now, at the version the
    // editor holds.
    retyped("<DataType>Interger", "<DataType>Integr", 3);
    json actions = CodeActions(folder, file, LineRange(11), told);
    ASSERT_EQ(actions.size(), 1u) << actions.dump();
    EXPECT_EQ(actions[0]["title"], "Change 'Integr' to 'Integer'");
    EXPECT_EQ(actions[0]["edit"]["documentChanges"][0]["textDocument"]["version"], 3);
    const std::string mended =
        Apply(folder.TextOf(file), actions[0]["edit"]["changes"][folder.UriOf(file)]);
    EXPECT_NE(mended.find("<DataType>Integer</DataType>"), std::string::npos) << mended;
    // The line moved down: the finding the editor names is not at its line any more.
    retyped("  <AttrSet", "\n  <AttrSet", 4);
    EXPECT_EQ(CodeActions(folder, file, LineRange(11), told), json::array());

    // Without the editor's diagnostics, the findings in the range; with a kind it did not ask
    // for, none; a context of the wrong shapes, none and no throw.
    EXPECT_EQ(CodeActions(folder, file, LineRange(12), json::object()).size(), 1u);
    EXPECT_EQ(CodeActions(folder, file, LineRange(12), {{"only", json::array({"refactor"})}}),
              json::array());
    for (const json& odd :
         {json(nullptr), json::array({1}), json{{"diagnostics", {{{"range", 3}, {"code", 7}}}}},
          json{{"diagnostics", {{{"range", {{"start", {{"line", "x"}}}}}}}}}})
        EXPECT_NO_THROW(CodeActions(folder, file, LineRange(40), odd)) << odd.dump();
}

}  // namespace
