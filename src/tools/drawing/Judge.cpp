/*
 * Judges a drawing's layers and entities against the CAD-to-GIS standard, and works out for an
 * entity what goes to the GIS: its code, target layer, 2D geometry and field values. StandardView
 * looks records up on demand, caches codes, layers and GIS layers, and queues notes on odd values
 * in the standard itself; Judgement drains those notes into findings. Call Layers first, since
 * entities that follow their layer's colour or line type are judged by the layer table it stores;
 * then Entity for each entity, and UndefinedLayers last, as it reports the counts gathered by
 * Entity. A verdict points into the view's caches, so the view must outlive it.
 */
#include "tools/drawing/Judge.h"

#include <cpl_string.h>
#include <ogr_geometry.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/facade/Standard.h>

#include "tools/drawing/Values.h"

namespace cadxmlcfg::tools::drawing {

namespace {

// Names from the drawing and from the standard are compared without regard to case, as EQUAL does:
// "kzd" matches "KZD".
bool Same(const std::string& a, const std::string& b) { return EQUAL(a.c_str(), b.c_str()); }

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

using cadxmlcfg::ValueDescription;
using Follows = cadxmlcfg::ValueTerm::Follows;

// "'Interger', which is not a GIS field type the drawing features know: the export ..."
std::string NotKnown(const std::string& value, const ValueDescription& values) {
    // The null test on otherwise matters: adding a null char pointer to a std::string is undefined
    // behaviour.
    return Quote(value) + ", which is not " + values.what +
           " the drawing features know: " + (values.otherwise ? values.otherwise : "") +
           " (cadcfg check says what to write)";
}

// Millimetres for coordinates of a size that maps have, else six digits (1e+308).
std::string Number(double v) {
    // NaN and the infinities are spelled out here because printf's text for them differs between C
    // libraries, and the zero stripping below expects a decimal point.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buffer[64];
    // From 1e15 up, "%.3f" would print long runs of digits, and 1e308 would not fit the buffer.
    if (std::fabs(v) >= 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.6g", v);
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    // "%.3f" always leaves a point, which stops the stripping: 100.000 becomes "100." and then
    // "100", never "1"; 12.500 becomes "12.5".
    std::string s = buffer;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // A small negative such as -0.0001 prints as "-0.000" and is stripped to "-0", so the sign is
    // dropped here.
    return s == "-0" ? "0" : s;
}

bool Finite(double x, double y, double z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// Whether every coordinate of the geometry is a number (not NaN, not infinite).
bool FiniteCoordinates(const OGRGeometry* geometry) {
    // Null and empty geometries hold no coordinate that could be wrong, so they pass; whether a
    // geometry is needed at all is decided later, by AsLayerType.
    if (!geometry || geometry->IsEmpty()) return true;
    // Flattening removes the Z and M flags, so that one comparison covers the 2D and 3D variants
    // of a type.
    const OGRwkbGeometryType type = wkbFlatten(geometry->getGeometryType());
    if (type == wkbPoint) {
        const OGRPoint* p = geometry->toPoint();
        return Finite(p->getX(), p->getY(), p->getZ());
    }
    // Multipoints, multilines and multipolygons are subclasses of the collection, so this branch
    // recurses into them too.
    if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
        for (const OGRGeometry* part : *geometry->toGeometryCollection())
            if (!FiniteCoordinates(part)) return false;
        return true;
    }
    // Polygon is a subclass of CurvePolygon; the loop visits the outer ring and the holes alike.
    if (OGR_GT_IsSubClassOf(type, wkbCurvePolygon)) {
        for (const OGRCurve* ring : *geometry->toCurvePolygon())
            if (!FiniteCoordinates(ring)) return false;
        return true;
    }
    if (OGR_GT_IsSubClassOf(type, wkbPolyhedralSurface)) {
        const OGRPolyhedralSurface* surface = geometry->toPolyhedralSurface();
        for (int i = 0; i < surface->getNumGeometries(); ++i)
            if (!FiniteCoordinates(surface->getGeometryRef(i))) return false;
        return true;
    }
    // Must come before the wkbCurve test: a compound curve is a curve as well, but not an
    // OGRSimpleCurve, so the cast below would fail and its parts would pass unread.
    if (type == wkbCompoundCurve) {
        for (const OGRCurve* curve : *geometry->toCompoundCurve())
            if (!FiniteCoordinates(curve)) return false;
        return true;
    }
    if (OGR_GT_IsSubClassOf(type, wkbCurve)) {
        // OGRSimpleCurve is the base of line strings and circular strings, the curves that store
        // their own points.
        const OGRSimpleCurve* curve = dynamic_cast<const OGRSimpleCurve*>(geometry);
        if (!curve) return true;
        for (int i = 0; i < curve->getNumPoints(); ++i)
            if (!Finite(curve->getX(i), curve->getY(i), curve->getZ(i))) return false;
        return true;
    }
    return true;
}

// "code 310101 (一般房屋)"
std::string CodeName(const CodeRule& rule) {
    std::string out = "code " + rule.entity.Code.str();
    if (!rule.entity.Des.IsEmpty()) out += " (" + rule.entity.Des.str() + ")";
    return out;
}

// "控制点 (KZD)"
std::string LayerName(const CLayerDef::LayerItem& layer) {
    return layer.LayerName.str() + " (" + layer.LayerID.str() + ")";
}

std::string ColourName(unsigned rgb) {
    // Exactly "#rrggbb" and its terminator; the mask below keeps the number to six digits.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06x", rgb & 0xffffffu);
    // A ColourNumber of 0 is taken to mean that the RGB value has no colour number, and the text
    // then says "true colour".
    const int number = ColourNumber(rgb);
    return number ? "colour " + std::to_string(number) + " (" + hex + ")"
                  : std::string("true colour ") + hex;
}

// Exact comparison without tolerance, and Z is ignored: ends that differ in height alone still
// meet.
bool SamePoint(const OGRPoint& a, const OGRPoint& b) {
    return a.getX() == b.getX() && a.getY() == b.getY();
}

// Four points are the least a ring can have, a triangle with its first point repeated; a line that
// goes out and back over three points is not closed.
bool ClosedLine(const OGRLineString& line) {
    if (line.getNumPoints() < 4) return false;
    OGRPoint first, last;
    line.StartPoint(&first);
    line.EndPoint(&last);
    return SamePoint(first, last);
}

}  // namespace

// Only line strings and multi line strings can be open; for a null geometry or another type the
// answer is false, so a point never fails a rule that asks for closure.
bool OpenFigure(const OGRGeometry* geometry) {
    if (!geometry) return false;
    switch (wkbFlatten(geometry->getGeometryType())) {
        case wkbLineString:
            return !ClosedLine(*geometry->toLineString());
        case wkbMultiLineString: {
            // Closed when its open parts join into rings (the segments of a closed MLINE): each
            // end of a part is the end of another.
            std::map<std::pair<double, double>, int> ends;
            for (const OGRLineString* part : *geometry->toMultiLineString()) {
                // A part that is a ring by itself needs no partner and adds no ends to the count.
                if (ClosedLine(*part)) continue;
                if (part->getNumPoints() < 2) return true;
                const int last = part->getNumPoints() - 1;
                // Counts how many part ends fall on each point. The four sides of a square give
                // each corner 2, which is closed; without one side, two corners have 1 and the
                // figure is open.
                ++ends[{part->getX(0), part->getY(0)}];
                ++ends[{part->getX(last), part->getY(last)}];
            }
            // The test is for an even count, not for exactly 2, so two rings that touch at a
            // corner (count 4) still pass.
            for (const auto& [point, count] : ends)
                if (count % 2 != 0) return true;
            return false;
        }
        default:
            return false;
    }
}

namespace {

// The geometry as the GIS layer's type, or nullptr when it cannot be.
std::unique_ptr<OGRGeometry> AsLayerType(const OGRGeometry* geometry, int layerType) {
    if (!geometry || geometry->IsEmpty()) return nullptr;
    const OGRwkbGeometryType type = wkbFlatten(geometry->getGeometryType());
    const OGRGeometry* single = geometry;
    // A collection of one part is judged as that part, so a multi line string with one line can go
    // to a line layer. With several parts the result is nullptr, even when the parts join into a
    // ring that OpenFigure accepts.
    if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
        const OGRGeometryCollection* parts = geometry->toGeometryCollection();
        if (parts->getNumGeometries() != 1) return nullptr;
        single = parts->getGeometryRef(0);
    }
    const OGRwkbGeometryType singleType = wkbFlatten(single->getGeometryType());
    std::unique_ptr<OGRGeometry> out;
    // The conversions are few: a single part of the wanted type is copied, and a closed line
    // becomes a polygon. A polygon is not turned into a line, nor an open line into an area; out
    // then stays null.
    switch (GisGeometry(layerType)) {
        case wkbPoint:
            if (singleType == wkbPoint) out.reset(single->clone());
            break;
        case wkbLineString:
            if (singleType == wkbLineString) out.reset(single->clone());
            break;
        case wkbPolygon:
            if (singleType == wkbPolygon) {
                out.reset(single->clone());
            } else if (singleType == wkbLineString && ClosedLine(*single->toLineString())) {
                auto polygon = std::make_unique<OGRPolygon>();
                auto ring = std::make_unique<OGRLinearRing>();
                ring->addSubLineString(single->toLineString());
                // addRingDirectly takes ownership of the ring, hence the release.
                polygon->addRingDirectly(ring.release());
                out = std::move(polygon);
            }
            break;
        default:
            // Reached for a layer type without a known geometry (wkbUnknown) or of another kind.
            // It copies the geometry as given, not the part taken out of a collection.
            out.reset(geometry->clone());
            break;
    }
    // Z is dropped from the copy; the entity's own geometry is left as it was.
    if (out) out->flattenTo2D();
    return out;
}

std::string LayerTypeName(int layerType) {
    const cadxmlcfg::ValueTerm* term =
        ValuesOf("gis-layers", "LayerType").Term(std::to_string(layerType));
    // Falls back to "a geometry" when the descriptions have no term or no label for the number, so
    // the message still reads as a sentence.
    return term && term->label ? std::string("a ") + term->label : std::string("a geometry");
}

std::string GisName(const GisLayerRule& gis) { return gis.name + " (" + gis.code + ")"; }

}  // namespace

// Maps a LayerType number to a GDAL type through the descriptions' term for it. A number without a
// term, or a term without a GDAL name, gives wkbUnknown, which AsLayerType treats as a layer that
// takes the geometry as it is.
OGRwkbGeometryType GisGeometry(int layerType) {
    static const ValueDescription& types = ValuesOf("gis-layers", "LayerType");
    const cadxmlcfg::ValueTerm* term = types.Term(std::to_string(layerType));
    return term && term->gdal ? wkbFlatten(OGRFromOGCGeomType(term->gdal)) : wkbUnknown;
}

// Takes the severity from the rule's name, so callers never choose one. The line is not filled in
// here; callers that know it set it on the result.
DrawingDiagnostic Finding(const std::string& rule, const std::string& drawing,
                          const std::string& handle, const std::string& layer,
                          const std::string& message) {
    DrawingDiagnostic d;
    d.file = drawing;
    d.severity = RuleSeverity(rule);
    d.rule = rule;
    d.message = message;
    d.handle = handle;
    d.layer = layer;
    return d;
}

// Defined here, where ogr_geometry.h makes OGRGeometry a complete type, which destroying the
// geometry held by a verdict requires.
Verdict::Verdict() = default;
Verdict::~Verdict() = default;
Verdict::Verdict(Verdict&&) noexcept = default;
Verdict& Verdict::operator=(Verdict&&) noexcept = default;

StandardView::StandardView(cadxmlcfg::Standard& standard) : m_standard(standard) {}

// Loads the files that the lookups below depend on, and stops at the first that fails. error is
// written on failure alone; a name without a description is passed over.
bool StandardView::Ready(std::string& error) {
    for (const char* name : {"layers", "entities", "cad-to-gis", "gis-layers", "gis-attrs"}) {
        const cadxmlcfg::FileDescription* file = cadxmlcfg::FindDescription(name);
        if (!file) continue;
        const cadxmlcfg::Standard::LoadState state = m_standard.Load(*file);
        if (state.loaded) continue;
        error = "the standard's " + std::string(file->fileName) + " did not load (" +
                state.path.str() + ": " + state.message + ")";
        return false;
    }
    return true;
}

// Gathers everything the standard says about one entity code: its entry, its layer, its mapping
// and its GIS layer. An unknown code is cached as null, so it is searched for once. The result
// stays at its address when the map grows, because the map holds pointers to the rules.
const CodeRule* StandardView::Code(const std::string& code) {
    auto found = m_codes.find(code);
    if (found != m_codes.end()) return found->second.get();
    std::unique_ptr<CodeRule> rule = std::make_unique<CodeRule>();
    if (!m_standard.EntDef().getEntItemByCode(CComString(code), rule->entity)) rule.reset();
    if (rule) {
        // The layer is looked up by the entry's LayerID; without a match the rule stands, but
        // Judged then skips the checks of layer, colour and line type.
        rule->layerDefined =
            m_standard.getLayerDefByCode(CString(rule->entity.LayerID), rule->layer) != 0;
        CCADtoGISDef::CADToGISLayerItem mapping;
        if (m_standard.CADtoGISDef().getCADToGISLayerItem(CComString(code), mapping)) {
            // mapped is set before the GIS layer is looked up, so mapped with a null gis means a
            // mapping to a layer that is not defined. Judged words its finding by that difference.
            rule->mapped = true;
            rule->gisLayerCode = mapping.GISLayerCode.str();
            rule->pairs = mapping.Attributes;
            rule->gis = GisLayer(rule->gisLayerCode);
            // One nature attribute is expected. With two or more, Judged puts the entity code into
            // each of their fields, so the note names the first and the last of them.
            std::vector<std::string> natures;
            for (const CCADtoGISDef::AttrItem& p : rule->pairs)
                if (p.IsNatrueAttr) natures.push_back(p.GISAttCode.str());
            if (natures.size() > 1)
                Note("mapping " + code + " IsNatrueAttr",
                     "the mapping of code " + code + " (CADtoGISDef.xml) marks " +
                         std::to_string(natures.size()) +
                         " attribute pairs as its nature attribute (IsNatrueAttr), GIS fields " +
                         natures.front() + " and " + natures.back() +
                         ": the export writes the entity code into each and reads none of their "
                         "CAD attributes");
        }
        const CEntDef::EntItem& ent = rule->entity;
        const std::string name = "entity code " + ent.Code.str() + " (CADEntSet.xml)";
        const ValueDescription& types = ValuesOf("entities", "EntType");
        // Blank items in the list are passed over; any other must be a known term.
        for (const CComString& item : ent.EntType)
            if (!Trimmed(item.str()).empty() && !types.Knows(item.str()))
                Note("entity " + code + " EntType",
                     name + " gives EntType item " + NotKnown(item.str(), types));
        const ValueDescription& colours = ValuesOf("entities", "ColorIndex");
        if (!colours.Knows(std::to_string(ent.ColorIndex)))
            Note("entity " + code + " ColorIndex",
                 name + " gives ColorIndex " + NotKnown(std::to_string(ent.ColorIndex), colours));
        // The code's own layer is checked here as well, since the drawing may have no layer that
        // leads to it. Note keeps the message from appearing twice.
        if (rule->layerDefined) NoteLayer(rule->layer);
    }
    return (m_codes[code] = std::move(rule)).get();
}

// Finds the code whose Ent names the block. The first entry in the standard's order wins when
// several share a name, and an empty string means that none matches.
std::string StandardView::CodeOfBlock(const std::string& block) {
    // A flag rather than a test for an empty list: a standard in which no entry has an Ent would
    // otherwise be read again for each block.
    if (!m_blocksRead) {
        m_blocksRead = true;
        for (const CEntDef::EntItem& item : m_standard.EntDef().Items())
            if (!item.Ent.IsEmpty()) m_blocks.emplace_back(item.Ent.str(), item.Code.str());
    }
    for (const auto& [ent, code] : m_blocks)
        if (Same(ent, block)) return code;
    return std::string();
}

// Matches a drawing layer by name first and by ID second, so when one layer's name equals
// another's ID, the name wins. Misses are cached as null, and the key is the spelling used in the
// drawing.
const CLayerDef::LayerItem* StandardView::Layer(const std::string& drawingLayer) {
    auto found = m_layers.find(drawingLayer);
    if (found != m_layers.end()) return found->second.get();
    auto layer = std::make_unique<CLayerDef::LayerItem>();
    if (!m_standard.getLayerDefByName(CString(drawingLayer), *layer) &&
        !m_standard.getLayerDefByCode(CString(drawingLayer), *layer))
        layer.reset();
    if (layer) NoteLayer(*layer);
    return (m_layers[drawingLayer] = std::move(layer)).get();
}

// Builds the rule of a GIS layer with its fields and checks the standard's own values on the way.
// Since the result is cached, null included, this work is done once per code.
const GisLayerRule* StandardView::GisLayer(const std::string& code) {
    auto found = m_gisLayers.find(code);
    if (found != m_gisLayers.end()) return found->second.get();
    std::unique_ptr<GisLayerRule> rule;
    CGisLayerDef::LayerItem layer;
    if (m_standard.getGisLayerDef(CString(code), layer)) {
        rule = std::make_unique<GisLayerRule>();
        rule->code = layer.Code.str();
        rule->name = layer.LayerName.IsEmpty() ? rule->code : layer.LayerName.str();
        rule->layerType = layer.LayerType;
        // Both axes must have a minimum below the maximum. All zeros count as no extent given and
        // pass silently; (500, 0)-(100, 900) also gives no extent, but is noted below.
        rule->hasExtent = layer.MinX < layer.MaxX && layer.MinY < layer.MaxY;
        rule->minX = layer.MinX;
        rule->minY = layer.MinY;
        rule->maxX = layer.MaxX;
        rule->maxY = layer.MaxY;
        std::vector<CGisEntAttrDef::AttrItem> items;
        m_standard.getGisLayerAttrDef(CString(code), items);
        const std::string name = "GIS layer " + GisName(*rule) + " (GISLayerDef.xml)";
        if ((layer.MinX != 0 || layer.MinY != 0 || layer.MaxX != 0 || layer.MaxY != 0) &&
            !rule->hasExtent)
            Note("GIS layer " + code + " extent",
                 name + " has an empty extent, (" + Number(layer.MinX) + ", " + Number(layer.MinY) +
                     ")-(" + Number(layer.MaxX) + ", " + Number(layer.MaxY) +
                     "): the drawing check tests no coordinates against it");
        const ValueDescription& types = ValuesOf("gis-attrs", "DataType");
        for (const CGisEntAttrDef::AttrItem& item : items) {
            // The order of fields matters: the values and set lists of a verdict use the same
            // indexes.
            rule->fields.push_back(MakeFieldRule(item));
            // The reference holds only until the next push_back, which may move the vector's
            // elements.
            const FieldRule& f = rule->fields.back();
            const std::string field = "GIS field " + rule->name + "." + f.code + " (GISAttDef.xml)";
            const std::string record = "GIS field " + code + "." + f.code;
            if (!Trimmed(f.dataType).empty() && !types.Knows(f.dataType))
                Note(record + " DataType", field + " has DataType " + NotKnown(f.dataType, types));
            // With minimum 10 and maximum 5 no number can satisfy both bounds, so each entity
            // would be refused; the note points to the standard as the cause.
            if (f.domain.range && f.domain.min > f.domain.max)
                Note(record + " Domain", field + " has Domain " + Quote(item.Domain.str()) +
                                             ", a range whose minimum is above its maximum: the "
                                             "drawing check refuses every value");
            std::string why;
            // There is a default text, yet the field was built without a default. Judge is run
            // again just for its reason in why; its result is not needed.
            if (!Trimmed(f.defaultValue).empty() && !f.hasDefault) {
                Judge(f, f.defaultValue, why);
                Note(record + " DefaultValue",
                     field + " has DefaultValue " + Quote(f.defaultValue) +
                         ", which its own field refuses (" + why +
                         "): the export creates the field without a default and gives an entity "
                         "without a value none");
            }
        }
    }
    return (m_gisLayers[code] = std::move(rule)).get();
}

// The record key decides whether something was noted before, not the message. TakeNotes empties
// m_notes but leaves m_noted, so a record is noted once in the life of the view, even after its
// note was taken.
void StandardView::Note(const std::string& record, std::string message) {
    if (m_noted.insert(record).second) m_notes.push_back(std::move(message));
}

void StandardView::NoteLayer(const CLayerDef::LayerItem& layer) {
    const ValueDescription& colours = ValuesOf("layers", "Color");
    // An absent Color reads as its default: no value given.
    const cadxmlcfg::FieldDescription* field = cadxmlcfg::FindDescription("layers")->Field("Color");
    // A Color written out with the default's value cannot be told from an absent one, so neither
    // is noted.
    const bool given = !field || layer.Color != CComString(field->defaultText).GetInteger();
    if (given && !colours.Knows(std::to_string(layer.Color)))
        Note("layer " + layer.LayerID.str() + " Color",
             "layer " + LayerName(layer) + " (CADLayerSet.xml) has Color " +
                 NotKnown(std::to_string(layer.Color), colours));
}

// Hands over the waiting notes and leaves the list empty, so whoever asks first reports them.
std::vector<std::string> StandardView::TakeNotes() { return std::exchange(m_notes, {}); }

std::vector<std::string> StandardView::GisLayerCodes() {
    _StringVectorImpl<CComString> codes;
    m_standard.GisLayerDef().getAllLayerID(codes);
    std::vector<std::string> out;
    for (const CComString& c : codes) out.push_back(c.str());
    return out;
}

Judgement::Judgement(StandardView& view, CodeConvention convention, std::string drawing)
    : m_view(view), m_convention(std::move(convention)), m_drawing(std::move(drawing)) {}

void Judgement::Entity(const DrawingEntity& entity, Verdict& verdict) {
    // Clears what an earlier entity left, so that one Verdict can be used for many calls.
    verdict = Verdict();
    std::unique_ptr<OGRGeometry> figure;
    // Without a geometry of its own the entity is judged by what Figure returns. That object lives
    // only for this call, which is enough because AsLayerType stores a copy in the verdict.
    if (!entity.geometry) figure = Figure(entity);
    Judged(entity, entity.geometry ? entity.geometry.get() : figure.get(), verdict);
    // What of the standard this entity was the first to meet.
    for (const std::string& message : m_view.TakeNotes())
        verdict.findings.push_back(
            Finding("standard-value", m_drawing, entity.handle, entity.layer, message));
    if (!verdict.layerDefined) {
        // m_undefined keeps the layers in the order they were met, and m_undefinedAt maps a name
        // to its index there. The size passed in is the index the new entry gets on the next line.
        auto [at, added] = m_undefinedAt.emplace(entity.layer, m_undefined.size());
        if (added) m_undefined.emplace_back(entity.layer, 0);
        ++m_undefined[at->second].second;
    }
}

// Gives one finding per undefined layer with its number of entities, instead of one per entity. An
// undefined layer without entities is not listed.
std::vector<DrawingDiagnostic> Judgement::UndefinedLayers() const {
    std::vector<DrawingDiagnostic> out;
    for (const auto& [name, count] : m_undefined) {
        out.push_back(Finding(
            "undefined-layer", m_drawing, "", name,
            "layer \"" + name + "\" is not in CADLayerSet.xml (by LayerName or LayerID); " +
                std::to_string(count) + (count == 1 ? " entity is" : " entities are") + " on it"));
        // The layer's entry in the layer table, where it has one.
        if (const DrawingLayer* layer = FindLayer(m_layers, name)) out.back().line = layer->line;
    }
    return out;
}

// Runs the checks in order of dependence and returns early when there is nothing further to
// compare with: no code, a code the standard lacks, or no GIS layer. After such a return target
// and geometry stay unset. Findings do not stop the later checks, and few of them affect
// exportable.
void Judgement::Judged(const DrawingEntity& entity, const OGRGeometry* geometry, Verdict& verdict) {
    StandardView& view = m_view;
    const std::string& drawing = m_drawing;
    // One finding per rule and entity: a rule's second fault joins its first.
    auto report = [&](const char* rule, const std::string& message) {
        // Two fields that refuse their values for their type thus give one "attribute-type"
        // finding, with the messages joined by "; ".
        for (DrawingDiagnostic& d : verdict.findings) {
            if (d.rule != rule) continue;
            d.message += "; " + message;
            return;
        }
        verdict.findings.push_back(Finding(rule, drawing, entity.handle, entity.layer, message));
        verdict.findings.back().line = entity.line;
    };
    const CLayerDef::LayerItem* onLayer = view.Layer(entity.layer);
    verdict.layerDefined = onLayer != nullptr;
    const std::string what = entity.entityType.empty() ? "entity" : entity.entityType;

    if (!entity.undecodable.empty())
        report("undecodable-text", "this " + what + "'s " + entity.undecodable);
    // The facts' own coordinates too: GDAL takes a point with a coordinate that is no number
    // for an empty one.
    bool finite = FiniteCoordinates(geometry);
    for (const Point& p : entity.coordinates) finite = finite && Finite(p.x, p.y, p.z);
    if (!finite)
        report("invalid-coordinates",
               "this " + what +
                   " has a coordinate that is no number (NaN or infinite): it stays out of the "
                   "GIS");

    // A code on the entity itself takes precedence; the block name is consulted only when there is
    // none.
    verdict.code = entity.code;
    if (verdict.code.empty() && !entity.blockName.empty())
        verdict.code = view.CodeOfBlock(entity.blockName);
    if (verdict.code.empty()) {
        std::string why = "no entity code: no extended data of " + m_convention.xdataApp;
        if (!entity.blockName.empty())
            why += ", and no Ent of CADEntSet.xml names its block " + Quote(entity.blockName);
        report("no-code", why + " (this " + what + ")");
        return;
    }
    const CodeRule* rule = view.Code(verdict.code);
    if (!rule) {
        report("undefined-code", "entity code " + Quote(verdict.code) +
                                     " is not in CADEntSet.xml (this " + entity.entityType + ")");
        return;
    }
    verdict.rule = rule;
    const CEntDef::EntItem& ent = rule->entity;

    // Stays false when either layer is missing from the standard. There is then no "wrong-layer"
    // finding, as nothing can be compared, and colour and line type are not judged.
    bool onItsLayer = false;
    if (onLayer && rule->layerDefined) {
        onItsLayer = Same(onLayer->LayerID.str(), ent.LayerID.str());
        if (!onItsLayer)
            report("wrong-layer", CodeName(*rule) + " belongs on layer " + LayerName(rule->layer) +
                                      ", not on " + LayerName(*onLayer));
    }

    // typeFault and openFault are kept to hold back "geometry-mismatch" further down, which would
    // report the same cause a second time.
    bool typeFault = false;
    if (!ent.EntType.empty()) {
        bool listed = false;
        std::string types;
        for (const CComString& t : ent.EntType) {
            // The loop goes on after a match, because types must list each allowed type for the
            // message.
            listed = listed || Same(Trimmed(t.str()), entity.entityType);
            types += (types.empty() ? "" : "|") + t.str();
        }
        if (!listed) {
            typeFault = true;
            report("wrong-entity-type",
                   CodeName(*rule) + " is drawn as " + types + "; this is " +
                       (entity.entityType.empty() ? "another entity" : "a " + entity.entityType));
        }
    }

    bool openFault = false;
    if (ent.IsClose && OpenFigure(geometry)) {
        openFault = true;
        report("open-figure", CodeName(*rule) + " asks for a closed figure (IsClose); this " +
                                  entity.entityType + " is open");
    }

    // Colour and line type, judged once the entity is on its layer: a colour or line type that
    // the descriptions say follows the layer is the standard's layer's.
    const DrawingLayer* drawnLayer = FindLayer(m_layers, entity.layer);
    if (onItsLayer) {
        static const ValueDescription& colours = ValuesOf("entities", "ColorIndex");
        static const ValueDescription& layerColours = ValuesOf("layers", "Color");
        // When the code's ColorIndex follows the layer, the expected colour is the Color of the
        // standard's layer and is looked up in the layers' palette: with a layer Color of 3,
        // colour 3 is expected.
        const bool colourByLayer =
            FollowsOf(colours, std::to_string(ent.ColorIndex), Follows::Layer);
        const int expected = colourByLayer ? rule->layer.Color : ent.ColorIndex;
        const ValueDescription& palette = colourByLayer ? layerColours : colours;
        // The colour as drawn, rendered: its own, else its layer's for one by layer.
        unsigned rgb = entity.rgb & 0xffffffu;
        std::string unknown = entity.colourUnknown;
        if (!entity.trueColour && unknown.empty()) {
            // For 256 LayerColour replaces rgb with the layer's colour. For 0 and numbers out of
            // range, unknown is set, and rgb is then not used.
            rgb = ColourRgb(entity.colour);
            if (entity.colour == 256 && !(drawnLayer && LayerColour(*drawnLayer, rgb)))
                unknown = "it is ByLayer, and the layer table gives its layer no colour";
            else if (entity.colour == 0)
                unknown = "it is ByBlock, outside any block";
            else if (entity.colour < 0 || entity.colour > 256)
                unknown = "its colour number " + std::to_string(entity.colour) + " is no colour";
        }
        const bool hasColour = entity.trueColour || unknown.empty();
        unsigned layerRgb = 0;
        // An expected number that is no palette colour gives neither of the two findings: there is
        // no colour to compare with.
        if (!hasColour && PaletteColour(palette, expected)) {
            report("unread-property", "the colour of this " + what + " is not known (" + unknown +
                                          "): " + CodeName(*rule) + "'s colour " +
                                          std::to_string(expected) + " is not judged");
        } else if (hasColour && PaletteColour(palette, expected) && rgb != ColourRgb(expected)) {
            // A layer of the wrong colour is reported once, for the layer.
            const bool layersFault = colourByLayer && drawnLayer &&
                                     LayerColour(*drawnLayer, layerRgb) && layerRgb == rgb;
            // Suppose the standard's layer has colour 3 and the drawing's layer colour 1. An
            // entity that follows the layer is not reported, as Layers already gave
            // "layer-colour"; an entity on that layer with its own colour 5 is.
            if (!layersFault)
                report("wrong-colour", ColourName(rgb) + "; " + CodeName(*rule) +
                                           " asks for colour " + std::to_string(expected) +
                                           (colourByLayer ? " (its layer's)" : ""));
        }
        static const ValueDescription& lineTypes = ValuesOf("entities", "LineType");
        const auto byBlock = [&](const std::string& type) {
            return FollowsOf(lineTypes, type, Follows::Block);
        };
        // A code without a LineType is treated like one that names the layer's.
        const bool typeByLayer =
            ent.LineType.IsEmpty() || FollowsOf(lineTypes, ent.LineType.str(), Follows::Layer);
        const std::string wanted = typeByLayer ? rule->layer.LineType.str() : ent.LineType.str();
        const bool followsLayer =
            entity.lineType.empty() || FollowsOf(lineTypes, entity.lineType, Follows::Layer);
        // Empty when the entity follows a layer that the table lacks or lists without a line type;
        // the check below reports that as not known rather than as wrong.
        const std::string drawn =
            followsLayer ? (drawnLayer ? drawnLayer->lineType : std::string()) : entity.lineType;
        // When both the code and the entity follow the layer, there is nothing of the entity's own
        // to judge: Layers compares the line types of the two layers.
        if (!wanted.empty() && drawn.empty() && !(typeByLayer && followsLayer))
            report("unread-property", "the line type of this " + what +
                                          " is not known (it follows its layer, which the "
                                          "drawing's layer table does not give): " +
                                          CodeName(*rule) + "'s " + wanted + " is not judged");
        // Outside a block, ByBlock names no line type.
        if (!wanted.empty() && !byBlock(wanted) && byBlock(drawn))
            report("unread-property", "the line type of this " + what +
                                          " is not known (it is ByBlock, outside any block): " +
                                          CodeName(*rule) + "'s " + wanted + " is not judged");
        // Reached with both line types known. A code that asks for ByBlock accepts any line type,
        // since ByBlock names none to compare with.
        if (!wanted.empty() && !drawn.empty() && !byBlock(wanted) && !byBlock(drawn) &&
            !(typeByLayer && followsLayer) && !Same(wanted, drawn))
            report("wrong-linetype", "line type " + drawn + (followsLayer ? " (its layer's)" : "") +
                                         "; " + CodeName(*rule) + " asks for " + wanted +
                                         (typeByLayer ? " (its layer's)" : ""));
    }

    if (!rule->mapped || !rule->gis) {
        report(
            "unmapped-code",
            rule->mapped
                ? CodeName(*rule) + " is mapped to GIS layer " + Quote(rule->gisLayerCode) +
                      ", which GISLayerDef.xml does not define: it stays out of the GIS"
                : CodeName(*rule) + " has no mapping in CADtoGISDef.xml: it stays out of the GIS");
        return;
    }
    const GisLayerRule& gis = *rule->gis;
    verdict.target = &gis;
    verdict.geometry = AsLayerType(geometry, gis.layerType);
    // Needs finite coordinates and a geometry the layer can hold. A required field left without a
    // value can still set it to false below.
    verdict.exportable = finite && verdict.geometry != nullptr;
    if (finite && !verdict.geometry && !typeFault && !openFault) {
        const std::string what = geometry
                                     ? "a " + std::string(geometry->getGeometryName()) + " to GDAL"
                                     : std::string("no geometry to GDAL");
        report("geometry-mismatch", "this " + entity.entityType + " (" + what + ") cannot become " +
                                        LayerTypeName(gis.layerType) + " of GIS layer " +
                                        GisName(gis) + " (LayerType " +
                                        std::to_string(gis.layerType) + ")");
    }

    // Each field from its pair: the entity code for the nature attribute, else the value of the
    // pair's CAD attribute; a value the field refuses counts as none.
    verdict.values.assign(gis.fields.size(), std::string());
    // Runs parallel to values; false marks a field that ends up without a value.
    verdict.set.assign(gis.fields.size(), false);
    for (std::size_t i = 0; i < gis.fields.size(); ++i) {
        const FieldRule& field = gis.fields[i];
        const CCADtoGISDef::AttrItem* pair = nullptr;
        // The first pair that names the field is used, and later ones for the same field are
        // ignored.
        for (const CCADtoGISDef::AttrItem& p : rule->pairs)
            if (!pair && Same(p.GISAttCode.str(), field.code)) pair = &p;
        std::string text, source;
        bool given = false;
        if (pair && pair->IsNatrueAttr) {
            // The nature attribute takes the code found above, so an entity that got its code from
            // its block name fills it too.
            text = verdict.code;
            given = true;
            source = "the entity code";
        } else if (pair) {
            source = "CAD attribute " + pair->CADAttCode.str();
            const std::string* value = entity.Value(pair->CADAttCode.str());
            // A value of blanks counts as none. Otherwise the text is kept as drawn, with its
            // outer blanks, and Judge gets it that way.
            given = value && !Trimmed(*value).empty();
            if (given) text = *value;
        }
        bool refused = false;
        if (given) {
            std::string why;
            const Refusal refusal = Judge(field, text, why);
            if (refusal != Refusal::None) {
                refused = true;
                const char* id = refusal == Refusal::Type     ? "attribute-type"
                                 : refusal == Refusal::Length ? "attribute-too-long"
                                                              : "attribute-outside-domain";
                report(id, "GIS field " + gis.name + "." + field.code + " (" + field.dataType +
                               ") refuses " + Quote(text) + " from " + source + ": " + why);
            }
        }
        // A refused value is reported but need not stop the export. If "abc" is refused by a field
        // whose default is 1, the finding is made, the field gets 1 and exportable is left alone.
        if (given && !refused) {
            verdict.values[i] = text;
            verdict.set[i] = true;
        } else if (field.hasDefault) {
            verdict.values[i] = field.defaultValue;
            verdict.set[i] = true;
        } else if (!field.nullable) {
            // No usable value, no default and no null allowed: the entity cannot be written. If a
            // value was refused, that finding already names the cause, so "attribute-missing" is
            // left out.
            verdict.exportable = false;
            if (!refused)
                report("attribute-missing",
                       "GIS field " + gis.name + "." + field.code +
                           " needs a value (IsNull false, no DefaultValue); " +
                           (pair ? source + " gives none" : "no pair of the mapping fills it"));
        }
    }

    // Tests the entity's whole geometry, not the converted copy, so an entity that cannot become
    // the layer's type is still checked. The result is a finding only and does not change
    // exportable.
    if (finite && gis.hasExtent && geometry && !geometry->IsEmpty()) {
        OGREnvelope box;
        geometry->getEnvelope(&box);
        // The border belongs to the extent: with a maximum X of 1000 a point at 1000 passes, while
        // a line from 990 to 1001 is reported.
        if (box.MinX < gis.minX || box.MaxX > gis.maxX || box.MinY < gis.minY ||
            box.MaxY > gis.maxY) {
            const std::string at = box.MinX == box.MaxX && box.MinY == box.MaxY
                                       ? "(" + Number(box.MinX) + ", " + Number(box.MinY) + ")"
                                       : "(" + Number(box.MinX) + ", " + Number(box.MinY) + ")-(" +
                                             Number(box.MaxX) + ", " + Number(box.MaxY) + ")";
            report("outside-extent", at + " lies outside the extent of GIS layer " + GisName(gis) +
                                         ", (" + Number(gis.minX) + ", " + Number(gis.minY) +
                                         ")-(" + Number(gis.maxX) + ", " + Number(gis.maxY) + ")");
        }
    }
}

// Stores the layer table for the later calls and compares each of its layers with the standard's.
// Findings carry the layer's name and its line in the table, but no handle.
std::vector<DrawingDiagnostic> Judgement::Layers(std::vector<DrawingLayer> layers) {
    m_layers = std::move(layers);
    StandardView& view = m_view;
    const std::string& drawing = m_drawing;
    std::vector<DrawingDiagnostic> out;
    auto layerFinding = [&](const char* rule, const DrawingLayer& layer,
                            const std::string& message) {
        out.push_back(Finding(rule, drawing, "", layer.name, message));
        out.back().line = layer.line;
    };
    for (const DrawingLayer& layer : m_layers) {
        if (!layer.undecodable.empty())
            layerFinding("undecodable-text", layer,
                         "the name of layer " + Quote(layer.name) + " " + layer.undecodable);
        const CLayerDef::LayerItem* standard = view.Layer(layer.name);
        // Not reported here: UndefinedLayers does that, with the number of entities, once they
        // have been judged.
        if (!standard) continue;
        unsigned rgb = 0;
        // The order of the conditions matters: the standard's colour must be a palette colour
        // before it is converted, and LayerColour must have filled rgb before it is compared.
        if (PaletteColour(ValuesOf("layers", "Color"), standard->Color) &&
            LayerColour(layer, rgb) && rgb != ColourRgb(standard->Color))
            layerFinding("layer-colour", layer,
                         "layer " + layer.name + " has " + ColourName(rgb) +
                             "; CADLayerSet.xml gives " + LayerName(*standard) + " colour " +
                             std::to_string(standard->Color));
        // A line type missing on either side is no difference.
        if (!standard->LineType.IsEmpty() && !layer.lineType.empty() &&
            !Same(standard->LineType.str(), layer.lineType))
            layerFinding("layer-linetype", layer,
                         "layer " + layer.name + " has line type " + layer.lineType +
                             "; CADLayerSet.xml gives " + LayerName(*standard) + " " +
                             standard->LineType.str());
    }
    // Takes the notes raised by the lookups above. They concern the standard and not one layer, so
    // they carry no layer name, and the first entity judged will not repeat them.
    for (const std::string& message : view.TakeNotes())
        out.push_back(Finding("standard-value", drawing, "", "", message));
    return out;
}

}  // namespace cadxmlcfg::tools::drawing
