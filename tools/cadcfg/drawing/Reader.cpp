/*
 * Reads a DXF or DWG drawing through GDAL and hands out its entities one at a time, with layer,
 * colour, type, code and attribute values already worked out. Open must succeed first: it reads
 * the header to learn the kind and text encoding, passes these to GDAL as thread options, opens
 * the dataset and remembers the field positions. Next then turns one GDAL feature into one
 * DrawingEntity, taking the code and values from extended data and filling gaps from block
 * attributes. Failures that GDAL reports during Next collect in the shared Impl until
 * TakeReadErrors empties them. Progress is estimated from the position of GDAL's own file
 * descriptor.
 */
#include "Reader.h"

#include <dirent.h>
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

namespace cadcfg::drawing {

namespace {

void RegisterDrivers() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

// A configuration option of GDAL for this thread, for as long as the object lives.
class ScopedOption {
  public:
    // The old value is copied because GDAL may free its string when the option is set again. The
    // key is kept only as a pointer, so it must outlive the object, as a literal does. A null
    // value clears the option for this thread.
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
    // Tells an option that was unset from one set to an empty string, so that the destructor
    // restores the right state.
    bool m_had = false;
    std::string m_old;
};

// GDAL's failures, kept instead of printed, for as long as the object lives.
class ScopedErrors {
  public:
    // GDAL keeps this object's address as the handler's user data, hence no copying. Handlers form
    // a stack, so these objects must end in the reverse order of their creation, as nested scopes
    // ensure.
    explicit ScopedErrors(std::vector<std::string>& into) : m_into(into) {
        CPLPushErrorHandlerEx(&ScopedErrors::Handle, this);
    }
    ~ScopedErrors() { CPLPopErrorHandler(); }
    ScopedErrors(const ScopedErrors&) = delete;
    ScopedErrors& operator=(const ScopedErrors&) = delete;

  private:
    static void CPL_STDCALL Handle(CPLErr level, CPLErrorNum, const char* message) {
        auto* self = static_cast<ScopedErrors*>(CPLGetErrorHandlerUserData());
        // Warnings and debug messages are dropped; only CE_Failure and above are kept.
        if (!self || level < CE_Failure || !message) return;
        // The driver's messages begin with its source file and line; the reader wants the rest.
        std::string text = message;
        const std::size_t cpp = text.find(".cpp, ");
        if (cpp != std::string::npos) {
            const std::size_t colon = text.find(": ", cpp);
            if (colon != std::string::npos) text = text.substr(colon + 2);
        }
        self->m_into.push_back(text);
    }
    std::vector<std::string>& m_into;
};

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// The DXF entity name from the subclass markers GDAL lists ("AcDbEntity:AcDbPolyline"); for a
// file without them (R12), from what the geometry is.
std::string EntityType(const char* subclasses, const OGRGeometry* geometry, bool insert) {
    // Order matters, since the first entry found anywhere in the list wins: an arc carries
    // "AcDbCircle:AcDbArc" and must meet AcDbArc before AcDbCircle to become ARC.
    static const struct {
        const char* marker;
        const char* type;
    } kTypes[] = {{"AcDbBlockReference", "INSERT"}, {"AcDbPolyline", "LWPOLYLINE"},
                  {"AcDb2dPolyline", "POLYLINE"},   {"AcDb3dPolyline", "POLYLINE"},
                  {"AcDbPolyFaceMesh", "POLYLINE"}, {"AcDbLine", "LINE"},
                  {"AcDbPoint", "POINT"},           {"AcDbSpline", "SPLINE"},
                  {"AcDbHatch", "HATCH"},           {"AcDbArc", "ARC"},
                  {"AcDbCircle", "CIRCLE"},         {"AcDbEllipse", "ELLIPSE"},
                  {"AcDbMText", "MTEXT"},           {"AcDbText", "TEXT"},
                  {"AcDbTrace", "SOLID"},           {"AcDbFace", "3DFACE"},
                  {"AcDbLeader", "LEADER"},         {"AcDbDimension", "DIMENSION"}};
    const std::string markers = subclasses ? subclasses : "";
    for (const auto& t : kTypes) {
        const std::size_t at = markers.find(t.marker);
        if (at == std::string::npos) continue;
        const std::size_t end = at + std::strlen(t.marker);
        // The marker must end at a colon or at the end of the list, otherwise "AcDbFace" would
        // also match "AcDbFaceRecord".
        if (end == markers.size() || markers[end] == ':') return t.type;
    }
    // A type outside the table is named by its last marker, the most specific one:
    // "AcDbEntity:AcDbRay" gives "RAY".
    if (!markers.empty()) {
        const std::size_t last = markers.rfind(':');
        std::string name = markers.substr(last == std::string::npos ? 0 : last + 1);
        if (name.compare(0, 4, "AcDb") == 0) name = name.substr(4);
        return Upper(name);
    }
    if (insert) return "INSERT";
    if (!geometry) return "";
    // wkbFlatten drops the Z and M variants, so a 3D line is matched like a flat one. Without
    // markers a polyline of two vertices cannot be told from a line and is called LINE.
    switch (wkbFlatten(geometry->getGeometryType())) {
        case wkbPoint:
            return "POINT";
        case wkbLineString:
            return geometry->toLineString()->getNumPoints() == 2 ? "LINE" : "POLYLINE";
        case wkbPolygon:
        case wkbMultiPolygon:
            return "HATCH";
        default:
            return "";
    }
}

// The colour "c:#rrggbb" (or "fc:#...") of a style string.
bool StyleColour(const char* style, unsigned& rgb) {
    if (!style) return false;
    // Searching for "c:#" also finds "fc:#"; only the first occurrence counts. The six digits
    // begin three characters on, and alpha digits after them are ignored: "c:#ff000080" gives
    // 0xff0000.
    const char* at = std::strstr(style, "c:#");
    if (!at) return false;
    char hex[7] = {};
    for (int i = 0; i < 6; ++i) {
        const char c = at[3 + i];
        // Also stops at the end of a short string, before anything past its terminator is read.
        // rgb is unchanged when the result is false.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        hex[i] = c;
    }
    rgb = static_cast<unsigned>(std::strtoul(hex, nullptr, 16));
    return true;
}

// The descriptor through which GDAL reads path: the newest open one on the same file.
int DescriptorOf(const std::string& path) {
    struct stat want {};
    if (::stat(path.c_str(), &want) != 0) return -1;
    int found = -1;
    // Where /proc is not available the result is -1, and Progress then reports an unknown
    // position.
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return -1;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const int fd = std::atoi(e->d_name);
        // The listing itself holds a descriptor open, which is not a candidate.
        if (fd == ::dirfd(dir)) continue;
        struct stat got {};
        // Device and inode identify the file, so another spelling of the path or a symbolic link
        // still matches.
        if (::fstat(fd, &got) == 0 && got.st_dev == want.st_dev && got.st_ino == want.st_ino &&
            fd > found)
            found = fd;
    }
    ::closedir(dir);
    return found;
}

}  // namespace

DrawingEntity::DrawingEntity() = default;
DrawingEntity::~DrawingEntity() = default;
DrawingEntity::DrawingEntity(DrawingEntity&&) noexcept = default;
DrawingEntity& DrawingEntity::operator=(DrawingEntity&&) noexcept = default;

// Codes compare without regard to letter case, and the first of several equal ones wins. Null
// means no such attribute, while an attribute present without a value gives a pointer to an empty
// string. The pointer leads into values and holds only until they change.
const std::string* DrawingEntity::Value(const std::string& attributeCode) const {
    for (const auto& [code, value] : values)
        if (EQUAL(code.c_str(), attributeCode.c_str())) return &value;
    return nullptr;
}

struct DrawingReader::Impl {
    DrawingHeader header;
    GDALDatasetUniquePtr dataset;
    // Belongs to dataset. It is null until Open has found the entities, which is how Next knows
    // that there is nothing to read.
    OGRLayer* layer = nullptr;
    // -1 marks a field that the driver does not offer; Next checks for it before reading.
    int fieldLayer = -1, fieldSubclasses = -1, fieldRaw = -1, fieldLinetype = -1, fieldHandle = -1,
        fieldBlock = -1, fieldAttributes = -1;
    CodeConvention convention;
    std::vector<std::string> errors;
    // Borrowed from GDAL: it is only asked for its position and must not be closed here.
    int fd = -1;
    double size = 0;
};

DrawingReader::DrawingReader() : m_impl(std::make_unique<Impl>()) {}
// Defined here because destroying the Impl needs its complete type, which exists only in this
// source.
DrawingReader::~DrawingReader() = default;

const DrawingHeader& DrawingReader::Header() const { return m_impl->header; }
const CodeConvention& DrawingReader::Convention() const { return m_impl->convention; }

bool DrawingReader::Open(const std::string& path, const CodeConvention& convention,
                         std::string& error) {
    RegisterDrivers();
    Impl& d = *m_impl;
    d.convention = convention;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Directories and pipes are turned away before ReadHeader opens them.
    if (!S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    if (!ReadHeader(path, d.header, error)) {
        error = path + ": " + error;
        return false;
    }
    const bool dwg = d.header.kind == DrawingHeader::Kind::Dwg;
    // Asked before GDAL opens the file, so that the user learns which driver is lacking and what
    // to do instead of getting a general failure.
    if (dwg && !GDALGetDriverByName("DWG")) {
        error = path + ": a DWG drawing (" + d.header.version +
                "), and this GDAL has no DWG driver (it comes with the ODA libraries); save the "
                "drawing as DXF";
        return false;
    }

    std::vector<std::string> messages;
    {
        // Block references as one feature each, with their attributes; the extended data in
        // RawCodeValues; texts decoded as the version says.
        ScopedOption inlineBlocks("DXF_INLINE_BLOCKS", "FALSE");
        ScopedOption rawCodes("DXF_INCLUDE_RAW_CODE_VALUES", "TRUE");
        // The encoding found by ReadHeader applies to DXF only; for a DWG, null clears any
        // override of this thread. The options need to last only while the dataset is opened, and
        // the end of the scope restores them.
        ScopedOption encoding("DXF_ENCODING", dwg ? nullptr : d.header.encoding.c_str());
        ScopedErrors collect(messages);
        // Limits GDAL to the two drawing drivers, so a file of another format is refused even if
        // GDAL could read it.
        const char* const drivers[] = {"DXF", "DWG", nullptr};
        d.dataset.reset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                                          nullptr, nullptr));
    }
    if (!d.dataset) {
        error = path + ": GDAL reads no drawing from it";
        error += messages.empty() ? " (it is neither a DXF nor a DWG that GDAL can read)"
                                  : " (" + messages.back() + ")";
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
    // Comes after GDAL has opened the file, since before that there is no descriptor to find.
    d.fd = DescriptorOf(path);
    d.size = static_cast<double>(info.st_size);
    return true;
}

bool DrawingReader::Next(DrawingEntity& entity) {
    Impl& d = *m_impl;
    if (!d.layer) return false;
    OGRFeatureUniquePtr feature;
    {
        // A null feature makes Next return false whatever the cause; failures reported while
        // fetching it are left in d.errors for TakeReadErrors.
        ScopedErrors collect(d.errors);
        feature.reset(d.layer->GetNextFeature());
    }
    if (!feature) return false;

    auto text = [&](int field) -> std::string {
        return field >= 0 && feature->IsFieldSetAndNotNull(field)
                   ? Unescape(feature->GetFieldAsString(field))
                   : std::string();
    };
    // The caller may pass the same entity again, and values are appended below, so what the
    // previous one held must go.
    entity = DrawingEntity();
    entity.handle = text(d.fieldHandle);
    entity.layer = text(d.fieldLayer);
    entity.linetype = text(d.fieldLinetype);
    // An empty line type stands for the layer's own.
    if (EQUAL(entity.linetype.c_str(), "BYLAYER")) entity.linetype.clear();
    entity.blockName = text(d.fieldBlock);
    entity.hasColour = StyleColour(feature->GetStyleString(), entity.rgb);
    entity.geometry.reset(feature->StealGeometry());
    // Set after blockName and geometry, which EntityType falls back on when there are no subclass
    // markers.
    entity.type =
        EntityType(d.fieldSubclasses >= 0 ? feature->GetFieldAsString(d.fieldSubclasses) : nullptr,
                   entity.geometry.get(), !entity.blockName.empty());

    // Extended data: "1001 APP" opens the application's part, its first "1000" string is the
    // code, the later ones CODE=VALUE; the next "1001" closes it.
    if (d.fieldRaw >= 0 && feature->IsFieldSetAndNotNull(d.fieldRaw)) {
        // With "1001 APP", "1000 3103", "1000 NAME=Main St", "1001 OTHER" and APP as the
        // registered application, the code is 3103, NAME is "Main St", and the second 1001 ends
        // the loop.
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
            const std::string string = Unescape(value);
            // A flag and not a test for an empty code: a blank first string still takes the place
            // of the code, so the next string is not mistaken for it.
            if (!haveCode) {
                haveCode = true;
                entity.code = Trimmed(string);
                continue;
            }
            // Splits at the first equals sign, so the value may contain more of them and keeps its
            // blanks. Strings without one, or with a blank name, are skipped.
            const std::size_t eq = string.find('=');
            if (eq != std::string::npos && !Trimmed(string.substr(0, eq)).empty())
                entity.values.emplace_back(Trimmed(string.substr(0, eq)), string.substr(eq + 1));
        }
        if (!entity.code.empty()) entity.codeFrom = DrawingEntity::CodeFrom::ExtendedData;
    }
    // Block attributes, "TAG value", for the codes the extended data did not give.
    if (d.fieldAttributes >= 0 && feature->IsFieldSetAndNotNull(d.fieldAttributes)) {
        for (char** item = feature->GetFieldAsStringList(d.fieldAttributes); item && *item;
             ++item) {
            const std::string pair = Unescape(*item);
            const std::size_t space = pair.find(' ');
            std::string tag = Trimmed(pair.substr(0, space));
            // Value ignores letter case and also sees the tags added by this loop, so extended
            // data wins over block attributes and the first of two equal tags wins.
            if (tag.empty() || entity.Value(tag)) continue;
            entity.values.emplace_back(std::move(tag), space == std::string::npos
                                                           ? std::string()
                                                           : pair.substr(space + 1));
        }
    }
    return true;
}

// Swapping empties the list, so each message is handed out once.
std::vector<std::string> DrawingReader::TakeReadErrors() {
    std::vector<std::string> out;
    out.swap(m_impl->errors);
    return out;
}

// -1 means unknown. Otherwise the result is the share of the file's bytes that GDAL has passed, 5
// MB of 20 MB giving 0.25. GDAL reads ahead in blocks, so this can run before the entity last
// returned. The size dates from Open, and the cap at 1 covers a file that has grown since.
double DrawingReader::Progress() const {
    const Impl& d = *m_impl;
    if (d.fd < 0 || d.size <= 0) return -1;
    const off_t at = ::lseek(d.fd, 0, SEEK_CUR);
    if (at < 0) return -1;
    const double share = static_cast<double>(at) / d.size;
    return share > 1 ? 1 : share;
}

}  // namespace cadcfg::drawing
