#include "tools/checker/FieldValues.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <cadxmlcfg/core/Description.h>

namespace cadxmlcfg::tools {

namespace {

bool Equal(const char* a, const char* b) { return a && b ? std::strcmp(a, b) == 0 : a == b; }

bool Digits(const std::string& t, std::size_t at, std::size_t n, int& value) {
    if (at + n > t.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        value = value * 10 + (t[i] - '0');
    }
    return true;
}

// YYYY-MM-DD or YYYY/MM/DD, and for a date and time then [T or blank]HH:MM[:SS].
bool DateText(const std::string& text, bool withTime) {
    const std::string t = Trimmed(text);
    int year = 0, month = 0, day = 0;
    if (t.size() < 10 || !Digits(t, 0, 4, year) || (t[4] != '-' && t[4] != '/') || t[7] != t[4] ||
        !Digits(t, 5, 2, month) || !Digits(t, 8, 2, day))
        return false;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) return false;
    if (t.size() == 10) return true;
    int hour = 0, minute = 0, second = 0;
    if (!withTime || t.size() < 16 || (t[10] != 'T' && t[10] != ' ') || !Digits(t, 11, 2, hour) ||
        t[13] != ':' || !Digits(t, 14, 2, minute))
        return false;
    if (t.size() > 16 && (t.size() != 19 || t[16] != ':' || !Digits(t, 17, 2, second)))
        return false;
    return hour < 24 && minute < 60 && second < 60;
}

bool BooleanText(const std::string& text) {
    int value = 0;
    return BooleanValue(text, value);
}

}  // namespace

std::string Trimmed(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

bool WholeNumber(const std::string& text, long long& value) {
    const std::string t = Trimmed(text);
    if (t.empty()) return false;
    std::size_t i = t[0] == '+' || t[0] == '-' ? 1 : 0;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    errno = 0;
    value = std::strtoll(t.c_str(), nullptr, 10);
    return errno != ERANGE;
}

bool BooleanValue(const std::string& text, int& value) {
    const CComString t(Trimmed(text));
    for (const char* yes : {"1", "true", "yes"})
        if (t.CompareNoCase(yes) == 0) return value = 1, true;
    for (const char* no : {"0", "false", "no"})
        if (t.CompareNoCase(no) == 0) return value = 0, true;
    return false;
}

const cadxmlcfg::ValueTerm* FieldTypeTerm(const std::string& dataType) {
    const cadxmlcfg::FileDescription* file = cadxmlcfg::FindDescription("gis-attrs");
    const cadxmlcfg::FieldDescription* field = file ? file->Field("DataType") : nullptr;
    return field && field->values ? field->values->Term(dataType) : nullptr;
}

ValueKind KindOfTerm(const cadxmlcfg::ValueTerm& term) {
    const char* type = term.gdal;
    const char* subtype = term.gdalSubtype;
    if (Equal(type, "Integer"))
        return Equal(subtype, "Int16")     ? ValueKind::Int16
               : Equal(subtype, "Boolean") ? ValueKind::Boolean
                                           : ValueKind::Int32;
    if (Equal(type, "Integer64")) return ValueKind::Int64;
    if (Equal(type, "Real")) return Equal(subtype, "Float32") ? ValueKind::Float : ValueKind::Real;
    if (Equal(type, "Date")) return ValueKind::Date;
    if (Equal(type, "DateTime")) return ValueKind::DateTime;
    return ValueKind::Text;
}

ValueKind KindOfType(const std::string& dataType) {
    const cadxmlcfg::ValueTerm* term = FieldTypeTerm(dataType);
    return term ? KindOfTerm(*term) : ValueKind::Text;
}

bool IsNumber(ValueKind kind) {
    return kind == ValueKind::Int16 || kind == ValueKind::Int32 || kind == ValueKind::Int64 ||
           kind == ValueKind::Real || kind == ValueKind::Float;
}

bool RealNumber(const std::string& text, double& value) {
    const std::string t = Trimmed(text);
    if (t.empty()) return false;
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    value = c != static_cast<locale_t>(nullptr) ? strtod_l(t.c_str(), &end, c)
                                                : std::strtod(t.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

std::size_t Characters(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xc0) != 0x80;
    return n;
}

bool OfKind(ValueKind kind, const std::string& text, std::string& why) {
    long long whole = 0;
    double real = 0;
    why.clear();
    switch (kind) {
        case ValueKind::Text:
            return true;
        case ValueKind::Int16:
        case ValueKind::Int32:
        case ValueKind::Int64: {
            if (!WholeNumber(text, whole)) {
                why = "not a whole number";
                return false;
            }
            const long long limit = kind == ValueKind::Int16   ? 32767LL
                                    : kind == ValueKind::Int32 ? 2147483647LL
                                                               : 0;
            if (limit && (whole > limit || whole < -limit - 1)) {
                why = kind == ValueKind::Int16 ? "outside the 16-bit range -32768 to 32767"
                                               : "outside the 32-bit range";
                return false;
            }
            return true;
        }
        case ValueKind::Real:
        case ValueKind::Float:
            if (!RealNumber(text, real)) why = "not a number";
            return why.empty();
        case ValueKind::Date:
        case ValueKind::DateTime:
            if (!DateText(text, kind == ValueKind::DateTime))
                why = kind == ValueKind::Date ? "not a date (YYYY-MM-DD)"
                                              : "not a date and time (YYYY-MM-DD HH:MM[:SS])";
            return why.empty();
        case ValueKind::Boolean:
            if (!BooleanText(text)) why = "not true or false";
            return why.empty();
    }
    return true;
}

FieldDomain ReadDomain(ValueKind kind, const std::string& text) {
    FieldDomain d;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t bar = text.find('|', start);
        if (bar == std::string::npos) bar = text.size();
        const std::string piece = Trimmed(text.substr(start, bar - start));
        if (!piece.empty()) d.values.push_back(piece);
        start = bar + 1;
    }
    if (IsNumber(kind) && d.values.size() == 2 && RealNumber(d.values[0], d.min) &&
        RealNumber(d.values[1], d.max))
        d.range = true;
    return d;
}

bool InDomain(ValueKind kind, const FieldDomain& domain, const std::string& text) {
    if (domain.values.empty()) return true;
    double v = 0;
    if (domain.range) return RealNumber(text, v) && v >= domain.min && v <= domain.max;
    for (const std::string& allowed : domain.values) {
        double a = 0;
        if (IsNumber(kind) ? RealNumber(allowed, a) && RealNumber(text, v) && a == v
                           : allowed == text)
            return true;
    }
    return false;
}

}  // namespace cadxmlcfg::tools
