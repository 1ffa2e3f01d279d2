/*
 * Answers the GIS queries from the GIS layers, the GIS attribute sets and the CAD-to-GIS mapping
 * records. A typical query finds one record by its key and then, where a field is asked for, scans
 * that record's nested items with FirstNoCase. The queries that search here return 0 as soon as a
 * step finds nothing, before they write the out-parameter, so the caller's value survives a miss.
 */
#include <cadxmlcfg/facade/CADXmlCfg.h>
#include "cad/Data.h"
#include "facade/ArrayFill.h"
#include "gis/Data.h"

using cadxmlcfg::facade::Key;

namespace {

// The first element of items whose field equals wanted, letter case ignored.
template <class Item>
const Item* FirstNoCase(const std::vector<Item>& items, CComString Item::*field,
                        const CComString& wanted) {
    // The pointer returned points into items, so it is valid only while that vector stays
    // unchanged; the callers copy from it at once.
    for (const Item& item : items) {
        if (wanted.CompareNoCase(item.*field) == 0) return &item;
    }
    return nullptr;
}

}  // namespace

int CADXmlCfg::getGisLayerDef(CString code, CGisLayerDef::LayerItem& layer) {
    return GisLayerDef().getLayerItem(Key(code), layer);
}

int CADXmlCfg::code2AttrCode(CString code, CString& attrCode) {
    return GisLayerDef().getLayerAttrCode(Key(code), attrCode);
}

int CADXmlCfg::getGisLayerAttrDef(CString code, std::vector<CGisEntAttrDef::AttrItem>& items) {
    const CGisLayerDef::LayerItem* layer =
        GisLayerDef().m_Data->def.Find<CGisLayerDef::Data::ByCode>(Key(code));
    if (!layer) return 0;
    // The attribute sets are reached, and so loaded, only once the layer was found.
    const CGisEntAttrDef::AttrEnt* set =
        GisEntAttrDef().m_Data->def.Find<CGisEntAttrDef::Data::ByID>(layer->AttrCode);
    if (!set) return 0;
    // Assignment replaces what the caller held. A set without fields therefore gives an empty
    // vector and the result 1.
    items = set->AttrItems;
    return 1;
}

int CADXmlCfg::getGisFieldCodeByName(CString setId, CString name, CString& code) {
    const CGisEntAttrDef::AttrEnt* set =
        GisEntAttrDef().m_Data->def.Find<CGisEntAttrDef::Data::ByID>(Key(setId));
    if (!set) return 0;
    // The set is found by its key first, and only its own fields are scanned, so the same name in
    // another set does not matter.
    const auto* field = FirstNoCase(set->AttrItems, &CGisEntAttrDef::AttrItem::AttrName, Key(name));
    if (!field) return 0;
    code = CString(field->AttrCode);
    return 1;
}

int CADXmlCfg::getGisFieldNameByCode(CString setId, CString code, CString& name) {
    const CGisEntAttrDef::AttrEnt* set =
        GisEntAttrDef().m_Data->def.Find<CGisEntAttrDef::Data::ByID>(Key(setId));
    if (!set) return 0;
    // The mirror of getGisFieldCodeByName: it compares AttrCode and returns AttrName.
    const auto* field = FirstNoCase(set->AttrItems, &CGisEntAttrDef::AttrItem::AttrCode, Key(code));
    if (!field) return 0;
    name = CString(field->AttrName);
    return 1;
}

int CADXmlCfg::getEntityGISAttrMap(CString code, std::vector<CCADtoGISDef::AttrItem>& pairs) {
    // This query searches the mapping by CAD entity code; the mapping queries below search it by
    // GIS layer code.
    const CCADtoGISDef::CADToGISLayerItem* record =
        CADtoGISDef().m_Data->def.Find<CCADtoGISDef::Data::ByEntity>(Key(code));
    if (!record) return 0;
    pairs = record->Attributes;
    return 1;
}

int CADXmlCfg::getGISLayerCode(CString code, CString& gisLayerCode) {
    const CCADtoGISDef::CADToGISLayerItem* record =
        CADtoGISDef().m_Data->def.Find<CCADtoGISDef::Data::ByGisLayer>(Key(code));
    if (!record) return 0;
    // Returns the code as the mapping record spells it, so the query mainly tells whether a record
    // targets that layer.
    gisLayerCode = CString(record->GISLayerCode);
    return 1;
}

int CADXmlCfg::CAD2GisLayer(CString code, CString& cadEntityCode) {
    const CCADtoGISDef::CADToGISLayerItem* record =
        CADtoGISDef().m_Data->def.Find<CCADtoGISDef::Data::ByGisLayer>(Key(code));
    if (!record) return 0;
    // Where several records target one GIS layer, only the entity code of the record that the key
    // finds is returned.
    cadEntityCode = CString(record->CADEntityCode);
    return 1;
}

int CADXmlCfg::getCadFCodeByGisFCode(CString code, CString fieldCode, CString& cadAttCode) {
    const CCADtoGISDef::CADToGISLayerItem* record =
        CADtoGISDef().m_Data->def.Find<CCADtoGISDef::Data::ByGisLayer>(Key(code));
    if (!record) return 0;
    // Only the pairs of the one record found are scanned; a pair in another record for the same
    // layer is not considered.
    const auto* pair =
        FirstNoCase(record->Attributes, &CCADtoGISDef::AttrItem::GISAttCode, Key(fieldCode));
    if (!pair) return 0;
    cadAttCode = CString(pair->CADAttCode);
    return 1;
}

int CADXmlCfg::IsGisFieldNatrueAttr(CString code, CString fieldCode) {
    const CCADtoGISDef::CADToGISLayerItem* record =
        CADtoGISDef().m_Data->def.Find<CCADtoGISDef::Data::ByGisLayer>(Key(code));
    if (!record) return 0;
    const auto* pair =
        FirstNoCase(record->Attributes, &CCADtoGISDef::AttrItem::GISAttCode, Key(fieldCode));
    // Any nonzero flag is reported as 1. The null test must come first, since a field without a
    // pair has no flag to read.
    return pair && pair->IsNatrueAttr != 0 ? 1 : 0;
}
