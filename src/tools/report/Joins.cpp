// The joins a page shows beside a record's own fields, the ones its file's description names.

#include <string>

#include <cadxmlcfg/cad/EntDef.h>
#include <cadxmlcfg/cad/LayerDef.h>

#include "tools/report/Palette.h"
#include "tools/report/Sections.h"

namespace cadxmlcfg::tools {
namespace report {

namespace {

using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::JoinDescription;
using cadxmlcfg::LinkDescription;
using cadxmlcfg::ValueDescription;
using Follows = cadxmlcfg::ValueTerm::Follows;

// The entity codes that getEntityTypeByLayer answers for a layer.
void ListedEntities(Page& page, std::size_t f, std::size_t i) {
    Report::Impl& report = page.report;
    Markup& html = page.html;
    // Both files are needed: one gives the records to link to, the other must be loaded for the
    // query below. Without either the cell stays empty.
    const std::size_t entities = report.FileIndex("entities");
    const std::size_t lists = report.FileIndex("layer-entities");
    if (entities == kNone || lists == kNone || !report.files[entities].loaded() ||
        !report.files[lists].loaded())
        return;
    // The cast is unchecked, so only a file whose records are LayerItem may name this join in its
    // description.
    const auto& layer = *static_cast<const CLayerDef::LayerItem*>(report.files[f].records[i]);
    CStringArray codes, descriptions;
    report.standard.getEntityTypeByLayer(CString(layer.LayerID), codes, descriptions);
    for (int k = 0; k < codes.GetSize(); ++k) {
        if (k) html.Raw(" ");
        // A code without a record of its own in the entities file is still written, as plain text
        // instead of a link.
        const std::size_t e = report.FindByKey(entities, CComString(codes[k].str()));
        if (e != kNone) {
            html.Raw("<a href=\"#");
            html.Raw(report.files[entities].ids[e]);
            html.Raw("\" title=\"");
            html.Text(descriptions[k].str());
            html.Raw("\">");
            page.Written(codes[k].str());
            html.Raw("</a>");
        } else {
            page.Written(codes[k].str());
        }
    }
}

// The position of the field in the record's description, taken as the distance from the first
// field, is what IsAbsent expects. A name the description lacks counts as not absent.
bool AbsentField(const FileView& v, std::size_t i, const char* name) {
    const FieldDescription* field = v.description->record->Field(name);
    return field && Page::IsAbsent(v.absent[i], static_cast<std::size_t>(
                                                    field - v.description->record->fields.data()));
}

// An entity's colour, line type and line weight, those of its layer where it says ByLayer
// (marked as the layer's).
void DrawnAs(Page& page, std::size_t f, std::size_t i) {
    Report::Impl& report = page.report;
    Markup& html = page.html;
    const FileView& v = report.files[f];
    const auto& e = *static_cast<const CEntDef::EntItem*>(v.records[i]);
    // Without a described link, or when the link leads nowhere, layer stays null and each property
    // below falls back to the entity's own value.
    const LinkDescription* toLayer = report.LinkTo(f, "layers");
    const RecordRef at = toLayer ? report.Follow(f, *toLayer, i, v.records[i]) : RecordRef{};
    const CLayerDef::LayerItem* layer =
        at.found()
            ? static_cast<const CLayerDef::LayerItem*>(report.files[at.file].records[at.record])
            : nullptr;
    // Opens the span as a side effect and hands the condition back, so the branch that runs on
    // true must close the span.
    const auto fromLayer = [&](bool on) {
        if (on) html.Raw("<span class=\"vl\" title=\"the layer's\">");
        return on;
    };

    const FileDescription& entities = *v.description;
    // Dereferenced without a test, so the description must have this field and its value list. The
    // same holds for the layer's "Color" below.
    const ValueDescription& colours = *entities.Field("ColorIndex")->values;
    // A field without a value list, or a text with no term in it, counts as the entity's own
    // value.
    const auto followsLayer = [](const ValueDescription* values, const std::string& text) {
        const cadxmlcfg::ValueTerm* term = values ? values->Term(text) : nullptr;
        return term && term->follows == Follows::Layer;
    };
    const bool absent = AbsentField(v, i, "ColorIndex");
    // The three properties are settled one by one, so a cell can show the layer's colour beside
    // the entity's own weight. An absent colour is not taken as ByLayer even if its stored number
    // would match; it goes to Colour with the absent flag. The position in at is read only when
    // layer is set.
    if (fromLayer(!absent && followsLayer(&colours, std::to_string(e.ColorIndex)) && layer)) {
        page.Colour(layer->Color, AbsentField(report.files[at.file], at.record, "Color"),
                    *report.files[at.file].description->Field("Color")->values);
        html.Raw("</span>");
    } else {
        page.Colour(e.ColorIndex, absent, colours);
    }
    html.Raw("<br>");
    if (fromLayer(followsLayer(entities.Field("LineType")->values, e.LineType.str()) && layer)) {
        page.LineSample(layer->LineType.str(), layer->LineWidth);
        html.Raw("</span>");
    } else {
        page.LineSample(e.LineType.str(), e.LineWidth);
    }
    html.Raw(" ");
    // The weight is a number in the record, so it is turned into text to be looked up among the
    // terms.
    if (fromLayer(followsLayer(entities.Field("LineWidth")->values, std::to_string(e.LineWidth)) &&
                  layer)) {
        html.Raw(LineWeightText(layer->LineWidth));
        html.Raw("</span>");
    } else {
        html.Raw(LineWeightText(e.LineWidth));
    }
}

// The GIS layer of an entity: of the first mapping record of its code.
void GisLayer(Page& page, std::size_t f, std::size_t i) {
    // Goes two steps: back from the entity to the first mapping record that uses it, then forward
    // along that record's link to the GIS layer.
    Report::Impl& report = page.report;
    Markup& html = page.html;
    const std::size_t maps = report.FileIndex("cad-to-gis");
    // A report without the mapping file ends like an entity without a mapping record, as "not
    // converted".
    const RecordRef mapping = maps == kNone ? RecordRef{} : report.FirstUser({f, i}, maps);
    if (!mapping.found()) {
        html.Raw("<span class=\"dim\">not converted</span>");
        return;
    }
    const LinkDescription* toGis = report.LinkTo(maps, "gis-layers");
    const void* record = report.files[maps].records[mapping.record];
    const RecordRef layer =
        toGis ? report.Follow(maps, *toGis, mapping.record, record) : RecordRef{};
    if (layer.found()) {
        // Three outcomes are possible: a link to the layer, the raw field value marked as missing
        // when the link leads nowhere, or nothing when no such link is described. The mapping
        // record follows in each case.
        page.RecordLink(layer);
    } else if (toGis) {
        html.Raw("<span class=\"miss\" title=\"no such GIS layer\">");
        page.Written(
            FieldText(*report.files[maps].description->record->Field(toGis->field), record));
        html.Raw("</span>");
    }
    html.Raw(" <span class=\"by\">by mapping record</span> ");
    page.RecordLink(mapping);
}

// How each kind of join is written, and the class of its cell.
struct JoinWriter {
    JoinDescription::Kind kind;
    // Null leaves the class attribute out.
    const char* cellClass;
    // Here f is an index into report.files and i an index into that file's records. The function
    // writes only the content of a cell that is already open.
    void (*write)(Page& page, std::size_t f, std::size_t i);
};

// Searched from the top by kind, so a new kind of join needs its function and one row here.
constexpr JoinWriter kJoinWriters[] = {
    {JoinDescription::Kind::ListedEntities, "w", &ListedEntities},
    {JoinDescription::Kind::DrawnAs, nullptr, &DrawnAs},
    {JoinDescription::Kind::GisLayer, nullptr, &GisLayer},
};

}  // namespace

// Opens the cell and passes control to the writer of the join's kind; span is the number of table
// rows the cell covers.
void JoinCell(Page& page, const JoinDescription& join, std::size_t f, std::size_t i,
              std::size_t span) {
    for (const JoinWriter& writer : kJoinWriters)
        if (writer.kind == join.kind) {
            page.html.Cell(span, writer.cellClass);
            writer.write(page, f, i);
            return;
        }
    // A kind without a writer still gets an empty cell, which keeps the columns after it in place.
    page.html.Cell(span);
}

}  // namespace report
}  // namespace cadxmlcfg::tools
