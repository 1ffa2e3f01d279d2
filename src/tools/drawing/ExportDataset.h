#pragma once

// The dataset an export writes: one output layer per GIS layer that receives features, its
// fields compared with what the standard asks once they are made, and each value written as the
// format will hold it, with a finding wherever that is not what the drawing says.

#include <gdal_priv.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/drawing/Formats.h"
#include "tools/drawing/Judge.h"

class OGRLayer;
class OGRSpatialReference;

namespace cadxmlcfg::tools::drawing {

/// GDAL's last failure message since the object was made, printed nowhere.
class QuietGdal {
  public:
    QuietGdal();
    ~QuietGdal();
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;
    std::string Last() const;
};

/// What the export refuses before it reads the drawing: an OUT the format cannot be written
/// as, and GIS layers that would meet in one output name. False with the reason.
bool OutputFits(const OutputFormat& format, const std::string& output,
                const std::vector<const GisLayerRule*>& gisLayers, std::string& error);

/// The GIS layers whose attribute set names a field twice (AttrCode, letter case ignored):
/// left out of the export, each with a finding.
std::set<std::string> LayersLeftOut(const std::vector<const GisLayerRule*>& gisLayers,
                                    const std::string& drawing, Findings& findings);

/// An output layer as made, with the index of each field of its GIS layer and the field as the
/// format keeps it.
struct OutputLayer {
    OGRLayer* layer = nullptr;
    std::vector<int> fields;
    std::vector<FieldRule> kept;
};

class Output {
  public:
    /// Writes path (a folder of one file per layer where the format keeps one layer a file).
    /// What the format does to a layer's names and types goes to findings as the layer is made;
    /// what it does to a value joins the findings of the value's entity.
    Output(GDALDriver& driver, const OutputFormat& format, const std::string& path,
           OGRSpatialReference* srs, const std::string& drawing, Findings& findings);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    bool Create(std::string& error);
    /// The output layer of a GIS layer, made on first use.
    OutputLayer* LayerOf(const GisLayerRule& gis, std::string& error);
    bool Write(OutputLayer& out, const GisLayerRule& gis, const DrawingEntity& entity,
               Verdict& verdict, std::string& error);
    bool Close(std::string& error);

  private:
    bool Begin(std::string& error);
    bool Commit(std::string& error);
    void CompareFields(const GisLayerRule& gis, OutputLayer& out);

    GDALDriver& m_driver;
    const OutputFormat& m_format;
    std::string m_path;
    OGRSpatialReference* m_srs;
    std::string m_drawing;
    GDALDatasetUniquePtr m_dataset;
    /// One dataset per layer, for a folder.
    std::vector<GDALDatasetUniquePtr> m_files;
    bool m_transactions = false;
    bool m_inTransaction = false;
    std::map<std::string, OutputLayer> m_layers;
    Findings& m_findings;
};

}  // namespace cadxmlcfg::tools::drawing
