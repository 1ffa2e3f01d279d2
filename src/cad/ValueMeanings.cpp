#include "cad/ValueMeanings.h"

namespace cadxmlcfg {
namespace describe {

namespace {

using F = ValueTerm::Follows;

ValueTerm Named(const char* value, const char* meaning, const char* label) {
    return {value, meaning, label};
}
ValueTerm Following(const char* value, const char* meaning, const char* label, F follows) {
    return {value, meaning, label, follows};
}
ValueTerm Drawn(const char* value, const char* meaning, const char* dashes) {
    return {value, meaning, nullptr, F::Nothing, nullptr, nullptr, dashes};
}
ValueTerm Marked(const char* value, const char* meaning, const char* markers) {
    return {value, meaning, nullptr, F::Nothing, markers};
}

// The seven colours of the palette that have names.
std::vector<ValueTerm> NamedColours() {
    return {Named("1", "colour 1 of the AutoCAD palette, red", "red"),
            Named("2", "colour 2 of the AutoCAD palette, yellow", "yellow"),
            Named("3", "colour 3 of the AutoCAD palette, green", "green"),
            Named("4", "colour 4 of the AutoCAD palette, cyan", "cyan"),
            Named("5", "colour 5 of the AutoCAD palette, blue", "blue"),
            Named("6", "colour 6 of the AutoCAD palette, magenta", "magenta"),
            Named("7", "colour 7 of the AutoCAD palette, white (black on a light background)",
                  "white")};
}

ValueDescription Colours(const char* what, std::vector<ValueTerm> special, const char* otherwise) {
    ValueDescription d{what, NamedColours()};
    d.terms.insert(d.terms.end(), special.begin(), special.end());
    d.min = 1;
    d.max = 255;
    d.rangeMeaning = "colour {} of the AutoCAD palette";
    d.otherwise = otherwise;
    d.shown = ValueDescription::Shown::Colour;
    return d;
}

}  // namespace

const ValueDescription& LayerColours() {
    static const ValueDescription d = Colours(
        "an AutoCAD colour number of a layer",
        {Named("-1", "no colour: the drawing check does not judge the layer's colour", "none")},
        "the drawing check does not judge the layer's colour, and the report shows no swatch");
    return d;
}

const ValueDescription& EntityColours() {
    static const ValueDescription d = Colours(
        "an AutoCAD colour number of an entity",
        {Following("256", "ByLayer: the Color of its layer", "ByLayer", F::Layer),
         Following("0",
                   "ByBlock: the colour of the block reference it is part of, which the drawing "
                   "check does not judge",
                   "ByBlock", F::Block),
         Following("-1", "no colour of its own: the Color of its layer, as ByLayer", "none",
                   F::Layer)},
        "the drawing check does not judge the entity's colour, and the report shows no swatch");
    return d;
}

const ValueDescription& LineWeights() {
    static const ValueDescription d = [] {
        ValueDescription v{
            "a DXF line weight (hundredths of a millimetre)",
            {Named("-3", "the drawing's default line weight", "default"),
             Following("-2", "ByBlock: the line weight of the block reference", "ByBlock",
                       F::Block),
             Following("-1", "ByLayer: the line weight of its layer", "ByLayer", F::Layer),
             Named("0", "0.00 mm", "0.00 mm"),
             Named("5", "0.05 mm", "0.05 mm"),
             Named("9", "0.09 mm", "0.09 mm"),
             Named("13", "0.13 mm", "0.13 mm"),
             Named("15", "0.15 mm", "0.15 mm"),
             Named("18", "0.18 mm", "0.18 mm"),
             Named("20", "0.20 mm", "0.20 mm"),
             Named("25", "0.25 mm", "0.25 mm"),
             Named("30", "0.30 mm", "0.30 mm"),
             Named("35", "0.35 mm", "0.35 mm"),
             Named("40", "0.40 mm", "0.40 mm"),
             Named("50", "0.50 mm", "0.50 mm"),
             Named("53", "0.53 mm", "0.53 mm"),
             Named("60", "0.60 mm", "0.60 mm"),
             Named("70", "0.70 mm", "0.70 mm"),
             Named("80", "0.80 mm", "0.80 mm"),
             Named("90", "0.90 mm", "0.90 mm"),
             Named("100", "1.00 mm", "1.00 mm"),
             Named("106", "1.06 mm", "1.06 mm"),
             Named("120", "1.20 mm", "1.20 mm"),
             Named("140", "1.40 mm", "1.40 mm"),
             Named("158", "1.58 mm", "1.58 mm"),
             Named("200", "2.00 mm", "2.00 mm"),
             Named("211", "2.11 mm", "2.11 mm")}};
        v.otherwise = "a drawing cannot hold it, and CAD programs draw the nearest weight it can";
        v.shown = ValueDescription::Shown::LineWeight;
        return v;
    }();
    return d;
}

const ValueDescription& LineTypes() {
    static const ValueDescription d = [] {
        ValueDescription v{
            "a line type",
            {Following("ByLayer", "the line type of its layer", "ByLayer", F::Layer),
             Following("ByBlock", "the line type of the block reference", "ByBlock", F::Block),
             Drawn("CONTINUOUS", "a solid line", ""),
             Drawn("DASHED", "dashes", "12 6"),
             Drawn("HIDDEN", "short dashes", "6 3"),
             Drawn("CENTER", "a long and a short dash", "24 4 6 4"),
             Drawn("PHANTOM", "a long and two short dashes", "24 4 4 4 4 4"),
             Drawn("DOT", "dots", "0 4"),
             Drawn("DASHDOT", "a dash and a dot", "12 4 0 4"),
             Drawn("DIVIDE", "a dash and two dots", "12 4 0 4 0 4"),
             Drawn("BORDER", "two dashes and a dot", "12 4 12 4 0 4"),
             Drawn("DASHED2", "dashes, half size", "6 3"),
             Drawn("HIDDEN2", "short dashes, half size", "3 1.5"),
             Drawn("CENTER2", "a long and a short dash, half size", "12 2 3 2"),
             Drawn("PHANTOM2", "a long and two short dashes, half size", "12 2 2 2 2 2"),
             Drawn("DOT2", "dots, half size", "0 2"),
             Drawn("DASHDOT2", "a dash and a dot, half size", "6 2 0 2"),
             Drawn("DIVIDE2", "a dash and two dots, half size", "6 2 0 2 0 2"),
             Drawn("BORDER2", "two dashes and a dot, half size", "6 2 6 2 0 2"),
             Drawn("DASHEDX2", "dashes, double size", "24 12"),
             Drawn("HIDDENX2", "short dashes, double size", "12 6"),
             Drawn("CENTERX2", "a long and a short dash, double size", "48 8 12 8"),
             Drawn("PHANTOMX2", "a long and two short dashes, double size", "48 8 8 8 8 8"),
             Drawn("DOTX2", "dots, double size", "0 8"),
             Drawn("DASHDOTX2", "a dash and a dot, double size", "24 8 0 8"),
             Drawn("DIVIDEX2", "a dash and two dots, double size", "24 8 0 8 0 8"),
             Drawn("BORDERX2", "two dashes and a dot, double size", "24 8 24 8 0 8")}};
        v.open = true;
        v.otherwise =
            "a line type of the drawing's own: the drawing check compares its name, the report "
            "draws it solid";
        v.shown = ValueDescription::Shown::LineType;
        return v;
    }();
    return d;
}

const ValueDescription& EntityTypes() {
    // In the order the drawing features try GDAL's subclass markers: an arc's markers name the
    // circle's too.
    static const ValueDescription d = [] {
        ValueDescription v{
            "a DXF entity type",
            {Marked("INSERT",
                    "a block reference, also one repeated in rows and columns (a MINSERT entity)",
                    "AcDbBlockReference AcDbMInsertBlock"),
             Marked("LWPOLYLINE", "a lightweight polyline", "AcDbPolyline"),
             Marked("POLYLINE", "a 2D or 3D polyline or a polyface mesh",
                    "AcDb2dPolyline AcDb3dPolyline AcDbPolyFaceMesh"),
             Marked("LINE", "a line", "AcDbLine"), Marked("POINT", "a point", "AcDbPoint"),
             Marked("SPLINE", "a spline", "AcDbSpline"), Marked("HATCH", "a hatch", "AcDbHatch"),
             Marked("ARC", "an arc", "AcDbArc"), Marked("CIRCLE", "a circle", "AcDbCircle"),
             Marked("ELLIPSE", "an ellipse", "AcDbEllipse"),
             Marked("MTEXT", "a paragraph of text", "AcDbMText"),
             Marked("TEXT", "a line of text", "AcDbText"),
             Marked("SOLID", "a filled triangle or quadrilateral", "AcDbTrace"),
             Marked("3DFACE", "a three- or four-sided face", "AcDbFace"),
             Marked("LEADER", "a leader", "AcDbLeader"),
             Marked("DIMENSION", "a dimension", "AcDbDimension")}};
        v.otherwise =
            "no entity of a drawing has that type, so the drawing check finds every entity of the "
            "code of the wrong type";
        return v;
    }();
    return d;
}

RecordRuleDescription EntityTypeList() {
    return {RecordRuleDescription::Kind::NoSeparator,
            {"EntType"},
            "one entity type an item, items separated by \"|\": no \",\" or \";\" inside an item",
            "an item such as \"LWPOLYLINE,HATCH\" is one entity type of that name, which no "
            "entity of a drawing has"};
}

}  // namespace describe
}  // namespace cadxmlcfg
