/*
 * Writes a table with one body per GIS layer: a band that names the layer, its attribute set and
 * its mapping records, then a row for each field. The report's links supply the records to point
 * at, while the field lists and the CAD codes come from queries to the standard. The layer and
 * attribute files are required. Without the mapping file the table is still written, with every
 * field shown as filled by nothing.
 */
#include <string>
#include <vector>

#include <cadxmlcfg/gis/GisEntAttrDef.h>
#include <cadxmlcfg/gis/GisLayerDef.h>

#include "tools/report/Sections.h"

namespace cadxmlcfg::tools {
namespace report {

using cadxmlcfg::LevelDescription;
using cadxmlcfg::LinkDescription;

// For each GIS layer, the fields of its attribute set and the CAD attribute that fills each,
// as getCadFCodeByGisFCode answers: a band that names the layer, then its fields.
void MappingSection(Page& page) {
    Report::Impl& report = page.report;
    Markup& html = page.html;
    const std::size_t layers = report.FileIndex("gis-layers");
    const std::size_t sets = report.FileIndex("gis-attrs");
    const std::size_t maps = report.FileIndex("cad-to-gis");
    html.Raw(
        "<section id=\"mapping\"><h2>Fields of each GIS layer <small>and the CAD attribute "
        "that fills each, from the first mapping record of the layer</small></h2>\n");
    if (layers == kNone || sets == kNone || !report.files[layers].loaded() ||
        !report.files[sets].loaded()) {
        html.Raw(
            "<p class=\"dim\">Needs GISLayerDef.xml and GISAttDef.xml loaded.</p></section>\n");
        return;
    }
    const FileView& gv = report.files[layers];
    // The columns are the fields of the nested level, the single attributes inside a set, so the
    // description of this file must have one.
    const LevelDescription& inner = *report.files[sets].nested;
    // Guards each later use of maps, which may be kNone and is then no valid index.
    const bool mapped = maps != kNone && report.files[maps].loaded();
    const LinkDescription* toSet = report.LinkTo(layers, "gis-attrs");
    const LinkDescription* toEntity = mapped ? report.LinkTo(maps, "entities") : nullptr;
    // Captured by reference and called from ChunkRow inside the loop, so page and inner must live
    // until the last chunk is opened.
    html.StartChunks([&] {
        html.Raw("<thead><tr>");
        page.FieldHeadings(inner);
        html.Raw("<th>Filled from</thead>\n");
    });
    for (std::size_t g = 0; g < gv.count(); ++g) {
        const auto& layer = *static_cast<const CGisLayerDef::LayerItem*>(gv.records[g]);
        const RecordRef set = toSet ? report.Follow(layers, *toSet, g, gv.records[g]) : RecordRef{};
        // Stays empty when the layer's set is not found; the layer then has its band and no field
        // rows.
        std::vector<CGisEntAttrDef::AttrItem> fields;
        if (set.found()) report.standard.getGisLayerAttrDef(CString(layer.Code), fields);
        // The band and all field rows are counted before the body starts, so a layer is never
        // split between two tables. A layer with 12 fields counts as 13 rows.
        html.ChunkRow(1 + fields.size());
        // The id of the GIS layer's record, with the prefix of this table.
        std::string id = gv.ids[g];
        // Replaces only the leading prefix, which the id must begin with: prefix "gis-layer" and
        // id "gis-layer-X" give "fields-X". The layer's own record keeps its id, and the two
        // anchors stay distinct.
        id.replace(0, gv.prefix.size(), "fields");
        html.Raw("<tbody class=\"gl\" id=\"");
        html.Raw(id);
        html.Raw("\" data-k=\"");
        html.SearchKey(page.SearchText(gv, gv.records[g]));
        html.Raw("\"><tr><th colspan=\"");
        // One more than the described fields, for the "Filled from" column.
        html.Number(inner.fields.size() + 1);
        html.Raw("\">");
        page.RecordLink({layers, g});
        html.Raw(" ");
        page.Written(layer.LayerName.str());
        if (!layer.LayerAlias.IsEmpty()) {
            html.Raw(" <small>");
            page.Written(layer.LayerAlias.str());
            html.Raw("</small>");
        }
        html.Raw(" <small>· attribute set ");
        if (set.found()) {
            page.RecordLink(set);
        } else {
            html.Raw("<span class=\"miss\">");
            page.Written(layer.AttrCode.str());
            html.Raw("</span>");
        }
        // Only this first mapping record is named as the one that fills the fields, but the entity
        // codes below come from all mapping records of the layer.
        const RecordRef first = mapped ? report.FirstUser({layers, g}, maps) : RecordRef{};
        if (first.found()) {
            html.Raw(" · filled by mapping record ");
            page.RecordLink(first);
            html.Raw(" · from entity codes");
            for (const RecordRef& user : gv.usedBy[g]) {
                // The list holds users from any file, and only mapping records lead to an entity
                // code.
                if (user.file != maps) continue;
                html.Raw(" ");
                const RecordRef entity =
                    toEntity ? report.Follow(maps, *toEntity, user.record,
                                             report.files[maps].records[user.record])
                             : RecordRef{};
                // Where the entity cannot be reached, the link goes to the mapping record itself,
                // so no user is dropped.
                page.RecordLink(entity.found() ? entity : user);
            }
        } else {
            html.Raw(" · <span class=\"dim\">no mapping record converts to this layer</span>");
        }
        html.Raw("</small>\n");
        for (const CGisEntAttrDef::AttrItem& field : fields) {
            html.Raw("<tr>");
            for (std::size_t fi = 0; fi < inner.fields.size(); ++fi) {
                html.Raw("<td>");
                // The record passed is the item in the local list, not one held by the report, so
                // it is valid only during this pass of the outer loop.
                page.Value(sets, inner, fi, &field, 0, false, kNone);
            }
            html.Raw("<td>");
            CString cad;
            // The mapped test comes first, so the query is skipped without a mapping file, and cad
            // is read only after the query has succeeded.
            if (mapped && report.standard.getCadFCodeByGisFCode(CString(layer.Code),
                                                                CString(field.AttrCode), cad)) {
                html.Raw("<code>");
                page.Written(cad.str());
                html.Raw("</code>");
                if (report.standard.IsGisFieldNatrueAttr(CString(layer.Code),
                                                         CString(field.AttrCode)))
                    html.Raw(" <span class=\"by\">the entity's own</span>");
            } else {
                html.Raw("<span class=\"dim\">nothing: keeps its default</span>");
            }
            html.Raw("\n");
        }
    }
    html.EndChunks();
    html.Raw("</section>\n");
}

}  // namespace report
}  // namespace cadxmlcfg::tools
