// The rules of `cadcfg drawing check`: each fires on its planted fault and on nothing else, the
// clean sheet is silent, and the way a drawing is read (codes, encodings, colours) holds.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <cpl_string.h>
#include <ogr_geometry.h>

#include "DrawingTesting.h"
#include "cadcfg/DrawingCommands.h"
#include "tools/drawing/CodePages.h"
#include "tools/drawing/Fields.h"
#include "tools/drawing/Judge.h"
#include "tools/drawing/Reader.h"

namespace {

using namespace drawing_testing;
using cadxmlcfg::tools::drawing::DrawingDiagnostic;

// A finding as the tests name it: rule, entity handle, layer.
using Found = std::tuple<std::string, std::string, std::string>;

std::multiset<Found> Findings(const CheckedDrawing& report) {
    std::multiset<Found> out;
    for (const DrawingDiagnostic& d : report.diagnostics) out.emplace(d.rule, d.handle, d.layer);
    return out;
}

TEST(DrawingCheck, TheSampleSheetIsClean) {
    const CheckedDrawing report = Check(Drawings::Get().Path("sheet.dxf"));
    ASSERT_TRUE(report.ran) << report.error;
    EXPECT_TRUE(report.diagnostics.empty()) << cadxmlcfg::tools::drawing::FormatText(report);
    EXPECT_EQ(report.summary.entities, 17u);
    EXPECT_EQ(report.summary.coded, 17u);
    EXPECT_EQ(report.summary.clean, 17u);
}

// faults.dxf is the sheet with one fault per rule, listed in faults.json: every finding is a
// planted one, and every planted fault is found, once, on its entity or layer.
TEST(DrawingCheck, EachRuleFiresOnItsPlantedFaultAndNothingElse) {
    const CheckedDrawing report = Check(Drawings::Get().Path("faults.dxf"));
    ASSERT_TRUE(report.ran) << report.error;
    std::multiset<Found> planted;
    std::set<std::string> rules;
    for (const auto& fault : nlohmann::json::parse(Drawings::Get().Faults())) {
        planted.emplace(fault["rule"], fault["handle"], fault["layer"]);
        rules.insert(fault["rule"].get<std::string>());
    }
    EXPECT_EQ(Findings(report), planted) << cadxmlcfg::tools::drawing::FormatText(report);
    for (const auto& [rule, count] : report.summary.perRule) EXPECT_EQ(count, 1u) << rule;

    // Every rule has its fault, but the one the sample standard cannot break (below) and those
    // of the export's output formats (formats_test.cpp).
    const std::set<std::string> elsewhere{
        "attribute-missing", "duplicate-attr-code", "standard-value", "layer-renamed",
        "field-renamed",     "field-type-changed",  "value-changed",  "coordinates-rounded"};
    // Those of how the drawing is read have drawings of their own (fixtures.py).
    const std::set<std::string> reading{"cut-off-drawing",     "passed-over-entities",
                                        "unknown-codepage",    "undecodable-text",
                                        "invalid-coordinates", "unread-property"};
    for (const cadxmlcfg::tools::RuleInfo& rule : cadxmlcfg::tools::drawing::DrawingRules()) {
        if (elsewhere.count(rule.id) || reading.count(rule.id)) continue;
        EXPECT_TRUE(rules.count(rule.id)) << rule.id;
    }
}

// Findings go out as they are made: about the drawing's layers first, then about entities in
// the drawing's order, then the layers the standard lacks, which need their entities counted.
TEST(DrawingCheck, FindingsComeLayersFirstThenEntitiesInOrderThenUndefinedLayers) {
    const CheckedDrawing report = Check(Drawings::Get().Path("faults.dxf"));
    ASSERT_TRUE(report.ran) << report.error;
    auto part = [](const DrawingDiagnostic& d) {
        if (d.rule == "layer-colour" || d.rule == "layer-linetype") return 0;
        return d.rule == "undefined-layer" ? 2 : 1;
    };
    unsigned long lastHandle = 0;
    for (std::size_t i = 0; i < report.diagnostics.size(); ++i) {
        const DrawingDiagnostic& d = report.diagnostics[i];
        if (i) {
            EXPECT_LE(part(report.diagnostics[i - 1]), part(d)) << d.rule << " " << d.handle;
        }
        if (d.handle.empty()) continue;
        const unsigned long handle = std::stoul(d.handle, nullptr, 16);
        EXPECT_GT(handle, lastHandle) << d.rule << " " << d.handle;
        lastHandle = handle;
    }
    EXPECT_EQ(report.summary.Findings(), report.diagnostics.size());
    EXPECT_EQ(report.summary.errors, 12u);
    EXPECT_EQ(report.summary.warnings, 5u);
}

TEST(DrawingCheck, ARequiredFieldWithoutValueOrDefaultIsMissing) {
    // Every field of the sample that must not be empty has a default or takes the code; take
    // the default of the spot heights' elevation away.
    const StandardVariant cfg("GISAttDef.xml",
                              "<DefaultValue>0</DefaultValue>\n      <Domain>-500|9000</Domain>\n"
                              "      <Length>10</Length>\n    </Field>\n  </AttSet>\n  <AttSet "
                              "ID=\"RESA_ATT\">",
                              "<DefaultValue></DefaultValue>\n      <Domain>-500|9000</Domain>\n"
                              "      <Length>10</Length>\n    </Field>\n  </AttSet>\n  <AttSet "
                              "ID=\"RESA_ATT\">");
    const std::string drawing = Drawings::Get().Path("no-elevation.dxf");
    const CheckedDrawing missing = Check(drawing, cfg.Dir());
    ASSERT_EQ(missing.diagnostics.size(), 1u) << cadxmlcfg::tools::drawing::FormatText(missing);
    EXPECT_EQ(missing.diagnostics[0].rule, "attribute-missing");
    EXPECT_NE(missing.diagnostics[0].message.find("SpotHeights.ELEV"), std::string::npos);
    // With the sample's default the same spot height is clean.
    EXPECT_TRUE(Check(drawing).diagnostics.empty());
}

// A value of the standard that the descriptions do not know, or that its own record refuses,
// is said once for its record, at the first entity that meets it, and counted.
TEST(DrawingCheck, StandardValuesTheFeaturesCannotUseAreSaidOnceARecord) {
    const StandardVariant cfg(std::vector<drawing_testing::StandardEdit>{
        {"GISAttDef.xml", "<DataType>Text</DataType>", "<DataType>Txet</DataType>",
         "<AttrCode>GRADE</AttrCode>"},
        {"GISAttDef.xml", "<DefaultValue>图根</DefaultValue>", "<DefaultValue>五等</DefaultValue>",
         "<AttrCode>GRADE</AttrCode>"},
        {"CADEntSet.xml", "<EntType>INSERT</EntType>", "<EntType>INSERT,POINT</EntType>"},
        {"CADtoGISDef.xml", "<IsNatrueAttr>0</IsNatrueAttr>", "<IsNatrueAttr>1</IsNatrueAttr>",
         "<CADEntityCode>110101</CADEntityCode>"}});
    const CheckedDrawing report = Check(Drawings::Get().Path("sheet.dxf"), cfg.Dir());
    ASSERT_TRUE(report.ran) << report.error;
    std::vector<std::string> said;
    for (const DrawingDiagnostic& d : report.diagnostics) {
        if (d.rule != "standard-value") continue;
        said.push_back(d.message);
        EXPECT_FALSE(d.handle.empty()) << d.message;
        EXPECT_EQ(d.severity, cadxmlcfg::tools::Severity::Warning);
    }
    ASSERT_EQ(said.size(), 4u) << cadxmlcfg::tools::drawing::FormatText(report);
    EXPECT_EQ(report.summary.perRule.at("standard-value"), 4u);
    const auto saying = [&](const char* part) {
        return std::count_if(said.begin(), said.end(), [&](const std::string& m) {
            return m.find(part) != std::string::npos;
        });
    };
    EXPECT_EQ(saying("DataType \"Txet\", which is not a GIS field type"), 1);
    EXPECT_EQ(saying("DefaultValue \"五等\", which its own field refuses"), 1);
    EXPECT_EQ(saying("EntType item \"INSERT,POINT\", which is not a DXF entity type"), 1);
    EXPECT_EQ(saying("the mapping of code 110101 (CADtoGISDef.xml) marks 2 attribute pairs"), 1);
}

TEST(DrawingCheck, IgnoredRulesAreDroppedAndTheirEntitiesCountClean) {
    cadxmlcfg::Standard standard{CComString(SampleStandard())};
    cadxmlcfg::tools::drawing::CheckOptions options;
    options.drawing = Drawings::Get().Path("faults.dxf");
    options.ignored = {"no-code", "layer-colour"};
    const CheckedDrawing report = Check(standard, options);
    const CheckedDrawing all = Check(options.drawing);
    EXPECT_EQ(report.diagnostics.size(), all.diagnostics.size() - 2);
    EXPECT_EQ(report.summary.perRule.count("no-code"), 0u);
    EXPECT_EQ(report.summary.clean, all.summary.clean + 1);  // the uncoded line
}

TEST(DrawingCheck, TheCodeIsReadFromTheNamedApplicationOnly) {
    const std::string drawing = Drawings::Get().Path("other-app.dxf");
    const CheckedDrawing byDefault = Check(drawing);
    ASSERT_EQ(byDefault.diagnostics.size(), 1u);
    EXPECT_EQ(byDefault.diagnostics[0].rule, "no-code");
    EXPECT_EQ(byDefault.summary.coded, 0u);
    const CheckedDrawing named = Check(drawing, SampleStandard(), "SURVEY");
    EXPECT_TRUE(named.diagnostics.empty()) << cadxmlcfg::tools::drawing::FormatText(named);
    EXPECT_EQ(named.summary.coded, 1u);
}

TEST(DrawingCheck, AStandardThatDoesNotLoadStopsTheCheck) {
    const StandardVariant cfg("CADEntSet.xml", "<CADEntSet.Root>", "<CADEntSet.Root");
    const CheckedDrawing report = Check(Drawings::Get().Path("sheet.dxf"), cfg.Dir());
    EXPECT_FALSE(report.ran);
    EXPECT_NE(report.error.find("CADEntSet.xml"), std::string::npos) << report.error;
}

// R2000 and R2004 store text in the code page $DWGCODEPAGE names (characters outside it as
// \U+ escapes); R2007 and later in UTF-8 whatever it names.
TEST(DrawingReader, TextsAreDecodedAsTheVersionSays) {
    for (const char* name : {"r2000-gbk.dxf", "r2004-escaped.dxf", "r2010-utf8.dxf"}) {
        SCOPED_TRACE(name);
        cadxmlcfg::tools::drawing::DrawingReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(Drawings::Get().Path(name), {}, "", error)) << error;
        cadxmlcfg::tools::drawing::DrawingEntity entity;
        ASSERT_TRUE(reader.Next(entity));
        EXPECT_EQ(entity.layer, "控制点");
        EXPECT_EQ(entity.code, "110101");
        ASSERT_NE(entity.Value("DM"), nullptr);
        EXPECT_EQ(*entity.Value("DM"), "北山");
        ASSERT_NE(reader.Header().Layer("控制点"), nullptr);
        EXPECT_EQ(reader.Header().Layer("控制点")->colour, 1);
    }
}

// The colours are compared as GDAL renders them; the table must render each number alike.
TEST(DrawingReader, ColourNumbersRenderAsGdalRendersThem) {
    cadxmlcfg::tools::drawing::DrawingReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(Drawings::Get().Path("colours.dxf"), {}, "", error)) << error;
    cadxmlcfg::tools::drawing::DrawingEntity entity;
    int colour = 0;
    while (reader.Next(entity)) {
        ++colour;
        ASSERT_TRUE(entity.trueColour);
        EXPECT_EQ(entity.rgb, cadxmlcfg::tools::drawing::ColourRgb(colour)) << "colour " << colour;
    }
    EXPECT_EQ(colour, 255);
}

TEST(GisFields, ValuesAreJudgedByDataTypeLengthAndDomain) {
    using cadxmlcfg::tools::drawing::Refusal;
    auto field = [](const char* type, int length, const char* domain) {
        CGisEntAttrDef::AttrItem item;
        item.AttrCode = "F";
        item.DataType = type;
        item.Length = length;
        item.Domain = domain;
        item.IsNull = 1;
        return cadxmlcfg::tools::drawing::MakeFieldRule(item);
    };
    const struct {
        const char* type;
        int length;
        const char* domain;
        const char* value;
        Refusal expected;
    } cases[] = {
        {"Long", 6, "", "110101", Refusal::None},
        {"Long", 6, "", "1101010", Refusal::Length},
        {"long", 0, "", "12.5", Refusal::Type},
        {"Short", 0, "", "40000", Refusal::Type},
        {"Short", 3, "1|200", "201", Refusal::Domain},
        {"Short", 3, "1|200", " 12 ", Refusal::None},
        {"Double", 0, "-500|9000", "-12.5", Refusal::None},
        {"Double", 0, "", "12,5", Refusal::Type},
        {"Double", 0, "1|2|3", "2.0", Refusal::None},
        {"Text", 3, "", "东水塔", Refusal::None},
        {"Text", 3, "", "东水塔A", Refusal::Length},
        {"Text", 0, "钢|砼|砖", "砖", Refusal::None},
        {"Text", 0, "钢|砼|砖", "石", Refusal::Domain},
        {"Date", 0, "", "2024-02-29", Refusal::None},
        {"Date", 0, "", "2023-02-29", Refusal::Type},
        {"Boolean", 0, "", "maybe", Refusal::Type},
        {"Unheard", 0, "", "anything", Refusal::None},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(cadxmlcfg::tools::drawing::Judge(field(c.type, c.length, c.domain), c.value, why),
                  c.expected)
            << c.type << " " << c.length << " [" << c.domain << "] \"" << c.value << "\"";
    }
}

// The sections below read drawings of fixtures.py that each hold one way of reading going wrong.

CheckedDrawing CheckWith(const std::string& name, const std::string& encoding) {
    cadxmlcfg::Standard standard{CComString(SampleStandard())};
    cadxmlcfg::tools::drawing::CheckOptions options;
    options.drawing = Drawings::Get().Path(name);
    options.encoding = encoding;
    options.words = &cadcfg::OptionFlag;
    return Check(standard, options);
}

// The entities of a drawing as the reader gives them, with the handle as key.
std::vector<cadxmlcfg::tools::drawing::DrawingEntity> ReadAll(const std::string& name,
                                                              const std::string& encoding = "") {
    cadxmlcfg::tools::drawing::DrawingReader reader;
    std::string error;
    std::vector<cadxmlcfg::tools::drawing::DrawingEntity> out;
    EXPECT_TRUE(reader.Open(Drawings::Get().Path(name), {}, encoding, error)) << error;
    cadxmlcfg::tools::drawing::DrawingEntity entity;
    while (reader.Next(entity)) out.push_back(std::move(entity));
    return out;
}

std::vector<const DrawingDiagnostic*> OfRule(const CheckedDrawing& report,
                                             const std::string& rule) {
    std::vector<const DrawingDiagnostic*> out;
    for (const DrawingDiagnostic& d : report.diagnostics)
        if (d.rule == rule) out.push_back(&d);
    return out;
}

TEST(DrawingReader, CodepagesAsCadProgramsSpellThem) {
    const struct {
        const char* codepage;
        const char* encoding;
    } cases[] = {
        {"ANSI_936", "CP936"},
        {"ansi_936", "CP936"},
        {"DOS_932", "CP932"},
        {"dos932", "CP932"},
        {"DOS932", "CP932"},
        {"GB2312", "CP936"},
        {"BIG5", "CP950"},
        {"ANSI_950", "CP950"},
        {"ANSI_1252", "CP1252"},
        {"ANSI_1251", "CP1251"},
        {"ANSI_949", "CP949"},
        {"KSC5601", "CP949"},
        {"JOHAB", "JOHAB"},
        {"ANSI_1361", "JOHAB"},
        {"MACINTOSH", "MACINTOSH"},
        {"dos850", "CP850"},
        {"DOS866", "CP866"},
        {"ISO8859-1", "ISO-8859-1"},
        {"ISO_8859-15", "ISO-8859-15"},
        {"ANSI_874", "CP874"},
        {"ANSI_54936", "GB18030"},
        {"ANSI_99999", ""},
        {"KLINGON", ""},
        {"ANSI_", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codepage);
        const std::string encoding = cadxmlcfg::tools::drawing::CodepageEncoding(c.codepage);
        EXPECT_EQ(encoding, c.encoding);
        if (!encoding.empty()) {
            EXPECT_TRUE(cadxmlcfg::tools::drawing::KnownEncoding(encoding));
        }
    }
}

TEST(DrawingReader, EscapesBecomeTheirCharacters) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"\\U+03B1\\U+03B2", "αβ"},                // Greek: two bytes of UTF-8 each
        {"\\U+0416\\u+0436", "Жж"},                // Cyrillic, either letter case of U
        {"\\U+63A7\\U+5236\\U+70B9", "控制点"},    // three bytes each
        {"a\\U+D83D\\U+DE00b", "a😀b"},             // a surrogate pair is one character
        {"\\U+D83D", "\\U+D83D"},                  // a half alone stays as written
        {"\\U+DE00\\U+D83D", "\\U+DE00\\U+D83D"},  // halves in the wrong order too
        {"\\U+D83Dx", "\\U+D83Dx"},
        {"\\U+03", "\\U+03"},  // too few digits
        {"\\U+0000", "\\U+0000"},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cadxmlcfg::tools::drawing::Unescape(c.text), c.expected) << c.text;
}

TEST(DrawingJudge, AFigureIsClosedWhenItsLinesJoinIntoRings) {
    const struct {
        const char* wkt;
        bool open;
    } cases[] = {
        {"LINESTRING (0 0,1 0,1 1,0 0)", false},
        {"LINESTRING (0 0,1 0,1 1)", true},
        {"MULTILINESTRING ((0 0,1 0,1 1,0 0),(5 5,6 5,6 6,5 5))", false},
        // the segments of a closed multi-line
        {"MULTILINESTRING ((0 0,1 0),(1 0,1 1),(1 1,0 0))", false},
        {"MULTILINESTRING ((0 0,1 0),(1 0,1 1))", true},
        {"MULTILINESTRING ((0 0,1 0,1 1,0 0),(5 5,6 5))", true},
        {"POINT (1 1)", false},
    };
    for (const auto& c : cases) {
        OGRGeometry* geometry = nullptr;
        ASSERT_EQ(OGRGeometryFactory::createFromWkt(c.wkt, nullptr, &geometry), OGRERR_NONE);
        std::unique_ptr<OGRGeometry> owned(geometry);
        EXPECT_EQ(cadxmlcfg::tools::drawing::OpenFigure(geometry), c.open) << c.wkt;
    }
}

// GDAL 3.6 decodes an R2000 drawing's layer names and values by its code page, but not block
// names and attribute tags; the reader does.
TEST(DrawingReader, BlockNamesAndAttributeTagsAreDecoded) {
    const auto entities = ReadAll("r2000-gbk-blocks.dxf");
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].blockName, "三角点");
    EXPECT_EQ(entities[0].layer, "控制点");
    ASSERT_NE(entities[0].Value("点名"), nullptr);
    EXPECT_EQ(*entities[0].Value("点名"), "北山");
    // The block name finds its code: the standard's Ent in its own encoding, GB18030.
    const StandardVariant cfg("CADEntSet.xml", "<Ent>SJD</Ent>",
                              "<Ent>\xC8\xFD\xBD\xC7\xB5\xE3</Ent>");
    const CheckedDrawing report = Check(Drawings::Get().Path("r2000-gbk-blocks.dxf"), cfg.Dir());
    EXPECT_TRUE(report.diagnostics.empty()) << cadxmlcfg::tools::drawing::FormatText(report);
    EXPECT_EQ(report.summary.coded, 1u);
}

TEST(DrawingReader, TheCodepageAsTheHeaderSpellsItOrAsAsked) {
    // dos932: Shift-JIS.
    const auto japanese = ReadAll("dos932.dxf");
    ASSERT_EQ(japanese.size(), 1u);
    EXPECT_EQ(japanese[0].layer, "基準点");
    ASSERT_NE(japanese[0].Value("DM"), nullptr);
    EXPECT_EQ(*japanese[0].Value("DM"), "基準点");

    // A code page no table knows is a finding that names it, and --encoding reads the texts.
    const CheckedDrawing unknown = CheckWith("ansi99999.dxf", "");
    ASSERT_TRUE(unknown.ran) << unknown.error;
    const auto found = OfRule(unknown, "unknown-codepage");
    ASSERT_EQ(found.size(), 1u) << cadxmlcfg::tools::drawing::FormatText(unknown);
    EXPECT_NE(found[0]->message.find("ANSI_99999"), std::string::npos);
    const CheckedDrawing asked = CheckWith("ansi99999-gbk.dxf", "CP936");
    ASSERT_TRUE(asked.ran) << asked.error;
    EXPECT_TRUE(OfRule(asked, "unknown-codepage").empty());
    EXPECT_TRUE(OfRule(asked, "undefined-layer").empty())
        << cadxmlcfg::tools::drawing::FormatText(asked);
    const auto gbk = ReadAll("ansi99999-gbk.dxf", "CP936");
    ASSERT_EQ(gbk.size(), 1u);
    EXPECT_EQ(gbk[0].layer, "控制点");

    const CheckedDrawing nonsense = CheckWith("ansi99999.dxf", "NO-SUCH-ENCODING");
    EXPECT_FALSE(nonsense.ran);
    EXPECT_NE(nonsense.error.find("--encoding NO-SUCH-ENCODING"), std::string::npos);
    // A host that gives no words of its own reads the options by their fields' names, and no
    // mark of them.
    cadxmlcfg::tools::drawing::CheckOptions plain;
    plain.drawing = Drawings::Get().Path("ansi99999.dxf");
    plain.encoding = "NO-SUCH-ENCODING";
    cadxmlcfg::Standard standard{CComString(SampleStandard())};
    const std::string error = cadxmlcfg::tools::drawing::CheckDrawing(standard, plain).error;
    EXPECT_NE(error.find("encoding NO-SUCH-ENCODING"), std::string::npos) << error;
    EXPECT_EQ(error.find_first_of("\x1e\x1f"), std::string::npos) << error;
}

// GBK bytes in the extended data of an R2010 drawing, which is UTF-8.
TEST(DrawingCheck, TextsNotValidInTheEncodingAreFoundAndNotPassedOn) {
    const CheckedDrawing report = CheckWith("r2010-gbk-xdata.dxf", "");
    auto found = OfRule(report, "undecodable-text");
    ASSERT_EQ(found.size(), 2u) << cadxmlcfg::tools::drawing::FormatText(report);
    EXPECT_EQ(found[0]->handle, "");           // the layer's name in the layer table
    EXPECT_EQ(found[0]->layer, "\xCD\xBC??");  // CD BC happens to be valid UTF-8
    EXPECT_GT(found[0]->line, 0);
    found.erase(found.begin());
    EXPECT_FALSE(found[0]->handle.empty());
    EXPECT_GT(found[0]->line, 0);
    EXPECT_NE(found[0]->message.find("likely in GBK"), std::string::npos) << found[0]->message;
    EXPECT_NE(found[0]->message.find("--encoding CP936"), std::string::npos);
    const auto entities = ReadAll("r2010-gbk-xdata.dxf");
    ASSERT_EQ(entities.size(), 1u);
    ASSERT_NE(entities[0].Value("DM"), nullptr);
    EXPECT_TRUE(CPLIsUTF8(entities[0].Value("DM")->c_str(), -1));
    EXPECT_NE(entities[0].Value("DM")->find('?'), std::string::npos);
    // Asked to, the reader takes the texts as GBK.
    const auto asGbk = ReadAll("r2010-gbk-xdata.dxf", "CP936");
    ASSERT_EQ(asGbk.size(), 1u);
    ASSERT_NE(asGbk[0].Value("DM"), nullptr);
    EXPECT_EQ(*asGbk[0].Value("DM"), "控制点");

    // An R2000 drawing whose header says GBK and whose texts are Shift-JIS.
    const CheckedDrawing legacy = CheckWith("sjis-under-936.dxf", "");
    found = OfRule(legacy, "undecodable-text");
    ASSERT_EQ(found.size(), 2u) << cadxmlcfg::tools::drawing::FormatText(legacy);
    EXPECT_NE(found[1]->message.find("not valid CP936"), std::string::npos) << found[1]->message;
    EXPECT_NE(found[1]->message.find(
                  "likely in Shift-JIS ($DWGCODEPAGE ANSI_932; --encoding CP932 reads it so)"),
              std::string::npos)
        << found[1]->message;
    const auto japanese = ReadAll("sjis-under-936.dxf", "CP932");
    ASSERT_EQ(japanese.size(), 1u);
    EXPECT_EQ(japanese[0].layer, "ｱｲｳ");
}

// A text valid in the file that GDAL cuts inside a character is said to be GDAL's cut.
TEST(DrawingCheck, ATextThatGdalCutsIsSaidToBeCut) {
    const CheckedDrawing report = CheckWith("r2010-long-text.dxf", "");
    const auto found = OfRule(report, "undecodable-text");
    ASSERT_EQ(found.size(), 1u) << cadxmlcfg::tools::drawing::FormatText(report);
    EXPECT_NE(found[0]->message.find("valid in the file, but GDAL gives it cut"), std::string::npos)
        << found[0]->message;
    const auto entities = ReadAll("r2010-long-text.dxf");
    ASSERT_EQ(entities.size(), 1u);
    ASSERT_NE(entities[0].Value("DM"), nullptr);
    EXPECT_TRUE(CPLIsUTF8(entities[0].Value("DM")->c_str(), -1));
}

// Three symbols on a red layer (ByLayer, green, ByBlock), a MINSERT of four, two 3DSOLIDs and
// an IMAGE.
TEST(DrawingCheck, BlockReferencesAreJudgedOncePerEntity) {
    std::map<std::string, std::string> handles;  // DM of each symbol, "grid" for the MINSERT
    for (const auto& entity : ReadAll("block-references.dxf")) {
        const std::string* name = entity.Value("DM");
        handles[name ? *name : "grid"] = entity.handle;
        EXPECT_EQ(entity.entityType, "INSERT");
        EXPECT_GT(entity.line, 0);
    }
    ASSERT_EQ(handles.size(), 4u);
    const CheckedDrawing report = CheckWith("block-references.dxf", "");
    std::multiset<Found> expected{
        {"wrong-colour", handles["P10"], "控制点"},
        {"unread-property", handles["P20"], "控制点"},
        {"geometry-mismatch", handles["grid"], "控制点"},  // four points are no point
        {"passed-over-entities", "", ""},
        {"passed-over-entities", "", ""},
    };
    EXPECT_EQ(Findings(report), expected) << cadxmlcfg::tools::drawing::FormatText(report);
    EXPECT_EQ(report.summary.entities, 7u);
    EXPECT_EQ(report.summary.passedOver,
              (std::map<std::string, std::size_t>{{"3DSOLID", 2}, {"IMAGE", 1}}));
    EXPECT_NE(cadxmlcfg::tools::drawing::FormatText(report).find(
                  ": 7 entities read, 4 coded, 1 clean\n  passed-over-entities: 2\n"),
              std::string::npos)
        << cadxmlcfg::tools::drawing::FormatText(report);
    EXPECT_NE(cadxmlcfg::tools::drawing::FormatText(report).find(
                  "  passed over by GDAL: 3DSOLID 2, IMAGE 1\n"),
              std::string::npos);
}

TEST(DrawingCheck, CoordinatesThatAreNoNumbersStayOut) {
    const CheckedDrawing report = CheckWith("nan.dxf", "");
    const auto invalid = OfRule(report, "invalid-coordinates");
    ASSERT_EQ(invalid.size(), 1u) << cadxmlcfg::tools::drawing::FormatText(report);
    const auto outside = OfRule(report, "outside-extent");
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_NE(outside[0]->message.find("(1e+308, 0)"), std::string::npos) << outside[0]->message;
    EXPECT_LT(outside[0]->message.size(), 200u);

    // The export leaves the entity out and writes the others.
    cadxmlcfg::Standard standard{CComString(SampleStandard())};
    testing_support::TempDir dir;
    cadxmlcfg::tools::drawing::ExportOptions options;
    options.drawing = Drawings::Get().Path("nan.dxf");
    options.output = dir.File("nan.gpkg");
    const cadxmlcfg::tools::drawing::DrawingReport exported =
        cadxmlcfg::tools::drawing::ExportDrawing(standard, options);
    ASSERT_TRUE(exported.ran) << exported.error;
    GDALDatasetUniquePtr dataset = OpenDataset(options.output);
    ASSERT_TRUE(dataset);
    OGRLayer* roads = dataset->GetLayerByName("Roads");
    ASSERT_NE(roads, nullptr);
    EXPECT_EQ(roads->GetFeatureCount(), 1);
}

TEST(DrawingCheck, LineTypesByLayerInEitherSpelling) {
    const std::string drawing = Drawings::Get().Path("lines.dxf");
    const struct {
        const char* lineType;  // 410101's LineType in the standard
        std::size_t wrong;
    } cases[] = {{"ByLayer", 0}, {"BYLAYER", 0}, {"Continuous", 0}, {"CENTER", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineType);
        const StandardVariant cfg("CADEntSet.xml", "<LineType>ByLayer</LineType>",
                                  std::string("<LineType>") + c.lineType + "</LineType>",
                                  "<Code>410101</Code>");
        const CheckedDrawing report = Check(drawing, cfg.Dir());
        const auto wrong = OfRule(report, "wrong-linetype");
        EXPECT_EQ(wrong.size(), c.wrong) << cadxmlcfg::tools::drawing::FormatText(report);
        for (const DrawingDiagnostic* d : wrong)
            EXPECT_NE(d->message.find("Continuous (its layer's)"), std::string::npos);
        // The one by block is not judged, and said so.
        const auto unread = OfRule(report, "unread-property");
        ASSERT_EQ(unread.size(), 1u) << cadxmlcfg::tools::drawing::FormatText(report);
        EXPECT_NE(unread[0]->message.find("line type of this LWPOLYLINE is not known (it is "
                                          "ByBlock, outside any block)"),
                  std::string::npos)
            << unread[0]->message;
        EXPECT_EQ(report.diagnostics.size(), c.wrong + 1);
    }
}

TEST(DrawingCheck, TheCodesLayerIdInAnotherLetterCaseIsItsLayer) {
    const StandardVariant cfg("CADEntSet.xml", "<LayerID>KZD</LayerID>", "<LayerID>kzd</LayerID>");
    const CheckedDrawing report = Check(Drawings::Get().Path("sheet.dxf"), cfg.Dir());
    EXPECT_TRUE(report.diagnostics.empty()) << cadxmlcfg::tools::drawing::FormatText(report);
}

// A drawing cut off is an error of the check, at the last line read, and the export writes
// nothing.
TEST(DrawingCheck, ADrawingCutOffIsAnErrorAndIsNotExported) {
    const struct {
        const char* name;
        const char* says;
        bool atLastLine;
    } cases[] = {
        {"cut-in-entities.dxf", "inside its section ENTITIES, before EOF", true},
        {"cut-after-entities.dxf", "inside its section OBJECTS, before EOF", true},
        {"no-endsec.dxf", "section ENTITIES has no ENDSEC", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Drawings::Get().Path(c.name);
        const std::string text = ReadFile(path);
        const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n'));
        const CheckedDrawing report = CheckWith(c.name, "");
        ASSERT_TRUE(report.ran) << report.error;
        const auto cut = OfRule(report, "cut-off-drawing");
        ASSERT_EQ(cut.size(), 1u) << cadxmlcfg::tools::drawing::FormatText(report);
        EXPECT_NE(cut[0]->message.find(c.says), std::string::npos) << cut[0]->message;
        if (c.atLastLine) {
            EXPECT_EQ(cut[0]->line, lines);
        } else {
            EXPECT_GT(cut[0]->line, 0);
            EXPECT_LT(cut[0]->line, lines);
        }
        EXPECT_EQ(OfRule(report, "unreadable-entity").size(), 0u);

        testing_support::TempDir dir;
        const ToolRun run = Tool({"export", path, "-o", dir.File("cut.gpkg")});
        EXPECT_EQ(run.exit, 2) << run.out << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_TRUE(Listing(dir.path()).empty());
    }
}

// --encoding reaches GDAL too, which decodes the extended data: the value written is the text.
TEST(DrawingExport, TheEncodingAskedForReadsEveryText) {
    const std::string drawing = Drawings::Get().Path("ansi99999-gbk.dxf");
    const ToolRun check = Tool({"drawing", "check", "--encoding", "CP936", drawing});
    EXPECT_EQ(check.out.find("unknown-codepage"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find(":控制点: "), std::string::npos) << check.out;
    testing_support::TempDir dir;
    const ToolRun run =
        Tool({"export", "--encoding", "CP936", drawing, "-o", dir.File("gbk.gpkg")});
    ASSERT_NE(run.exit, 2) << run.out << run.err;
    GDALDatasetUniquePtr dataset = OpenDataset(dir.File("gbk.gpkg"));
    ASSERT_TRUE(dataset);
    OGRLayer* points = dataset->GetLayerByName("ControlPoints");
    ASSERT_NE(points, nullptr);
    OGRFeatureUniquePtr point(points->GetNextFeature());
    ASSERT_TRUE(point);
    EXPECT_STREQ(point->GetFieldAsString("NAME"), "控制点");
}

// Without handles the walk cannot tell which entities GDAL passed over: it counts none.
TEST(DrawingCheck, ADrawingWithoutHandlesCountsItsEntitiesOnce) {
    const CheckedDrawing report = CheckWith("no-handles.dxf", "");
    ASSERT_TRUE(report.ran) << report.error;
    EXPECT_TRUE(report.diagnostics.empty()) << cadxmlcfg::tools::drawing::FormatText(report);
    EXPECT_EQ(report.summary.entities, 2u);
    EXPECT_EQ(report.summary.clean, 2u);
    EXPECT_TRUE(report.summary.passedOver.empty());
}

TEST(DrawingCheck, ABinaryDxfIsToldApart) {
    const CheckedDrawing report = CheckWith("binary.dxf", "");
    EXPECT_FALSE(report.ran);
    EXPECT_NE(report.error.find("binary DXF"), std::string::npos) << report.error;
    EXPECT_NE(report.error.find("save the drawing as ASCII DXF"), std::string::npos);
}

// Each finding about an entity names the line where the entity begins, each about a layer the
// line of its entry in the layer table.
TEST(DrawingCheck, FindingsNameTheirLineOfTheDrawing) {
    const std::string drawing = Drawings::Get().Path("faults.dxf");
    std::vector<std::string> lines{""};
    {
        std::istringstream in(ReadFile(drawing));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    auto at = [&](long n) {
        std::string line = static_cast<std::size_t>(n) < lines.size() ? lines[n] : "";
        line.erase(0, line.find_first_not_of(' '));
        return line;
    };
    const CheckedDrawing report = Check(drawing);
    for (const DrawingDiagnostic& d : report.diagnostics) {
        SCOPED_TRACE(d.rule);
        ASSERT_GT(d.line, 0);
        EXPECT_EQ(at(d.line), "0");
        if (d.handle.empty()) {
            EXPECT_EQ(at(d.line + 1), "LAYER");
            continue;
        }
        // The entity's handle is the first group 5 after its type.
        long n = d.line + 2;
        while (at(n) != "5" && at(n) != "0") n += 2;
        EXPECT_EQ(at(n + 1), d.handle);
    }
}

}  // namespace
