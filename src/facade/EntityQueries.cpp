#include <algorithm>
#include <cstddef>
#include <vector>

#include <cadxmlcfg/facade/CADXmlCfg.h>
#include "cad/Data.h"
#include "facade/ArrayFill.h"
#include "gis/Data.h"

using cadxmlcfg::facade::Key;
using cadxmlcfg::facade::ReplaceArray;

int CADXmlCfg::getEntityDesByCode(CString code, CString& des) {
    const CEntDef::EntItem* ent = EntDef().m_Data->def.Find<CEntDef::Data::ByCode>(Key(code));
    if (!ent) return 0;
    des = CString(ent->Des);
    return 1;
}

int CADXmlCfg::getEntityCodeByDes(CString des, CString& code) {
    const CEntDef::EntItem* ent = EntDef().m_Data->def.Find<CEntDef::Data::ByDes>(Key(des));
    if (!ent) return 0;
    code = CString(ent->Code);
    return 1;
}

int CADXmlCfg::getCadAttrCodebyCode(CString code, CString& attrCode) {
    const CEntDef::EntItem* ent = EntDef().m_Data->def.Find<CEntDef::Data::ByCode>(Key(code));
    if (!ent) return 0;
    attrCode = CString(ent->AttributeID);
    return 1;
}

int CADXmlCfg::getEntityLayerByCode(CString code, CString& layerName) {
    const CEntDef::EntItem* ent = EntDef().m_Data->def.Find<CEntDef::Data::ByCode>(Key(code));
    if (!ent) return 0;
    const CLayerDef::LayerItem* layer =
        LayerDef().m_Data->def.Find<CLayerDef::Data::ByID>(ent->LayerID);
    if (!layer) return 0;
    layerName = CString(layer->LayerName);
    return 1;
}

int CADXmlCfg::getCurEntityClass(CStringArray& codes) {
    const CEntDef& ents = EntDef();
    ReplaceArray(codes, ents.IsLoad() ? &ents.m_Data->def.Keyed<CEntDef::Data::AllCode>().Values()
                                      : nullptr);
    return 1;
}

int CADXmlCfg::getEntityTypeByLayer(CString layer, CStringArray& codes,
                                    CStringArray& descriptions) {
    codes.SetSize(0);
    descriptions.SetSize(0);
    const CLayerToEntDef::LayerEntItem* entries =
        LayerToEntDef().m_Data->def.Find<CLayerToEntDef::Data::ByID>(Key(layer));
    if (!entries) return 0;
    if (entries->EntItems.empty()) return 1;
    const CEntDef& ents = EntDef();
    // A run of entries is looked up before any is copied: the lookups do not depend on one
    // another, so their memory accesses overlap instead of each waiting behind the copies.
    constexpr std::size_t kRun = 16;
    const std::vector<CLayerToEntDef::EntItem>& items = entries->EntItems;
    for (std::size_t from = 0; from < items.size(); from += kRun) {
        const std::size_t count = std::min(kRun, items.size() - from);
        const CEntDef::EntItem* found[kRun];
        for (std::size_t k = 0; k < count; ++k)
            found[k] = ents.m_Data->def.Find<CEntDef::Data::ByCode>(items[from + k].EntId);
        for (std::size_t k = 0; k < count; ++k) {
            if (!found[k]) continue;
            codes.Add(CString(found[k]->Code));
            descriptions.Add(CString(found[k]->Des));
        }
    }
    return 1;
}

int CADXmlCfg::getEntityAttrDefByCode(CString setId, std::vector<CEntAttrDef::AttrItem>& items) {
    const CEntAttrDef::AttrEnt* set =
        AttrDef().m_Data->def.Find<CEntAttrDef::Data::ByID>(Key(setId));
    if (!set) return 0;
    items.insert(items.end(), set->AttrItems.begin(), set->AttrItems.end());
    return 1;
}

int CADXmlCfg::getFieldAttrDef(CString setId, CString attrId, CEntAttrDef::AttrItem& item) {
    const CEntAttrDef::AttrEnt* set =
        AttrDef().m_Data->def.Find<CEntAttrDef::Data::ByID>(Key(setId));
    if (!set) return 0;
    const CComString wanted = Key(attrId);
    const CEntAttrDef::AttrItem* last = nullptr;
    for (const CEntAttrDef::AttrItem& attr : set->AttrItems) {
        if (wanted.CompareNoCase(attr.ID) == 0) last = &attr;
    }
    if (!last) return 0;
    item = *last;
    return 1;
}
