// The facade's accessors and queries: those of the process-wide standard.

#include <cadxmlcfg/facade/CADXmlCfg.h>
#include <cadxmlcfg/facade/Standard.h>

using cadxmlcfg::Standard;

// The accessors and queries here go through Standard::Default(), which builds the standard on its
// first call, over the definition objects that CADXmlCfg itself owns.
CLayerDef& CADXmlCfg::LayerDef() { return Standard::Default().LayerDef(); }
CEntDef& CADXmlCfg::EntDef() { return Standard::Default().EntDef(); }
CEntAttrDef& CADXmlCfg::AttrDef() { return Standard::Default().AttrDef(); }
CLayerToEntDef& CADXmlCfg::LayerToEntDef() { return Standard::Default().LayerToEntDef(); }
CCadSubjectDef& CADXmlCfg::CadSubjectDef() { return Standard::Default().CadSubjectDef(); }
// The object behind this accessor is m_CmdMapDef.
CCmdEntIdMapDef& CADXmlCfg::CmdEntIDMapDef() { return Standard::Default().CmdEntIDMapDef(); }
CCheckItemDef& CADXmlCfg::CheckDef() { return Standard::Default().CheckDef(); }
CEntLogicDef& CADXmlCfg::LogicDef() { return Standard::Default().LogicDef(); }
CGisLayerDef& CADXmlCfg::GisLayerDef() { return Standard::Default().GisLayerDef(); }
CGisEntAttrDef& CADXmlCfg::GisEntAttrDef() { return Standard::Default().GisEntAttrDef(); }
CCADtoGISDef& CADXmlCfg::CADtoGISDef() { return Standard::Default().CADtoGISDef(); }

// The caller's array is handed on by reference, so the standard writes into it directly and no
// copy is made on the way back.
int CADXmlCfg::getAllLayerGroup(CStringArray& groups) {
    return Standard::Default().getAllLayerGroup(groups);
}
int CADXmlCfg::getLayerByGroup(CString group, CStringArray& layers) {
    return Standard::Default().getLayerByGroup(group, layers);
}
// Matches LayerName, while getLayerDefByCode matches LayerID. Both ignore ASCII letter case and
// take the first match.
int CADXmlCfg::getLayerDefByName(CString name, CLayerDef::LayerItem& layer) {
    return Standard::Default().getLayerDefByName(name, layer);
}
int CADXmlCfg::getLayerDefByCode(CString code, CLayerDef::LayerItem& layer) {
    return Standard::Default().getLayerDefByCode(code, layer);
}

// Letter case counts in the code here, unlike in the layer queries above.
int CADXmlCfg::getEntityDesByCode(CString code, CString& des) {
    return Standard::Default().getEntityDesByCode(code, des);
}
int CADXmlCfg::getEntityCodeByDes(CString des, CString& code) {
    return Standard::Default().getEntityCodeByDes(des, code);
}
int CADXmlCfg::getCadAttrCodebyCode(CString code, CString& attrCode) {
    return Standard::Default().getCadAttrCodebyCode(code, attrCode);
}
// Joins two definitions: the entity gives a LayerID, and the layer with that ID gives the name.
// The result is 0 when either step finds nothing.
int CADXmlCfg::getEntityLayerByCode(CString code, CString& layerName) {
    return Standard::Default().getEntityLayerByCode(code, layerName);
}
int CADXmlCfg::getCurEntityClass(CStringArray& codes) {
    return Standard::Default().getCurEntityClass(codes);
}
// The two arrays run in parallel: the same index in both belongs to the same entity. They are
// emptied even when the layer has no record.
int CADXmlCfg::getEntityTypeByLayer(CString layer, CStringArray& codes,
                                    CStringArray& descriptions) {
    return Standard::Default().getEntityTypeByLayer(layer, codes, descriptions);
}
// Appends to items, so a caller that reuses a vector must clear it first to get this set alone.
int CADXmlCfg::getEntityAttrDefByCode(CString setId, std::vector<CEntAttrDef::AttrItem>& items) {
    return Standard::Default().getEntityAttrDefByCode(setId, items);
}
// When a set repeats an attribute ID, the last definition wins, whereas the other single-record
// queries take the first.
int CADXmlCfg::getFieldAttrDef(CString setId, CString attrId, CEntAttrDef::AttrItem& item) {
    return Standard::Default().getFieldAttrDef(setId, attrId, item);
}

int CADXmlCfg::getGisLayerDef(CString code, CGisLayerDef::LayerItem& layer) {
    return Standard::Default().getGisLayerDef(code, layer);
}
int CADXmlCfg::code2AttrCode(CString code, CString& attrCode) {
    return Standard::Default().code2AttrCode(code, attrCode);
}
// Replaces the contents of items on a hit, unlike getEntityAttrDefByCode, which appends.
int CADXmlCfg::getGisLayerAttrDef(CString code, std::vector<CGisEntAttrDef::AttrItem>& items) {
    return Standard::Default().getGisLayerAttrDef(code, items);
}
int CADXmlCfg::getGisFieldCodeByName(CString setId, CString name, CString& code) {
    return Standard::Default().getGisFieldCodeByName(setId, name, code);
}
int CADXmlCfg::getGisFieldNameByCode(CString setId, CString code, CString& name) {
    return Standard::Default().getGisFieldNameByCode(setId, code, name);
}
int CADXmlCfg::getEntityGISAttrMap(CString code, std::vector<CCADtoGISDef::AttrItem>& pairs) {
    return Standard::Default().getEntityGISAttrMap(code, pairs);
}
int CADXmlCfg::getGISLayerCode(CString code, CString& gisLayerCode) {
    return Standard::Default().getGISLayerCode(code, gisLayerCode);
}
// Despite the order of words in the name, code is a GIS layer code and the answer is the CAD
// entity code mapped to it.
int CADXmlCfg::CAD2GisLayer(CString code, CString& cadEntityCode) {
    return Standard::Default().CAD2GisLayer(code, cadEntityCode);
}
int CADXmlCfg::getCadFCodeByGisFCode(CString code, CString fieldCode, CString& cadAttCode) {
    return Standard::Default().getCadFCodeByGisFCode(code, fieldCode, cadAttCode);
}
// A result of 0 does not tell a missing record or pair from a pair whose flag is 0.
int CADXmlCfg::IsGisFieldNatrueAttr(CString code, CString fieldCode) {
    return Standard::Default().IsGisFieldNatrueAttr(code, fieldCode);
}
