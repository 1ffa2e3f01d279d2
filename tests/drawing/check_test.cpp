// The rules of `cadcfg drawing check`: each fires on its planted fault and on nothing else, the
// clean sheet is silent, and the way a drawing is read (codes, encodings, colours) holds.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "DrawingTesting.h"
#include "Fields.h"
#include "Reader.h"

namespace {

using namespace drawing_testing;
using cadcfg::drawing::DrawingDiagnostic;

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
    EXPECT_TRUE(report.diagnostics.empty()) << cadcfg::drawing::FormatText(report);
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
    EXPECT_EQ(Findings(report), planted) << cadcfg::drawing::FormatText(report);
    for (const auto& [rule, count] : report.summary.perRule) EXPECT_EQ(count, 1u) << rule;

    // Every rule has its fault, but the one the sample standard cannot break (below) and those
    // of the export's output formats (formats_test.cpp).
    const std::set<std::string> elsewhere{
        "attribute-missing",  "duplicate-attr-code", "layer-renamed",      "field-renamed",
        "field-type-changed", "value-changed",       "coordinates-rounded"};
    for (const cadcfg::RuleInfo& rule : cadcfg::drawing::DrawingRules()) {
        if (elsewhere.count(rule.id)) continue;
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
    ASSERT_EQ(missing.diagnostics.size(), 1u) << cadcfg::drawing::FormatText(missing);
    EXPECT_EQ(missing.diagnostics[0].rule, "attribute-missing");
    EXPECT_NE(missing.diagnostics[0].message.find("SpotHeights.ELEV"), std::string::npos);
    // With the sample's default the same spot height is clean.
    EXPECT_TRUE(Check(drawing).diagnostics.empty());
}

TEST(DrawingCheck, IgnoredRulesAreDroppedAndTheirEntitiesCountClean) {
    cadxmlcfg::Standard standard{CComString(SampleStandard())};
    cadcfg::drawing::CheckOptions options;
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
    EXPECT_TRUE(named.diagnostics.empty()) << cadcfg::drawing::FormatText(named);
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
        cadcfg::drawing::DrawingReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(Drawings::Get().Path(name), {}, error)) << error;
        cadcfg::drawing::DrawingEntity entity;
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
    cadcfg::drawing::DrawingReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(Drawings::Get().Path("colours.dxf"), {}, error)) << error;
    cadcfg::drawing::DrawingEntity entity;
    int colour = 0;
    while (reader.Next(entity)) {
        ++colour;
        ASSERT_TRUE(entity.hasColour);
        EXPECT_EQ(entity.rgb, cadcfg::drawing::ColourRgb(colour)) << "colour " << colour;
    }
    EXPECT_EQ(colour, 255);
}

TEST(GisFields, ValuesAreJudgedByDataTypeLengthAndDomain) {
    using cadcfg::drawing::Refusal;
    auto field = [](const char* type, int length, const char* domain) {
        CGisEntAttrDef::AttrItem item;
        item.AttrCode = "F";
        item.DataType = type;
        item.Length = length;
        item.Domain = domain;
        item.IsNull = 1;
        return cadcfg::drawing::MakeFieldRule(item);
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
        EXPECT_EQ(cadcfg::drawing::Judge(field(c.type, c.length, c.domain), c.value, why),
                  c.expected)
            << c.type << " " << c.length << " [" << c.domain << "] \"" << c.value << "\"";
    }
}

}  // namespace
