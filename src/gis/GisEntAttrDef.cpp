#include <cadxmlcfg/gis/GisEntAttrDef.h>

#include "core/DescriptionLines.h"
#include "gis/GisDefData.h"

namespace {

cadxmlcfg::ValueTerm Type(const char* value, const char* meaning, const char* type,
                          const char* subtype = nullptr) {
    return {value, meaning, nullptr, cadxmlcfg::ValueTerm::Follows::Nothing, type, subtype};
}

// The GIS field types the export creates, by GDAL's names of its field types and subtypes.
const cadxmlcfg::ValueDescription& FieldTypes() {
    static const cadxmlcfg::ValueDescription d = [] {
        constexpr const char* kInt16 = "a whole number of 16 bits, -32768 to 32767";
        constexpr const char* kInt32 = "a whole number of 32 bits";
        constexpr const char* kInt64 = "a whole number of 64 bits";
        constexpr const char* kReal = "a number with decimals, double precision";
        constexpr const char* kFloat = "a number with decimals, single precision";
        constexpr const char* kBoolean = "true or false (also 1, 0, yes, no)";
        constexpr const char* kText = "text";
        cadxmlcfg::ValueDescription v{
            "a GIS field type",
            {Type("Short", kInt16, "Integer", "Int16"),
             Type("SmallInteger", kInt16, "Integer", "Int16"),
             Type("SmallInt", kInt16, "Integer", "Int16"),
             Type("Int16", kInt16, "Integer", "Int16"),
             Type("Long", kInt32, "Integer"),
             Type("Integer", kInt32, "Integer"),
             Type("Int", kInt32, "Integer"),
             Type("Int32", kInt32, "Integer"),
             Type("LongInteger", kInt32, "Integer"),
             Type("Int64", kInt64, "Integer64"),
             Type("BigInt", kInt64, "Integer64"),
             Type("Integer64", kInt64, "Integer64"),
             Type("Double", kReal, "Real"),
             Type("Real", kReal, "Real"),
             Type("Number", kReal, "Real"),
             Type("Numeric", kReal, "Real"),
             Type("Float", kFloat, "Real", "Float32"),
             Type("Single", kFloat, "Real", "Float32"),
             Type("Date", "a date, YYYY-MM-DD or YYYY/MM/DD", "Date"),
             Type("DateTime", "a date and time, YYYY-MM-DD HH:MM[:SS]", "DateTime"),
             Type("Boolean", kBoolean, "Integer", "Boolean"),
             Type("Bool", kBoolean, "Integer", "Boolean"),
             Type("Text", kText, "String"),
             Type("String", kText, "String")}};
        v.otherwise =
            "the export creates the field as text, the drawing check takes any text for it, and "
            "its Domain is read as a list of texts";
        return v;
    }();
    return d;
}

}  // namespace

const cadxmlcfg::FileDescription& cadxmlcfg::describe::GisAttrs() {
    using namespace cadxmlcfg::core;
    using S = CGisEntAttrDef::AttrEnt;
    using A = CGisEntAttrDef::AttrItem;
    constexpr Form C = Form::ChildElement;
    constexpr Compare I = Compare::IgnoreCase;
    using Rule = RecordRuleDescription;
    // A constructed AttrItem (a host's own record, which a missed lookup leaves as it was) has
    // Length -1; one read from the file has 0 where its key is absent, since the reader assigns
    // every key, present or not, converting an absent key's default text (the empty text). Both
    // stay: -1 tells a host that the record was never filled from a file, and a default text of
    // "-1" would change what a file without the key reads as. IsNull agrees (1 either way: its
    // default text is "true"). tests/unit/record_members_test.cpp lists every field whose two
    // defaults differ.
    static const LevelDescription field = Obeying(
        Level<A>("GIS attribute",
                 {Text<&A::AttrCode>("AttrCode", C), Text<&A::AttrName>("AttrName", C),
                  Text<&A::AttrAlias>("AttrAlias", C),
                  Means(Text<&A::DataType>("DataType", C), FieldTypes()),
                  Flag<&A::IsNull>("IsNull", C), Text<&A::DefaultValue>("DefaultValue", C),
                  Text<&A::Domain>("Domain", C), Integer<&A::Length>("Length", C)}),
        {{Rule::Kind::DomainFits,
          {"Domain", "DataType"},
          "Domain lists the values the field takes, of its DataType, separated by \"|\"; for a "
          "number two numbers \"min|max\" are a range, min below max",
          "the drawing check refuses every value outside the Domain, so a reversed range refuses "
          "all values and a value not of the DataType is never met"},
         {Rule::Kind::DefaultFits,
          {"DefaultValue", "DataType", "Length", "Domain"},
          "DefaultValue is a value of the field's DataType, no longer than its Length and inside "
          "its Domain",
          "the export drops a DefaultValue that its field refuses: the field stays empty where "
          "the drawing gives no value, and where IsNull forbids an empty one the entity stays "
          "out"}});
    static const LevelDescription set = Nesting<&S::AttrItems>(
        "GIS attribute set", {Text<&S::ID>("ID", Form::Attribute)}, "AttrItems", &field);
    static const FileDescription file{
        "gis-attrs",
        "GISAttDef.xml",
        "GISAttributeTemplet",
        ClassName<CGisEntAttrDef>(),
        "GIS attribute sets",
        FileDescription::Switch::None,
        &set,
        {FindOne("getAttrEntItem", "ID", Compare::Exact), Listing("getAllAttrID", "ID"),
         FindNested("getGisFieldCodeByName", "AttrName", I),
         FindNested("getGisFieldNameByCode", "AttrCode", I)},
        {},
        {{false, "ID"}, {true, "AttrCode"}},
        {},
        "the GIS conversion"};
    return file;
}

CGisEntAttrDef::CGisEntAttrDef() = default;
CGisEntAttrDef::CGisEntAttrDef(const CGisEntAttrDef& other) = default;
CGisEntAttrDef& CGisEntAttrDef::operator=(const CGisEntAttrDef& other) = default;
CGisEntAttrDef::~CGisEntAttrDef() = default;

int CGisEntAttrDef::IsLoad() const { return m_Data->def.IsLoad(); }
int CGisEntAttrDef::Load(CComString path) { return m_Data->def.Load(path); }
const std::vector<CGisEntAttrDef::AttrEnt>& CGisEntAttrDef::Items() const {
    return m_Data->def.Items();
}

int CGisEntAttrDef::getAttrEntItem(const CComString& id, AttrEnt& ent) const {
    return m_Data->def.CopyFound(m_Data->byId, id, ent);
}

int CGisEntAttrDef::getAllAttrID(_StringVectorImpl<CComString>& ids) const {
    return m_Data->def.CopyListing(m_Data->allId, ids);
}
