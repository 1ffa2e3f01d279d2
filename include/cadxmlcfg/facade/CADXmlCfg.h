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

    // Layer queries.

    /// The distinct group names in file order; 1 always (an empty array when the layers are
    /// not loaded).
    static int getAllLayerGroup(CStringArray& groups);
    /// The layer IDs of a group (group name compared ignoring letter case), in file order; 1
    /// always.
    static int getLayerByGroup(CString group, CStringArray& layers);
    /// First layer whose name equals name, letter case ignored.
    static int getLayerDefByName(CString name, CLayerDef::LayerItem& layer);
    /// First layer whose ID equals code, letter case ignored.
    static int getLayerDefByCode(CString code, CLayerDef::LayerItem& layer);

    // Entity and attribute queries.

    /// Des of the first entity whose Code equals code, letter case counting.
    static int getEntityDesByCode(CString code, CString& des);
    /// Code of the first entity whose Des equals des, letter case counting.
    static int getEntityCodeByDes(CString des, CString& code);
    /// AttributeID of the first entity whose Code equals code, letter case counting.
    static int getCadAttrCodebyCode(CString code, CString& attrCode);
    /// LayerName of the layer (matched ignoring letter case) of the first entity whose Code
    /// equals code (letter case counting).
    static int getEntityLayerByCode(CString code, CString& layerName);
    /// All distinct entity codes; 1 always.
    static int getCurEntityClass(CStringArray& codes);
    /// Codes (first array) and descriptions (second array) of the entities listed for a layer
    /// (matched letter case counting), skipping entries that name no entity; both arrays are
    /// emptied first.
    static int getEntityTypeByLayer(CString layer, CStringArray& codes, CStringArray& descriptions);
    /// Appends the attribute definitions of a set (matched letter case counting) to items.
    static int getEntityAttrDefByCode(CString setId, std::vector<CEntAttrDef::AttrItem>& items);
    /// The last attribute definition of a set whose ID equals attrId, letter case ignored.
    static int getFieldAttrDef(CString setId, CString attrId, CEntAttrDef::AttrItem& item);

    // GIS conversion queries.

    /// First GIS layer whose Code equals code, letter case counting.
    static int getGisLayerDef(CString code, CGisLayerDef::LayerItem& layer);
    /// AttrCode of that GIS layer.
    static int code2AttrCode(CString code, CString& attrCode);
    /// The fields of the GIS attribute set that the GIS layer names, replacing items.
    static int getGisLayerAttrDef(CString code, std::vector<CGisEntAttrDef::AttrItem>& items);
    /// AttrCode of the first field of a set whose AttrName equals name, letter case ignored.
    static int getGisFieldCodeByName(CString setId, CString name, CString& code);
    /// AttrName of the first field of a set whose AttrCode equals code, letter case ignored.
    static int getGisFieldNameByCode(CString setId, CString code, CString& name);
    /// The attribute pairs of the first mapping record of a CAD entity code, replacing pairs.
    static int getEntityGISAttrMap(CString code, std::vector<CCADtoGISDef::AttrItem>& pairs);
    /// GISLayerCode of the first mapping record that targets a GIS layer code.
    static int getGISLayerCode(CString code, CString& gisLayerCode);
    /// CADEntityCode of the first mapping record that targets a GIS layer code.
    static int CAD2GisLayer(CString code, CString& cadEntityCode);
    /// CADAttCode of the first pair, in the first mapping record of a GIS layer, whose
    /// GISAttCode equals fieldCode, letter case ignored.
    static int getCadFCodeByGisFCode(CString code, CString fieldCode, CString& cadAttCode);
    /// 1 when that pair exists and its IsNatrueAttr is nonzero.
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
