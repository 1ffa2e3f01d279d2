#include <cadxmlcfg/gis/GisEntAttrDef.h>

#include "core/Describe.h"
#include "gis/Data.h"

const cadxmlcfg::FileDescription& cadxmlcfg::describe::GisAttrs() {
    using namespace cadxmlcfg::core;
    using S = CGisEntAttrDef::AttrEnt;
    using A = CGisEntAttrDef::AttrItem;
    constexpr Form C = Form::ChildElement;
    constexpr Compare I = Compare::IgnoreCase;
    static const LevelDescription field = Level<CGisEntAttrDef::AttrItem>(
        "GIS attribute", "CGisEntAttrDef::AttrItem",
        {Text<&A::AttrCode>("AttrCode", C), Text<&A::AttrName>("AttrName", C),
         Text<&A::AttrAlias>("AttrAlias", C), Text<&A::DataType>("DataType", C),
         Flag<&A::IsNull>("IsNull", C), Text<&A::DefaultValue>("DefaultValue", C),
         Text<&A::Domain>("Domain", C), Integer<&A::Length>("Length", C)});
    static const LevelDescription set =
        Nesting<&S::AttrItems>("GIS attribute set", "CGisEntAttrDef::AttrEnt",
                               {Text<&S::ID>("ID", Form::Attribute)}, "AttrItems", &field);
    static const FileDescription file{
        "gis-attrs",
        "GISAttDef.xml",
        "GISAttributeTemplet",
        "CGisEntAttrDef",
        FileDescription::Switch::None,
        &set,
        {FindOne("getAttrEntItem", "ID", Compare::Exact), Listing("getAllAttrID", "ID"),
         FindNested("getGisFieldCodeByName", "AttrName", I),
         FindNested("getGisFieldNameByCode", "AttrCode", I)},
        {},
        {{false, "ID"}, {true, "AttrCode"}},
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
