#pragma once

// The values of a GIS field as the tools read them: the kind of value its DataType names (by
// the GDAL field type and subtype of the descriptions), whether a text is one, and its Domain.

#include <string>
#include <vector>

namespace cadxmlcfg {
struct ValueTerm;
}

namespace cadxmlcfg::tools {

/// What a GIS field holds.
enum class ValueKind { Text, Int16, Int32, Int64, Real, Float, Date, DateTime, Boolean };

/// The DataType's term in the descriptions, or nullptr when they do not know it.
const cadxmlcfg::ValueTerm* FieldTypeTerm(const std::string& dataType);
/// The kind of value a DataType names; Text for one the descriptions do not know.
ValueKind KindOfType(const std::string& dataType);
/// The kind of value of a term of the GIS field types.
ValueKind KindOfTerm(const cadxmlcfg::ValueTerm& term);
/// Whole numbers and numbers with decimals.
bool IsNumber(ValueKind kind);

/// Whether text is a value of the kind (blanks at its ends allowed); why not, in words ("not a
/// whole number"), when it is not.
bool OfKind(ValueKind kind, const std::string& text, std::string& why);

/// A Domain as the tools read it: the values between "|" without the blanks around them (empty
/// ones left out); for a number field two numbers are a range.
struct FieldDomain {
    std::vector<std::string> values;
    bool range = false;
    double min = 0, max = 0;
};
FieldDomain ReadDomain(ValueKind kind, const std::string& text);
/// Whether text is inside the domain: anything when it is empty; between min and max for a
/// range; else one of its values, numbers compared by value.
bool InDomain(ValueKind kind, const FieldDomain& domain, const std::string& text);

/// The text without the blanks and tabs at its ends, as a value is read.
std::string Trimmed(const std::string& text);
/// A whole number: decimal digits with an optional sign (blanks at its ends allowed) that fit
/// 64 bits.
bool WholeNumber(const std::string& text, long long& value);
/// "1", "true" and "yes" are 1, "0", "false" and "no" are 0, in any letter case (blanks at its
/// ends allowed); false for any other text.
bool BooleanValue(const std::string& text, int& value);
/// A number as the C locale spells it, whatever the process's locale, finite.
bool RealNumber(const std::string& text, double& value);
/// The number of characters of UTF-8 text.
std::size_t Characters(const std::string& text);

}  // namespace cadxmlcfg::tools
