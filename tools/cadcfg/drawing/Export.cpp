// The export: one output layer per GIS layer that receives features. The dataset is written in
// a new directory beside the output and moved into place when it is complete, so a failed run
// leaves nothing behind and an existing output is replaced only whole.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "Drawing.h"
#include "Output.h"
#include "Walk.h"

namespace cadcfg::drawing {

namespace {

namespace fs = std::filesystem;

// A directory beside the output that holds the dataset until it is complete.
class Staging {
  public:
    // An empty m_dir means Make never succeeded, so there is nothing to remove. After Publish has
    // renamed the entries away, only the directory itself is left to delete. The error_code
    // overload keeps remove_all from reporting its failure by an exception, which must not leave a
    // destructor.
    ~Staging() {
        if (m_dir.empty()) return;
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    // Staging beside the output keeps both on one file system in the usual case, which rename
    // needs. A bare name such as "roads.gpkg" has an empty parent path, so "." stands in for it.
    // mkdtemp writes the chosen name over the X's in pattern, and m_dir is set only after it
    // succeeds.
    bool Make(const fs::path& output, std::string& error) {
        const fs::path parent = output.parent_path().empty() ? fs::path(".") : output.parent_path();
        std::string pattern = (parent / ".cadcfg-export-XXXXXX").string();
        if (!::mkdtemp(&pattern[0])) {
            error = "cannot write beside " + output.string() + " (in " + parent.string() +
                    "): " + std::strerror(errno);
            return false;
        }
        m_dir = pattern;
        m_parent = parent;
        return true;
    }
    // The final file name is kept, since Publish moves each entry under the name it has here:
    // "out/a.gpkg" is written as "out/.cadcfg-export-XXXXXX/a.gpkg", with the X's filled in.
    fs::path Inside(const fs::path& output) const { return m_dir / output.filename(); }
    // Moves everything the driver wrote (the dataset and any files beside it) into place.
    bool Publish(bool overwrite, std::string& error) {
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(m_dir, ec)) {
            const fs::path target = m_parent / e.path().filename();
            // rename replaces an existing file by itself, but cannot put a file over a directory
            // or replace a directory that has entries, so a directory is removed first.
            // symlink_status does not follow links: a link to a directory is replaced as a link
            // and its target is left alone.
            if (overwrite && fs::is_directory(fs::symlink_status(target, ec)))
                fs::remove_all(target, ec);
            if (std::rename(e.path().c_str(), target.c_str()) != 0) {
                error = "cannot move the output into place as " + target.string() + ": " +
                        std::strerror(errno);
                return false;
            }
        }
        if (ec) {
            error = "cannot list " + m_dir.string() + ": " + ec.message();
            return false;
        }
        return true;
    }

  private:
    fs::path m_dir, m_parent;
};

}  // namespace

DrawingReport ExportDrawing(cadxmlcfg::Standard& standard, const ExportOptions& options) {
    DrawingReport report;
    report.drawing = options.drawing;
    // Returns a copy of the report as it stands, so findings already counted in the summary
    // survive a failure.
    auto fail = [&](const std::string& error) {
        report.ran = false;
        report.error = error;
        return report;
    };

    StandardView view(standard);
    DrawingReader reader;
    std::string error;
    if (!view.Ready(error)) return fail(error);

    GDALAllRegister();
    const OutputFormat* format = FindOutputFormat(options.format);
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(options.format.c_str());
    // The same string must name both an entry of the tool's format table and a registered GDAL
    // driver; the message tells the two failures apart.
    if (!format || !driver)
        return fail("--format " + options.format + ": the export writes " + OutputFormatNames() +
                    (format ? " (this GDAL lacks that driver)" : ""));
    std::vector<const GisLayerRule*> gisLayers;
    for (const std::string& code : view.GisLayerCodes())
        if (const GisLayerRule* gis = view.GisLayer(code)) gisLayers.push_back(gis);
    if (!OutputFits(*format, options.output, gisLayers, error)) return fail(error);
    Findings findings(report.summary, options.ignored, options.findings);
    const std::set<std::string> leftOut = LayersLeftOut(gisLayers, options.drawing, findings);
    if (!reader.Open(options.drawing, options.convention, error)) return fail(error);
    OGRSpatialReference srs;
    if (!options.srs.empty()) {
        QuietGdal quiet;
        if (srs.SetFromUserInput(options.srs.c_str()) != OGRERR_NONE)
            return fail("--srs " + options.srs +
                        ": GDAL knows no coordinate system by that "
                        "name (EPSG:4547, a WKT or PROJ string)");
        // Keeps x as easting or longitude and y as northing or latitude, as drawings hold them.
        // Without it EPSG:4326, for instance, would expect latitude first.
        srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    }

    const fs::path output(options.output);
    std::error_code ec;
    // "out/" has an empty filename, and Staging::Inside would then name no file in the staging
    // directory.
    if (output.filename().empty())
        return fail("-o " + options.output + ": name the output, not only its directory");
    // Looking at the link itself makes a dangling symbolic link count as an existing output.
    if (fs::exists(fs::symlink_status(output, ec)) && !options.overwrite)
        return fail(options.output + " exists; --overwrite replaces it");
    // Declared before out, so on every return out is destroyed first and the staging directory is
    // removed after it.
    Staging staging;
    if (!staging.Make(output, error)) return fail(error);
    Output out(*driver, *format, staging.Inside(output).string(),
               options.srs.empty() ? nullptr : &srs, options.drawing, findings);
    if (!out.Create(error)) return fail(error);

    std::map<std::string, GisLayerCount> counts;
    std::size_t seen = 0;
    Walk(view, reader, findings, report, [&](DrawingEntity& entity, Verdict& verdict) {
        // Reports at entities 1024, 2048 and so on. The reader's -1 for an unknown position is
        // passed on as it is.
        if (options.progress && ++seen % 1024 == 0) options.progress(reader.Progress());
        if (!verdict.target) return true;
        const GisLayerRule& gis = *verdict.target;
        // The entry is created before the refusal test, so a GIS layer whose entities are all
        // refused still gets a row in the report, though LayerOf is not called for it.
        GisLayerCount& count = counts[gis.code];
        if (!verdict.exportable || leftOut.count(gis.code)) {
            ++count.refused;
            return true;
        }
        OutputLayer* layer = out.LayerOf(gis, error);
        if (!layer || !out.Write(*layer, gis, entity, verdict, error)) return false;
        ++count.exported;
        return true;
    });
    // The callback's failures arrive here only through error, so LayerOf and Write must set it
    // when they fail. Close has to come before Publish, because the files are moved next.
    if (!error.empty() || !out.Close(error)) return fail(error);
    if (!staging.Publish(options.overwrite, error)) return fail(error);
    if (options.progress) options.progress(1.0);

    // Rows follow the order of the standard's codes, not the alphabetical order of the map. Code
    // and name are filled in here because the callback only counts.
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

}  // namespace cadcfg::drawing
