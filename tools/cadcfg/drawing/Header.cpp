// The header variables and the layer table of a drawing. GDAL's DXF driver reads both but
// gives neither to its callers (3.6), and the version decides how GDAL must decode the texts.
// Only these two parts are read here, as DXF group pairs; GDAL reads everything else.

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Reader.h"

namespace cadcfg::drawing {

namespace {

// Header and tables come before the blocks; a file that has not reached them by then is not
// read further.
constexpr long kMaxHeaderBytes = 256L * 1024 * 1024;
constexpr std::size_t kMaxLine = 4096;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// One line without its end; a longer line is cut to kMaxLine. False at the end of the file.
bool ReadLine(std::FILE* f, std::string& line) {
    line.clear();
    char buffer[kMaxLine];
    bool any = false;
    while (std::fgets(buffer, sizeof buffer, f)) {
        any = true;
        const std::size_t n = std::strlen(buffer);
        if (line.size() < kMaxLine) line.append(buffer, n);
        if (n > 0 && buffer[n - 1] == '\n') break;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    return any;
}

std::string Trimmed(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// The group code of a line, or -1 when it is none.
int GroupCode(const std::string& line) {
    const std::string t = Trimmed(line);
    if (t.empty() || t.size() > 6) return -1;
    char* end = nullptr;
    const long code = std::strtol(t.c_str(), &end, 10);
    return *end == '\0' ? static_cast<int>(code) : -1;
}

int VersionNumber(const std::string& version) {
    if (version.size() < 6 || version.compare(0, 2, "AC") != 0) return 0;
    return std::atoi(version.c_str() + 2);
}

// The iconv name of a drawing's code page, as AutoCAD names them in $DWGCODEPAGE.
std::string CodepageEncoding(const std::string& codepage) {
    std::string upper = codepage;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.empty()) return "CP1252";
    if (upper == "UTF-8" || upper == "UTF8") return "UTF-8";
    if (upper == "ANSI_54936") return "GB18030";
    if (upper.compare(0, 5, "ANSI_") == 0) return "CP" + upper.substr(5);
    if (upper.compare(0, 4, "DOS_") == 0) return "CP" + upper.substr(4);
    return "CP1252";
}

void DecideEncoding(DrawingHeader& header) {
    header.encoding =
        VersionNumber(header.version) >= 1021 ? "UTF-8" : CodepageEncoding(header.codepage);
}

std::string Decoded(const std::string& raw, const std::string& encoding) {
    bool ascii = true;
    for (unsigned char c : raw) ascii = ascii && c < 0x80;
    std::string text = raw;
    if (!ascii && encoding != "UTF-8") {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        char* utf8 = CPLRecode(raw.c_str(), encoding.c_str(), CPL_ENC_UTF8);
        CPLPopErrorHandler();
        text = utf8 ? utf8 : raw;
        CPLFree(utf8);
    }
    return Unescape(text);
}

// The string value that follows a variable's name in a binary DXF, or empty.
std::string BinaryVariable(const std::string& data, const char* name) {
    const std::string key = std::string(name) + '\0';
    const std::size_t at = data.find(key);
    if (at == std::string::npos) return std::string();
    // The group code of the value: two bytes from R13 on, one byte before.
    for (std::size_t skip = 1; skip <= 2; ++skip) {
        const std::size_t start = at + key.size() + skip;
        if (start >= data.size()) break;
        const std::size_t end = data.find('\0', start);
        if (end == std::string::npos || end - start > 64) continue;
        const std::string value = data.substr(start, end - start);
        bool printable = !value.empty();
        for (unsigned char c : value) printable = printable && c >= 0x20 && c < 0x7f;
        if (printable) return value;
    }
    return std::string();
}

void ReadAsciiSections(std::FILE* f, DrawingHeader& header) {
    std::string codeLine, value, section, table, variable;
    DrawingLayer* layer = nullptr;
    bool sawTables = false;
    std::vector<DrawingLayer> raw;  // names still in the drawing's encoding
    while (std::ftell(f) < kMaxHeaderBytes && ReadLine(f, codeLine) && ReadLine(f, value)) {
        const int code = GroupCode(codeLine);
        if (code < 0) break;  // not DXF from here on; GDAL will say what it makes of it
        if (code == 0) {
            layer = nullptr;
            if (value == "SECTION") {
                section.clear();
                table.clear();
            } else if (value == "ENDSEC") {
                if (section == "TABLES") break;
                section.clear();
            } else if (value == "TABLE") {
                table.clear();
            } else if (value == "ENDTAB") {
                table = "-";
            } else if (value == "LAYER" && section == "TABLES" && table == "LAYER") {
                raw.emplace_back();
                layer = &raw.back();
            }
            continue;
        }
        if (code == 2 && section.empty()) {
            section = value;
            if (section == "TABLES") sawTables = true;
            if (section == "BLOCKS" || section == "ENTITIES" || section == "OBJECTS") break;
            continue;
        }
        if (section == "HEADER") {
            if (code == 9) {
                variable = value;
            } else if (variable == "$ACADVER" && code == 1) {
                header.version = Trimmed(value);
            } else if (variable == "$DWGCODEPAGE" && code == 3) {
                header.codepage = Trimmed(value);
            }
            continue;
        }
        if (section != "TABLES") continue;
        if (table.empty() && code == 2) {
            table = value;
            continue;
        }
        if (!layer) continue;
        switch (code) {
            case 2:
                layer->name = value;
                break;
            case 62:
                layer->colour = std::abs(std::atoi(value.c_str()));  // negative: the layer is off
                break;
            case 420:
                layer->trueColour = true;
                layer->rgb =
                    static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10)) & 0xffffffu;
                break;
            case 6:
                layer->linetype = value;
                break;
            default:
                break;
        }
    }
    DecideEncoding(header);
    header.layerTableRead = sawTables;
    for (DrawingLayer& l : raw) {
        l.name = Decoded(l.name, header.encoding);
        l.linetype = Decoded(l.linetype, header.encoding);
        if (l.colour > 255) l.colour = 0;
        if (!l.trueColour) l.rgb = ColourRgb(l.colour);
        header.layers.push_back(std::move(l));
    }
}

}  // namespace

const DrawingLayer* DrawingHeader::Layer(const std::string& name) const {
    // Layer names are compared as CAD programs compare them, ignoring letter case.
    for (const DrawingLayer& l : layers)
        if (EQUAL(l.name.c_str(), name.c_str())) return &l;
    return nullptr;
}

bool ReadHeader(const std::string& path, DrawingHeader& header, std::string& error) {
    header = DrawingHeader();
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    char magic[22] = {};
    const std::size_t got = std::fread(magic, 1, sizeof magic, f.get());
    static const char kBinary[] = "AutoCAD Binary DXF\r\n\x1a";
    if (got >= 6 && std::memcmp(magic, "AC10", 4) == 0) {
        // A DWG names its version in its first six bytes; its driver decodes its texts.
        header.kind = DrawingHeader::Kind::Dwg;
        header.version.assign(magic, 6);
        return true;
    }
    if (got == sizeof magic && std::memcmp(magic, kBinary, sizeof kBinary - 1) == 0) {
        header.kind = DrawingHeader::Kind::BinaryDxf;
        std::string data(64 * 1024, '\0');
        data.resize(std::fread(&data[0], 1, data.size(), f.get()));
        header.version = BinaryVariable(data, "$ACADVER");
        header.codepage = BinaryVariable(data, "$DWGCODEPAGE");
        DecideEncoding(header);
        return true;
    }
    std::rewind(f.get());
    ReadAsciiSections(f.get(), header);
    return true;
}

std::string Unescape(const std::string& text) {
    if (text.find("\\U+") == std::string::npos && text.find("\\u+") == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\\' && i + 2 < text.size() && (text[i + 1] == 'U' || text[i + 1] == 'u') &&
            text[i + 2] == '+') {
            unsigned long cp = 0;
            std::size_t digits = 0;
            while (digits < 4 && i + 3 + digits < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 3 + digits]))) {
                const char c = text[i + 3 + digits];
                cp = cp * 16 + static_cast<unsigned long>(
                                   std::isdigit(static_cast<unsigned char>(c))
                                       ? c - '0'
                                       : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
                ++digits;
            }
            // A surrogate half is no character of its own: it stays as written.
            if (digits == 4 && cp != 0 && (cp < 0xd800 || cp > 0xdfff)) {
                if (cp < 0x80) {
                    out += static_cast<char>(cp);
                } else if (cp < 0x800) {
                    out += static_cast<char>(0xc0 | (cp >> 6));
                    out += static_cast<char>(0x80 | (cp & 0x3f));
                } else {
                    out += static_cast<char>(0xe0 | (cp >> 12));
                    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
                    out += static_cast<char>(0x80 | (cp & 0x3f));
                }
                i += 7;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace cadcfg::drawing
