#include "tools/drawing/Reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/tools/Options.h>

#include "tools/checker/FieldValues.h"
#include "tools/drawing/EntityScanner.h"
#include "tools/drawing/Values.h"
#include "tools/text/Ascii.h"

namespace cadxmlcfg::tools::drawing {

void RegisterDrivers() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

namespace {

// A configuration option of GDAL for this thread, for as long as the object lives.
class ScopedOption {
  public:
    ScopedOption(const char* key, const char* value) : m_key(key) {
        const char* old = CPLGetThreadLocalConfigOption(key, nullptr);
        m_had = old != nullptr;
        if (old) m_old = old;
        CPLSetThreadLocalConfigOption(key, value);
    }
    ~ScopedOption() { CPLSetThreadLocalConfigOption(m_key, m_had ? m_old.c_str() : nullptr); }
    ScopedOption(const ScopedOption&) = delete;
    ScopedOption& operator=(const ScopedOption&) = delete;

  private:
    const char* m_key;
    bool m_had = false;
    std::string m_old;
};

// GDAL's failures, kept instead of printed, for as long as the object lives.
class ScopedErrors {
  public:
    explicit ScopedErrors(std::vector<ReadError>& into) : m_into(into) {
        CPLPushErrorHandlerEx(&ScopedErrors::Handle, this);
    }
    ~ScopedErrors() { CPLPopErrorHandler(); }
    ScopedErrors(const ScopedErrors&) = delete;
    ScopedErrors& operator=(const ScopedErrors&) = delete;

  private:
    static void CPL_STDCALL Handle(CPLErr level, CPLErrorNum, const char* message) {
        auto* self = static_cast<ScopedErrors*>(CPLGetErrorHandlerUserData());
        if (!self || level < CE_Failure || !message) return;
        // The driver's messages begin with its source file and line; the reader wants the rest.
        ReadError error;
        error.message = message;
        const std::size_t cpp = error.message.find(".cpp, ");
        if (cpp != std::string::npos) {
            const std::size_t colon = error.message.find(": ", cpp);
            if (colon != std::string::npos) error.message = error.message.substr(colon + 2);
        }
        const std::size_t at = error.message.find("at line ");
        if (at != std::string::npos) error.line = std::atol(error.message.c_str() + at + 8);
        self->m_into.push_back(std::move(error));
    }
    std::vector<ReadError>& m_into;
};

// Whether the subclass markers GDAL lists ("AcDbEntity:AcDbPolyline") hold this one whole.
bool HasMarker(const std::string& markers, const std::string& marker) {
    for (std::size_t at = markers.find(marker); at != std::string::npos;
         at = markers.find(marker, at + 1)) {
        const std::size_t end = at + marker.size();
        if ((at == 0 || markers[at - 1] == ':') && (end == markers.size() || markers[end] == ':'))
            return true;
    }
    return false;
}

// Whether a line type the drawing gives stands for its layer's, as the descriptions say.
bool FollowsLayer(const std::string& linetype) {
    static const cadxmlcfg::ValueDescription& values = ValuesOf("entities", "LineType");
    return FollowsOf(values, linetype, cadxmlcfg::ValueTerm::Follows::Layer);
}

// The DXF entity type of the descriptions whose markers GDAL lists, tried in their order (an
// arc's markers name the circle's too); "" when none is.
std::string TypeOfMarkers(const std::string& markers) {
    const cadxmlcfg::FieldDescription* field =
        cadxmlcfg::FindDescription("entities")->Field("EntType");
    for (const cadxmlcfg::ValueTerm& term : field->values->terms) {
        if (!term.gdal) continue;
        const std::string own = term.gdal;
        for (std::size_t start = 0; start < own.size();) {
            std::size_t blank = own.find(' ', start);
            if (blank == std::string::npos) blank = own.size();
            if (HasMarker(markers, own.substr(start, blank - start))) return term.value;
            start = blank + 1;
        }
    }
    return std::string();
}

// The DXF entity name from the subclass markers GDAL lists; for a file without them (R12), from
// what the geometry is, as the marker of that geometry's entity would say.
std::string EntityType(const char* subclasses, const OGRGeometry* geometry, bool insert) {
    const std::string markers = subclasses ? subclasses : "";
    const std::string known = TypeOfMarkers(markers);
    if (!known.empty()) return known;
    if (!markers.empty()) {
        const std::size_t last = markers.rfind(':');
        std::string name = markers.substr(last == std::string::npos ? 0 : last + 1);
        if (name.compare(0, 4, "AcDb") == 0) name = name.substr(4);
        return UpperAscii(name);
    }
    if (insert) return TypeOfMarkers("AcDbBlockReference");
    if (!geometry) return "";
    switch (wkbFlatten(geometry->getGeometryType())) {
        case wkbPoint:
            return TypeOfMarkers("AcDbPoint");
        case wkbLineString:
            return TypeOfMarkers(geometry->toLineString()->getNumPoints() == 2 ? "AcDbLine"
                                                                               : "AcDb2dPolyline");
        case wkbPolygon:
        case wkbMultiPolygon:
            return TypeOfMarkers("AcDbHatch");
        default:
            return "";
    }
}

// The colour "c:#rrggbb" (or "fc:#...") of a style string.
bool StyleColour(const char* style, unsigned& rgb) {
    if (!style) return false;
    const char* at = std::strstr(style, "c:#");
    if (!at) return false;
    char hex[7] = {};
    for (int i = 0; i < 6; ++i) {
        const char c = at[3 + i];
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        hex[i] = c;
    }
    rgb = static_cast<unsigned>(std::strtoul(hex, nullptr, 16));
    return true;
}

}  // namespace

struct DrawingReader::Impl {
    DrawingHeader header;
    GDALDatasetUniquePtr dataset;
    OGRLayer* layer = nullptr;
    int fieldLayer = -1, fieldSubclasses = -1, fieldRaw = -1, fieldLinetype = -1, fieldHandle = -1,
        fieldBlock = -1, fieldAttributes = -1;
    CodeConvention convention;
    std::vector<ReadError> errors;
    std::vector<ReadError> ahead;  // said while reading the feature after the entity's
    double size = 0;

    // The feature after the last entity's, read to see whether it is of the same entity.
    OGRFeatureUniquePtr pending;
    // The file's own walk, in step with GDAL; off for binary DXF and once out of step. Once a
    // feature has not been found in it (no handle, or one the walk lacks), the entities left
    // over at the end are not known to be passed over.
    EntityScanner scanner;
    bool opened = false, scanning = false, allFound = true;
    int missed = 0;  // features whose handle the walk did not find
    std::unique_ptr<Decoder> decoder;
    ScannedEntity scanned;
    std::size_t entities = 0;
    std::map<std::string, std::pair<std::size_t, long>> passedOver;
    bool finished = false;
    std::string cutOff;
    long cutOffLine = 0;

    std::string HandleOf(OGRFeature& feature) const {
        return fieldHandle >= 0 && feature.IsFieldSetAndNotNull(fieldHandle)
                   ? NormalHandle(feature.GetFieldAsString(fieldHandle))
                   : std::string();
    }
    // Walks the file on to the entity of that handle (to the end when it is empty). The
    // entities before it are passed over by GDAL, or the ones GDAL could not read: an error of
    // this step that names a line of theirs. A handle the walk does not find leaves it where it
    // was; after a few it stops walking.
    bool Find(const std::string& handle, ScannedEntity& found) {
        if (!scanning) return false;
        const EntityScanner::Mark mark = scanner.Tell();
        std::map<std::string, std::pair<std::size_t, long>> skipped;
        struct Blame {
            std::string handle, layer, type;
            long line = 0;
        };
        std::vector<Blame> blamed(errors.size());
        bool hit = false;
        while (scanner.Next(found)) {
            if (!handle.empty() && found.handle == handle) {
                hit = true;
                break;
            }
            auto& s = skipped[found.type];
            if (s.first++ == 0) s.second = found.line;
            for (std::size_t i = 0; i < errors.size(); ++i)
                if (errors[i].handle.empty() && errors[i].line >= found.line)
                    blamed[i] = {found.handle, found.layer, found.type, found.line};
        }
        if (!hit && !handle.empty()) {
            scanner.Seek(mark);
            if (++missed >= 3) scanning = false;
            return false;
        }
        for (std::size_t i = 0; i < errors.size(); ++i) {
            const Blame& b = blamed[i];
            if (b.line == 0 || (hit && found.line <= errors[i].line)) continue;
            bool lossy = false;
            errors[i].handle = b.handle;
            errors[i].layer = Unescape(decoder->Decode(b.layer, lossy));
            errors[i].line = b.line;
            if (--skipped[b.type].first == 0) skipped.erase(b.type);
            ++entities;
        }
        for (const auto& [type, count] : skipped) Pass(type, count.first, count.second);
        return hit;
    }
    void Pass(const std::string& type, std::size_t count, long line) {
        auto& p = passedOver[type];
        if (p.first == 0) p.second = line;
        p.first += count;
        entities += count;
    }
    void Finish() {
        if (finished) return;
        finished = true;
        if (!opened) return;
        if (scanning && allFound) Find(std::string(), scanned);
        scanner.Finish();
        cutOff = scanner.Problem();
        cutOffLine = scanner.ProblemLine();
    }
};

DrawingReader::DrawingReader() : m_impl(std::make_unique<Impl>()) {}
DrawingReader::~DrawingReader() = default;

const DrawingHeader& DrawingReader::Header() const { return m_impl->header; }
const CodeConvention& DrawingReader::Convention() const { return m_impl->convention; }

bool DrawingReader::Open(const std::string& path, const CodeConvention& convention,
                         const std::string& encoding, std::string& error) {
    RegisterDrivers();
    Impl& d = *m_impl;
    d.convention = convention;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    if (!encoding.empty() && !KnownEncoding(encoding)) {
        error = Mention(Option::Encoding, encoding) +
                ": no encoding of that name (iconv's names: CP936, GBK, CP932, BIG5, UTF-8...)";
        return false;
    }
    if (!ReadHeader(path, d.header, error, encoding)) {
        error = path + ": " + error;
        return false;
    }
    const bool dwg = d.header.kind == DrawingHeader::Kind::Dwg;
    if (dwg && !GDALGetDriverByName("DWG")) {
        error = path + ": a DWG drawing (" + d.header.version +
                "), and this GDAL has no DWG driver (it comes with the ODA libraries); save the "
                "drawing as DXF";
        return false;
    }

    std::vector<ReadError> messages;
    {
        // Block references as one feature each, with their attributes; the extended data in
        // RawCodeValues; texts decoded as the version says.
        ScopedOption inlineBlocks("DXF_INLINE_BLOCKS", "FALSE");
        ScopedOption rawCodes("DXF_INCLUDE_RAW_CODE_VALUES", "TRUE");
        ScopedOption textEncoding("DXF_ENCODING", dwg ? nullptr : d.header.encoding.c_str());
        ScopedErrors collect(messages);
        const char* const drivers[] = {"DXF", "DWG", nullptr};
        d.dataset.reset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                                          nullptr, nullptr));
    }
    if (!d.dataset && d.header.kind == DrawingHeader::Kind::BinaryDxf) {
        error = path +
                ": a binary DXF, which this GDAL does not read; save the drawing as ASCII "
                "DXF";
        return false;
    }
    if (!d.dataset) {
        error = path + ": GDAL reads no drawing from it";
        error += messages.empty() ? " (it is neither a DXF nor a DWG that GDAL can read)"
                                  : " (" + messages.back().message + ")";
        return false;
    }
    d.layer = d.dataset->GetLayerByName("entities");
    if (!d.layer) {
        error = path + ": GDAL finds no entities in it";
        return false;
    }
    const OGRFeatureDefn* defn = d.layer->GetLayerDefn();
    d.fieldLayer = defn->GetFieldIndex("Layer");
    d.fieldSubclasses = defn->GetFieldIndex("SubClasses");
    d.fieldRaw = defn->GetFieldIndex("RawCodeValues");
    d.fieldLinetype = defn->GetFieldIndex("Linetype");
    d.fieldHandle = defn->GetFieldIndex("EntityHandle");
    d.fieldBlock = defn->GetFieldIndex("BlockName");
    d.fieldAttributes = defn->GetFieldIndex("BlockAttributes");
    d.size = static_cast<double>(info.st_size);
    d.decoder = std::make_unique<Decoder>(dwg ? "UTF-8" : d.header.encoding);
    d.opened = d.scanning =
        d.header.kind == DrawingHeader::Kind::AsciiDxf && d.scanner.Open(path, d.header.encoding);
    return true;
}

bool DrawingReader::Next(DrawingEntity& entity) {
    Impl& d = *m_impl;
    if (!d.layer) return false;
    OGRFeatureUniquePtr feature;
    // The geometries of the entity's other features (a MINSERT's, a DIMENSION's).
    std::vector<std::unique_ptr<OGRGeometry>> more;
    std::string handle;
    {
        // What GDAL said while reading ahead belongs to the entities after the last one.
        for (ReadError& e : d.ahead) d.errors.push_back(std::move(e));
        d.ahead.clear();
        ScopedErrors collect(d.errors);
        feature = d.pending ? std::move(d.pending) : OGRFeatureUniquePtr(d.layer->GetNextFeature());
        if (!feature) {
            d.Finish();
            return false;
        }
    }
    handle = d.HandleOf(*feature);
    {
        ScopedErrors collect(d.ahead);
        while (!handle.empty()) {
            OGRFeatureUniquePtr next(d.layer->GetNextFeature());
            if (!next) break;
            if (d.HandleOf(*next) != handle) {
                d.pending = std::move(next);
                break;
            }
            more.emplace_back(next->StealGeometry());
        }
    }
    ++d.entities;

    // GDAL passes invalid UTF-8 on as it stands; it goes no further.
    bool replaced = false;
    auto valid = [&](const char* raw) -> std::string {
        if (CPLIsUTF8(raw, -1)) return Unescape(raw);
        replaced = true;
        return Unescape(ReplaceInvalidUtf8(raw));
    };
    auto text = [&](int field) -> std::string {
        return field >= 0 && feature->IsFieldSetAndNotNull(field)
                   ? valid(feature->GetFieldAsString(field))
                   : std::string();
    };
    // GDAL 3.6 passes block names and attribute tags on undecoded.
    auto decoded = [&](const std::string& raw) {
        bool lossy = false;
        return Unescape(CPLIsUTF8(raw.c_str(), -1) ? raw : d.decoder->Decode(raw, lossy));
    };
    entity = DrawingEntity();
    entity.handle = text(d.fieldHandle);
    entity.layer = text(d.fieldLayer);
    entity.lineType = text(d.fieldLinetype);
    if (FollowsLayer(entity.lineType)) entity.lineType.clear();
    const std::string gdalBlock = d.fieldBlock >= 0 && feature->IsFieldSetAndNotNull(d.fieldBlock)
                                      ? feature->GetFieldAsString(d.fieldBlock)
                                      : std::string();
    // GDAL renders the colour it gives (its layer's for one by layer).
    entity.trueColour = StyleColour(feature->GetStyleString(), entity.rgb);
    entity.geometry.reset(feature->StealGeometry());
    if (!more.empty()) {
        // Points as a MultiPoint, lines as a MultiLineString, else a collection.
        if (entity.geometry) more.insert(more.begin(), std::move(entity.geometry));
        OGRwkbGeometryType kind = wkbUnknown;
        for (const auto& g : more) {
            const OGRwkbGeometryType t = g ? wkbFlatten(g->getGeometryType()) : wkbUnknown;
            kind = &g == &more.front() ? t : kind == t ? kind : wkbUnknown;
        }
        std::unique_ptr<OGRGeometryCollection> all;
        if (kind == wkbPoint)
            all = std::make_unique<OGRMultiPoint>();
        else if (kind == wkbLineString)
            all = std::make_unique<OGRMultiLineString>();
        else
            all = std::make_unique<OGRGeometryCollection>();
        for (auto& g : more)
            if (g) all->addGeometryDirectly(g.release());
        entity.geometry = std::move(all);
    }

    ScannedEntity& s = d.scanned;
    const bool found = !handle.empty() && d.Find(handle, s);
    d.allFound = d.allFound && found;
    std::vector<std::string> tags;
    if (found) {
        entity.line = s.line;
        if (entity.lineType.empty() && !FollowsLayer(s.linetype)) {
            bool lossy = false;
            entity.lineType = Unescape(d.decoder->Decode(s.linetype, lossy));
        }
        entity.entityType = s.type == "MINSERT" ? "INSERT" : s.type;
        bool lossy = false;
        if (!s.blockName.empty())
            entity.blockName = Unescape(d.decoder->Decode(s.blockName, lossy));
        for (const std::string& tag : s.attributeTags)
            tags.push_back(Unescape(d.decoder->Decode(tag, lossy)));
        if (!entity.trueColour) {
            entity.trueColour = s.trueColourGiven;
            entity.rgb = s.trueColour;
            entity.colour = s.colour;
        }
        if (s.badTexts > 0) {
            const std::string raw = s.badRaw;
            std::string line = "text \"" + Unescape(d.decoder->Decode(raw, lossy)) + "\" (group " +
                               std::to_string(s.badCode) + ", line " + std::to_string(s.badLine) +
                               ")";
            if (s.badTexts > 1) line += " and " + std::to_string(s.badTexts - 1) + " more";
            line += std::string(s.badTexts > 1 ? " are" : " is") + " not valid " +
                    d.header.encoding + ": read with ? in place of the bytes that are not";
            const std::vector<LikelyCodepage> likely = LikelyCodepages(raw, d.header.encoding);
            if (!likely.empty() && !d.header.encodingAsked) {
                std::string names;
                for (const LikelyCodepage& l : likely)
                    names += (names.empty() ? "" : ", ") + std::string(l.name);
                line += "; the bytes are valid " + names + ": the drawing is likely in " +
                        likely[0].name + " ($DWGCODEPAGE " + likely[0].codepage + "; " +
                        Mention(Option::Encoding, likely[0].encoding) + " reads it so)";
            }
            entity.undecodable = line;
        }
    } else {
        entity.blockName = decoded(gdalBlock);
        if (!entity.trueColour)
            entity.colourUnknown =
                d.header.kind == DrawingHeader::Kind::AsciiDxf
                    ? "GDAL gives none, and its entity was not found in the file by its handle"
                    : "GDAL gives none";
    }
    if (entity.entityType.empty())
        entity.entityType = EntityType(
            d.fieldSubclasses >= 0 ? feature->GetFieldAsString(d.fieldSubclasses) : nullptr,
            entity.geometry.get(), !entity.blockName.empty());
    // Extended data: "1001 APP" opens the application's part, its first "1000" string is the
    // code, the later ones CODE=VALUE; the next "1001" closes it.
    if (d.fieldRaw >= 0 && feature->IsFieldSetAndNotNull(d.fieldRaw)) {
        bool inApp = false, haveCode = false;
        for (char** item = feature->GetFieldAsStringList(d.fieldRaw); item && *item; ++item) {
            const char* space = std::strchr(*item, ' ');
            const std::string group(
                *item, space ? static_cast<std::size_t>(space - *item) : std::strlen(*item));
            const char* value = space ? space + 1 : "";
            if (group == "1001") {
                if (inApp) break;
                inApp = EQUAL(Trimmed(value).c_str(), d.convention.xdataApp.c_str());
                continue;
            }
            if (!inApp || group != "1000") continue;
            const std::string string = valid(value);
            if (!haveCode) {
                haveCode = true;
                entity.code = Trimmed(string);
                continue;
            }
            const std::size_t eq = string.find('=');
            if (eq != std::string::npos && !Trimmed(string.substr(0, eq)).empty())
                entity.values.emplace_back(Trimmed(string.substr(0, eq)), string.substr(eq + 1));
        }
    }
    // Block attributes, "TAG value", for the codes the extended data did not give.
    if (d.fieldAttributes >= 0 && feature->IsFieldSetAndNotNull(d.fieldAttributes)) {
        char** items = feature->GetFieldAsStringList(d.fieldAttributes);
        // The tags as the file gives them, where it gives as many as GDAL does.
        const bool ownTags = static_cast<std::size_t>(CSLCount(items)) == tags.size();
        for (std::size_t i = 0; items && items[i]; ++i) {
            const std::string item = items[i];
            const std::size_t space = item.find(' ');
            std::string tag = Trimmed(ownTags ? tags[i] : decoded(item.substr(0, space)));
            if (tag.empty() || entity.Value(tag)) continue;
            entity.values.emplace_back(
                std::move(tag), valid(space == std::string::npos ? "" : item.c_str() + space + 1));
        }
    }
    // The file's own texts of an entity found in it are valid: GDAL cut one of them (it keeps
    // about 255 bytes of a long string, and may cut inside a character).
    if (replaced && entity.undecodable.empty())
        entity.undecodable =
            found && d.scanned.badTexts == 0
                ? "text is valid in the file, but GDAL gives it cut inside a character (it "
                  "keeps about 255 bytes of a long text): read with ? in place of the cut "
                  "character; keep each text of the drawing under 255 bytes"
                : "text is not valid UTF-8: read with ? in place of the bytes that are not";
    return true;
}

std::vector<ReadError> DrawingReader::TakeReadErrors() {
    std::vector<ReadError> out;
    out.swap(m_impl->errors);
    // GDAL's complaints about the end of a drawing that was cut off name lines past its end;
    // the cut says what happened.
    if (m_impl->finished && !m_impl->cutOff.empty()) out.clear();
    return out;
}

std::size_t DrawingReader::EntitiesRead() const { return m_impl->entities; }

const std::map<std::string, std::pair<std::size_t, long>>& DrawingReader::PassedOver() const {
    return m_impl->passedOver;
}

const std::string& DrawingReader::CutOff() const { return m_impl->cutOff; }
long DrawingReader::CutOffLine() const { return m_impl->cutOffLine; }

double DrawingReader::Progress() const {
    // The walk of the file's group codes keeps in step with GDAL's features: where it is, is
    // how far the entities have been read.
    const Impl& d = *m_impl;
    if (!d.opened || d.size <= 0) return -1;
    const double share = static_cast<double>(d.scanner.Tell().offset) / d.size;
    return share > 1 ? 1 : share;
}

}  // namespace cadxmlcfg::tools::drawing
