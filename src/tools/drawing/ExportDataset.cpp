/*
 * Creates the output through GDAL and writes the features into it, making each layer when its
 * first feature arrives. The calls go in the order Create, LayerOf, Write, Close, with LayerOf and
 * Write repeated for each entity. For each layer the rules asked, the rules as the format keeps
 * them and the field indexes GDAL gave run in step, so one position serves all three. Where the
 * driver has transactions, one is open while features are written, and it is committed before a
 * layer is made and before the datasets are closed. Failures come back as false or null with the
 * reason in error, and differences from the standard become findings.
 */
#include "tools/drawing/ExportDataset.h"

#include <sys/stat.h>

#include <cpl_error.h>
#include <cpl_string.h>
#include <ogrsf_frmts.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <cadxmlcfg/tools/Options.h>
namespace cadxmlcfg::tools::drawing {

namespace {

using Kind = FieldRule::Kind;

// The kind a field of the output is, as a reader of the output finds it.
Kind MadeKind(const OGRFieldDefn& field) {
    // The subtype decides between kinds that share a type: an integer without a subtype counts as
    // Int32. So a Boolean field that a driver made as a plain integer reads as Int32, and
    // CompareFields reports it. Types not listed here, such as a time, count as Text.
    switch (field.GetType()) {
        case OFTInteger:
            return field.GetSubType() == OFSTBoolean ? Kind::Boolean
                   : field.GetSubType() == OFSTInt16 ? Kind::Int16
                                                     : Kind::Int32;
        case OFTInteger64:
            return Kind::Int64;
        case OFTReal:
            return field.GetSubType() == OFSTFloat32 ? Kind::Float : Kind::Real;
        case OFTDate:
            return Kind::Date;
        case OFTDateTime:
            return Kind::DateTime;
        default:
            return Kind::Text;
    }
}

// The kinds whose Length becomes a width in Definition. Real and Float fields are made without a
// width, so comparing theirs would say nothing.
bool Bounded(Kind kind) {
    return kind == Kind::Text || kind == Kind::Int16 || kind == Kind::Int32 || kind == Kind::Int64;
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

std::string GisName(const GisLayerRule& gis) { return Quote(gis.name) + " (" + gis.code + ")"; }

std::string FieldName(const GisLayerRule& gis, const FieldRule& field) {
    return "field " + Quote(field.code) + " of GIS layer " + GisName(gis);
}

// What to do about a difference that the format makes.
std::string Instead(const OutputFormat& format) {
    // Empty for GPKG itself, since the advice would name the format already in use.
    return std::string(format.driver) == "GPKG"
               ? std::string()
               : ". A GeoPackage (" + Mention(Option::Format, "GPKG") +
                     ") holds it as the standard asks";
}

bool EndsWith(const std::string& text, const std::string& end) {
    // EQUAL ignores letter case, so OUT.GDB ends with .gdb. The size is tested first because the
    // subtraction would otherwise reach before the start of the text.
    return text.size() >= end.size() && EQUAL(text.c_str() + text.size() - end.size(), end.c_str());
}

}  // namespace

// GDAL's error handlers form a stack, so these objects must end in the reverse order of their
// making, as block scope ensures. The reset clears the last error of the thread, including one an
// outer QuietGdal could still have reported: read Last() before making another.
QuietGdal::QuietGdal() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
}

QuietGdal::~QuietGdal() { CPLPopErrorHandler(); }

std::string QuietGdal::Last() const {
    const char* message = CPLGetLastErrorMsg();
    return message && *message ? message : "no reason given";
}

bool OutputFits(const OutputFormat& format, const std::string& output,
                const std::vector<const GisLayerRule*>& gisLayers, std::string& error) {
    const std::string driver = format.driver;
    const std::string extension = std::string(".") + format.extension;
    const std::string name = std::filesystem::path(output).filename().string();
    // With the extension .shp, an output named plan.shp is refused and the message proposes plan,
    // the name without its last four characters.
    if (format.folder && EndsWith(name, extension)) {
        error = Mention(Option::Output, output) + ": " + driver +
                " keeps one layer a file, so the export writes a folder with one " + extension +
                " file for each GIS layer; name the folder (" +
                Mention(Option::Output, name.substr(0, name.size() - extension.size())) + ")";
        return false;
    }
    // Here the dataset is itself a folder known by its extension: with .gdb, plan is refused and
    // plan.gdb proposed. A format that is neither a folder of layers nor has datasetFiles gets no
    // check of its name.
    if (!format.folder && !format.datasetFiles.empty() && !EndsWith(name, extension)) {
        error = Mention(Option::Output, output) + ": " + driver +
                " writes a folder whose name ends in " + extension + " (" +
                Mention(Option::Output, name + extension) + ")";
        return false;
    }
    // Layers are tables or files: to the formats (and to file systems that ignore letter case)
    // two names equal but for letter case are one.
    std::map<std::string, const GisLayerRule*> taken;
    for (const GisLayerRule* gis : gisLayers) {
        const std::string as = OutputLayerName(format, gis->name);
        // The key is built from the name as the format will write it, so two different LayerNames
        // can still collide. When emplace finds the key taken it leaves the earlier layer in the
        // map, and placed.first leads to it for the message.
        const auto placed = taken.emplace(OutputNameKey(as), gis);
        if (placed.second) continue;
        const GisLayerRule& first = *placed.first->second;
        const std::string firstAs = OutputLayerName(format, first.name);
        std::string why;
        // The reasons run from the plainest on: the same LayerName, different names that the
        // format turns into one, and names that differ only in letter case, such as Road and ROAD.
        if (first.name == gis->name)
            why = "both have that LayerName";
        else if (firstAs == as)
            why = driver + " writes both as " + Quote(as);
        else
            why = driver + " writes them as " + Quote(firstAs) + " and " + Quote(as) +
                  ", one name to it, letter case ignored";
        error = "GIS layers " + GisName(first) + " and " + GisName(*gis) +
                " of GISLayerDef.xml would be one layer of the output (" + why +
                "), and the second would take the first's place. Give each GIS layer its own "
                "LayerName; nothing was written";
        return false;
    }
    return true;
}

std::set<std::string> LayersLeftOut(const std::vector<const GisLayerRule*>& gisLayers,
                                    const std::string& drawing, Findings& findings) {
    std::set<std::string> out;
    for (const GisLayerRule* gis : gisLayers) {
        std::map<std::string, const FieldRule*> seen;
        for (const FieldRule& field : gis->fields) {
            const auto placed = seen.emplace(OutputNameKey(field.code), &field);
            // A layer gets one finding, for its first doubled field; once its code is in out,
            // further doubles are passed over.
            if (placed.second || out.count(gis->code)) continue;
            const std::string first = placed.first->second->code;
            out.insert(gis->code);
            findings.Add(Finding(
                "duplicate-attr-code", drawing, "", "",
                "GIS layer " + GisName(*gis) +
                    " is not exported: its attribute set in "
                    "GISAttDef.xml names two fields " +
                    (first == field.code ? Quote(first)
                                         : Quote(first) + " and " + Quote(field.code) +
                                               ", one name letter case ignored") +
                    ", and a layer cannot hold two fields of one name. Give each field its own "
                    "AttrCode"));
        }
    }
    return out;
}

// Touches no file; that begins with Create. The driver, format, srs and findings are kept as
// references or a pointer, so they must outlive this object.
Output::Output(GDALDriver& driver, const OutputFormat& format, const std::string& path,
               OGRSpatialReference* srs, const std::string& drawing, Findings& findings)
    : m_driver(driver),
      m_format(format),
      m_path(path),
      m_srs(srs),
      m_drawing(drawing),
      m_findings(findings) {}

// Datasets still open are closed here by their unique pointers, with no way to report a failure.
// Only Close can tell the caller that the output was finished.
Output::~Output() = default;

bool Output::Create(std::string& error) {
    if (m_format.folder) {
        // mkdir fails when the path already exists or its parent does not, so the path must be
        // new. No dataset is opened yet: m_transactions stays false, and Begin and Commit then do
        // nothing for this kind of output.
        if (::mkdir(m_path.c_str(), 0777) != 0) {
            error = "cannot create the folder " + m_path + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }
    QuietGdal quiet;
    // No size, no bands and an unknown pixel type are how GDAL is asked for a dataset that holds
    // only vector layers.
    m_dataset.reset(m_driver.Create(m_path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!m_dataset) {
        error = "GDAL's " + std::string(m_driver.GetDescription()) + " driver cannot create " +
                m_path + ": " + quiet.Last();
        return false;
    }
    m_transactions = m_dataset->TestCapability(ODsCTransactions) != 0;
    return Begin(error);
}

OutputLayer* Output::LayerOf(const GisLayerRule& gis, std::string& error) {
    // The pointer handed out stays valid while further layers are added, since a std::map does not
    // move its elements.
    auto found = m_layers.find(gis.code);
    if (found != m_layers.end()) return &found->second;
    // Layers are made outside a transaction, as drivers with transactions expect.
    if (!Commit(error)) return nullptr;
    QuietGdal quiet;
    const std::string name = OutputLayerName(m_format, gis.name);
    GDALDataset* dataset = m_dataset.get();
    if (m_format.folder) {
        const std::string file = m_path + "/" + name + "." + m_format.extension;
        // A null dataset is stored as well when the driver fails, which is why Close tests each
        // one.
        m_files.emplace_back(m_driver.Create(file.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        dataset = m_files.back().get();
        if (!dataset) {
            error = "GDAL's " + std::string(m_driver.GetDescription()) + " driver cannot create " +
                    file + ": " + quiet.Last();
            return nullptr;
        }
    }
    CPLStringList options;
    for (const char* option : m_format.layerOptions) options.AddString(option);
    // Seventeen significant digits are enough to give a double back exactly, so the bounds are not
    // rounded on their way through text.
    if (m_format.bounds && gis.hasExtent)
        options.SetNameValue("BOUNDS", CPLSPrintf("%.17g,%.17g,%.17g,%.17g", gis.minX, gis.minY,
                                                  gis.maxX, gis.maxY));
    else if (m_format.bounds)
        m_findings.Add(Finding(
            "coordinates-rounded", m_drawing, "", "",
            "GIS layer " + GisName(gis) + " has no extent (MinX < MaxX, MinY < MaxY), and " +
                m_format.driver +
                " keeps coordinates as whole numbers within bounds: its default bounds round "
                "them, by about a centimetre at coordinates in the millions. Give the GIS layer "
                "its extent"));
    // Filled here and moved into m_layers only at the end. A layer that fails halfway is therefore
    // never found by a later call.
    OutputLayer out;
    out.layer =
        dataset->CreateLayer(name.c_str(), m_srs, GisGeometry(gis.layerType), options.List());
    if (!out.layer) {
        error = "cannot create the layer " + gis.name + ": " + quiet.Last();
        return nullptr;
    }
    // Three names are in play: the LayerName, the name sent to the driver, and the one the layer
    // got. If the first two differ, the format's naming rules are given as the reason, otherwise
    // the driver is.
    const std::string made = out.layer->GetName();
    if (made != gis.name)
        m_findings.Add(
            Finding("layer-renamed", m_drawing, "", "",
                    "GIS layer " + GisName(gis) + " is written as the layer " + Quote(made) + ": " +
                        (name != gis.name
                             ? m_format.launderLayerNames
                                   ? std::string(m_format.driver) +
                                         " names hold only ASCII letters, digits and _, and do not "
                                         "start with a digit. A LayerName of those keeps its name"
                                   : "a layer name holds no separators, control characters or only "
                                     "dots. A LayerName without them keeps its name"
                             : "GDAL's " + std::string(m_format.driver) + " driver renamed it" +
                                   Instead(m_format))));
    for (const FieldRule& field : gis.fields) {
        // The copy describes the field as the format can hold it. It defines the field here and
        // later tells SetValue which kind to store, while the original rule stays the measure for
        // conversions and findings.
        FieldRule kept = field;
        kept.kind = m_format.Keeps(field.kind);
        kept.code = FieldNameFor(m_format, field.code);
        if (kept.hasDefault) {
            // The default goes through the same conversion as a value. One the format refuses is
            // dropped, and the field is then made without a default.
            const Conversion c = Convert(m_format, field, field.defaultValue);
            kept.hasDefault = !c.refused;
            kept.defaultValue = c.written;
        }
        if (out.layer->CreateField(Definition(kept).get()) != OGRERR_NONE) {
            error = "cannot create the field " + gis.name + "." + field.code + ": " + quiet.Last();
            return nullptr;
        }
        // The field just made is the last one. Asking the layer, rather than using the loop's
        // count, stays right when the driver gave the layer fields of its own.
        out.fields.push_back(out.layer->GetLayerDefn()->GetFieldCount() - 1);
        out.kept.push_back(std::move(kept));
    }
    // Runs once all fields exist, because it reads the finished layer definition by the indexes
    // gathered above.
    CompareFields(gis, out);
    // Reopens the transaction that was committed before the layer was made, so the features that
    // follow are written inside one.
    if (!Begin(error)) return nullptr;
    return &(m_layers[gis.code] = std::move(out));
}

void Output::CompareFields(const GisLayerRule& gis, OutputLayer& out) {
    const std::string driver = m_format.driver;
    OGRFeatureDefn* defn = out.layer->GetLayerDefn();
    for (std::size_t i = 0; i < gis.fields.size(); ++i) {
        const FieldRule& asked = gis.fields[i];
        const FieldRule& kept = out.kept[i];
        const OGRFieldDefn& made = *defn->GetFieldDefn(out.fields[i]);
        const std::string madeName = made.GetNameRef();
        // Both causes can apply to one field. If two long codes are cut to the same name, the
        // driver has to rename the second, and the text then gives the format's limit first and
        // the driver's change after it.
        if (madeName != asked.code) {
            std::string why;
            if (kept.code != asked.code)
                why = driver + " holds field names" +
                      (m_format.asciiFieldNames ? std::string(" in ASCII") : std::string()) +
                      (m_format.fieldNameBytes
                           ? " of at most " + std::to_string(m_format.fieldNameBytes) + " bytes"
                           : std::string());
            if (madeName != kept.code)
                why += (why.empty() ? "GDAL's " : ", and GDAL's ") + driver +
                       " driver made it a name the format holds and no other field has";
            why += ". An AttrCode the format holds keeps its name";
            m_findings.Add(
                Finding("field-renamed", m_drawing, "", "",
                        FieldName(gis, asked) + " is written as " + Quote(madeName) + ": " + why));
        }
        const Kind madeKind = MadeKind(made);
        if (madeKind != asked.kind) {
            // If the kind made is the one that was requested of the driver, the format lacks the
            // asked kind; if not, the driver chose differently.
            const std::string why = madeKind == kept.kind
                                        ? driver + " has no type for " + KindWords(asked.kind)
                                        : "GDAL's " + driver + " driver made it so";
            m_findings.Add(Finding("field-type-changed", m_drawing, "", "",
                                   FieldName(gis, asked) + ", DataType " + Quote(asked.dataType) +
                                       ", holds " + KindWords(madeKind) + ": " + why +
                                       Instead(m_format)));
        } else if (Bounded(asked.kind) && asked.length > 0 && made.GetWidth() > 0 &&
                   made.GetWidth() < asked.length) {
            // A width of 0 means no limit to GDAL and is no finding. A Length of 300 on a field
            // made 254 wide is one.
            m_findings.Add(Finding("field-type-changed", m_drawing, "", "",
                                   FieldName(gis, asked) + ", Length " +
                                       std::to_string(asked.length) + ", is " +
                                       std::to_string(made.GetWidth()) + " wide: " + driver +
                                       " holds no wider field of its type" + Instead(m_format)));
        }
    }
}

// Takes the geometry out of the verdict and adds to its findings, so a verdict can be written only
// once. Its set and values must run in step with the fields of the GIS layer.
bool Output::Write(OutputLayer& out, const GisLayerRule& gis, const DrawingEntity& entity,
                   Verdict& verdict, std::string& error) {
    QuietGdal quiet;
    OGRFeature feature(out.layer->GetLayerDefn());
    // The geometry must not be null, as it is used at once. SetGeometryDirectly makes the feature
    // its owner, so it must not be freed here or by the verdict.
    OGRGeometry* geometry = verdict.geometry.release();
    geometry->assignSpatialReference(out.layer->GetSpatialRef());
    feature.SetGeometryDirectly(geometry);
    for (std::size_t i = 0; i < gis.fields.size(); ++i) {
        // A field without a value is left unset in the feature, which is not the same as storing
        // an empty text.
        if (!verdict.set[i]) continue;
        const std::string& text = verdict.values[i];
        const Conversion c = Convert(m_format, gis.fields[i], text);
        // These findings go to the verdict rather than to m_findings, so they stay with the
        // entity's own. A refused value does not stop the feature; only that field is left out.
        if (c.refused || c.changed)
            verdict.findings.push_back(
                Finding("value-changed", m_drawing, entity.handle, entity.layer,
                        "the value " + Quote(text) + " of " + FieldName(gis, gis.fields[i]) +
                            (c.refused ? " is not written (the field stays empty): "
                                       : " is written as " + Quote(c.written) + ": ") +
                            c.why + Instead(m_format)));
        // The index and the rule are those of the field as made, which may differ in position and
        // kind from the field asked.
        if (!c.refused) SetValue(feature, out.fields[i], out.kept[i], c.written);
    }
    if (out.layer->CreateFeature(&feature) != OGRERR_NONE) {
        error = "cannot write to the layer " + gis.name + ": " + quiet.Last();
        return false;
    }
    return true;
}

bool Output::Close(std::string& error) {
    // The commit comes first because it needs the dataset open. If it fails, the datasets are left
    // to the destructor.
    if (!Commit(error)) return false;
    QuietGdal quiet;
    // GDALClose frees the dataset, so release gives up ownership first; otherwise the unique
    // pointer would close it a second time. The layer pointers in m_layers are dead from here on,
    // and neither LayerOf nor Write may follow.
    if (m_dataset) GDALClose(m_dataset.release());
    for (GDALDatasetUniquePtr& file : m_files)
        if (file) GDALClose(file.release());
    m_files.clear();
    // Closing can still write data, and a failure there is read from GDAL's last error. A warning
    // ranks below CE_Failure and passes.
    if (CPLGetLastErrorType() >= CE_Failure) {
        error = "GDAL could not finish " + m_path + ": " + quiet.Last();
        return false;
    }
    return true;
}

bool Output::Begin(std::string& error) {
    // Makes the call harmless for drivers without transactions and when one is already open.
    if (!m_transactions || m_inTransaction) return true;
    QuietGdal quiet;
    if (m_dataset->StartTransaction() != OGRERR_NONE) {
        error = "cannot start writing " + m_path + ": " + quiet.Last();
        return false;
    }
    m_inTransaction = true;
    return true;
}

bool Output::Commit(std::string& error) {
    if (!m_inTransaction) return true;
    QuietGdal quiet;
    // Cleared before the attempt, so a commit that failed is not tried again by a later call.
    m_inTransaction = false;
    if (m_dataset->CommitTransaction() != OGRERR_NONE) {
        error = "cannot write " + m_path + ": " + quiet.Last();
        return false;
    }
    return true;
}

}  // namespace cadxmlcfg::tools::drawing
