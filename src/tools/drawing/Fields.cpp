/*
 * Turns the attribute items of the standard into field rules and applies them: it judges texts
 * against a rule, builds GDAL's field definition from it and stores texts in features.
 * MakeFieldRule comes first and already uses Judge, to decide whether a default counts. Definition
 * and SetValue do not check the texts again, so these must already be of the field's kind.
 */
#include "tools/drawing/Fields.h"

#include <ogr_feature.h>

namespace cadxmlcfg::tools::drawing {

namespace {

using Kind = FieldRule::Kind;

// Whether text is of the field's type, as the checker judges a default; why not otherwise.
bool OfType(const FieldRule& field, const std::string& text, std::string& why) {
    return OfKind(field.kind, text, why);
}

// Doubles each inner quote, as GDAL expects of a text default: O'Neil becomes 'O''Neil'.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

}  // namespace

FieldRule MakeFieldRule(const CGisEntAttrDef::AttrItem& item) {
    FieldRule f;
    f.code = item.AttrCode.str();
    f.name = item.AttrName.str();
    f.dataType = item.DataType.str();
    f.kind = KindOfType(f.dataType);
    // Zero stands for no limit, and a negative Length is read the same way; Judge and Definition
    // both test for more than 0.
    f.length = item.Length > 0 ? item.Length : 0;
    f.nullable = item.IsNull != 0;
    f.domain = ReadDomain(f.kind, item.Domain.str());
    std::string why;
    f.defaultValue = item.DefaultValue.str();
    // Judge reads the kind, length and domain, so those are set before this. A default that is
    // blank or refused keeps its text in defaultValue, so test hasDefault before using it.
    f.hasDefault =
        !Trimmed(f.defaultValue).empty() && Judge(f, f.defaultValue, why) == Refusal::None;
    return f;
}

// Tests type, then length, then domain, and stops at the first that fails, with the reason in why.
Refusal Judge(const FieldRule& field, const std::string& text, std::string& why) {
    why.clear();
    if (!OfType(field, text, why)) return Refusal::Type;
    // A text counts as written; a number, date or flag without the blanks around it.
    const std::size_t length = Characters(field.kind == Kind::Text ? text : Trimmed(text));
    // With a Length of 3, the number 123 with a blank on each side counts 3 and passes, while the
    // same text in a Text field counts 5 and is refused.
    if (field.length > 0 && length > static_cast<std::size_t>(field.length)) {
        why = std::to_string(length) + " characters, more than its Length " +
              std::to_string(field.length);
        return Refusal::Length;
    }
    if (!InDomain(field.kind, field.domain, text)) {
        std::string allowed;
        for (const std::string& a : field.domain.values)
            allowed += (allowed.empty() ? "" : "|") + a;
        // The allowed values are joined with a bar: A and B give "not one of A|B".
        why = field.domain.range ? "outside its range " + allowed : "not one of " + allowed;
        return Refusal::Domain;
    }
    return Refusal::None;
}

std::unique_ptr<OGRFieldDefn> Definition(const FieldRule& field) {
    OGRFieldType type = OFTString;
    OGRFieldSubType subtype = OFSTNone;
    switch (field.kind) {
        case Kind::Text:
            break;
        case Kind::Int16:
            type = OFTInteger;
            subtype = OFSTInt16;
            break;
        case Kind::Int32:
            type = OFTInteger;
            break;
        case Kind::Int64:
            type = OFTInteger64;
            break;
        case Kind::Real:
            type = OFTReal;
            break;
        case Kind::Float:
            type = OFTReal;
            subtype = OFSTFloat32;
            break;
        case Kind::Date:
            type = OFTDate;
            break;
        case Kind::DateTime:
            type = OFTDateTime;
            break;
        case Kind::Boolean:
            type = OFTInteger;
            subtype = OFSTBoolean;
            break;
    }
    auto defn = std::make_unique<OGRFieldDefn>(field.code.c_str(), type);
    defn->SetSubType(subtype);
    // Numbers with decimals get no width: the standard gives no precision, and a width without
    // one makes some formats (shapefiles) round them to whole numbers.
    if (field.length > 0 && (type == OFTString || type == OFTInteger || type == OFTInteger64) &&
        subtype != OFSTBoolean)
        defn->SetWidth(field.length);
    defn->SetNullable(field.nullable);
    if (field.hasDefault) {
        const std::string t = Trimmed(field.defaultValue);
        std::string literal;
        int flag = 0;
        switch (field.kind) {
            case Kind::Text:
                literal = Quoted(field.defaultValue);
                break;
            case Kind::Date:
            case Kind::DateTime: {
                std::string slashed = t;
                // Puts GDAL's separators for date defaults at the fifth and eighth characters:
                // 2024-05-01 becomes 2024/05/01. This needs a four-digit year and two-digit month
                // at the front.
                slashed[4] = slashed[7] = '/';
                literal = Quoted(slashed);
                break;
            }
            case Kind::Boolean:
                BooleanValue(t, flag);
                // The field is an integer with a Boolean subtype, so its default must be a number
                // whatever word the standard uses.
                literal = flag ? "1" : "0";
                break;
            default:
                // Numbers are given bare, without quotes and surrounding blanks.
                literal = t;
                break;
        }
        defn->SetDefault(literal.c_str());
    }
    return defn;
}

void SetValue(OGRFeature& feature, int index, const FieldRule& field, const std::string& text) {
    long long whole = 0;
    double real = 0;
    int flag = 0;
    // Follows the kind in the rule, so pass the rule the field was made from, not the one the
    // standard asked for.
    switch (field.kind) {
        case Kind::Int16:
        case Kind::Int32:
        case Kind::Int64:
            WholeNumber(text, whole);
            feature.SetField(index, static_cast<GIntBig>(whole));
            break;
        case Kind::Real:
        case Kind::Float:
            RealNumber(text, real);
            feature.SetField(index, real);
            break;
        case Kind::Boolean:
            BooleanValue(text, flag);
            feature.SetField(index, flag);
            break;
        case Kind::Date:
        case Kind::DateTime:
            // GDAL parses the date from the text itself.
            feature.SetField(index, Trimmed(text).c_str());
            break;
        case Kind::Text:
            // Blanks at either end are kept, in line with how Judge counts a text.
            feature.SetField(index, text.c_str());
            break;
    }
}

}  // namespace cadxmlcfg::tools::drawing
