#include <cadxmlcfg/gis/CADtoGISDef.h>

#include "gis/Data.h"

namespace {

void ReadPair(const CXMLElementPtr& e, CCADtoGISDef::AttrItem& r) {
    r.CADAttCode = GetXmlValue(e, kChildElement, "CADAttCode", "");
    r.CADAttName = GetXmlValue(e, kChildElement, "CADAttName", "");
    r.IsNatrueAttr = GetXmlValue(e, kChildElement, "IsNatrueAttr", "").GetInteger();
    r.GISAttCode = GetXmlValue(e, kChildElement, "GISAttCode", "");
    r.GISAttName = GetXmlValue(e, kChildElement, "GISAttName", "");
}

void ReadMapping(const CXMLElementPtr& e, CCADtoGISDef::CADToGISLayerItem& r) {
    r.CADEntityCode = GetXmlValue(e, kChildElement, "CADEntityCode", "");
    r.GISLayerCode = GetXmlValue(e, kChildElement, "GISLayerCode", "");
    r.GISLayerName = GetXmlValue(e, kChildElement, "GISLayerName", "");
    r.HasAttribute = GetXmlValue(e, kChildElement, "HasAttribute", "").GetInteger();
    // Pairs are read only inside their "Attributes" container.
    const CXMLElementPtr pairs = CXMLUtil::FindNode(e, "Attributes", nullptr, 0, 0);
    cadxmlcfg::core::ReadElements(pairs, r.Attributes, ReadPair);
}

}  // namespace

int CCADtoGISDef::Load(CComString path) {
    return m_Data->def.Load(path, "CADToGISLayerTemplet", ReadMapping);
}

CCADtoGISDef::CCADtoGISDef() = default;
CCADtoGISDef::CCADtoGISDef(const CCADtoGISDef& other) = default;
CCADtoGISDef& CCADtoGISDef::operator=(const CCADtoGISDef& other) = default;
CCADtoGISDef::~CCADtoGISDef() = default;

int CCADtoGISDef::IsLoad() const { return m_Data->def.IsLoad(); }

const std::vector<CCADtoGISDef::CADToGISLayerItem>& CCADtoGISDef::Items() const {
    return m_Data->def.Items();
}

int CCADtoGISDef::getCADToGISLayerItem(const CComString& code, CADToGISLayerItem& item) const {
    return m_Data->def.CopyFound<Data::ByEntity>(code, item);
}

int CCADtoGISDef::getCADToGISLayerItemByLayerCode(const CComString& code,
                                                  CADToGISLayerItem& item) const {
    return m_Data->def.CopyFound<Data::ByGisLayer>(code, item);
}

int CCADtoGISDef::getCADToGISLayerItemFE(const CComString& code, CADToGISLayerItem& item) const {
    return getCADToGISLayerItemByLayerCode(code, item);
}

int CCADtoGISDef::getAllCADEntityCode(_StringVectorImpl<CComString>& codes) const {
    return m_Data->def.CopyListing<Data::AllEntity>(codes);
}
