#include <cadxmlcfg/gis/CADtoGISDef.h>

#include "core/DescriptionLines.h"
#include "gis/GisDefData.h"

const cadxmlcfg::FileDescription& cadxmlcfg::describe::CadToGis() {
    using namespace cadxmlcfg::core;
    using M = CCADtoGISDef::CADToGISLayerItem;
    using P = CCADtoGISDef::AttrItem;
    constexpr Form C = Form::ChildElement;
    constexpr Compare X = Compare::Exact;
    static const LevelDescription pair =
        Level<P>("attribute pair",
                 {Text<&P::CADAttCode>("CADAttCode", C), Text<&P::CADAttName>("CADAttName", C),
                  Integer<&P::IsNatrueAttr>("IsNatrueAttr", C),
                  Text<&P::GISAttCode>("GISAttCode", C), Text<&P::GISAttName>("GISAttName", C)});
    // Pairs are read only inside the record's "Attributes" container.
    static const LevelDescription mapping = Obeying(
        Nesting<&M::Attributes>(
            "mapping record",
            {Text<&M::CADEntityCode>("CADEntityCode", C), Text<&M::GISLayerCode>("GISLayerCode", C),
             Text<&M::GISLayerName>("GISLayerName", C),
             Integer<&M::HasAttribute>("HasAttribute", C)},
            "Attributes", &pair, "Attributes"),
        {{RecordRuleDescription::Kind::AtMostOne,
          {"IsNatrueAttr"},
          "at most one attribute pair of a mapping record is its nature attribute (IsNatrueAttr "
          "not 0), the pair whose GIS field receives the entity code",
          "the GIS conversion writes the entity code into the field of every pair so marked, and "
          "never reads the CAD attribute of any of them"}});
    static const FileDescription file{
        "cad-to-gis",
        "CADtoGISDef.xml",
        "CADToGISLayerTemplet",
        ClassName<CCADtoGISDef>(),
        "CAD to GIS mapping",
        FileDescription::Switch::None,
        &mapping,
        {FindOne("getCADToGISLayerItem", "CADEntityCode", X),
         // Several entities may feed one GIS layer: its first mapping record answers.
         {"getCADToGISLayerItemByLayerCode", LookupDescription::Kind::FindOne, false,
          "GISLayerCode", X, Match::First, nullptr, true},
         Listing("getAllCADEntityCode", "CADEntityCode"),
         FindNested("getCadFCodeByGisFCode", "GISAttCode", Compare::IgnoreCase)},
        {{false, "CADEntityCode", "entities", false, "Code", X, nullptr, "getEntityGISAttrMap",
          "the GIS conversion keeps {} for an entity code that the CAD application never draws"},
         {false, "GISLayerCode", "gis-layers", false, "Code", X, nullptr, "getGisLayerDef",
          "the GIS conversion finds no GIS layer for {}"},
         {true, "GISAttCode", "gis-attrs", true, "AttrCode", Compare::IgnoreCase, "GISLayerCode",
          "getCadFCodeByGisFCode", "the GIS conversion finds no GIS field for {}"},
         // The entity's attribute, in the set its AttributeID names.
         {true, "CADAttCode", "entity-attrs", true, "ID", Compare::IgnoreCase, "CADEntityCode",
          "getFieldAttrDef",
          "the GIS conversion finds no CAD attribute for {} and leaves its GIS field empty"}},
        {{false, "CADEntityCode"}, {false, "GISLayerCode"}, {true, "GISAttCode"}},
        {},
        "the GIS conversion"};
    return file;
}

CCADtoGISDef::CCADtoGISDef() = default;
CCADtoGISDef::CCADtoGISDef(const CCADtoGISDef& other) = default;
CCADtoGISDef& CCADtoGISDef::operator=(const CCADtoGISDef& other) = default;
CCADtoGISDef::~CCADtoGISDef() = default;

int CCADtoGISDef::IsLoad() const { return m_Data->def.IsLoad(); }
int CCADtoGISDef::Load(CComString path) { return m_Data->def.Load(path); }
const std::vector<CCADtoGISDef::CADToGISLayerItem>& CCADtoGISDef::Items() const {
    return m_Data->def.Items();
}

int CCADtoGISDef::getCADToGISLayerItem(const CComString& code, CADToGISLayerItem& item) const {
    return m_Data->def.CopyFound(m_Data->byEntity, code, item);
}

int CCADtoGISDef::getCADToGISLayerItemByLayerCode(const CComString& code,
                                                  CADToGISLayerItem& item) const {
    return m_Data->def.CopyFound(m_Data->byGisLayer, code, item);
}

int CCADtoGISDef::getCADToGISLayerItemFE(const CComString& code, CADToGISLayerItem& item) const {
    return getCADToGISLayerItemByLayerCode(code, item);
}

int CCADtoGISDef::getAllCADEntityCode(_StringVectorImpl<CComString>& codes) const {
    return m_Data->def.CopyListing(m_Data->allEntity, codes);
}
