#include <cadxmlcfg/gis/GisLayerDef.h>

#include "core/Describe.h"
#include "gis/Data.h"

const cadxmlcfg::FileDescription& cadxmlcfg::describe::GisLayers() {
    using namespace cadxmlcfg::core;
    using L = CGisLayerDef::LayerItem;
    constexpr Form C = Form::ChildElement;
    static const LevelDescription layer = Level<CGisLayerDef::LayerItem>(
        "GIS layer", "CGisLayerDef::LayerItem",
        {Text<&L::Code>("Code", C), Text<&L::Des>("Des", C), Text<&L::LayerName>("LayerName", C),
         Text<&L::LayerAlias>("LayerAlias", C), Double<&L::MinX>("MinX", C),
         Double<&L::MinY>("MinY", C), Double<&L::MaxX>("MaxX", C), Double<&L::MaxY>("MaxY", C),
         Integer<&L::HasAttribute>("HasAttribute", C), Text<&L::AttrCode>("AttrCode", C),
         Integer<&L::LayerType>("LayerType", C)});
    static const FileDescription file{
        "gis-layers",
        "GISLayerDef.xml",
        "GISTemplet",
        "CGisLayerDef",
        FileDescription::Switch::None,
        &layer,
        {FindOne("getLayerItem", "Code", Compare::Exact), Listing("getAllLayerID", "Code")},
        {{false, "AttrCode", "gis-attrs", false, "ID", Compare::Exact, nullptr,
          "getGisLayerAttrDef", "the GIS conversion finds no fields for {}"}},
        {{false, "Code"}},
        "the GIS conversion"};
    return file;
}

CGisLayerDef::CGisLayerDef() = default;
CGisLayerDef::CGisLayerDef(const CGisLayerDef& other) = default;
CGisLayerDef& CGisLayerDef::operator=(const CGisLayerDef& other) = default;
CGisLayerDef::~CGisLayerDef() = default;

int CGisLayerDef::IsLoad() const { return m_Data->def.IsLoad(); }
int CGisLayerDef::Load(CComString path) { return m_Data->def.Load(path); }
const std::vector<CGisLayerDef::LayerItem>& CGisLayerDef::Items() const {
    return m_Data->def.Items();
}

int CGisLayerDef::getLayerItem(const CComString& code, LayerItem& item) const {
    return m_Data->def.CopyFound(m_Data->byCode, code, item);
}

int CGisLayerDef::getLayerAttrCode(const CComString& code, CString& attrCode) const {
    const LayerItem* found = m_Data->def.Find(m_Data->byCode, code);
    if (!found) return 0;
    attrCode = CString(found->AttrCode);
    return 1;
}

int CGisLayerDef::getAllLayerID(_StringVectorImpl<CComString>& codes) const {
    return m_Data->def.CopyListing(m_Data->allCode, codes);
}
