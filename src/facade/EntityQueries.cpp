/*
 * Answers the entity and attribute queries by finding a record through one of the definitions'
 * keys and copying the wanted values into the caller's out-parameters. The result is 1 on a hit
 * and 0 on a miss. A miss leaves the out-parameters as they were, except in getEntityTypeByLayer,
 * which empties its arrays before it searches. Two queries join definitions, using a value from
 * the first record as the key into the second.
 */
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
    // An entity whose LayerID names no layer counts as a miss, and layerName keeps its old value.
    const CLayerDef::LayerItem* layer =
        LayerDef().m_Data->def.Find<CLayerDef::Data::ByID>(ent->LayerID);
    if (!layer) return 0;
    layerName = CString(layer->LayerName);
    return 1;
}

int CADXmlCfg::getCurEntityClass(CStringArray& codes) {
    const CEntDef& ents = EntDef();
    // Entities that did not load give a null list, which ReplaceArray turns into an empty array;
    // the result is 1 all the same.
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
    // A record with no entries is a hit with empty arrays. Returning here also avoids reaching,
    // and so loading, the entities.
    if (entries->EntItems.empty()) return 1;
    const CEntDef& ents = EntDef();
    for (const CLayerToEntDef::EntItem& item : entries->EntItems) {
        const CEntDef::EntItem* ent = ents.m_Data->def.Find<CEntDef::Data::ByCode>(item.EntId);
        // An entry that names no entity is left out of both arrays, which keeps their indexes in
        // step: entries A, X, B with X unknown give A and B.
        if (!ent) continue;
        codes.Add(CString(ent->Code));
        descriptions.Add(CString(ent->Des));
    }
    return 1;
}

int CADXmlCfg::getEntityAttrDefByCode(CString setId, std::vector<CEntAttrDef::AttrItem>& items) {
    const CEntAttrDef::AttrEnt* set =
        AttrDef().m_Data->def.Find<CEntAttrDef::Data::ByID>(Key(setId));
    if (!set) return 0;
    // Items the caller already holds stay in front: two held and three found make five.
    items.insert(items.end(), set->AttrItems.begin(), set->AttrItems.end());
    return 1;
}

int CADXmlCfg::getFieldAttrDef(CString setId, CString attrId, CEntAttrDef::AttrItem& item) {
    const CEntAttrDef::AttrEnt* set =
        AttrDef().m_Data->def.Find<CEntAttrDef::Data::ByID>(Key(setId));
    if (!set) return 0;
    const CComString wanted = Key(attrId);
    // The scan does not stop at a match, so of several equal IDs the last one is kept.
    const CEntAttrDef::AttrItem* last = nullptr;
    for (const CEntAttrDef::AttrItem& attr : set->AttrItems) {
        if (wanted.CompareNoCase(attr.ID) == 0) last = &attr;
    }
    if (!last) return 0;
    item = *last;
    return 1;
}
