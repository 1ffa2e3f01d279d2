#pragma once

// An entity judged by the standard: what the check reports and what the export writes come
// from the same judgement, whatever gave the entity's facts (a drawing read by GDAL, a host).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <cadxmlcfg/cad/EntDef.h>
#include <cadxmlcfg/cad/LayerDef.h>
#include <cadxmlcfg/gis/CADtoGISDef.h>
#include <ogr_core.h>

#include <cadxmlcfg/tools/Drawing.h>
#include "tools/drawing/Entity.h"
#include "tools/drawing/Fields.h"

class OGRGeometry;

namespace cadxmlcfg::tools::drawing {

/// A GIS layer of the standard, with the fields of its attribute set in order.
struct GisLayerRule {
    std::string code;
    std::string name;   ///< LayerName: the name of the output layer
    int layerType = 0;  ///< 1 points, 2 lines, 3 polygons; any other takes any geometry
    bool hasExtent = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::vector<FieldRule> fields;
};

/// What the standard says about one entity code.
struct CodeRule {
    CEntDef::EntItem entity;
    bool layerDefined = false;  ///< the entity's LayerID names a layer of the standard
    CLayerDef::LayerItem layer;
    bool mapped = false;  ///< CADtoGISDef.xml has a mapping for the code
    std::string gisLayerCode;
    const GisLayerRule* gis = nullptr;  ///< the mapping's GIS layer, when the standard has it
    std::vector<CCADtoGISDef::AttrItem> pairs;
};

/// The standard's answers for a drawing, asked once per code, block and layer name.
class StandardView {
  public:
    explicit StandardView(cadxmlcfg::Standard& standard);

    /// Loads the five definitions a drawing is judged by; false with the reason when one
    /// does not load.
    bool Ready(std::string& error);

    /// The code's rule, or nullptr when CADEntSet.xml does not define it.
    const CodeRule* Code(const std::string& code);
    /// The code of the first entity whose Ent names the block (letter case ignored), or "".
    std::string CodeOfBlock(const std::string& block);
    /// The standard's layer of a drawing layer: by LayerName, else by LayerID (letter case
    /// ignored), or nullptr.
    const CLayerDef::LayerItem* Layer(const std::string& drawingLayer);
    /// The GIS layer of that code, or nullptr.
    const GisLayerRule* GisLayer(const std::string& code);
    /// The GIS layer codes in the standard's order.
    std::vector<std::string> GisLayerCodes();
    /// What the drawing features cannot use as the standard writes it (a value the
    /// descriptions do not know, a default its field refuses, an empty range or extent), each
    /// record's once, met since the last call.
    std::vector<std::string> TakeNotes();

  private:
    /// What a standard's layer says that the drawing features cannot use, once a layer.
    void NoteLayer(const CLayerDef::LayerItem& layer);
    void Note(const std::string& record, std::string message);

    std::vector<std::string> m_notes;
    std::set<std::string> m_noted;
    cadxmlcfg::Standard& m_standard;
    std::map<std::string, std::unique_ptr<CodeRule>> m_codes;
    std::map<std::string, std::unique_ptr<CLayerDef::LayerItem>> m_layers;
    std::map<std::string, std::unique_ptr<GisLayerRule>> m_gisLayers;
    bool m_blocksRead = false;
    std::vector<std::pair<std::string, std::string>> m_blocks;  // Ent, Code
};

/// What became of one entity.
struct Verdict {
    std::vector<DrawingDiagnostic> findings;
    /// The code it was judged by: its own, else its block's; empty when none.
    std::string code;
    bool layerDefined = false;
    const CodeRule* rule = nullptr;
    /// The GIS layer the entity is meant for, and whether it can go there: its geometry as
    /// that layer's type, the text of each field (set[i] false for a null).
    const GisLayerRule* target = nullptr;
    bool exportable = false;
    std::unique_ptr<OGRGeometry> geometry;
    std::vector<std::string> values;
    std::vector<bool> set;

    Verdict();
    ~Verdict();
    Verdict(Verdict&&) noexcept;
    Verdict& operator=(Verdict&&) noexcept;
};

/// The judgement of a drawing's entities, one at a time, by the standard: the drawing's layers
/// first, then each entity, then the layers the standard lacks.
class Judgement {
  public:
    Judgement(StandardView& view, CodeConvention convention, std::string drawing);

    /// The drawing's layers (replacing those before): a name that did not decode, a colour or
    /// line type that is not the standard layer's, then what of the standard they met first.
    std::vector<DrawingDiagnostic> Layers(std::vector<DrawingLayer> layers);
    /// Judges an entity; its figure is its geometry, else the one of its coordinates.
    void Entity(const DrawingEntity& entity, Verdict& verdict);
    /// The layers the entities so far are on and the standard lacks, each once with the count
    /// of its entities, in the order they were met.
    std::vector<DrawingDiagnostic> UndefinedLayers() const;

    StandardView& View() { return m_view; }
    const std::string& Drawing() const { return m_drawing; }

  private:
    void Judged(const DrawingEntity& entity, const OGRGeometry* geometry, Verdict& verdict);

    StandardView& m_view;
    CodeConvention m_convention;
    std::string m_drawing;
    std::vector<DrawingLayer> m_layers;
    std::vector<std::pair<std::string, std::size_t>> m_undefined;
    std::map<std::string, std::size_t> m_undefinedAt;
};

/// Whether the geometry is a line that is open, or lines whose open parts do not join into
/// rings; false for anything else.
bool OpenFigure(const OGRGeometry* geometry);

/// The geometry a GIS layer of that LayerType receives, by GDAL's name of it in the
/// descriptions; wkbUnknown for a type that takes any geometry.
OGRwkbGeometryType GisGeometry(int layerType);

/// A finding of a rule, with the rule's severity.
DrawingDiagnostic Finding(const std::string& rule, const std::string& drawing,
                          const std::string& handle, const std::string& layer,
                          const std::string& message);

}  // namespace cadxmlcfg::tools::drawing
