#include "tools/drawing/Formats.h"

#include <cpl_conv.h>
#include <cpl_string.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/drawing/CodePages.h"
#include "tools/text/Ascii.h"

namespace cadxmlcfg::tools::drawing {

namespace {

using Kind = FieldRule::Kind;
using Reals = OutputFormat::Reals;
using Floats = OutputFormat::Floats;

// Each format as GDAL 3.6 writes it and reads it back: the kinds it keeps are those a reader
// of the output finds (a GeoJSON file holds no 16-bit integers, a FlatGeobuf no dates).
const std::vector<OutputFormat>& Formats() {
    constexpr Kind T = Kind::Text, I16 = Kind::Int16, I32 = Kind::Int32, I64 = Kind::Int64,
                   R = Kind::Real, F = Kind::Float, D = Kind::Date, DT = Kind::DateTime,
                   B = Kind::Boolean;
    // clang-format off
    static const std::vector<OutputFormat> formats{
        // driver          folder ext       utf8   name ascii  text reals              laund. bounds
        {"GPKG",           false, "gpkg",   true,  0,   false, 0,   Reals::Exact,      false, false,
         {T, I16, I32, I64, R, F, D, DT, B}, {}, {"gpkg", "gpkg.zip"}, {}, Floats::AsReals, 0},
        // dBase: names of 10 bytes, text of 254, whole numbers of 18 characters, dates without a
        // time, no flags.
        {"ESRI Shapefile", true,  "shp",    true,  10,  false, 254, Reals::Decimals,   false, false,
         {T, I32, I32, I64, R, R, D, T, I32}, {"ENCODING=UTF-8"},
         {"shp", "shx", "dbf", "prj", "cpg", "qix", "sbn", "sbx"}, {}, Floats::AsReals, 18},
        {"GeoJSON",        true,  "geojson",true,  0,   false, 0,   Reals::Json,       false, false,
         {T, I32, I32, I64, R, R, D, DT, B}, {}, {"geojson", "json"}, {}, Floats::AsReals, 0},
        {"FlatGeobuf",     true,  "fgb",    true,  0,   false, 0,   Reals::Exact,      false, false,
         {T, I16, I32, I64, R, F, DT, DT, B}, {}, {"fgb"}, {}, Floats::Singles, 0},
        // The types in a .csvt file beside each layer, the geometry as WKT, and a byte order
        // mark that says the text is UTF-8; a Float with 8 significant digits.
        {"CSV",            true,  "csv",    true,  0,   false, 0,   Reals::Significant,false, false,
         {T, I16, I32, I64, R, F, D, DT, B},
         {"GEOMETRY=AS_WKT", "CREATE_CSVT=YES", "WRITE_BOM=YES"}, {"csv", "csvt", "prj"}, {},
         Floats::Significant8, 0},
        {"OpenFileGDB",    false, "gdb",    true,  0,   false, 0,   Reals::Exact,      true,  false,
         {T, I16, I32, R, R, F, DT, DT, I32}, {},
         {"gdbtable", "gdbtablx", "gdbindexes", "atx", "spx", "freelist", "horizon"},
         {"gdb", "timestamps"}, Floats::Singles, 0},
        // Names as the standard spells them, not lower-cased.
        {"SQLite",         false, "sqlite", true,  0,   false, 0,   Reals::Exact,      false, false,
         {T, I16, I32, I64, R, R, D, DT, B}, {"LAUNDER=NO"}, {"sqlite", "db"}, {},
         Floats::AsReals, 0},
        // GDAL 3.6 knows no MapInfo charset for UTF-8: text goes out in the Neutral charset,
        // which says nothing of its encoding, so only ASCII is written.
        {"MapInfo File",   true,  "tab",    false, 31,  true,  254, Reals::Exact,      false, true,
         {T, I32, I32, R, R, R, D, DT, I32}, {},
         {"tab", "dat", "map", "id", "ind", "mif", "mid"}, {}, Floats::AsReals, 0},
    };
    // clang-format on
    return formats;
}

std::string Format(const char* spec, double v) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, spec, v);
    return buffer;
}

std::string Printed(double v, int digits) {
    char spec[16];
    std::snprintf(spec, sizeof spec, "%%.%dg", digits);
    return Format(spec, v);
}

bool Noisy(const std::string& text) {
    const std::size_t point = text.find('.');
    return point != std::string::npos && (text.find("999999", point) != std::string::npos ||
                                          text.find("000000", point) != std::string::npos);
}

// The text the format writes a number with decimals as; empty when it cannot write it at all.
std::string RealText(Reals reals, double v) {
    switch (reals) {
        case Reals::Exact:
            return Printed(v, 17);
        case Reals::Significant:
            return Printed(v, 15);
        case Reals::Json: {
            const std::string full = Printed(v, 17);
            if (!Noisy(full)) return full;
            for (int digits = 16; digits >= 14; --digits) {
                const std::string shorter = Printed(v, digits);
                if (shorter.find('.') != std::string::npos && !Noisy(shorter)) return shorter;
            }
            return full;
        }
        case Reals::Decimals: {
            std::string text = Format("%.15f", v);
            if (text.size() <= 24) return text;
            const std::size_t point = text.find('.');
            if (point == std::string::npos || point >= 24) return std::string();
            return text.substr(0, 24);
        }
    }
    return std::string();
}

// The shortest text that reads back as v.
std::string Shortest(double v) {
    for (int digits = 1; digits < 17; ++digits) {
        const std::string text = Printed(v, digits);
        if (CPLStrtod(text.c_str(), nullptr) == v) return text;
    }
    return Printed(v, 17);
}

// The longest start of text of at most bytes bytes that ends at a character boundary.
std::string CutUtf8(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
    return text.substr(0, end);
}

bool IsWhole(Kind kind) {
    return kind == Kind::Int16 || kind == Kind::Int32 || kind == Kind::Int64;
}

bool IsReal(Kind kind) { return kind == Kind::Real || kind == Kind::Float; }

}  // namespace

const OutputFormat* FindOutputFormat(const std::string& driver) {
    for (const OutputFormat& f : Formats())
        if (driver == f.driver) return &f;
    return nullptr;
}

std::string OutputFormatNames() {
    std::string out;
    for (const OutputFormat& f : Formats()) {
        if (!out.empty()) out += ", ";
        out += std::strchr(f.driver, ' ') ? "\"" + std::string(f.driver) + "\"" : f.driver;
    }
    return out;
}

std::string OutputLayerName(const OutputFormat& format, const std::string& layerName) {
    std::string out;
    for (unsigned char c : layerName) {
        const bool unsafe = c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':';
        const bool laundered = format.launderLayerNames && c < 0x80 && !std::isalnum(c) && c != '_';
        out += unsafe || laundered ? '_' : static_cast<char>(c);
    }
    if (out.find_first_not_of('.') == std::string::npos) out = "_" + out;
    if (format.launderLayerNames && std::isdigit(static_cast<unsigned char>(out[0])))
        out = "_" + out;
    return out;
}

std::string OutputNameKey(const std::string& outputName) { return LowerAscii(outputName); }

std::string FieldNameFor(const OutputFormat& format, const std::string& code) {
    std::string name;
    if (!format.asciiFieldNames) {
        name = code;
    } else {
        for (unsigned char c : code) {
            if (c < 0x80)
                name += static_cast<char>(c);
            else if ((c & 0xc0) != 0x80)
                name += '_';
        }
    }
    return format.fieldNameBytes ? CutUtf8(name, format.fieldNameBytes) : name;
}

Conversion Convert(const OutputFormat& format, const FieldRule& field, const std::string& text) {
    Conversion c;
    const Kind kept = format.Keeps(field.kind);
    const std::string driver = format.driver;
    if (kept == Kind::Text) {
        // A date and time kept as text is written without the blanks around it.
        c.written = field.kind == Kind::Text ? text : Trimmed(text);
        if (!format.utf8 && !Ascii(c.written)) {
            c.refused = true;
            c.why = driver +
                    " output says nothing of its text's encoding, so only ASCII text "
                    "is written";
            c.written.clear();
            return c;
        }
        if (format.textBytes && c.written.size() > format.textBytes) {
            c.changed = true;
            c.written = CutUtf8(c.written, format.textBytes);
            c.why = driver + " holds at most " + std::to_string(format.textBytes) +
                    " bytes of text, and the value has " + std::to_string(text.size());
        }
        return c;
    }
    if (field.kind == Kind::Boolean) {
        // A flag kept as a number is 1 or 0, as it would be anyway.
        const std::string t = Trimmed(text);
        int yes = 0;
        BooleanValue(t, yes);
        c.written = kept == Kind::Boolean ? t : yes ? "1" : "0";
        return c;
    }
    c.written = Trimmed(text);
    if (format.wholeChars && IsWhole(kept) && c.written.size() > format.wholeChars) {
        c.refused = true;
        c.why = driver + " holds whole numbers of at most " + std::to_string(format.wholeChars) +
                " characters (a wider column reads back as numbers with decimals), and this one "
                "has " +
                std::to_string(c.written.size());
        c.written.clear();
        return c;
    }
    if (!IsReal(kept) || !(IsReal(field.kind) || IsWhole(field.kind))) return c;
    const double v = CPLStrtod(c.written.c_str(), nullptr);
    std::string printed = RealText(format.reals, v);
    if (printed.empty()) {
        c.refused = true;
        c.why = driver +
                " writes a number with decimals in 24 characters with 15 decimals, "
                "and this one has more digits before its point";
        c.written.clear();
        return c;
    }
    const double back = CPLStrtod(printed.c_str(), nullptr);
    if (IsWhole(field.kind)) {
        // A whole number kept as a double: exact up to 2^53.
        const long long whole = std::strtoll(c.written.c_str(), nullptr, 10);
        if (std::fabs(back) < 9.2e18 && static_cast<long long>(back) == whole) return c;
        c.changed = true;
        c.written = Format("%.0f", back);
        c.why = driver + " keeps " + field.dataType +
                " as numbers with decimals, exact only up to 2^53 (9007199254740992)";
        return c;
    }
    if (kept == Kind::Float && format.floats == Floats::Singles) {
        // The single the format holds, in the fewest digits that make that single again: a
        // value of no more digits than a single keeps (0.1) is the same value.
        const float single = static_cast<float>(v);
        if (!std::isfinite(single)) {
            c.refused = true;
            c.why = driver + " holds " + field.dataType +
                    " as single precision numbers, and this one is beyond their range";
            c.written.clear();
            return c;
        }
        std::string held;
        for (int digits = 1; digits <= 9; ++digits) {
            held = Printed(single, digits);
            if (std::strtof(held.c_str(), nullptr) == single) break;
        }
        if (CPLStrtod(held.c_str(), nullptr) == v) return c;
        c.changed = true;
        c.written = held;
        c.why = driver + " holds " + field.dataType +
                " as single precision numbers, of about 7 significant digits";
        return c;
    }
    if (kept == Kind::Float && format.floats == Floats::Significant8) {
        const std::string held = Printed(v, 8);
        if (CPLStrtod(held.c_str(), nullptr) == v) return c;
        c.changed = true;
        c.written = held;
        c.why = driver + " writes " + field.dataType + " numbers with 8 significant digits";
        return c;
    }
    if (back == v) return c;
    c.changed = true;
    c.written = Shortest(back);
    c.why = format.reals == Reals::Decimals ? driver + " writes numbers with 15 decimals"
            : format.reals == Reals::Significant
                ? driver + " writes numbers with 15 significant digits"
                : driver +
                      " writes numbers with 17 significant digits, fewer where a run of "
                      "0s or 9s ends them";
    return c;
}

std::string KindWords(Kind kind) {
    switch (kind) {
        case Kind::Text:
            return "text";
        case Kind::Int16:
            return "a 16-bit integer";
        case Kind::Int32:
            return "an integer";
        case Kind::Int64:
            return "a 64-bit integer";
        case Kind::Real:
            return "a number with decimals";
        case Kind::Float:
            return "a 32-bit number with decimals";
        case Kind::Date:
            return "a date";
        case Kind::DateTime:
            return "a date and time";
        case Kind::Boolean:
            return "true or false";
    }
    return "text";
}

}  // namespace cadxmlcfg::tools::drawing
