// The export: one output layer per GIS layer that receives features, written where Placing.h
// says and put in place whole, or not at all.

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cstring>
#include <map>
#include <memory>

#include <cadxmlcfg/tools/Drawing.h>
#include <cadxmlcfg/tools/Options.h>
#include "tools/drawing/ExportDataset.h"
#include "tools/drawing/Placing.h"
#include "tools/drawing/Reader.h"
#include "tools/drawing/Walk.h"

namespace cadxmlcfg::tools::drawing {

namespace {

// Nothing is staged until the format, the layer names, the placement, the drawing and the
// coordinate system have passed. Nothing is placed until the output is closed and the drawing is
// known not to be cut off.
DrawingReport Export(cadxmlcfg::Standard& standard, const ExportOptions& options) {
    DrawingReport report;
    report.drawing = options.drawing;
    // Returns a copy of the report, so a caller can write return fail(...). What the report has
    // gathered so far stays in it.
    auto fail = [&](const std::string& error) {
        report.ran = false;
        report.error = error;
        return report;
    };

    StandardView view(standard);
    DrawingReader reader;
    std::string error;
    if (!view.Ready(error)) return fail(error);

    RegisterDrivers();
    const OutputFormat* format = FindOutputFormat(options.format);
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(options.format.c_str());
    // Either lookup can come back null: format when the export does not know the name, driver when
    // this GDAL was built without it. The message names the GDAL case separately.
    if (!format || !driver)
        return fail(Mention(Option::Format, options.format) + ": the export writes " +
                    OutputFormatNames() + (format ? " (this GDAL lacks that driver)" : ""));
    std::vector<const GisLayerRule*> gisLayers;
    for (const std::string& code : view.GisLayerCodes())
        if (const GisLayerRule* gis = view.GisLayer(code)) gisLayers.push_back(gis);
    if (!OutputFits(*format, options.output, gisLayers, error)) return fail(error);
    Placement placement;
    if (!placement.Check(options.output, options.format, options.overwrite, options.drawing, error))
        return fail(error);
    Findings findings(report.summary, options.ignored, options.findings, options.words);
    const std::set<std::string> leftOut = LayersLeftOut(gisLayers, options.drawing, findings);
    if (!reader.Open(options.drawing, options.convention, options.encoding, error))
        return fail(error);
    OGRSpatialReference srs;
    if (!options.srs.empty()) {
        QuietGdal quiet;
        if (srs.SetFromUserInput(options.srs.c_str()) != OGRERR_NONE)
            return fail(Mention(Option::Srs, options.srs) +
                        ": GDAL knows no coordinate system by that "
                        "name (EPSG:4547, a WKT or PROJ string)");
        // Keeps x as easting or longitude and y as northing or latitude. Without it GDAL would
        // follow the authority's axis order, which for EPSG:4326 puts latitude first.
        srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    }

    // Asked between entities and before each step that writes: a signal undoes what was done.
    auto stopped = [&] { return report.signal = options.stopped ? options.stopped() : 0; };
    // Adds the text in error, if a step had already failed when the signal was seen, so that
    // neither reason is lost.
    auto interrupted = [&] {
        const int signal = report.signal;
        fail("stopped by signal " + std::to_string(signal) + " (" + ::strsignal(signal) +
             "); nothing written" + (error.empty() ? "" : " (" + error + ")"));
        report.signal = signal;
        return report;
    };
    // The test sets report.signal as it runs, so Stage is called only when no signal came, and the
    // same field then tells which of the two reasons ended the export.
    if (stopped() || !placement.Stage(error)) return report.signal ? interrupted() : fail(error);
    // Declared after placement and therefore destroyed before it: on an early return the datasets
    // are closed before the staging goes.
    Output out(*driver, *format, placement.Staged(), options.srs.empty() ? nullptr : &srs,
               options.drawing, findings);
    if (!out.Create(error)) return fail(error);

    std::map<std::string, GisLayerCount> counts;
    std::size_t seen = 0, exported = 0;
    Judgement judgement(view, options.convention, options.drawing);
    // The callback returns false both for a signal and for a failed write. After the walk,
    // report.signal and error tell the two apart.
    Walk(judgement, reader, findings, report, [&](DrawingEntity& entity, Verdict& verdict) {
        // Reports at the 1st, 1025th, 2049th entity and so on; seen counts only when a progress
        // function is given.
        if (options.progress && ++seen % 1024 == 1) options.progress(reader.Progress());
        if (stopped()) return false;
        if (!verdict.target) return true;
        const GisLayerRule& gis = *verdict.target;
        // The entry is made before the entity can be refused, so an empty counts later means that
        // no entity had a target layer at all.
        GisLayerCount& count = counts[gis.code];
        // Layers left out are refused here, before LayerOf, so their doubled field names never
        // reach the driver.
        if (!verdict.exportable || leftOut.count(gis.code)) {
            ++count.refused;
            return true;
        }
        OutputLayer* layer = out.LayerOf(gis, error);
        if (!layer || !out.Write(*layer, gis, entity, verdict, error)) return false;
        ++count.exported;
        ++exported;
        return true;
    });
    if (report.signal) return interrupted();
    // After a failed write Close is skipped and the destructor of out closes the datasets.
    // Otherwise Close must come before Place, so that only finished files are put in place.
    if (!error.empty() || !out.Close(error)) return fail(error);
    // Catches a signal that came while the output was being closed.
    if (stopped()) return interrupted();
    if (!reader.CutOff().empty())
        return fail(options.drawing + ": " + reader.CutOff() + "; nothing is written");
    // An export without features is no error: the reason goes to unwritten, and Place is not
    // called.
    if (exported == 0) {
        // The findings say why; the staging folder goes, and with it the empty dataset.
        report.unwritten =
            report.summary.coded == 0
                ? "nothing written: no entity of the drawing has a code (" +
                      std::to_string(report.summary.entities) +
                      (report.summary.entities == 1 ? " entity read)" : " entities read)")
            : counts.empty()
                ? "nothing written: none of the " + std::to_string(report.summary.coded) +
                      " entities with a code is meant for a GIS layer (CADtoGISDef.xml)"
                : "nothing written: every entity meant for a GIS layer was refused, as the "
                  "findings say";
    } else if (!placement.Place(stopped, report.signal, error)) {
        return report.signal ? interrupted() : fail(error);
    }
    if (options.progress) options.progress(1.0);

    // Lists the counted layers in the order of GisLayerCodes, not in the sorted order of the map.
    // A layer whose entities were all refused is listed too.
    for (const std::string& code : view.GisLayerCodes()) {
        auto found = counts.find(code);
        if (found == counts.end()) continue;
        const GisLayerRule* gis = view.GisLayer(code);
        found->second.code = code;
        found->second.name = gis ? gis->name : code;
        report.gisLayers.push_back(found->second);
    }
    return report;
}

}  // namespace

// The spelling is applied to failed and interrupted reports as well, since every way out of Export
// passes here.
DrawingReport ExportDrawing(cadxmlcfg::Standard& standard, const ExportOptions& options) {
    DrawingReport report = Export(standard, options);
    SpellOptions(report, options.words);
    return report;
}

}  // namespace cadxmlcfg::tools::drawing
