#pragma once

// A GIS field of the standard (GISAttDef.xml) as the export creates it and as the check judges
// a value for it: DataType, Length, IsNull, DefaultValue and Domain.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <cadxmlcfg/gis/GisEntAttrDef.h>

#include "tools/checker/FieldValues.h"

class OGRFeature;
class OGRFieldDefn;

namespace cadxmlcfg::tools::drawing {

struct FieldRule {
    /// What a DataType means: the kind of value the descriptions give it, text for one they
    /// do not know.
    using Kind = ValueKind;

    std::string code;      ///< AttrCode: the name of the output field
    std::string name;      ///< AttrName
    std::string dataType;  ///< as the standard spells it
    Kind kind = Kind::Text;
    int length = 0;  ///< at most this many characters when above 0
    bool nullable = true;
    bool hasDefault = false;  ///< DefaultValue is set and the field takes it
    std::string defaultValue;
    /// Domain: the allowed values, or for a number field two numbers "min|max", a range.
    FieldDomain domain;
};

FieldRule MakeFieldRule(const CGisEntAttrDef::AttrItem& item);

/// Why a field refuses a value, if it does.
enum class Refusal { None, Type, Length, Domain };
/// Whether the field takes text; why not in words (for a message) when it does not.
Refusal Judge(const FieldRule& field, const std::string& text, std::string& why);

/// The field's definition for GDAL: type, width (for text and whole numbers), not-null and
/// default.
std::unique_ptr<OGRFieldDefn> Definition(const FieldRule& field);
/// Sets a value that the field takes.
void SetValue(OGRFeature& feature, int index, const FieldRule& field, const std::string& text);

}  // namespace cadxmlcfg::tools::drawing
