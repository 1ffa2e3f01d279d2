// Entities judged from plain facts, as a CAD host gives them with no file: the same rules as the
// check of a drawing, on made-up entities against the sample standard; and the check of a drawing
// judges each entity it reads the same way.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DrawingTesting.h"
#include "tools/drawing/Reader.h"

namespace {

using namespace drawing_testing;
using cadxmlcfg::tools::drawing::DrawingDiagnostic;
using cadxmlcfg::tools::drawing::EntityFacts;
using cadxmlcfg::tools::drawing::EntityJudge;
using cadxmlcfg::tools::drawing::EntityVerdict;
using cadxmlcfg::tools::drawing::JudgeOptions;
using cadxmlcfg::tools::drawing::LayerFacts;

std::vector<std::string> Rules(const std::vector<DrawingDiagnostic>& findings) {
    std::vector<std::string> out;
    for (const DrawingDiagnostic& d : findings) out.push_back(d.rule);
    return out;
}

std::string Messages(const std::vector<DrawingDiagnostic>& findings) {
    std::string out;
    for (const DrawingDiagnostic& d : findings) out += "\n  " + d.rule + ": " + d.message;
    return out;
}

// A triangulation station (110101, a block reference on layer 控制点, colour and line type by
// layer) inside the GIS layer's extent, with its name, grade and height.
EntityFacts Station() {
    EntityFacts e;
    e.handle = "A1";
    e.layer = "控制点";
    e.entityType = "INSERT";
    e.code = "110101";
    e.blockName = "SJD";
    e.values = {{"DM", "北山"}, {"DJ", "一等"}, {"GC", "12.5"}};
    e.coordinates = {{505000, 3405000, 0}};
    return e;
}

// A building (310101, a closed polyline on 居民地) with its structure and floors.
EntityFacts Building() {
    EntityFacts e;
    e.handle = "B1";
    e.layer = "居民地";
    e.entityType = "LWPOLYLINE";
    e.code = "310101";
    e.values = {{"MC", "一号楼"}, {"JG", "砼"}, {"CS", "6"}};
    e.coordinates = {{505000, 3405000, 0}, {505020, 3405000, 0}, {505020, 3405010, 0}};
    e.closed = true;
    return e;
}

// A road centre line (410102 asks for line type CENTER of its own) on 交通设施.
EntityFacts Road() {
    EntityFacts e;
    e.handle = "C1";
    e.layer = "交通设施";
    e.entityType = "LWPOLYLINE";
    e.code = "410102";
    e.lineType = "CENTER";
    e.coordinates = {{505000, 3405000, 0}, {505100, 3405050, 0}};
    return e;
}

// The drawing's layers as the sample standard gives them.
std::vector<LayerFacts> StandardLayers() {
    return {{"控制点", 1, false, 0, "Continuous", 10},
            {"居民地", 7, false, 0, "Continuous", 20},
            {"交通设施", 8, false, 0, "Continuous", 30}};
}

struct Case {
    const char* name;
    std::function<EntityFacts()> entity;
    std::vector<std::string> rules;  // in the order they are reported
    std::string gisLayer;
    bool exportable;
};

template <typename Change>
std::function<EntityFacts()> With(EntityFacts (*base)(), Change change) {
    return [base, change] {
        EntityFacts e = base();
        change(e);
        return e;
    };
}

TEST(EntityFacts, EachFactIsJudgedByTheStandard) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"a clean station", Station, {}, "CPTP", true},
        {"a clean building", Building, {}, "RESA", true},
        {"a clean road", Road, {}, "LRDL", true},
        {"a code the standard lacks",
         With(Station, [](EntityFacts& e) { e.code = "999999"; }),
         {"undefined-code"},
         "",
         false},
        {"no code, and a block no Ent names",
         With(Station,
              [](EntityFacts& e) {
                  e.code.clear();
                  e.blockName = "NOSUCH";
              }),
         {"no-code"},
         "",
         false},
        {"no code, its block's instead",
         With(Station, [](EntityFacts& e) { e.code.clear(); }),
         {},
         "CPTP",
         true},
        {"on another code's layer",
         With(Station, [](EntityFacts& e) { e.layer = "居民地"; }),
         {"wrong-layer"},
         "CPTP",
         true},
        {"on a layer the standard lacks",
         With(Station, [](EntityFacts& e) { e.layer = "XYZ"; }),
         {},
         "CPTP",
         true},
        {"a colour number not its layer's",
         With(Station, [](EntityFacts& e) { e.colour = 3; }),
         {"wrong-colour"},
         "CPTP",
         true},
        {"a true colour that is its layer's",
         With(Station,
              [](EntityFacts& e) {
                  e.trueColour = true;
                  e.rgb = cadxmlcfg::tools::drawing::ColourRgb(1);
              }),
         {},
         "CPTP",
         true},
        {"ByBlock outside a block",
         With(Station, [](EntityFacts& e) { e.colour = 0; }),
         {"unread-property"},
         "CPTP",
         true},
        {"a colour number that is none",
         With(Station, [](EntityFacts& e) { e.colour = 300; }),
         {"unread-property"},
         "CPTP",
         true},
        {"a line type not its code's",
         With(Road, [](EntityFacts& e) { e.lineType = "DASHED"; }),
         {"wrong-linetype"},
         "LRDL",
         true},
        {"ByLayer where the code asks for its own line type",
         With(Road, [](EntityFacts& e) { e.lineType = "ByLayer"; }),
         {"wrong-linetype"},
         "LRDL",
         true},
        {"another entity type",
         With(Station, [](EntityFacts& e) { e.entityType = "CIRCLE"; }),
         {"wrong-entity-type"},
         "CPTP",
         true},
        {"an open figure for a polygon layer",
         With(Building, [](EntityFacts& e) { e.closed = false; }),
         {"open-figure"},
         "RESA",
         false},
        {"a closed figure whose last point is its first",
         With(Building,
              [](EntityFacts& e) {
                  e.coordinates.push_back(e.coordinates.front());
                  e.closed = false;
              }),
         {},
         "RESA",
         true},
        {"a line for a point layer",
         With(Station,
              [](EntityFacts& e) {
                  e.coordinates.push_back({505001, 3405001, 0});
              }),
         {"geometry-mismatch"},
         "CPTP",
         false},
        {"no coordinates",
         With(Station, [](EntityFacts& e) { e.coordinates.clear(); }),
         {"geometry-mismatch"},
         "CPTP",
         false},
        {"a coordinate that is no number",
         With(Station, [nan](EntityFacts& e) { e.coordinates[0].y = nan; }),
         {"invalid-coordinates"},
         "CPTP",
         false},
        {"outside the GIS layer's extent",
         With(Station,
              [](EntityFacts& e) {
                  e.coordinates = {{0, 0, 0}};
              }),
         {"outside-extent"},
         "CPTP",
         true},
        {"a value outside its vocabulary",
         With(Station, [](EntityFacts& e) { e.values[1].second = "五等"; }),
         {"attribute-outside-domain"},
         "CPTP",
         true},
        {"a number outside its range",
         With(Building, [](EntityFacts& e) { e.values[2].second = "300"; }),
         {"attribute-outside-domain"},
         "RESA",
         true},
        {"a value that is not of its field's type",
         With(Station, [](EntityFacts& e) { e.values[2].second = "high"; }),
         {"attribute-type"},
         "CPTP",
         true},
        {"a value longer than its field",
         With(Station, [](EntityFacts& e) { e.values[0].second = std::string(61, 'x'); }),
         {"attribute-too-long"},
         "CPTP",
         true},
        {"faults of several rules, in the check's order",
         With(Building,
              [](EntityFacts& e) {
                  e.layer = "控制点";
                  e.entityType = "LINE";
                  e.closed = false;
                  e.values[1].second = "铁";
              }),
         {"wrong-layer", "wrong-entity-type", "open-figure", "attribute-outside-domain"},
         "RESA",
         false},
    };
    cadxmlcfg::Standard standard{CComString(SampleStandard())};
    JudgeOptions options;
    options.drawing = "made-up";
    EntityJudge judge(standard, options);
    ASSERT_EQ(judge.Error(), "");
    EXPECT_TRUE(judge.SetLayers(StandardLayers()).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EntityFacts entity = c.entity();
        const EntityVerdict verdict = judge.Judge(entity);
        ASSERT_TRUE(verdict.judged);
        EXPECT_EQ(Rules(verdict.findings), c.rules) << Messages(verdict.findings);
        EXPECT_EQ(verdict.gisLayer, c.gisLayer);
        EXPECT_EQ(verdict.exportable, c.exportable);
        for (const DrawingDiagnostic& d : verdict.findings) {
            EXPECT_EQ(d.file, "made-up");
            EXPECT_EQ(d.handle, entity.handle);
            EXPECT_EQ(d.layer, entity.layer);
            EXPECT_EQ(d.line, 0);
        }
    }
}

// What goes into the GIS fields: the code for the nature attribute, each pair's CAD attribute
// (its code compared ignoring letter case), a field's default for a value it refuses or lacks.
TEST(EntityFacts, TheVerdictGivesTheFieldsTheirValues) {
    using Values = std::vector<std::pair<std::string, std::string>>;
    cadxmlcfg::Standard standard{CComString(SampleStandard())};
    EntityJudge judge(standard);
    EXPECT_EQ(judge.Judge(Station()).values,
              (Values{{"GB", "110101"}, {"NAME", "北山"}, {"GRADE", "一等"}, {"ELEV", "12.5"}}));

    EntityFacts station = Station();
    station.code.clear();
    station.values = {{"dm", "南山"}, {"DJ", "五等"}};
    const EntityVerdict verdict = judge.Judge(station);
    EXPECT_EQ(verdict.code, "110101");
    EXPECT_EQ(verdict.values,
              (Values{{"GB", "110101"}, {"NAME", "南山"}, {"GRADE", "图根"}, {"ELEV", "0"}}));

    // Without a value, a nullable field without a default stays null.
    EntityFacts building = Building();
    building.values.clear();
    EXPECT_EQ(judge.Judge(building).values,
              (Values{{"GB", "310101"}, {"STRU", "砖"}, {"FLOOR", "1"}}));
}

// An entity drawn by layer takes its layer's colour and line type; a layer of the wrong colour
// is reported once, for the layer, and not again for each entity drawn by layer on it.
TEST(EntityFacts, ByLayerFollowsTheLayersTheHostGives) {
    cadxmlcfg::Standard standard{CComString(SampleStandard())};
    JudgeOptions options;
    options.drawing = "sheet";
    EntityJudge judge(standard, options);

    // No layer given: a line type by layer is not known.
    EntityFacts road = Road();
    road.lineType.clear();
    EXPECT_EQ(Rules(judge.Judge(road).findings), (std::vector<std::string>{"unread-property"}));
    // ByLayer, and the layer gives no colour.
    judge.SetLayers({{"控制点", 0, false, 0, "", 0}});
    EXPECT_EQ(Rules(judge.Judge(Station()).findings),
              (std::vector<std::string>{"unread-property"}));

    std::vector<LayerFacts> layers = StandardLayers();
    layers[0].colour = 3;
    layers[2].lineType = "DASHED";
    const std::vector<DrawingDiagnostic> found = judge.SetLayers(layers);
    EXPECT_EQ(Rules(found), (std::vector<std::string>{"layer-colour", "layer-linetype"}))
        << Messages(found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].layer, "控制点");
    EXPECT_EQ(found[0].line, 10);
    EXPECT_EQ(found[0].handle, "");
    EXPECT_EQ(found[1].layer, "交通设施");

    EXPECT_TRUE(judge.Judge(Station()).findings.empty());
    EntityFacts red = Station();
    red.colour = 5;
    EXPECT_EQ(Rules(judge.Judge(red).findings), (std::vector<std::string>{"wrong-colour"}));
    EXPECT_EQ(Rules(judge.Judge(road).findings), (std::vector<std::string>{"wrong-linetype"}));

    // A true colour for the layer.
    layers[0].colour = 0;
    layers[0].trueColour = true;
    layers[0].rgb = cadxmlcfg::tools::drawing::ColourRgb(1);
    layers[2].lineType = "Continuous";
    EXPECT_TRUE(judge.SetLayers(layers).empty());
    EXPECT_TRUE(judge.Judge(Station()).findings.empty());
}

// The layers the standard lacks come at the end, once each with the count of their entities;
// ignored rules are dropped; a standard that does not load judges nothing.
TEST(EntityFacts, UndefinedLayersIgnoredRulesAndAStandardThatDoesNotLoad) {
    cadxmlcfg::Standard standard{CComString(SampleStandard())};
    JudgeOptions options;
    options.ignored = {"wrong-colour"};
    EntityJudge judge(standard, options);
    judge.SetLayers({{"XYZ", 0, false, 0, "", 7}});
    for (const char* layer : {"XYZ", "控制点", "ABC", "xyz"}) {
        EntityFacts e = Station();
        e.layer = layer;
        e.colour = 5;
        const EntityVerdict verdict = judge.Judge(e);
        EXPECT_TRUE(verdict.findings.empty()) << layer << Messages(verdict.findings);
        EXPECT_EQ(verdict.layerDefined, std::string(layer) == "控制点") << layer;
    }
    const std::vector<DrawingDiagnostic> undefined = judge.UndefinedLayers();
    ASSERT_EQ(Rules(undefined),
              (std::vector<std::string>{"undefined-layer", "undefined-layer", "undefined-layer"}));
    EXPECT_EQ(undefined[0].layer, "XYZ");
    EXPECT_EQ(undefined[0].line, 7);
    EXPECT_NE(undefined[0].message.find("1 entity is on it"), std::string::npos);
    EXPECT_EQ(undefined[1].layer, "ABC");
    EXPECT_EQ(undefined[1].line, 0);

    testing_support::TempDir empty;
    cadxmlcfg::Standard none{CComString(empty.path())};
    EntityJudge lost(none);
    EXPECT_NE(lost.Error(), "");
    EXPECT_FALSE(lost.Judge(Station()).judged);
    EXPECT_TRUE(lost.SetLayers(StandardLayers()).empty());
    EXPECT_TRUE(lost.UndefinedLayers().empty());
}

// The check of a drawing and the judgement of facts are one: every entity of the sheet with a
// planted fault, read into facts and its figure into coordinates, gets the findings the check
// gives it.
TEST(EntityFacts, TheCheckOfADrawingJudgesItsEntitiesAsFacts) {
    const std::string path = Drawings::Get().Path("faults.dxf");
    const CheckedDrawing report = Check(path);
    ASSERT_TRUE(report.ran) << report.error;
    std::map<std::string, std::vector<std::string>> checked;
    for (const DrawingDiagnostic& d : report.diagnostics)
        if (!d.handle.empty()) checked[d.handle].push_back(d.rule + ": " + d.message);

    cadxmlcfg::tools::drawing::DrawingReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(path, {}, "", error)) << error;
    cadxmlcfg::Standard standard{CComString(SampleStandard())};
    JudgeOptions options;
    options.drawing = path;
    EntityJudge judge(standard, options);
    std::vector<LayerFacts> layers(reader.Header().layers.begin(), reader.Header().layers.end());
    judge.SetLayers(layers);
    cadxmlcfg::tools::drawing::DrawingEntity entity;
    std::size_t compared = 0;
    while (reader.Next(entity)) {
        // Points and lines only: their coordinates say all that GDAL's figure does.
        const OGRGeometry* g = entity.geometry.get();
        if (!g || !entity.colourUnknown.empty() || !entity.undecodable.empty()) continue;
        EntityFacts facts = entity;
        const OGRwkbGeometryType type = wkbFlatten(g->getGeometryType());
        if (type == wkbPoint) {
            facts.coordinates = {{g->toPoint()->getX(), g->toPoint()->getY(), 0}};
        } else if (type == wkbLineString) {
            for (const OGRPoint& p : *g->toLineString())
                facts.coordinates.push_back({p.getX(), p.getY(), 0});
        } else {
            continue;
        }
        std::vector<std::string> judged;
        for (const DrawingDiagnostic& d : judge.Judge(facts).findings) {
            EXPECT_EQ(d.line, 0);
            judged.push_back(d.rule + ": " + d.message);
        }
        EXPECT_EQ(judged, checked[entity.handle]) << entity.handle;
        ++compared;
    }
    EXPECT_GT(compared, 10u);
}

}  // namespace
