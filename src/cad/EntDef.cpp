#include <cadxmlcfg/cad/EntDef.h>

#include "cad/CadDefData.h"
#include "cad/ValueMeanings.h"
#include "core/DescriptionLines.h"

const cadxmlcfg::FileDescription& cadxmlcfg::describe::Entities() {
    using namespace cadxmlcfg::core;
    using E = CEntDef::EntItem;
    constexpr Form C = Form::ChildElement;
    constexpr Compare X = Compare::Exact;
    // A constructed EntItem (a host's own record, which a missed lookup leaves as it was) has
    // ColorIndex, LineWidth and GlobeWidth -1; one read from the file has 0 where their key is
    // absent, since the reader assigns every key, present or not, converting an absent key's
    // default text (the empty text). Both stay: -1 tells a host that the record was never filled
    // from a file, and a default text of "-1" would change what a file without the key reads as.
    // tests/unit/record_members_test.cpp lists every field whose two defaults differ.
    static const LevelDescription entity = Obeying(
        Level<E>("entity",
                 {Text<&E::Code>("Code", C), Text<&E::Des>("Des", C),
                  Means(BarList<&E::EntType>("EntType", C), describe::EntityTypes()),
                  Text<&E::LayerID>("LayerID", C),
                  Means(Integer<&E::ColorIndex>("ColorIndex", C), describe::EntityColours()),
                  Flag<&E::IsClose>("IsClose", C),
                  Means(Text<&E::LineType>("LineType", C), describe::LineTypes()),
                  Means(Integer<&E::LineWidth>("LineWidth", C), describe::LineWeights()),
                  Integer<&E::GlobeWidth>("GlobeWidth", C), Flag<&E::HasHatch>("HasHatch", C),
                  Text<&E::Thickness>("Thickness", C), Text<&E::AttributeFun>("AttributeFun", C),
                  Text<&E::AttributeID>("AttributeID", C), Text<&E::Ent>("Ent", C)}),
        {describe::EntityTypeList()});
    static const FileDescription file{
        "entities",
        "CADEntSet.xml",
        "CADEntSet.Root",
        ClassName<CEntDef>(),
        "Entity codes",
        FileDescription::Switch::None,
        &entity,
        {FindOne("getEntItemByCode", "Code", X), FindOne("getEntItemByName", "Des", X),
         Listing("getAllEntCode", "Code")},
        {{false, "LayerID", "layers", false, "LayerID", Compare::IgnoreCase, nullptr,
          "getEntityLayerByCode", "the CAD application finds no layer for {}"},
         {false, "AttributeID", "entity-attrs", false, "ID", X, nullptr, "getEntityAttrDefByCode",
          "the CAD application finds no attributes for {}"}},
        {{false, "Code"}},
        {{JoinDescription::Kind::DrawnAs, "Drawn as"},
         {JoinDescription::Kind::GisLayer, "GIS layer"}}};
    return file;
}

CEntDef::CEntDef() = default;
CEntDef::CEntDef(const CEntDef& other) = default;
CEntDef& CEntDef::operator=(const CEntDef& other) = default;
CEntDef::~CEntDef() = default;

int CEntDef::IsLoad() const { return m_Data->def.IsLoad(); }
int CEntDef::Load(CComString path) { return m_Data->def.Load(path); }
const std::vector<CEntDef::EntItem>& CEntDef::Items() const { return m_Data->def.Items(); }

int CEntDef::getEntItemByCode(const CComString& code, EntItem& item) const {
    return m_Data->def.CopyFound(m_Data->byCode, code, item);
}

int CEntDef::getEntItem(const CComString& code, EntItem& item) const {
    return getEntItemByCode(code, item);
}

int CEntDef::getEntItemByName(const CComString& des, EntItem& item) const {
    return m_Data->def.CopyFound(m_Data->byDes, des, item);
}

int CEntDef::getAllEntCode(_StringVectorImpl<CComString>& codes) const {
    return m_Data->def.CopyListing(m_Data->allCode, codes);
}
