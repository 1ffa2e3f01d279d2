// Hover, definition, references, completion and symbols on a copy of the sample standard: what
// they say comes from the descriptions and the records, where they point is where the records
// stand, references agree with the report's "used by", and no buffer makes them fail.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include <cadxmlcfg/facade/Standard.h>

#include "support/TempDir.h"
#include "tools/lsp/Features.h"
#include "tools/lsp/Folder.h"
#include "tools/lsp/Spans.h"
#include "tools/report/Survey.h"

namespace {

using cadxmlcfg::FileDescription;
using cadxmlcfg::tools::lsp::Folder;
using cadxmlcfg::tools::lsp::Position;
using cadxmlcfg::tools::lsp::Text;
using Json = nlohmann::json;
namespace lsp = cadxmlcfg::tools::lsp;

const FileDescription& Named(const char* fileName) { return *Folder::FileNamed(fileName); }

class Navigation : public ::testing::Test {
  protected:
    Navigation() {
        for (const auto& entry :
             std::filesystem::directory_iterator(testing_support::SourceDir() + "/examples/cfg"))
            std::filesystem::copy_file(entry.path(), m_dir.File(entry.path().filename()));
    }

    // The place of the first line of a file holding line, character at of within it.
    Position At(const char* fileName, const std::string& line, const std::string& at,
                long past = 1) {
        const Text& text = m_folder.TextOf(Named(fileName));
        for (long n = 1; n <= text.LineCount(); ++n) {
            const std::string_view l = text.Line(n);
            const std::size_t found = l.find(line);
            if (found == std::string_view::npos) continue;
            const std::size_t byte = l.find(at, found);
            EXPECT_NE(byte, std::string_view::npos) << at;
            return text.At(text.LineStart(n) + byte + past);
        }
        ADD_FAILURE() << "no line " << line << " in " << fileName;
        return {};
    }

    // The line (from 1) of the top-level record of a file whose lines hold line (from 0).
    long RecordAt(const FileDescription& file, long line) {
        const Text& text = m_folder.TextOf(file);
        long found = 0;
        for (const auto& r : m_folder.Check().File(file).heard.records)
            if (lsp::StartTag(text, r).first <= line + 1) found = r.line;
        return found;
    }

    testing_support::TempDir m_dir;
    Folder m_folder{m_dir.path()};
};

std::string FileOf(const Json& location) {
    const std::string uri = location["uri"];
    return uri.substr(uri.rfind('/') + 1);
}

TEST_F(Navigation, HoverTellsWhatAKeyIsAndWhatALinkNames) {
    struct Case {
        const char* file;
        const char* line;
        const char* at;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"CADLayerSet.xml",
         "LayerID=\"KZD\"",
         "LayerID",
         {"**`LayerID`** of a layer in `CADLayerSet.xml`", "attribute", "names the layer",
          "named by the `LayerID` of entities in `CADEntSet.xml`"}},
        {"CADEntSet.xml",
         "<LayerID>KZD</LayerID>",
         "KZD",
         {"links to `CADLayerSet.xml`", "Names layer 'KZD' in `CADLayerSet.xml` line 7",
          "`LayerID` `KZD`, `LayerName` `\xE6\x8E\xA7\xE5\x88\xB6\xE7\x82\xB9`"}},
        {"CADEntSet.xml", "<ColorIndex>256</ColorIndex>", "256", {"Values (", "`256`: "}},
        {"CADtoGISDef.xml",
         "<GISLayerCode>CPTP</GISLayerCode>",
         "CPTP",
         {"links to `GISLayerDef.xml`", "Names GIS layer 'CPTP' in `GISLayerDef.xml`"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.at);
        const Json hover = lsp::Hover(m_folder, Named(c.file), At(c.file, c.line, c.at));
        ASSERT_TRUE(hover.is_object()) << hover;
        EXPECT_EQ(hover["contents"]["kind"], "markdown");
        const std::string text = hover["contents"]["value"];
        for (const std::string& said : c.says)
            EXPECT_NE(text.find(said), std::string::npos) << text;
    }
    // A link that names nothing says so.
    const FileDescription& entities = Named("CADEntSet.xml");
    std::string dangling = m_folder.TextOf(entities).Utf8();
    dangling.replace(dangling.find("<LayerID>KZD</LayerID>"), 22, "<LayerID>NOPE</LayerID>");
    m_folder.Edit(entities, dangling, 2);
    const Json none = lsp::Hover(m_folder, entities, At("CADEntSet.xml", "<LayerID>NOPE", "NOPE"));
    EXPECT_NE(
        none["contents"]["value"].get<std::string>().find("Names no layer of `CADLayerSet.xml`."),
        std::string::npos)
        << none;
    // Between the keys, nothing.
    EXPECT_TRUE(lsp::Hover(m_folder, Named("CADLayerSet.xml"), {0, 0}).is_null());
}

// A link's value leads to the value that names its record: a layer, a GIS layer, and an
// attribute among those of the set that the mapping's entity code leads to.
TEST_F(Navigation, DefinitionIsTheRecordALinkNames) {
    struct Case {
        const char *file, *line, *at;
        const char *target, *targetLine, *targetAt;
    };
    const Case cases[] = {
        {"CADEntSet.xml", "<LayerID>KZD</LayerID>", "KZD", "CADLayerSet.xml", "LayerID=\"KZD\"",
         "KZD"},
        {"CADtoGISDef.xml", "<GISLayerCode>CPTP<", "CPTP", "GISLayerDef.xml", "<Code>CPTP<",
         "CPTP"},
        {"CADtoGISDef.xml", "<CADAttCode>DM<", "DM", "CADEntAttrSet.xml", "<Attr ID=\"DM\"", "DM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Json found = lsp::Definition(m_folder, Named(c.file), At(c.file, c.line, c.at));
        ASSERT_EQ(found.size(), 1u) << found;
        EXPECT_EQ(FileOf(found[0]), c.target);
        const Position value = At(c.target, c.targetLine, c.targetAt, 0);
        EXPECT_EQ(found[0]["range"]["start"]["line"], value.line);
        EXPECT_EQ(found[0]["range"]["start"]["character"], value.character);
        EXPECT_EQ(found[0]["range"]["end"]["character"],
                  value.character + static_cast<long>(std::strlen(c.targetAt)));
    }
    // A key that links nowhere has no definition.
    EXPECT_TRUE(lsp::Definition(m_folder, Named("CADEntSet.xml"),
                                At("CADEntSet.xml", "<ColorIndex>", "ColorIndex"))
                    .empty());
}

// The records that name each layer and each GIS layer are those the report shows as using it.
TEST_F(Navigation, ReferencesAreTheReportsUsedBy) {
    cadxmlcfg::Standard standard{CComString(m_dir.path())};
    const cadxmlcfg::tools::report::Report::Impl report(standard);
    for (const char* fileName : {"CADLayerSet.xml", "GISLayerDef.xml"}) {
        const auto& all = cadxmlcfg::Descriptions();
        const std::size_t t = static_cast<std::size_t>(
            std::find(all.begin(), all.end(), &Named(fileName)) - all.begin());
        const auto& view = report.files[t];
        ASSERT_TRUE(view.loaded());
        for (std::size_t i = 0; i < view.count(); ++i) {
            SCOPED_TRACE(std::string(fileName) + " line " + std::to_string(view.lines[i]));
            std::set<std::pair<std::string, long>> usedBy, referenced;
            for (const auto& user : view.usedBy[i])
                usedBy.insert({report.files[user.file].description->fileName,
                               report.files[user.file].lines[user.record]});
            const Json refs =
                lsp::References(m_folder, Named(fileName), {view.lines[i] - 1, 10}, false);
            for (const Json& r : refs)
                referenced.insert(
                    {FileOf(r), RecordAt(Named(FileOf(r).c_str()), r["range"]["start"]["line"])});
            EXPECT_EQ(referenced, usedBy);
        }
    }
    // A layer's references include the entities that name it, and with the declaration, the
    // layer's own identifier; from an entity's layer id, the same.
    const Json fromLayer = lsp::References(m_folder, Named("CADLayerSet.xml"),
                                           At("CADLayerSet.xml", "LayerID=\"KZD\"", "KZD"), true);
    const Json fromEntity =
        lsp::References(m_folder, Named("CADEntSet.xml"),
                        At("CADEntSet.xml", "<LayerID>KZD</LayerID>", "KZD"), true);
    EXPECT_EQ(fromLayer, fromEntity);
    ASSERT_GE(fromLayer.size(), 2u);
    EXPECT_EQ(FileOf(fromLayer[0]), "CADLayerSet.xml");
    std::size_t entities = 0;
    for (const Json& r : fromLayer) entities += FileOf(r) == "CADEntSet.xml";
    EXPECT_GE(entities, 1u);
}

std::vector<std::string> Labels(const Json& items) {
    std::vector<std::string> labels;
    for (const Json& item : items) labels.push_back(item["label"]);
    return labels;
}

TEST_F(Navigation, CompletionOffersIdentifiersWordsAndMissingKeys) {
    // A layer id: the layers' ids, each with its name.
    const Json ids = lsp::Completion(m_folder, Named("CADEntSet.xml"),
                                     At("CADEntSet.xml", "<LayerID>KZD</LayerID>", "KZD"));
    std::vector<std::string> layers;
    for (const auto& r : m_folder.Check().File(Named("CADLayerSet.xml")).records)
        layers.push_back(r.Text("LayerID"));
    ASSERT_EQ(Labels(ids), layers);
    EXPECT_EQ(ids[0]["detail"], "\xE6\x8E\xA7\xE5\x88\xB6\xE7\x82\xB9");
    // The same where the value is half-typed and the load stops there.
    const FileDescription& entities = Named("CADEntSet.xml");
    std::string typing = m_folder.TextOf(entities).Utf8();
    typing.replace(typing.find("<LayerID>KZD</LayerID>"), 22, "<LayerID>K");
    m_folder.Edit(entities, typing, 2);
    EXPECT_EQ(Labels(lsp::Completion(m_folder, entities,
                                     At("CADEntSet.xml", "<LayerID>K", "<LayerID>K", 10))),
              layers);
    m_folder.Revert(entities);
    // A vocabulary: its words, with their meanings.
    const Json words = lsp::Completion(m_folder, Named("CADEntSet.xml"),
                                       At("CADEntSet.xml", "<LineType>ByLayer", "ByLayer"));
    const std::vector<std::string> labels = Labels(words);
    ASSERT_NE(std::find(labels.begin(), labels.end(), "ByLayer"), labels.end());
    for (const Json& w : words) EXPECT_FALSE(w["documentation"].get<std::string>().empty());

    // Keys not written yet: attributes inside a start tag when the file writes them so...
    const FileDescription& layerFile = Named("CADLayerSet.xml");
    std::string layersText = m_folder.TextOf(layerFile).Utf8();
    layersText.erase(layersText.find("Color=\"1\" "), 10);
    m_folder.Edit(layerFile, layersText, 2);
    const Json inTag = lsp::Completion(
        m_folder, layerFile, At("CADLayerSet.xml", "LineType=\"Continuous\"", "Line", -1));
    ASSERT_EQ(Labels(inTag), std::vector<std::string>{"Color"});
    EXPECT_EQ(inTag[0]["textEdit"]["newText"], "Color=\"\"");
    // ...also in a start tag being typed, which the load stops at and never hears, with the
    // words of a vocabulary in its values.
    const std::size_t after = layersText.find("</Layer>") + 8;
    for (const auto& [typed, offered] : std::vector<std::pair<std::string, std::string>>{
             {"\n  <Layer LayerID=\"X\" Col", "Color"},
             {"\n  <Layer LayerID=\"X\" LineType=\"", "ByLayer"}}) {
        SCOPED_TRACE(typed);
        m_folder.Edit(layerFile, layersText.substr(0, after) + typed + layersText.substr(after), 3);
        const Position end = At("CADLayerSet.xml", "LayerID=\"X\"", typed.substr(20),
                                static_cast<long>(typed.size()) - 20);
        const std::vector<std::string> labels = Labels(lsp::Completion(m_folder, layerFile, end));
        EXPECT_NE(std::find(labels.begin(), labels.end(), offered), labels.end());
        EXPECT_EQ(std::find(labels.begin(), labels.end(), "LayerID"), labels.end());
    }
    // ...and child elements in a record's content, in a buffer that no longer loads.
    const FileDescription& gisAttrs = Named("GISAttDef.xml");
    std::string attrs = m_folder.TextOf(gisAttrs).Utf8();
    const std::size_t length = attrs.find("<Length>6</Length>");
    attrs.replace(length, 18, "<Le");
    m_folder.Edit(gisAttrs, attrs, 2);
    const Position typed = At("GISAttDef.xml", "<Le", "<Le", 3);
    const Json inContent = lsp::Completion(m_folder, gisAttrs, typed);
    const std::vector<std::string> keys = Labels(inContent);
    ASSERT_NE(std::find(keys.begin(), keys.end(), "Length"), keys.end()) << inContent;
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "AttrCode"), keys.end());
    const Json& item = inContent[std::find(keys.begin(), keys.end(), "Length") - keys.begin()];
    EXPECT_EQ(item["textEdit"]["newText"], "<Length></Length>");
    EXPECT_EQ(item["textEdit"]["range"]["start"]["character"], typed.character - 3);
}

TEST_F(Navigation, SymbolsAreTheRecordsByTheirIdentifiers) {
    const Json layers = lsp::DocumentSymbols(m_folder, Named("CADLayerSet.xml"));
    ASSERT_EQ(layers.size(), m_folder.Check().File(Named("CADLayerSet.xml")).records.size());
    EXPECT_EQ(layers[0]["name"], "KZD");
    EXPECT_EQ(layers[0]["detail"], "layer \xE6\x8E\xA7\xE5\x88\xB6\xE7\x82\xB9");
    const Position open = At("CADLayerSet.xml", "<Layer LayerID=\"KZD\"", "<Layer", 0);
    EXPECT_EQ(layers[0]["range"]["start"]["line"], open.line);
    EXPECT_EQ(layers[0]["range"]["start"]["character"], open.character);
    EXPECT_EQ(layers[0]["range"]["end"]["line"], open.line + 3);  // </Layer>
    EXPECT_EQ(layers[0]["selectionRange"]["start"]["line"], open.line);

    const Json sets = lsp::DocumentSymbols(m_folder, Named("CADEntAttrSet.xml"));
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets[0]["name"], "ATT_KZD");
    ASSERT_TRUE(sets[0].contains("children"));
    EXPECT_EQ(sets[0]["children"][0]["name"], "CODE");
    EXPECT_GT(sets[0]["children"][0]["range"]["start"]["line"], sets[0]["range"]["start"]["line"]);
}

// Buffers an editor may hold while its author types: every feature at every place answers, with
// nothing where there is nothing.
TEST_F(Navigation, AnyBufferAnyPlaceGivesAnAnswer) {
    const FileDescription& layers = Named("CADLayerSet.xml");
    const std::string sample = m_folder.TextOf(layers).Utf8();
    std::string crlf;
    for (const char c : sample) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string buffers[] = {
        crlf,
        sample.substr(0, sample.find("LayerName=\"\xE6\x8E\xA7") + 14),  // half-typed
        // GB18030 bytes in what should be UTF-8, in a key and a value
        "<CADLayerSet.Root IsAttr=\"true\">\n<Layer LayerID=\"\xBF\xD8\" \xD6\xC6=\"1\">\n"
        "<IsClose>\xBF</IsClose></Layer></CADLayerSet.Root>",
        "",
        "<CADLayerSet.Root IsAttr=\"true\"><Layer LayerID=\"A\"/><Layer LayerID=\"A\"/>",
        std::string("\0<\xFF\"='<Layer", 13),
    };
    for (const std::string& buffer : buffers) {
        SCOPED_TRACE(buffer.substr(0, 60));
        m_folder.Edit(layers, buffer, 3);
        const long lines = m_folder.TextOf(layers).LineCount();
        for (long line = -1; line <= lines && line < 12; ++line)
            for (long character : {-1L, 0L, 3L, 9L, 18L, 30L, 400L}) {
                const Position p{line, character};
                const Json hover = lsp::Hover(m_folder, layers, p);
                EXPECT_TRUE(hover.is_null() || hover.is_object());
                EXPECT_TRUE(lsp::Definition(m_folder, layers, p).is_array());
                EXPECT_TRUE(lsp::References(m_folder, layers, p, true).is_array());
                EXPECT_TRUE(lsp::Completion(m_folder, layers, p).is_array());
                (void)hover.dump();
            }
        EXPECT_TRUE(lsp::DocumentSymbols(m_folder, layers).is_array());
    }
    // In CRLF lines a key's place is where it stands.
    m_folder.Edit(layers, crlf, 4);
    const Position key = At("CADLayerSet.xml", "LayerID=\"GCD\"", "LayerID", 0);
    const Json hover = lsp::Hover(m_folder, layers, key);
    ASSERT_TRUE(hover.is_object());
    EXPECT_EQ(hover["range"]["start"]["character"], key.character);
    EXPECT_EQ(hover["range"]["end"]["character"], key.character + 7);
    // A file that is not there: nothing.
    m_folder.Revert(layers);
    std::filesystem::remove(m_dir.File("CADLayerSet.xml"));
    m_folder.Revert(layers);
    EXPECT_TRUE(lsp::DocumentSymbols(m_folder, layers).empty());
    EXPECT_TRUE(lsp::Definition(m_folder, Named("CADEntSet.xml"),
                                At("CADEntSet.xml", "<LayerID>KZD</LayerID>", "KZD"))
                    .empty());
}

}  // namespace
