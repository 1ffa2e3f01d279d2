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

#include "foundation/Utf8.h"
#include "tools/checker/FieldValues.h"
#include "tools/drawing/CodePages.h"
#include "tools/drawing/Reader.h"

namespace cadxmlcfg::tools::drawing {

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

// The encoding asked for, else the one the version and $DWGCODEPAGE give; a code page the
// table does not know is read as CAD programs read a drawing without one, as CP1252.
void DecideEncoding(DrawingHeader& header, const std::string& asked) {
    const std::string named = CodepageEncoding(header.codepage);
    header.codepageKnown = header.codepage.empty() || !named.empty();
    header.encodingAsked = !asked.empty();
    header.encoding = !asked.empty()                          ? asked
                      : VersionNumber(header.version) >= 1021 ? "UTF-8"
                      : named.empty()                         ? "CP1252"
                                                              : named;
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

void ReadAsciiSections(std::FILE* f, DrawingHeader& header, const std::string& asked) {
    std::string codeLine, value, section, table, variable;
    DrawingLayer* layer = nullptr;
    bool sawTables = false;
    std::vector<DrawingLayer> raw;  // names still in the drawing's encoding
    long line = 0;
    while (std::ftell(f) < kMaxHeaderBytes && ReadLine(f, codeLine) && ReadLine(f, value)) {
        line += 2;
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
                layer->line = line - 1;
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
                layer->lineType = value;
                break;
            default:
                break;
        }
    }
    DecideEncoding(header, asked);
    header.layerTableRead = sawTables;
    Decoder decoder(header.encoding);
    for (DrawingLayer& l : raw) {
        bool lossy = false;
        l.name = Unescape(decoder.Decode(l.name, lossy));
        if (lossy)
            l.undecodable = "is not valid " + header.encoding +
                            ": read with ? in place of the bytes that are not";
        l.lineType = Unescape(decoder.Decode(l.lineType, lossy));
        if (l.colour > 255) l.colour = 0;
        header.layers.push_back(std::move(l));
    }
}

}  // namespace

const DrawingLayer* DrawingHeader::Layer(const std::string& name) const {
    return FindLayer(layers, name);
}

bool ReadHeader(const std::string& path, DrawingHeader& header, std::string& error,
                const std::string& encoding) {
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
        DecideEncoding(header, encoding);
        return true;
    }
    std::rewind(f.get());
    ReadAsciiSections(f.get(), header, encoding);
    return true;
}

std::string Unescape(const std::string& text) {
    if (text.find("\\U+") == std::string::npos && text.find("\\u+") == std::string::npos)
        return text;
    // The code unit of an escape at i (four hex digits), or -1.
    auto unit = [&text](std::size_t i) -> long {
        if (i + 7 > text.size() || text[i] != '\\' || (text[i + 1] != 'U' && text[i + 1] != 'u') ||
            text[i + 2] != '+')
            return -1;
        long cp = 0;
        for (std::size_t k = i + 3; k < i + 7; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[k]);
            if (!std::isxdigit(c)) return -1;
            cp = cp * 16 + (std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
        }
        return cp;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        long cp = unit(i);
        std::size_t length = 7;
        // A surrogate pair is one character; a half without its other half is none, and
        // stays as written.
        if (cp >= 0xd800 && cp <= 0xdbff) {
            const long low = unit(i + 7);
            if (low >= 0xdc00 && low <= 0xdfff) {
                cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                length = 14;
            } else {
                cp = -1;
            }
        } else if (cp >= 0xdc00 && cp <= 0xdfff) {
            cp = -1;
        }
        if (cp <= 0) {
            out += text[i++];
            continue;
        }
        cadxmlcfg::AppendUtf8(out, static_cast<unsigned long>(cp));
        i += length;
    }
    return out;
}

}  // namespace cadxmlcfg::tools::drawing
