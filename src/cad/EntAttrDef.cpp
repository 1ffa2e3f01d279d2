#include <cadxmlcfg/cad/EntAttrDef.h>

#include "cad/CadDefData.h"
#include "core/DescriptionLines.h"

const cadxmlcfg::FileDescription& cadxmlcfg::describe::EntityAttrs() {
    using namespace cadxmlcfg::core;
    using S = CEntAttrDef::AttrEnt;
    using A = CEntAttrDef::AttrItem;
    constexpr Form At = Form::Attribute;
    constexpr Form C = Form::ChildElement;
    // A constructed AttrItem (a host's own record, which a missed lookup leaves as it was) has
    // AttrLen -1; one read from the file has 0 where its key is absent, since the reader assigns
    // every key, present or not, converting an absent key's default text (the empty text). Both
    // stay: -1 tells a host that the record was never filled from a file, and a default text of
    // "-1" would change what a file without the key reads as. IsNull agrees (1 either way: its
    // default text is "true"). tests/unit/record_members_test.cpp lists every field whose two
    // defaults differ.
    static const LevelDescription elementLayout =
        Level<A>("attribute",
                 {Text<&A::ID>("ID", At), Text<&A::AttrEName>("AttrEName", C),
                  Text<&A::AttrName>("AttrName", C), Text<&A::AttrType>("AttrType", C),
                  Integer<&A::AttrLen>("AttrLen", C), Text<&A::DefaultValue>("DefaultValue", C),
                  Flag<&A::IsMust>("IsMust", C, "FALSE"), Flag<&A::IsOnly>("IsOnly", C, "FALSE"),
                  Flag<&A::IsNull>("IsNull", C, "true")});
    // "IsAttr" true: every key an attribute, with names of their own; "FieldName" fills both
    // names and "IsRequire" both flags.
    static const LevelDescription attributeLayout =
        Level<A>("attribute",
                 {Text<&A::ID>("ID", At, "", "FieldID"),
                  Text<&A::AttrEName>("AttrEName", At, "", "FieldName"),
                  Text<&A::AttrName>("AttrName", At, "", "FieldName"),
                  Text<&A::AttrType>("AttrType", At, "", "DataType"),
                  Integer<&A::AttrLen>("AttrLen", At), Text<&A::DefaultValue>("DefaultValue", At),
                  Flag<&A::IsMust>("IsMust", At, "FALSE", "IsRequire"),
                  Flag<&A::IsOnly>("IsOnly", At, "FALSE", "IsReadOnly"),
                  Flag<&A::IsNull>("IsNull", At, "true", "IsRequire")});
    static const LevelDescription set =
        Nesting<&S::AttrItems>("attribute set", {Text<&S::ID>("ID", At)}, "AttrItems",
                               &elementLayout, nullptr, &attributeLayout);
    static const FileDescription file{
        "entity-attrs",
        "CADEntAttrSet.xml",
        "CADEntAttrSet.Root",
        ClassName<CEntAttrDef>(),
        "Entity attribute sets",
        FileDescription::Switch::Layout,
        &set,
        {FindOne("getAttrEnt", "ID", Compare::Exact), Listing("getAllAttrEntID", "ID"),
         FindNested("getFieldAttrDef", "ID", Compare::IgnoreCase, Match::Last)},
        {},
        {{false, "ID"}, {true, "ID"}}};
    return file;
}

CEntAttrDef::CEntAttrDef() = default;
CEntAttrDef::CEntAttrDef(const CEntAttrDef& other) = default;
CEntAttrDef& CEntAttrDef::operator=(const CEntAttrDef& other) = default;
CEntAttrDef::~CEntAttrDef() = default;

int CEntAttrDef::IsLoad() const { return m_Data->def.IsLoad(); }
int CEntAttrDef::Load(CComString path) { return m_Data->def.Load(path); }
const std::vector<CEntAttrDef::AttrEnt>& CEntAttrDef::Items() const { return m_Data->def.Items(); }

int CEntAttrDef::getAttrEnt(const CComString& id, AttrEnt& ent) const {
    return m_Data->def.CopyFound(m_Data->byId, id, ent);
}

int CEntAttrDef::getAllAttrEntID(_StringVectorImpl<CComString>& ids) const {
    return m_Data->def.CopyListing(m_Data->allId, ids);
}
