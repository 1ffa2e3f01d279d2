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
#include "Walk.h"

namespace cadcfg::drawing {

namespace {

namespace fs = std::filesystem;

// GDAL's last failure message since the object was made, printed nowhere.
class QuietGdal {
  public:
    QuietGdal() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietGdal() { CPLPopErrorHandler(); }
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;
    std::string Last() const {
        const char* message = CPLGetLastErrorMsg();
        return message && *message ? message : "no reason given";
    }
};

OGRwkbGeometryType GeometryType(int layerType) {
    switch (layerType) {
        case 1:
            return wkbPoint;
        case 2:
            return wkbLineString;
        case 3:
            return wkbPolygon;
        default:
            return wkbUnknown;
    }
}

// A layer's name as the output's: drivers that keep a file per layer make it a file name, so
// nothing in it may lead out of the output (separators, control characters, a name of dots).
std::string SafeLayerName(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        out +=
            c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' ? '_' : static_cast<char>(c);
    if (out.find_first_not_of('.') == std::string::npos) out = "_" + out;
    return out;
}

// An output layer as created, with the index of each field of its GIS layer.
struct OutputLayer {
    OGRLayer* layer = nullptr;
    std::vector<int> fields;
};

class Output {
  public:
    Output(GDALDriver& driver, const std::string& path, OGRSpatialReference* srs)
        : m_driver(driver), m_path(path), m_srs(srs) {}

    bool Create(std::string& error) {
        QuietGdal quiet;
        m_dataset.reset(m_driver.Create(m_path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        if (!m_dataset) {
            error = "GDAL's " + std::string(m_driver.GetDescription()) + " driver cannot create " +
                    m_path + ": " + quiet.Last();
            return false;
        }
        m_transactions = m_dataset->TestCapability(ODsCTransactions) != 0;
        return Begin(error);
    }

    // The output layer of a GIS layer, made on first use.
    OutputLayer* LayerOf(const GisLayerRule& gis, std::string& error) {
        auto found = m_layers.find(gis.code);
        if (found != m_layers.end()) return &found->second;
        // Layers are made outside a transaction, as drivers with transactions expect.
        if (!Commit(error)) return nullptr;
        QuietGdal quiet;
        OutputLayer out;
        out.layer = m_dataset->CreateLayer(SafeLayerName(gis.name).c_str(), m_srs,
                                           GeometryType(gis.layerType), nullptr);
        if (!out.layer) {
            error = "cannot create the layer " + gis.name + ": " + quiet.Last();
            return nullptr;
        }
        for (const FieldRule& field : gis.fields) {
            if (out.layer->CreateField(Definition(field).get()) != OGRERR_NONE) {
                error =
                    "cannot create the field " + gis.name + "." + field.code + ": " + quiet.Last();
                return nullptr;
            }
            out.fields.push_back(out.layer->GetLayerDefn()->GetFieldCount() - 1);
        }
        if (!Begin(error)) return nullptr;
        return &(m_layers[gis.code] = out);
    }

    bool Write(OutputLayer& out, const GisLayerRule& gis, Verdict& verdict, std::string& error) {
        QuietGdal quiet;
        OGRFeature feature(out.layer->GetLayerDefn());
        OGRGeometry* geometry = verdict.geometry.release();
        geometry->assignSpatialReference(out.layer->GetSpatialRef());
        feature.SetGeometryDirectly(geometry);
        for (std::size_t i = 0; i < gis.fields.size(); ++i)
            if (verdict.set[i]) SetValue(feature, out.fields[i], gis.fields[i], verdict.values[i]);
        if (out.layer->CreateFeature(&feature) != OGRERR_NONE) {
            error = "cannot write to the layer " + gis.name + ": " + quiet.Last();
            return false;
        }
        return true;
    }

    bool Close(std::string& error) {
        if (!Commit(error)) return false;
        QuietGdal quiet;
        GDALDataset* dataset = m_dataset.release();
        GDALClose(dataset);
        if (CPLGetLastErrorType() >= CE_Failure) {
            error = "GDAL could not finish " + m_path + ": " + quiet.Last();
            return false;
        }
        return true;
    }

  private:
    bool Begin(std::string& error) {
        if (!m_transactions || m_inTransaction) return true;
        QuietGdal quiet;
        if (m_dataset->StartTransaction() != OGRERR_NONE) {
            error = "cannot start writing " + m_path + ": " + quiet.Last();
            return false;
        }
        m_inTransaction = true;
        return true;
    }
    bool Commit(std::string& error) {
        if (!m_inTransaction) return true;
        QuietGdal quiet;
        m_inTransaction = false;
        if (m_dataset->CommitTransaction() != OGRERR_NONE) {
            error = "cannot write " + m_path + ": " + quiet.Last();
            return false;
        }
        return true;
    }

    GDALDriver& m_driver;
    std::string m_path;
    OGRSpatialReference* m_srs;
    GDALDatasetUniquePtr m_dataset;
    bool m_transactions = false;
    bool m_inTransaction = false;
    std::map<std::string, OutputLayer> m_layers;
};

// A directory beside the output that holds the dataset until it is complete.
class Staging {
  public:
    ~Staging() {
        if (m_dir.empty()) return;
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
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
    fs::path Inside(const fs::path& output) const { return m_dir / output.filename(); }
    // Moves everything the driver wrote (the dataset and any files beside it) into place.
    bool Publish(bool overwrite, std::string& error) {
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(m_dir, ec)) {
            const fs::path target = m_parent / e.path().filename();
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
    auto fail = [&](const std::string& error) {
        report.ran = false;
        report.error = error;
        return report;
    };

    StandardView view(standard);
    DrawingReader reader;
    std::string error;
    if (!view.Ready(error) || !reader.Open(options.drawing, options.convention, error))
        return fail(error);

    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(options.format.c_str());
    if (!driver || !driver->GetMetadataItem(GDAL_DCAP_VECTOR) ||
        !driver->GetMetadataItem(GDAL_DCAP_CREATE))
        return fail("--format " + options.format +
                    ": GDAL has no driver of that name that creates vector datasets (GPKG, "
                    "\"ESRI Shapefile\", GeoJSON, FlatGeobuf, ...; `ogrinfo --formats` lists "
                    "them)");
    OGRSpatialReference srs;
    if (!options.srs.empty()) {
        QuietGdal quiet;
        if (srs.SetFromUserInput(options.srs.c_str()) != OGRERR_NONE)
            return fail("--srs " + options.srs +
                        ": GDAL knows no coordinate system by that "
                        "name (EPSG:4547, a WKT or PROJ string)");
        srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    }

    const fs::path output(options.output);
    std::error_code ec;
    if (output.filename().empty())
        return fail("-o " + options.output + ": name the output, not only its directory");
    if (fs::exists(fs::symlink_status(output, ec)) && !options.overwrite)
        return fail(options.output + " exists; --overwrite replaces it");
    Staging staging;
    if (!staging.Make(output, error)) return fail(error);
    Output out(*driver, staging.Inside(output).string(), options.srs.empty() ? nullptr : &srs);
    if (!out.Create(error)) return fail(error);

    std::map<std::string, GisLayerCount> counts;
    std::size_t seen = 0;
    Findings findings(report.summary, options.ignored, options.findings);
    Walk(view, reader, findings, report, [&](DrawingEntity&, Verdict& verdict) {
        if (options.progress && ++seen % 1024 == 0) options.progress(reader.Progress());
        if (!verdict.target) return true;
        const GisLayerRule& gis = *verdict.target;
        GisLayerCount& count = counts[gis.code];
        if (!verdict.exportable) {
            ++count.refused;
            return true;
        }
        OutputLayer* layer = out.LayerOf(gis, error);
        if (!layer || !out.Write(*layer, gis, verdict, error)) return false;
        ++count.exported;
        return true;
    });
    if (!error.empty() || !out.Close(error)) return fail(error);
    if (!staging.Publish(options.overwrite, error)) return fail(error);
    if (options.progress) options.progress(1.0);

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
