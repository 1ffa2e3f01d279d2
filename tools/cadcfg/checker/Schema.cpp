/*
 * Describes the eleven XML definition files as constant data. Each file row names its file, its
 * document element and its record level; a level lists its keys and may point to the level nested
 * in it. FindFile leads from a short name to such a row, and Record::operator[] reads back a field
 * by name. Levels refer to one another by address, so a nested level has to be declared above the
 * level that uses it.
 */
#include "Standard.h"

namespace cadcfg {
namespace detail {

namespace {

// Form, Conv and Role are scoped enums, so a letter put in the wrong column of a row does not
// compile. The string columns have no such guard: a swapped key and field would pass.
constexpr Form A = Form::Attribute;
constexpr Form C = Form::ChildElement;
constexpr Form S = Form::PerSwitch;
constexpr Conv T = Conv::Text;
constexpr Conv I = Conv::Integer;
constexpr Conv D = Conv::Double;
constexpr Conv B = Conv::Bool;
constexpr Conv L = Conv::List;
constexpr Role V = Role::Value;
constexpr Role Id = Role::Id;
constexpr Role R = Role::Ref;
using Items = LevelFormat::Items;

// Each table reads like its reader: key, field, form, conversion, role, text when missing.

const LevelFormat kLayer{"layer",
                         {{"LayerID", "LayerID", S, T, Id, ""},
                          {"LayerName", "LayerName", S, T, R, ""},
                          {"GroupName", "GroupName", S, T, R, ""},
                          {"EntType", "EntType", S, L, V, ""},
                          {"IsClose", "IsClose", C, B, V, ""},
                          {"Color", "Color", S, I, V, ""},
                          {"LineType", "LineType", S, T, V, ""},
                          {"LineWidth", "LineWidth", S, I, V, ""}}};

// Roles depend on the level, not on the key's name: LayerID is the Id of a layer record but a Ref
// here, where Code identifies the record.
const LevelFormat kEntity{"entity",
                          {{"Code", "Code", C, T, Id, ""},
                           {"Des", "Des", C, T, R, ""},
                           {"EntType", "EntType", C, L, V, ""},
                           {"LayerID", "LayerID", C, T, R, ""},
                           {"ColorIndex", "ColorIndex", C, I, V, ""},
                           {"IsClose", "IsClose", C, B, V, ""},
                           {"LineType", "LineType", C, T, V, ""},
                           {"LineWidth", "LineWidth", C, I, V, ""},
                           {"GlobeWidth", "GlobeWidth", C, I, V, ""},
                           {"HasHatch", "HasHatch", C, B, V, ""},
                           {"Thickness", "Thickness", C, T, V, ""},
                           {"AttributeFun", "AttributeFun", C, T, V, ""},
                           {"AttributeID", "AttributeID", C, T, R, ""},
                           {"Ent", "Ent", C, T, V, ""}}};

// The two attribute layouts hold each other's address, so one must be declared before either is
// defined. Only the address is taken here, so it does not matter that the object is constructed
// later.
extern const LevelFormat kEntAttrAttributeLayout;

// ID is an attribute even in this layout; only the other keys are child elements. The item
// arguments are spelled out as none because the initializer is positional and the layout name and
// its counterpart come after them.
const LevelFormat kEntAttrElementLayout{"attribute",
                                        {{"ID", "ID", A, T, Id, ""},
                                         {"AttrEName", "AttrEName", C, T, V, ""},
                                         {"AttrName", "AttrName", C, T, V, ""},
                                         {"AttrType", "AttrType", C, T, V, ""},
                                         {"AttrLen", "AttrLen", C, I, V, ""},
                                         {"DefaultValue", "DefaultValue", C, T, V, ""},
                                         {"IsMust", "IsMust", C, B, V, "FALSE"},
                                         {"IsOnly", "IsOnly", C, B, V, "FALSE"},
                                         {"IsNull", "IsNull", C, B, V, "true"}},
                                        Items::None,
                                        nullptr,
                                        nullptr,
                                        "element layout",
                                        &kEntAttrAttributeLayout};

// Key and field differ here so that both layouts fill the same fields: FieldID="7" ends up in ID,
// just as ID="7" does in the element layout. FieldName has two rows and feeds both AttrEName and
// AttrName, so a search by key must not stop at the first match.
const LevelFormat kEntAttrAttributeLayout{"attribute",
                                          {{"FieldID", "ID", A, T, Id, ""},
                                           {"FieldName", "AttrEName", A, T, V, ""},
                                           {"FieldName", "AttrName", A, T, V, ""},
                                           {"DataType", "AttrType", A, T, V, ""},
                                           {"AttrLen", "AttrLen", A, I, V, ""},
                                           {"DefaultValue", "DefaultValue", A, T, V, ""},
                                           {"IsRequire", "IsMust", A, B, V, "FALSE"},
                                           {"IsReadOnly", "IsOnly", A, B, V, "FALSE"},
                                           {"IsRequire", "IsNull", A, B, V, "true"}},
                                          Items::None,
                                          nullptr,
                                          nullptr,
                                          "attribute layout",
                                          &kEntAttrElementLayout};

const LevelFormat kEntAttrSetElements{"attribute set",
                                      {{"ID", "ID", A, T, Id, ""}},
                                      Items::Children,
                                      nullptr,
                                      &kEntAttrElementLayout};
// Differs from the set above only in the item level. A level has a single item pointer, so each
// layout needs its own set table, and the file row names both.
const LevelFormat kEntAttrSetAttributes{"attribute set",
                                        {{"ID", "ID", A, T, Id, ""}},
                                        Items::Children,
                                        nullptr,
                                        &kEntAttrAttributeLayout};

const LevelFormat kLayerEntry{
    "entity entry", {{"EntId", "EntId", C, T, Id, ""}, {"SelectKey", "SelectKey", C, I, V, ""}}};
// The layer's own key is an attribute, which leaves its element children free to be entries; each
// entry then holds its keys as child elements.
const LevelFormat kLayerToEnt{
    "layer", {{"LayerID", "LayerID", A, T, Id, ""}}, Items::Children, nullptr, &kLayerEntry};

// Subject and member both use the field ID without clashing, because nested records are kept in
// the parent's items, each with its own field map.
const LevelFormat kMember{"member", {{"ID", "ID", A, T, Id, ""}}};
const LevelFormat kSubject{
    "subject", {{"ID", "ID", A, T, Id, ""}}, Items::Children, nullptr, &kMember};

// EntId is marked as a link, while EntLayer is a plain value and so carries no link role.
const LevelFormat kCommand{"command entry",
                           {{"Command", "Command", C, T, Id, ""},
                            {"EntId", "EntId", C, T, R, ""},
                            {"EntLayer", "EntLayer", C, T, V, ""}}};

// An item has no Id row. Its Title is a child element and a plain value, whereas the Title of the
// enclosing check type is an attribute and identifies that type.
const LevelFormat kCheckItem{"check item",
                             {{"Title", "Title", C, T, V, ""},
                              {"Command", "Command", C, T, V, ""},
                              {"CommandParam", "CommandParam", C, T, V, ""}}};
const LevelFormat kCheckType{
    "check type", {{"Title", "Title", A, T, Id, ""}}, Items::Children, nullptr, &kCheckItem};

const LevelFormat kLogic{"logic rule",
                         {{"ID", "ID", A, T, Id, ""},
                          {"LogicType", "LogicType", C, T, V, ""},
                          {"Element1", "Element1", C, T, V, ""},
                          {"Element2", "Element2", C, T, V, ""},
                          {"Weightiness", "Weightiness", C, T, V, ""},
                          {"Message", "Message", C, T, V, ""}}};

// HasAttribute converts as Integer, not Bool, here and in the mapping records. The four extents
// are the only Double keys in the tables.
const LevelFormat kGisLayer{"GIS layer",
                            {{"Code", "Code", C, T, Id, ""},
                             {"Des", "Des", C, T, V, ""},
                             {"LayerName", "LayerName", C, T, V, ""},
                             {"LayerAlias", "LayerAlias", C, T, V, ""},
                             {"MinX", "MinX", C, D, V, ""},
                             {"MinY", "MinY", C, D, V, ""},
                             {"MaxX", "MaxX", C, D, V, ""},
                             {"MaxY", "MaxY", C, D, V, ""},
                             {"HasAttribute", "HasAttribute", C, I, V, ""},
                             {"AttrCode", "AttrCode", C, T, R, ""},
                             {"LayerType", "LayerType", C, I, V, ""}}};

// IsNull has an empty fallback here, unlike the CAD attribute layouts, where a missing key reads
// as "true".
const LevelFormat kGisField{"GIS attribute",
                            {{"AttrCode", "AttrCode", C, T, Id, ""},
                             {"AttrName", "AttrName", C, T, R, ""},
                             {"AttrAlias", "AttrAlias", C, T, V, ""},
                             {"DataType", "DataType", C, T, V, ""},
                             {"IsNull", "IsNull", C, B, V, ""},
                             {"DefaultValue", "DefaultValue", C, T, V, ""},
                             {"Domain", "Domain", C, T, V, ""},
                             {"Length", "Length", C, I, V, ""}}};
const LevelFormat kGisAttrSet{
    "GIS attribute set", {{"ID", "ID", A, T, Id, ""}}, Items::Children, nullptr, &kGisField};

// The identifier is GISAttCode, the fourth row, so code must go by the role and not take the first
// key as the Id.
const LevelFormat kPair{"attribute pair",
                        {{"CADAttCode", "CADAttCode", C, T, R, ""},
                         {"CADAttName", "CADAttName", C, T, V, ""},
                         {"IsNatrueAttr", "IsNatrueAttr", C, I, V, ""},
                         {"GISAttCode", "GISAttCode", C, T, Id, ""},
                         {"GISAttName", "GISAttName", C, T, V, ""}}};
// Two rows carry the Id role, so a level may have more than one identifier. The record's own keys
// are child elements, so the pairs cannot be taken from all its children; they come from inside
// "Attributes". The other nesting levels keep their key in an attribute and use Items::Children.
const LevelFormat kMapping{"mapping record",
                           {{"CADEntityCode", "CADEntityCode", C, T, Id, ""},
                            {"GISLayerCode", "GISLayerCode", C, T, Id, ""},
                            {"GISLayerName", "GISLayerName", C, T, V, ""},
                            {"HasAttribute", "HasAttribute", C, I, V, ""}},
                           Items::Container,
                           "Attributes",
                           &kPair};

using Switch = FileFormat::Switch;

}  // namespace

const std::vector<FileFormat>& Files() {
    // Built on the first call and kept for the life of the program, so references and pointers
    // into it stay valid. Only "entity-attrs" needs a second record level; "layers" manages with
    // one because its PerSwitch keys cover both forms.
    static const std::vector<FileFormat> files{
        {"layers", "CADLayerSet.xml", "CADLayerSet.Root", Switch::Form, &kLayer},
        {"entities", "CADEntSet.xml", "CADEntSet.Root", Switch::None, &kEntity},
        {"entity-attrs", "CADEntAttrSet.xml", "CADEntAttrSet.Root", Switch::Layout,
         &kEntAttrSetElements, &kEntAttrSetAttributes},
        {"layer-entities", "CADLayerToEntSet.xml", "CADLayerToEntSet.Root", Switch::None,
         &kLayerToEnt},
        {"subjects", "CADEntSubjectSet.xml", "CADEntSubjectSet.Root", Switch::None, &kSubject},
        {"commands", "CADCmdEntIDMap.xml", "CmdMapInfo.Root", Switch::None, &kCommand},
        {"checks", "CADCheckItemSet.xml", "CADCheckItemSet.Root", Switch::None, &kCheckType},
        {"logic", "CADLogicSet.xml", "CADLogicSet.Root", Switch::None, &kLogic},
        {"gis-layers", "GISLayerDef.xml", "GISTemplet", Switch::None, &kGisLayer},
        {"gis-attrs", "GISAttDef.xml", "GISAttributeTemplet", Switch::None, &kGisAttrSet},
        {"cad-to-gis", "CADtoGISDef.xml", "CADToGISLayerTemplet", Switch::None, &kMapping},
    };
    return files;
}

// Compares exactly, letter case included: "gis-attrs" finds the row of GISAttDef.xml, "GIS-Attrs"
// gives null. The result points into the static list and must not be freed.
const FileFormat* FindFile(const std::string& shortName) {
    for (const FileFormat& f : Files())
        if (shortName == f.shortName) return &f;
    return nullptr;
}

const Value& Record::operator[](const std::string& field) const {
    static const Value none;
    const auto it = fields.find(field);
    return it == fields.end() ? none : it->second;
}

}  // namespace detail
}  // namespace cadcfg
