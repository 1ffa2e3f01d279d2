// `cadcfg export`: what lands in each GIS layer, read back through GDAL, and what a failed
// export leaves behind (nothing).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "DrawingTesting.h"

namespace {

using namespace drawing_testing;

// The values of a feature's fields in order, "-" for a null.
std::vector<std::string> Values(OGRFeature& feature) {
    std::vector<std::string> out;
    // IsFieldSetAndNotNull is false for a field never set as well as for an explicit null, so both
    // read as "-". Numbers come back as GDAL prints them, which is why the expected tables hold
    // text such as "125.3".
    for (int i = 0; i < feature.GetFieldCount(); ++i)
        out.push_back(feature.IsFieldSetAndNotNull(i) ? feature.GetFieldAsString(i) : "-");
    return out;
}

// The geometry type is expected both of the layer's definition and of every feature read from it.
// Each inner vector is one feature in the form Values returns, and the outer order counts, because
// the test compares the whole list at once.
struct Expected {
    OGRwkbGeometryType geometry;
    std::vector<std::vector<std::string>> features;
};

// What the sample sheet gives each GIS layer, in the drawing's order: the entity code, then its
// CAD attributes through the mapping's pairs, else the field's default.
const std::map<std::string, Expected>& SampleLayers() {
    // Built on first use and shared by the tests. The key is the GIS layer's name in the output,
    // not its code, and the map's size doubles as the expected layer count. Lookups use at(), so a
    // name missing here throws and fails the test instead of comparing against an empty entry.
    static const std::map<std::string, Expected> layers{
        {"ControlPoints",
         {wkbPoint, {{"110101", "北山", "四等", "125.3"}, {"110102", "D12", "一级", "98.5"}}}},
        {"SpotHeights", {wkbPoint, {{"110301", "87.25"}, {"110302", "90.1"}}}},
        {"Buildings",
         {wkbPolygon, {{"310101", "市政府", "砼", "5"}, {"310103", "新楼", "砖", "1"}}}},
        {"Landmarks", {wkbPoint, {{"320201", "东水塔", "砖塔"}}}},
        {"Roads",
         {wkbLineString, {{"410101", "人民路", "二级", "12.5"}, {"410102", "人民路", "-", "-"}}}},
        {"Pipelines", {wkbLineString, {{"510101", "架空", "110"}, {"520101", "给水", "-"}}}},
        {"WaterLines", {wkbLineString, {{"610101", "清河", "-"}}}},
        {"WaterAreas", {wkbPolygon, {{"610201", "西湖", "天然湖"}}}},
        {"ReliefLines",
         {wkbLineString, {{"710101", "85", "-"}, {"710102", "90", "-"}, {"720101", "0", "1.5"}}}},
        {"Vegetation", {wkbPolygon, {{"810101", "水田", "东坝田"}}}},
    };
    return layers;
}

// The field types the standard's DataTypes stand for.
void ExpectFieldLike(const OGRFieldDefn& field, const CGisEntAttrDef::AttrItem& item) {
    // The caller runs this in a loop over fields, so the attribute code is attached to each
    // failure message to tell which field was wrong.
    SCOPED_TRACE(item.AttrCode.str());
    EXPECT_STREQ(field.GetNameRef(), item.AttrCode.c_str());
    // Long and Short are both OFTInteger and differ only in the subtype, so type and subtype have
    // to be compared together to tell them apart.
    const std::map<std::string, std::pair<OGRFieldType, OGRFieldSubType>> types{
        {"Long", {OFTInteger, OFSTNone}},
        {"Short", {OFTInteger, OFSTInt16}},
        {"Double", {OFTReal, OFSTNone}},
        {"Text", {OFTString, OFSTNone}}};
    // Guards the at() calls below, which would throw on an unlisted DataType. A failed ASSERT
    // returns from this helper only, so the caller still goes on to the next field.
    ASSERT_TRUE(types.count(item.DataType.str())) << item.DataType.str();
    EXPECT_EQ(field.GetType(), types.at(item.DataType.str()).first);
    EXPECT_EQ(field.GetSubType(), types.at(item.DataType.str()).second);
    if (field.GetType() == OFTString) {
        EXPECT_EQ(field.GetWidth(), item.Length);
    }
    EXPECT_EQ(field.IsNullable() != 0, item.IsNull != 0);
    const char* def = field.GetDefault();
    // An empty DefaultValue means the field has no default at all, which GDAL reports as a null
    // pointer and not as an empty string.
    if (item.DefaultValue.IsEmpty()) {
        EXPECT_EQ(def, nullptr);
    } else {
        ASSERT_NE(def, nullptr);
        // GDAL keeps a text default as a quoted SQL literal and a numeric one bare: a text default
        // of abc is expected as 'abc' with its quotes, a numeric default of 1 as plain 1.
        EXPECT_EQ(std::string(def), field.GetType() == OFTString
                                        ? "'" + item.DefaultValue.str() + "'"
                                        : item.DefaultValue.str());
    }
}

TEST(DrawingExport, EveryGisLayerOfTheSampleSheetFieldByField) {
    testing_support::TempDir dir;
    const std::string out = dir.File("sheet.gpkg");
    const ToolRun run = Tool({"export", Drawings::Get().Path("sheet.dxf"), "-o", out});
    ASSERT_EQ(run.exit, 0) << run.out << run.err;
    // The listing must match exactly, so a journal or temporary file left beside the GeoPackage
    // fails here too.
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"sheet.gpkg"});

    // The dataset owns the layers fetched from it below, so those pointers hold only while it is
    // open. Being declared after dir, it is closed before dir is destroyed.
    GDALDatasetUniquePtr dataset = OpenDataset(out);
    ASSERT_TRUE(dataset);
    EXPECT_STREQ(dataset->GetDriver()->GetDescription(), "GPKG");
    EXPECT_EQ(dataset->GetLayerCount(), static_cast<int>(SampleLayers().size()));

    // The standard says which fields each layer has; the drawing says what is in them.
    cadxmlcfg::Standard standard{CComString(SampleStandard())};
    _StringVectorImpl<CComString> codes;
    standard.GisLayerDef().getAllLayerID(codes);
    // The standard, the table and the file must agree on the number of layers. As each of the
    // standard's names is then looked up in the file, a surplus layer cannot go unnoticed.
    ASSERT_EQ(codes.size(), SampleLayers().size());
    for (const CComString& code : codes) {
        CGisLayerDef::LayerItem gis;
        ASSERT_TRUE(standard.getGisLayerDef(CString(code), gis));
        SCOPED_TRACE(gis.LayerName.str());
        OGRLayer* layer = dataset->GetLayerByName(gis.LayerName.c_str());
        ASSERT_NE(layer, nullptr);
        const Expected& expected = SampleLayers().at(gis.LayerName.str());
        // The comparison is exact, without wkbFlatten, so a layer declared with Z or as a
        // multi-geometry would fail.
        EXPECT_EQ(layer->GetGeomType(), expected.geometry);

        std::vector<CGisEntAttrDef::AttrItem> items;
        standard.getGisLayerAttrDef(CString(code), items);
        OGRFeatureDefn* defn = layer->GetLayerDefn();
        // Has to stop the test on a mismatch, since the loop below uses the same index for both
        // lists. It also fixes the field order as that of the standard.
        ASSERT_EQ(defn->GetFieldCount(), static_cast<int>(items.size()));
        for (int i = 0; i < defn->GetFieldCount(); ++i)
            ExpectFieldLike(*defn->GetFieldDefn(i), items[static_cast<std::size_t>(i)]);

        std::vector<std::vector<std::string>> features;
        // Iterating a layer yields owning pointers, so a feature and the geometry borrowed from it
        // live for one pass only. The values are therefore copied out as strings.
        for (auto& feature : *layer) {
            features.push_back(Values(*feature));
            const OGRGeometry* geometry = feature->GetGeometryRef();
            ASSERT_NE(geometry, nullptr);
            EXPECT_EQ(geometry->getGeometryType(), expected.geometry);
            OGREnvelope box;
            geometry->getEnvelope(&box);
            // The bounds are inclusive: a figure touching the edge of the GIS layer's extent still
            // counts as inside.
            EXPECT_TRUE(box.MinX >= gis.MinX && box.MaxX <= gis.MaxX && box.MinY >= gis.MinY &&
                        box.MaxY <= gis.MaxY);
        }
        EXPECT_EQ(features, expected.features);
    }
    // A control point lands where the block was inserted.
    OGRLayer* points = dataset->GetLayerByName("ControlPoints");
    // GeoPackage feature ids start at 1, not 0, so this is the first control point written.
    // GetFeature hands ownership to the caller, hence the unique pointer.
    OGRFeatureUniquePtr first(points->GetFeature(1));
    ASSERT_TRUE(first);
    char* wkt = nullptr;
    first->GetGeometryRef()->exportToWkt(&wkt);
    // EXPECT and not ASSERT: a failure here must still reach the CPLFree below, as exportToWkt
    // allocates the string for the caller to release.
    EXPECT_STREQ(wkt, "POINT (510010 3410010)");
    CPLFree(wkt);
}

// The share shown on a terminal is that of the drawing's own file, read as far as its entities
// have been: above nothing after the first entity, never back, whole at the end.
TEST(DrawingExport, ProgressFollowsTheEntitiesRead) {
    cadxmlcfg::Standard standard{CComString(SampleStandard())};
    testing_support::TempDir dir;
    cadxmlcfg::tools::drawing::ExportOptions options;
    options.drawing = Drawings::Get().Path("sheet.dxf");
    options.output = dir.File("sheet.gpkg");
    std::vector<double> shares;
    // The callback holds a reference to shares, so the vector has to outlive the export that calls
    // it.
    options.progress = [&shares](double share) { shares.push_back(share); };
    ASSERT_TRUE(cadxmlcfg::tools::drawing::ExportDrawing(standard, options).ran);
    // Protects front() and back() from an empty vector, and asks for at least one report before
    // the final one.
    ASSERT_GE(shares.size(), 2u);
    EXPECT_GT(shares.front(), 0.0);
    EXPECT_LT(shares.front(), 1.0);
    // Equal neighbours pass, so the same share may be reported twice in a row; only a step back
    // fails.
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(shares.back(), 1.0);
}

TEST(DrawingExport, WhatCannotBeExportedIsReportedAndSummedPerGisLayer) {
    cadxmlcfg::Standard standard{CComString(SampleStandard())};
    testing_support::TempDir dir;
    cadxmlcfg::tools::drawing::ExportOptions options;
    options.drawing = Drawings::Get().Path("faults.dxf");
    options.output = dir.File("faults.gpkg");
    const cadxmlcfg::tools::drawing::DrawingReport report =
        cadxmlcfg::tools::drawing::ExportDrawing(standard, options);
    // Refused features do not make the export fail: ran stays true and the refusals show up only
    // in the counts.
    ASSERT_TRUE(report.ran) << report.error;
    std::map<std::string, std::pair<std::size_t, std::size_t>> counts;
    for (const auto& g : report.gisLayers) counts[g.name] = {g.exported, g.refused};
    // The open building cannot be a polygon, the one-vertex road no line; the rest goes in.
    using Counts = std::pair<std::size_t, std::size_t>;
    // operator[] gives {0, 0} for a GIS layer absent from the report, so a missing layer shows up
    // as wrong counts.
    EXPECT_EQ(counts["Buildings"], Counts(4, 1));
    EXPECT_EQ(counts["Roads"], Counts(5, 1));
    EXPECT_EQ(counts["SpotHeights"], Counts(5, 0));
    const std::string text = cadxmlcfg::tools::drawing::FormatText(report);
    EXPECT_NE(text.find("  Buildings (RESA): 4 exported, 1 not exported\n"), std::string::npos)
        << text;
}

TEST(DrawingExport, HatchesBecomePolygons) {
    // The sample standard draws no code as a hatch; let meadows be hatched.
    const StandardVariant cfg("CADEntSet.xml", "<EntType>LWPOLYLINE</EntType>",
                              "<EntType>LWPOLYLINE|HATCH</EntType>", "<Code>810401</Code>");
    testing_support::TempDir dir;
    const ToolRun run =
        Tool({"export", Drawings::Get().Path("hatch.dxf"), "-o", dir.File("h.gpkg")}, cfg.Dir());
    ASSERT_EQ(run.exit, 0) << run.out << run.err;
    GDALDatasetUniquePtr dataset = OpenDataset(dir.File("h.gpkg"));
    ASSERT_TRUE(dataset);
    OGRLayer* layer = dataset->GetLayerByName("Vegetation");
    ASSERT_NE(layer, nullptr);
    // GetNextFeature returns null when the layer is empty, which the next line catches, and
    // otherwise passes ownership to the caller.
    OGRFeatureUniquePtr meadow(layer->GetNextFeature());
    ASSERT_TRUE(meadow);
    EXPECT_EQ(meadow->GetGeometryRef()->getGeometryType(), wkbPolygon);
    EXPECT_EQ(Values(*meadow), (std::vector<std::string>{"810401", "草", "北草地"}));
}

TEST(DrawingExport, OtherFormatsAndACoordinateSystem) {
    testing_support::TempDir dir;
    const ToolRun run = Tool({"export", Drawings::Get().Path("sheet.dxf"), "-o", dir.File("shapes"),
                              "--format", "ESRI Shapefile", "--srs", "EPSG:4547"});
    ASSERT_EQ(run.exit, 0) << run.out << run.err;
    // With several layers the shapefile driver writes a directory, so the output path names a
    // folder and nothing may lie beside it.
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"shapes"});
    GDALDatasetUniquePtr dataset = OpenDataset(dir.File("shapes"));
    ASSERT_TRUE(dataset);
    EXPECT_STREQ(dataset->GetDriver()->GetDescription(), "ESRI Shapefile");
    ASSERT_EQ(dataset->GetLayerCount(), static_cast<int>(SampleLayers().size()));
    for (auto&& layer : dataset->GetLayers()) {
        SCOPED_TRACE(layer->GetName());
        ASSERT_NE(layer->GetSpatialRef(), nullptr);
        // A null key asks for the authority code of the coordinate system as a whole, the number
        // after "EPSG:" in --srs.
        EXPECT_STREQ(layer->GetSpatialRef()->GetAuthorityCode(nullptr), "4547");
        EXPECT_EQ(layer->GetFeatureCount(),
                  static_cast<GIntBig>(SampleLayers().at(layer->GetName()).features.size()));
    }
}

// A driver that keeps a file per layer names it after the layer: the standard's LayerName cannot
// put it anywhere but in the output.
TEST(DrawingExport, LayerNamesCannotLeadOutOfTheOutput) {
    const StandardVariant cfg("GISLayerDef.xml", "<LayerName>Roads</LayerName>",
                              "<LayerName>../Roads</LayerName>");
    testing_support::TempDir dir;
    const ToolRun run = Tool({"export", Drawings::Get().Path("sheet.dxf"), "-o", dir.File("shapes"),
                              "--format", "ESRI Shapefile"},
                             cfg.Dir());
    ASSERT_EQ(run.exit, 0) << run.out << run.err;
    // If the name were used as it stands, shapes/../Roads.shp would land in dir itself and appear
    // in this listing next to shapes.
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"shapes"});
    GDALDatasetUniquePtr dataset = OpenDataset(dir.File("shapes"));
    ASSERT_TRUE(dataset);
    // Only the slash is replaced, so "../Roads" becomes ".._Roads"; the dots are harmless without
    // a separator after them.
    EXPECT_NE(dataset->GetLayerByName(".._Roads"), nullptr);
    EXPECT_NE(run.out.find("GIS layer \"../Roads\" (LRDL) is written as the layer \".._Roads\""),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("[layer-renamed]"), std::string::npos) << run.out;
}

// A failed export exits 2, says why, and leaves the output's directory as it was: no output,
// no half-written file, nothing staged.
TEST(DrawingExport, AFailedExportLeavesNothingBehind) {
    const StandardVariant twoRoads("GISLayerDef.xml", "<LayerName>Pipelines</LayerName>",
                                   "<LayerName>Roads</LayerName>");
    // A name longer than a file name may be: the shapefile of the pipelines, written after
    // those of the control points and buildings, cannot be made.
    const StandardVariant longName("GISLayerDef.xml", "<LayerName>Pipelines</LayerName>",
                                   "<LayerName>" + std::string(300, 'P') + "</LayerName>");
    const std::string sheet = Drawings::Get().Path("sheet.dxf");
    // In each row cfg is the directory of the standard to use, message a part of the expected
    // error text, and options the arguments added after the output path.
    const struct {
        const char* what;
        std::string drawing, output, cfg, message;
        std::vector<std::string> options;
    } cases[] = {
        {"output under a regular file",
         sheet,
         "file.txt/out.gpkg",
         SampleStandard(),
         "cannot write beside",
         {}},
        {"missing parent directory",
         sheet,
         "missing/out.gpkg",
         SampleStandard(),
         "cannot write beside",
         {}},
        {"a drawing GDAL cannot open",
         Drawings::Get().Path("not-a-drawing.dxf"),
         "out.gpkg",
         SampleStandard(),
         "GDAL reads no drawing",
         {}},
        {"no such driver",
         sheet,
         "out.gpkg",
         SampleStandard(),
         "--format NoSuchFormat",
         {"--format", "NoSuchFormat"}},
        {"a layer that cannot be made halfway through",
         sheet,
         "shapes",
         longName.Dir(),
         "cannot create the layer PPP",
         {"--format", "ESRI Shapefile"}},
        {"two GIS layers of one name, refused before the drawing is read",
         sheet,
         "out.gpkg",
         twoRoads.Dir(),
         "GIS layers \"Roads\" (LRDL) and \"Roads\" (PIPL) of GISLayerDef.xml would be one "
         "layer of the output",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        // Serves as the regular file that the first case tries to use as a directory. In every
        // case it is also the one entry that must remain.
        dir.Write("file.txt", "a file\n");
        std::vector<std::string> args{"export", c.drawing, "-o", dir.File(c.output)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = Tool(args, c.cfg);
        EXPECT_EQ(run.exit, 2) << run.out << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Also shows that a missing parent directory is not created on the way to the failure.
        EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"file.txt"});
    }
}

TEST(DrawingExport, AnExistingOutputIsReplacedOnlyWhenAsked) {
    testing_support::TempDir dir;
    const std::string out = dir.File("sheet.gpkg");
    const std::string sheet = Drawings::Get().Path("sheet.dxf");
    ASSERT_EQ(Tool({"export", Drawings::Get().Path("r2010-utf8.dxf"), "-o", out}).exit, 0);
    // The first export comes from another drawing, and its bytes are kept so that the refused run
    // can be shown to have left the file untouched.
    const std::string earlier = ReadFile(out);
    const ToolRun refused = Tool({"export", sheet, "-o", out});
    EXPECT_EQ(refused.exit, 2);
    EXPECT_NE(refused.err.find("--overwrite"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile(out), earlier);

    const ToolRun replaced = Tool({"export", sheet, "-o", out, "--overwrite"});
    ASSERT_EQ(replaced.exit, 0) << replaced.out << replaced.err;
    GDALDatasetUniquePtr dataset = OpenDataset(out);
    ASSERT_TRUE(dataset);
    EXPECT_EQ(dataset->GetLayerCount(), static_cast<int>(SampleLayers().size()));
    // Replacing must leave a single file: neither a copy of the earlier output nor a staged new
    // one may remain.
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"sheet.gpkg"});
}

}  // namespace
