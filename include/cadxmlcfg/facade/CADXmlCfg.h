#pragma once

#include <vector>

#include <cadxmlcfg/cad/CadSubjectDef.h>
#include <cadxmlcfg/cad/CmdEntIdMapDef.h>
#include <cadxmlcfg/cad/EntAttrDef.h>
#include <cadxmlcfg/cad/EntDef.h>
#include <cadxmlcfg/cad/LayerDef.h>
#include <cadxmlcfg/cad/LayerToEntDef.h>
#include <cadxmlcfg/check/CheckItemDef.h>
#include <cadxmlcfg/check/EntLogicDef.h>
#include <cadxmlcfg/foundation/String.h>
#include <cadxmlcfg/foundation/StringArray.h>
#include <cadxmlcfg/gis/CADtoGISDef.h>
#include <cadxmlcfg/gis/GisEntAttrDef.h>
#include <cadxmlcfg/gis/GisLayerDef.h>

namespace cadxmlcfg {
class Standard;
}

/// The library's entry point: one definition object per file, each loaded from the cfg
/// directory by its accessor on first use (and tried again on every call until its file loads),
/// and the queries that answer in MFC strings and arrays and join two definitions.
///
/// Accessors may be called from several threads: the first load of a definition happens once,
/// under a lock, while other callers wait; a loaded definition never changes.
class CADXMLCFG_API CADXmlCfg {
  public:
    CADXmlCfg& operator=(const CADXmlCfg&) { return *this; }

    static CLayerDef& LayerDef();
    static CEntDef& EntDef();
    static CEntAttrDef& AttrDef();
    static CLayerToEntDef& LayerToEntDef();
    static CCadSubjectDef& CadSubjectDef();
    static CCmdEntIdMapDef& CmdEntIDMapDef();
    static CCheckItemDef& CheckDef();
    static CEntLogicDef& LogicDef();
    static CGisLayerDef& GisLayerDef();
    static CGisEntAttrDef& GisEntAttrDef();
    static CCADtoGISDef& CADtoGISDef();

    // The queries. Each is described once, in QueryDescriptions()
    // (cadxmlcfg/core/QueryDescription.h): what each argument is, what it answers, what a miss
    // gives and which links it follows; docs/format.md, `cadcfg query --help` and Python's
    // docstrings show those descriptions.

    // Layer queries.

    static int getAllLayerGroup(CStringArray& groups);
    static int getLayerByGroup(CString group, CStringArray& layers);
    static int getLayerDefByName(CString name, CLayerDef::LayerItem& layer);
    static int getLayerDefByCode(CString code, CLayerDef::LayerItem& layer);

    // Entity and attribute queries.

    static int getEntityDesByCode(CString code, CString& des);
    static int getEntityCodeByDes(CString des, CString& code);
    static int getCadAttrCodebyCode(CString code, CString& attrCode);
    static int getEntityLayerByCode(CString code, CString& layerName);
    static int getCurEntityClass(CStringArray& codes);
    static int getEntityTypeByLayer(CString layer, CStringArray& codes, CStringArray& descriptions);
    static int getEntityAttrDefByCode(CString setId, std::vector<CEntAttrDef::AttrItem>& items);
    static int getFieldAttrDef(CString setId, CString attrId, CEntAttrDef::AttrItem& item);

    // GIS conversion queries.

    static int getGisLayerDef(CString code, CGisLayerDef::LayerItem& layer);
    static int code2AttrCode(CString code, CString& attrCode);
    static int getGisLayerAttrDef(CString code, std::vector<CGisEntAttrDef::AttrItem>& items);
    static int getGisFieldCodeByName(CString setId, CString name, CString& code);
    static int getGisFieldNameByCode(CString setId, CString code, CString& name);
    static int getEntityGISAttrMap(CString code, std::vector<CCADtoGISDef::AttrItem>& pairs);
    static int getGISLayerCode(CString code, CString& gisLayerCode);
    static int CAD2GisLayer(CString code, CString& cadEntityCode);
    static int getCadFCodeByGisFCode(CString code, CString fieldCode, CString& cadAttCode);
    static int IsGisFieldNatrueAttr(CString code, CString fieldCode);

  private:
    friend class cadxmlcfg::Standard;
    static CLayerDef m_LayerDef;
    static CCheckItemDef m_CheckDef;
    static CEntLogicDef m_LogicDef;
    static CEntAttrDef m_AttrDef;
    static CEntDef m_EntDef;
    static CLayerToEntDef m_LayerToEntDef;
    static CCmdEntIdMapDef m_CmdMapDef;
    static CCADtoGISDef m_CADtoGISDef;
    static CGisEntAttrDef m_GisEntAttrDef;
    static CGisLayerDef m_GisLayerDef;
    static CCadSubjectDef m_CadSubjectDef;
};
