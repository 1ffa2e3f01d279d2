// What each output format holds of what the export meant: every value of a field of every kind
// written in each format and read back through GDAL, and each difference found by the export
// itself before it wrote the value; and what the export refuses before it reads the drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DrawingTesting.h"
#include "tools/drawing/Formats.h"

namespace {

using namespace drawing_testing;

// Builds one field definition for GISAttDef.xml. The code doubles as the field's name, and every
// field may be null. The strings go in without XML escaping, so a code or type must hold no & or
// <.
std::string FieldXml(const std::string& code, const std::string& type, int length) {
    return "    <Field>\n      <AttrCode>" + code + "</AttrCode>\n      <AttrName>" + code +
           "</AttrName>\n      <DataType>" + type +
           "</DataType>\n      <IsNull>true</IsNull>\n      <Length>" + std::to_string(length) +
           "</Length>\n    </Field>\n";
}

// Both arguments are plain strings, so a swapped call compiles and would pair the wrong columns:
// the CAD attribute comes first, the GIS field it fills second.
std::string PairXml(const std::string& cad, const std::string& gis) {
    return "      <Pair>\n        <CADAttCode>" + cad +
           "</CADAttCode>\n        <IsNatrueAttr>0</IsNatrueAttr>\n        <GISAttCode>" + gis +
           "</GISAttCode>\n      </Pair>\n";
}

// One row serves three uses: code, cad, dataType and length become the XML of the standard, type
// and subtype are what GDAL should report for the field, and value is what should be read back. An
// empty cad marks a field the sample standard already defines, for which FormatsStandard() adds
// nothing.
struct Meant {
    const char* code;
    const char* cad;
    const char* dataType;
    int length;
    OGRFieldType type;
    OGRFieldSubType subtype;
    std::string value;  // as Canonical() writes it
};

// 80 characters of three UTF-8 bytes each, 240 bytes in all. That stays below the 254 bytes a
// Shapefile text field can hold, so the Shapefile case expects no finding for NOTE; 85 characters
// would make 255 bytes and no longer fit.
std::string Note() {
    std::string note;
    for (int i = 0; i < 80; ++i) note += "长";
    return note;
}

// The fields of the vegetation layer: the sample's three, then one of every other kind (those
// with a CAD attribute), with the value formats.dxf gives each (fixtures.py).
const std::vector<Meant>& MeantFields() {
    // Several values sit just past a limit. 9007199254740993 is 2^53 + 1, the first whole number a
    // double cannot hold; 3410260.123456789 needs 16 significant digits; REMARK's length of 300 is
    // more than a Shapefile text field allows. Changing one of them changes which findings the
    // format cases must expect.
    static const std::vector<Meant> fields{
        {"GB", "", "Long", 6, OFTInteger, OFSTNone, "810101"},
        {"TYPE", "", "Text", 20, OFTString, OFSTNone, "水田"},
        {"NAME", "", "Text", 60, OFTString, OFSTNone, "东坝田"},
        {"SPECIES_NAME_CN", "SP", "Text", 60, OFTString, OFSTNone,
         "中华猕猴桃 Actinidia chinensis"},
        {"SURVEYED", "DC", "Date", 0, OFTDate, OFSTNone, "2024-02-29"},
        {"VISITED", "VT", "DateTime", 0, OFTDateTime, OFSTNone, "2024-02-29 13:45:10"},
        {"AREA", "MJ", "Double", 0, OFTReal, OFSTNone, "3410260.123456789"},
        {"PLOTS", "ZS", "Short", 0, OFTInteger, OFSTInt16, "321"},
        {"BIG", "BH", "Int64", 0, OFTInteger64, OFSTNone, "9007199254740993"},
        {"FLAG", "YX", "Boolean", 0, OFTInteger, OFSTBoolean, "1"},
        {"NOTE", "BZ", "Text", 0, OFTString, OFSTNone, Note()},
        {"植被名称", "ZB", "Text", 20, OFTString, OFSTNone, "猕猴桃"},
        {"REMARK", "BZ2", "Text", 300, OFTString, OFSTNone, "wide"},
        {"RATIO", "BL", "Float", 0, OFTReal, OFSTFloat32, "3410260.12"},
    };
    return fields;
}

// The sample standard with those fields and the pairs that fill them.
const StandardVariant& FormatsStandard() {
    // Built on first use by a lambda called at once and then kept, so all the format cases share
    // one edited copy of the standard.
    static const StandardVariant cfg = [] {
        std::string fields, pairs;
        for (const Meant& m : MeantFields()) {
            // Tests the first character of cad. GB, TYPE and NAME are already in the sample's
            // attribute set, and adding them here would define them a second time.
            if (!*m.cad) continue;
            fields += FieldXml(m.code, m.dataType, m.length);
            pairs += PairXml(m.cad, m.code);
        }
        // Each replacement ends with the very text it replaces, so the new XML lands just before
        // the closing tag and the file stays well formed. The pairs go to the entry for 810101,
        // the code that GB holds in MeantFields().
        return StandardVariant(
            {{"GISAttDef.xml", "  </AttSet>\n</GISAttributeTemplet>",
              fields + "  </AttSet>\n</GISAttributeTemplet>"},
             {"CADtoGISDef.xml", "    </Attributes>", pairs + "    </Attributes>",
              "<CADEntityCode>810101</CADEntityCode>"}});
    }();
    return cfg;
}

// Tries 1 to 17 significant digits and stops at the first text that parses back to the same
// double; 17 are enough for any double. %g turns to an exponent once the number has more whole
// digits than the precision, so 3410260.0 stops at six digits as "3.41026e+06", the form the cases
// expect for a RATIO held as a single.
std::string Shortest(double v) {
    char text[64];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    return text;
}

// A value as read back, by the type the output gives its field: whole numbers and numbers
// with decimals in their shortest exact form, dates as YYYY-MM-DD[ HH:MM:SS] (a time zone
// aside), empty for a null.
std::string Canonical(OGRFeature& feature, int i) {
    // Unset, null and an empty text all come out as "", so an expected "" in a case says only that
    // no text was held.
    if (!feature.IsFieldSetAndNotNull(i)) return "";
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, tz = 0;
    float s = 0;
    char date[64];
    // The type is the one the output declares, not the one meant. A date kept in a date-time field
    // therefore reads "2024-02-29 00:00:00", and a Boolean kept as an integer still reads "1".
    switch (feature.GetFieldDefnRef(i)->GetType()) {
        case OFTInteger:
        case OFTInteger64:
            // Read as 64 bits for both integer types: going through a double would turn
            // 9007199254740993 into 9007199254740992 and hide the difference the test looks for.
            return std::to_string(feature.GetFieldAsInteger64(i));
        case OFTReal:
            return Shortest(feature.GetFieldAsDouble(i));
        case OFTDate:
            feature.GetFieldAsDateTime(i, &y, &mo, &d, &h, &mi, &s, &tz);
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, mo, d);
            return date;
        case OFTDateTime:
            feature.GetFieldAsDateTime(i, &y, &mo, &d, &h, &mi, &s, &tz);
            // The seconds come as a float, and the cast drops any fraction, so 10.9 would read as
            // 10.
            std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi,
                          static_cast<int>(s));
            return date;
        default:
            return feature.GetFieldAsString(i);
    }
}

// The field a finding names: `field "CODE"` in its message.
std::string FieldOf(const cadxmlcfg::tools::drawing::DrawingDiagnostic& d) {
    // A message that names no field gives "?". The resulting "RULE ?" is in no case's expected
    // set, so such a finding fails the comparison instead of being passed over.
    const std::size_t at = d.message.find("field \"");
    if (at == std::string::npos) return "?";
    // 7 is the length of `field "`, so start is the first character of the code; the code ends
    // before the next quote. For `field "PLOTS"` the result is PLOTS.
    const std::size_t start = at + 7;
    return d.message.substr(start, d.message.find('"', start) - start);
}

// A case lists only where the format departs from MeantFields(): a field missing from renamed
// keeps its code as its name, and one missing from values must read back as meant. The keys, and
// the fields in findings, are the codes of the standard, not the names in the output.
struct FormatCase {
    const char* driver;
    std::string output;              // OUT
    std::string layer;               // the vegetation layer's dataset within OUT, "" for OUT itself
    std::set<std::string> findings;  // "RULE FIELD"
    std::map<std::string, std::string> renamed;  // field: as the output names it
    std::map<std::string, std::string> values;   // field: as the output holds it
    std::string sidecar, says;  // a file of OUT that says the text's encoding, and how it starts
};

// Exports the same drawing in each format, then holds the findings and the file against the same
// expectations from both sides: a difference in the file that no finding told of fails, and so
// does a finding with no difference behind it.
TEST(DrawingFormats, EveryValueReadBackIsWhatWasMeantOrWhatTheExportSaid) {
    // Some expected values worked out: a Shapefile name holds 10 bytes, so SPECIES_NAME_CN is cut
    // to SPECIES_NA, and 植被名称 (12 bytes) to its first three characters (9 bytes), as no character
    // is split. The CSV case keeps 15 significant digits of a Double and 8 of a Float, which gives
    // 3410260.12345679 and 3410260.1. Singles near 3410260 lie 0.25 apart, so 3410260.12 becomes
    // 3410260.
    const std::vector<FormatCase> cases{
        {"GPKG", "out.gpkg", "", {}, {}, {}, "", ""},
        {"SQLite", "out.sqlite", "", {"field-type-changed RATIO"}, {}, {}, "", ""},
        {"ESRI Shapefile",
         "shapes",
         "Vegetation.shp",
         {"field-renamed SPECIES_NAME_CN", "field-renamed 植被名称", "field-type-changed VISITED",
          "field-type-changed PLOTS", "field-type-changed REMARK", "field-type-changed FLAG",
          "field-type-changed RATIO"},
         {{"SPECIES_NAME_CN", "SPECIES_NA"}, {"植被名称", "植被名"}},
         {},
         "Vegetation.cpg",
         "UTF-8"},
        {"GeoJSON",
         "json",
         "Vegetation.geojson",
         {"field-type-changed PLOTS", "field-type-changed RATIO"},
         {},
         {},
         "",
         ""},
        {"FlatGeobuf",
         "fgb",
         "Vegetation.fgb",
         {"field-type-changed SURVEYED", "value-changed RATIO"},
         {},
         {{"SURVEYED", "2024-02-29 00:00:00"}, {"RATIO", "3.41026e+06"}},
         "",
         ""},
        {"CSV",
         "csv",
         "Vegetation.csv",
         {"value-changed AREA", "value-changed RATIO"},
         {},
         {{"AREA", "3410260.12345679"}, {"RATIO", "3410260.1"}},
         "Vegetation.csv",
         "\xef\xbb\xbf"},
        {"OpenFileGDB",
         "out.gdb",
         "",
         {"field-type-changed SURVEYED", "field-type-changed BIG", "field-type-changed FLAG",
          "value-changed BIG", "value-changed RATIO"},
         {},
         {{"SURVEYED", "2024-02-29 00:00:00"},
          {"BIG", "9007199254740992"},
          {"RATIO", "3.41026e+06"}},
         "",
         ""},
        {"MapInfo File",
         "tab",
         "Vegetation.tab",
         {"value-changed TYPE", "value-changed NAME", "value-changed SPECIES_NAME_CN",
          "value-changed 植被名称", "field-renamed 植被名称", "field-type-changed REMARK",
          "value-changed NOTE", "field-type-changed PLOTS", "field-type-changed BIG",
          "field-type-changed FLAG", "value-changed BIG", "field-type-changed RATIO"},
         {{"植被名称", "____"}},
         {{"TYPE", ""},
          {"NAME", ""},
          {"SPECIES_NAME_CN", ""},
          {"植被名称", ""},
          {"NOTE", ""},
          {"BIG", "9007199254740992"}},
         "",
         ""},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.driver);
        cadxmlcfg::Standard standard{CComString(FormatsStandard().Dir())};
        testing_support::TempDir dir;
        cadxmlcfg::tools::drawing::ExportOptions options;
        options.drawing = Drawings::Get().Path("formats.dxf");
        options.output = dir.File(c.output);
        options.format = c.driver;
        cadxmlcfg::tools::drawing::FindingList found;
        // The export fills this list through the pointer, so found has to outlive the call.
        options.findings = &found;
        const cadxmlcfg::tools::drawing::DrawingReport report =
            cadxmlcfg::tools::drawing::ExportDrawing(standard, options);
        // An ASSERT leaves the whole test, not just this turn of the loop, so the formats after a
        // failing one are not run.
        ASSERT_TRUE(report.ran) << report.error;
        std::string text;
        for (const auto& d : found.items) text += d.message + " [" + d.rule + "]\n";

        // Said: each rename, change of type and changed value, once; errors only for values.
        std::set<std::string> said;
        bool changed = false;
        for (const auto& d : found.items) {
            // insert() reports false for a pair already in the set, which is how a rule said twice
            // of one field is caught.
            EXPECT_TRUE(said.insert(d.rule + " " + FieldOf(d)).second) << text;
            if (d.rule != "value-changed") continue;
            changed = true;
            // A rename or change of type concerns the field as a whole, but a changed value
            // belongs to one entity, so its finding must give that entity's handle.
            EXPECT_FALSE(d.handle.empty()) << d.message;
        }
        EXPECT_EQ(said, c.findings) << text;
        // Without the strict flag only a changed value makes the export fail; with it, any finding
        // does. SQLite, whose one finding is a changed type, passes the first and fails the
        // second; GPKG, with no finding, passes both.
        EXPECT_EQ(cadxmlcfg::tools::drawing::Fails(report, false), changed) << text;
        EXPECT_EQ(cadxmlcfg::tools::drawing::Fails(report, true), !c.findings.empty()) << text;

        // Read back: every field, and what the output says of its text.
        const std::string path = c.layer.empty() ? options.output : options.output + "/" + c.layer;
        GDALDatasetUniquePtr dataset = OpenDataset(path);
        ASSERT_TRUE(dataset) << path;
        ASSERT_EQ(dataset->GetLayerCount(), 1);
        OGRLayer* layer = dataset->GetLayer(0);
        EXPECT_STREQ(layer->GetName(), "Vegetation");
        if (!c.sidecar.empty()) {
            // Only the start of the file is compared. For CSV the file is the data itself, which
            // has to begin with the UTF-8 byte order mark.
            EXPECT_EQ(ReadFile(options.output + "/" + c.sidecar).substr(0, c.says.size()), c.says);
        }
        ASSERT_EQ(layer->GetFeatureCount(), 1);
        // Declared after the dataset, so the feature is destroyed before the dataset it came from
        // is closed.
        OGRFeatureUniquePtr feature(layer->GetNextFeature());
        ASSERT_TRUE(feature);
        const OGRFeatureDefn* defn = layer->GetLayerDefn();
        // A CSV file holds its geometry in a WKT column of its own.
        EXPECT_EQ(defn->GetFieldCount(),
                  static_cast<int>(MeantFields().size()) + (c.driver == std::string("CSV")));
        for (const Meant& m : MeantFields()) {
            SCOPED_TRACE(m.code);
            const auto renamed = c.renamed.find(m.code);
            const std::string name = renamed == c.renamed.end() ? m.code : renamed->second;
            const int i = defn->GetFieldIndex(name.c_str());
            ASSERT_GE(i, 0) << name;
            // GetFieldIndex() ignores letter case, so the exact spelling needs a check of its own.
            EXPECT_STREQ(defn->GetFieldDefn(i)->GetNameRef(), name.c_str());
            const OGRFieldDefn& field = *defn->GetFieldDefn(i);
            const bool retyped = c.findings.count("field-type-changed " + std::string(m.code));
            // A length or width of 0 means no limit and is never counted as narrower. REMARK shows
            // the need for this: as a Shapefile field it is still text, but its width is less than
            // the 300 asked for.
            const bool narrower =
                m.length > 0 && field.GetWidth() > 0 && field.GetWidth() < m.length;
            // Both sides are yes or no, so the check works both ways: a changed type or width must
            // have been said, and one that was said must be there.
            EXPECT_EQ(field.GetType() != m.type || field.GetSubType() != m.subtype || narrower,
                      retyped)
                << OGRFieldDefn::GetFieldTypeName(field.GetType()) << "/"
                << OGRFieldDefn::GetFieldSubTypeName(field.GetSubType());
            const auto held = c.values.find(m.code);
            EXPECT_EQ(Canonical(*feature, i), held == c.values.end() ? m.value : held->second);
        }
        OGREnvelope box;
        const OGRGeometry* geometry = feature->GetGeometryRef();
        ASSERT_NE(geometry, nullptr);
        geometry->getEnvelope(&box);
        // Compared without tolerance. The MapInfo case can meet this because the layer's extent in
        // the standard sets its coordinate bounds.
        EXPECT_EQ(std::vector<double>({box.MinX, box.MinY, box.MaxX, box.MaxY}),
                  std::vector<double>({510120, 3410260, 510180, 3410290}));
        // The box is 60 by 30, and 60 * 30 = 1800, so this area means that the polygon still fills
        // its whole box. The cast is there because the C function takes a handle that is not
        // const.
        EXPECT_EQ(OGR_G_Area(OGRGeometry::ToHandle(const_cast<OGRGeometry*>(geometry))), 1800.0);
    }
}

// What a format makes of a number before it is written: kept, written otherwise (the text the
// output holds), or not written at all.
TEST(DrawingFormats, NumbersAFormatCannotHoldAsTheyAreAreKnownBeforeTheyAreWritten) {
    using Kind = cadxmlcfg::tools::drawing::FieldRule::Kind;
    // No case sets both changed and refused: a changed number is still written, as another text,
    // and a refused one is not written. 1e39 is refused where a single is stored, whose largest
    // value is about 3.4e38. CSV keeps eight significant digits of a Float, so 8848.12345 becomes
    // 8848.1234.
    const struct {
        const char* driver;
        Kind kind;
        const char* text;
        bool changed, refused;
        const char* written;  // when changed
    } cases[] = {
        {"GPKG", Kind::Float, "8848.12345", false, false, ""},  // GeoPackage holds a double
        {"FlatGeobuf", Kind::Float, "0.1", false, false, ""},   // a single's own digits
        {"FlatGeobuf", Kind::Float, "8848.12345", true, false, "8848.123"},
        {"OpenFileGDB", Kind::Float, "1e39", false, true, ""},  // beyond a single
        {"CSV", Kind::Float, "0.1", false, false, ""},
        {"CSV", Kind::Float, "8848.12345", true, false, "8848.1234"},
        {"ESRI Shapefile", Kind::Int64, "-99999999999999999", false, false, ""},  // 18 characters
        {"ESRI Shapefile", Kind::Int64, "9223372036854775807", false, true, ""},
        {"GPKG", Kind::Int64, "9223372036854775807", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.text);
        const cadxmlcfg::tools::drawing::OutputFormat* format =
            cadxmlcfg::tools::drawing::FindOutputFormat(c.driver);
        ASSERT_NE(format, nullptr);
        // The rule is filled in by hand and passed straight to Convert(), so no drawing, standard
        // or output file takes part. The type name has to match the kind; the cases use only Float
        // and Int64.
        cadxmlcfg::tools::drawing::FieldRule field;
        field.code = "F";
        field.dataType = c.kind == Kind::Float ? "Float" : "Int64";
        field.kind = c.kind;
        const cadxmlcfg::tools::drawing::Conversion conversion =
            cadxmlcfg::tools::drawing::Convert(*format, field, c.text);
        EXPECT_EQ(conversion.changed, c.changed) << conversion.why;
        EXPECT_EQ(conversion.refused, c.refused) << conversion.why;
        if (c.changed) {
            EXPECT_EQ(conversion.written, c.written);
        }
        // A reason must be given exactly when the number is changed or refused; a number that is
        // kept comes with none.
        EXPECT_EQ(conversion.why.empty(), !c.changed && !c.refused);
    }
}

// Numbers with decimals in formats that write them as text: the digits each drops are said,
// with the number written, and that number is the one read back.
TEST(DrawingFormats, DigitsAFormatDropsAreSaid) {
    // In the order the features are read back. 0.30000000000000004 needs all 17 digits and becomes
    // 0.3 with 15; 1e-20 is lost where the number of decimals is fixed, as in the Shapefile, but
    // survives as text with an exponent; 8848.86 comes through everywhere.
    const std::vector<std::string> meant{"0.30000000000000004", "1e-20", "8848.86"};
    // An elevation of any length.
    const StandardVariant elevations("GISAttDef.xml", "<Length>10</Length>", "<Length>0</Length>",
                                     "<AttSet ID=\"TERP_ATT\">");
    const struct {
        const char* driver;
        std::string output, layer;
        std::vector<std::string> held;  // the elevations read back
    } cases[] = {
        {"GPKG", "out.gpkg", "", meant},
        {"ESRI Shapefile", "shapes", "SpotHeights.shp", {"0.3", "0", "8848.86"}},
        {"GeoJSON", "json", "SpotHeights.geojson", {"0.3", "1e-20", "8848.86"}},
        {"CSV", "csv", "SpotHeights.csv", {"0.3", "1e-20", "8848.86"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        cadxmlcfg::Standard standard{CComString(elevations.Dir())};
        testing_support::TempDir dir;
        cadxmlcfg::tools::drawing::ExportOptions options;
        options.drawing = Drawings::Get().Path("elevations.dxf");
        options.output = dir.File(c.output);
        options.format = c.driver;
        cadxmlcfg::tools::drawing::FindingList found;
        options.findings = &found;
        const cadxmlcfg::tools::drawing::DrawingReport report =
            cadxmlcfg::tools::drawing::ExportDrawing(standard, options);
        ASSERT_TRUE(report.ran) << report.error;
        std::vector<std::string> said;
        for (const auto& d : found.items) {
            EXPECT_EQ(d.rule, "value-changed") << d.message;
            // Kept in the order found, since the loop below matches the messages to the changed
            // values by position.
            said.push_back(d.message);
        }

        GDALDatasetUniquePtr dataset =
            OpenDataset(c.layer.empty() ? options.output : options.output + "/" + c.layer);
        ASSERT_TRUE(dataset);
        OGRLayer* layer = dataset->GetLayerByName("SpotHeights");
        ASSERT_NE(layer, nullptr);
        std::vector<std::string> held;
        for (auto& feature : *layer)
            held.push_back(Canonical(*feature, feature->GetFieldIndex("ELEV")));
        EXPECT_EQ(held, c.held);
        // Counts the changed values and is also the index of the next message. For the Shapefile,
        // 0.3 takes message 0, "0" takes message 1 and 8848.86 is skipped, which leaves 2, the
        // number of messages.
        std::size_t changed = 0;
        // Bounded by both lists, as the EXPECT above does not stop the test when held is too
        // short.
        for (std::size_t i = 0; i < meant.size() && i < held.size(); ++i) {
            if (held[i] == meant[i]) continue;
            // Has to stop the test here, because the next lines index said with changed.
            ASSERT_LT(changed, said.size());
            EXPECT_NE(said[changed].find("the value \"" + meant[i] + "\" of field \"ELEV\""),
                      std::string::npos)
                << said[changed];
            EXPECT_NE(said[changed].find("is written as \"" + held[i] + "\""), std::string::npos)
                << said[changed];
            ++changed;
        }
        // A message left over would tell of a change that the file does not show.
        EXPECT_EQ(changed, said.size());
    }
}

// MapInfo keeps coordinates as whole numbers within bounds: the GIS layer's extent, where it has
// one (the read-back test above finds them exact); else the default bounds, which round them.
TEST(DrawingFormats, CoordinatesMapInfoRoundsAreSaid) {
    // The vegetation layer's right edge becomes 0, left of the features near x = 510120, so the
    // layer no longer has a usable extent and the export falls back to the default bounds.
    const StandardVariant cfg("GISLayerDef.xml", "<MaxX>520000.0</MaxX>", "<MaxX>0</MaxX>",
                              "<Code>VEGA</Code>");
    cadxmlcfg::Standard standard{CComString(cfg.Dir())};
    testing_support::TempDir dir;
    cadxmlcfg::tools::drawing::ExportOptions options;
    options.drawing = Drawings::Get().Path("formats.dxf");
    options.output = dir.File("tab");
    options.format = "MapInfo File";
    cadxmlcfg::tools::drawing::FindingList found;
    options.findings = &found;
    ASSERT_TRUE(cadxmlcfg::tools::drawing::ExportDrawing(standard, options).ran);
    std::size_t rounded = 0;
    for (const auto& d : found.items) {
        // MapInfo gives other findings for this drawing too, such as the changed texts, and they
        // are not the concern here.
        if (d.rule != "coordinates-rounded") continue;
        ++rounded;
        EXPECT_NE(d.message.find("GIS layer \"Vegetation\" (VEGA) has no extent"),
                  std::string::npos)
            << d.message;
    }
    EXPECT_EQ(rounded, 1u);
    GDALDatasetUniquePtr dataset = OpenDataset(dir.File("tab/Vegetation.tab"));
    ASSERT_TRUE(dataset);
    OGRFeatureUniquePtr feature(dataset->GetLayer(0)->GetNextFeature());
    ASSERT_TRUE(feature);
    OGREnvelope box;
    feature->GetGeometryRef()->getEnvelope(&box);
    // One differing coordinate out of the four is enough. The check shows that the rounding the
    // export spoke of really took place, not how large it was.
    EXPECT_NE(std::vector<double>({box.MinX, box.MinY, box.MaxX, box.MaxY}),
              std::vector<double>({510120, 3410260, 510180, 3410290}));
}

// Refused before the drawing is read (it does not exist here): exit 2, the reason, and nothing
// written.
TEST(DrawingFormats, WhatTheExportRefusesBeforeReadingTheDrawing) {
    // Renames two layers of the sample, Roads (LRDL) and Pipelines (PIPL), so that each pair of
    // names can be made to clash in a different way.
    auto names = [](const std::string& first, const std::string& second) {
        return std::vector<StandardEdit>{{"GISLayerDef.xml", "<LayerName>Roads</LayerName>",
                                          "<LayerName>" + first + "</LayerName>"},
                                         {"GISLayerDef.xml", "<LayerName>Pipelines</LayerName>",
                                          "<LayerName>" + second + "</LayerName>"}};
    };
    // Each pair clashes by another rule: "/" turned into "_", letter case, and a blank turned into
    // "_". The cases hold only the paths of these variants, which therefore stay alive for the
    // whole test.
    const StandardVariant slash(names("a/b", "a_b")), cased(names("Roads", "ROADS")),
        blank(names("a b", "a_b"));
    const struct {
        const char* what;
        std::string cfg, output, driver, message;
    } cases[] = {
        {"a format the export does not know", SampleStandard(), "out.kml", "KML",
         "--format KML: the export writes GPKG, \"ESRI Shapefile\", GeoJSON"},
        {"one file named for a format of a file per layer", SampleStandard(), "roads.geojson",
         "GeoJSON", "name the folder (-o roads)"},
        {"a File Geodatabase not named .gdb", SampleStandard(), "out", "OpenFileGDB",
         "writes a folder whose name ends in .gdb (-o out.gdb)"},
        {"a separator made _", slash.Dir(), "out.gpkg", "GPKG",
         "GIS layers \"a/b\" (LRDL) and \"a_b\" (PIPL) of GISLayerDef.xml would be one layer of "
         "the output (GPKG writes both as \"a_b\")"},
        {"letter case", cased.Dir(), "shapes", "ESRI Shapefile",
         "\"Roads\" (LRDL) and \"ROADS\" (PIPL) of GISLayerDef.xml would be one layer of the "
         "output (ESRI Shapefile writes them as \"Roads\" and \"ROADS\", one name to it, letter "
         "case ignored)"},
        {"a File Geodatabase's names", blank.Dir(), "out.gdb", "OpenFileGDB",
         "\"a b\" (LRDL) and \"a_b\" (PIPL)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        // Had the export opened the drawing first, the error would be about the missing file and
        // the expected message would not be found.
        const ToolRun run = Tool(
            {"export", dir.File("no-such.dxf"), "-o", dir.File(c.output), "--format", c.driver},
            c.cfg);
        EXPECT_EQ(run.exit, 2) << run.out << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Not even an empty output folder may remain.
        EXPECT_TRUE(Listing(dir.path()).empty());
    }
    // Names that only a File Geodatabase takes for one are two layers of a GeoPackage.
    testing_support::TempDir dir;
    // Unlike the runs above, this one has to get through, so it reads a drawing that exists. It
    // names no format and expects a GeoPackage.
    const ToolRun run = Tool(
        {"export", Drawings::Get().Path("sheet.dxf"), "-o", dir.File("out.gpkg")}, blank.Dir());
    EXPECT_EQ(run.exit, 0) << run.out << run.err;
}

// Two layers that clash stop the whole export with exit 2, but two fields that clash cost only
// their own layer: the rest is written, and the exit code is 1. The names are compared without
// regard to case, so NAME and name count as one.
TEST(DrawingFormats, AGisLayerWhoseFieldsRepeatANameIsLeftOutAndTheOthersWritten) {
    // The control points' attribute set names its grade field as its name field, in other case.
    const StandardVariant cfg("GISAttDef.xml", "<AttrCode>GRADE</AttrCode>",
                              "<AttrCode>name</AttrCode>");
    testing_support::TempDir dir;
    const ToolRun run =
        Tool({"export", Drawings::Get().Path("sheet.dxf"), "-o", dir.File("out.gpkg")}, cfg.Dir());
    EXPECT_EQ(run.exit, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("GIS layer \"ControlPoints\" (CPTP) is not exported: its attribute set "
                           "in GISAttDef.xml names two fields \"NAME\" and \"name\""),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("[duplicate-attr-code]"), std::string::npos) << run.out;
    // The entities of the layer left out are still counted, so the summary accounts for both
    // control points.
    EXPECT_NE(run.out.find("  ControlPoints (CPTP): 0 exported, 2 not exported\n"),
              std::string::npos)
        << run.out;
    GDALDatasetUniquePtr dataset = OpenDataset(dir.File("out.gpkg"));
    ASSERT_TRUE(dataset);
    // The layer must be absent from the file, not present and empty; the other nine are there.
    EXPECT_EQ(dataset->GetLayerByName("ControlPoints"), nullptr);
    EXPECT_EQ(dataset->GetLayerCount(), 9);
}

}  // namespace
