#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <cadxmlcfg/cad/CadSubjectDef.h>
#include <cadxmlcfg/cad/CmdEntIdMapDef.h>
#include <cadxmlcfg/cad/EntAttrDef.h>
#include <cadxmlcfg/cad/EntDef.h>
#include <cadxmlcfg/cad/LayerDef.h>
#include <cadxmlcfg/cad/LayerToEntDef.h>
#include <cadxmlcfg/check/CheckItemDef.h>
#include <cadxmlcfg/check/EntLogicDef.h>
#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/core/Export.h>
#include <cadxmlcfg/core/ReadListener.h>
#include <cadxmlcfg/foundation/String.h>
#include <cadxmlcfg/foundation/StringArray.h>
#include <cadxmlcfg/gis/CADtoGISDef.h>
#include <cadxmlcfg/gis/GisEntAttrDef.h>
#include <cadxmlcfg/gis/GisLayerDef.h>

namespace cadxmlcfg {

/// The drawing standard of one directory: its eleven definitions, each loaded from that
/// directory on first use by its accessor, tried again on every call until its file loads and
/// never reloaded after, and the queries that join them. Accessors and queries may be called
/// from several threads at once; first loads happen under a lock.
///
/// CADXmlCfg answers through Default(), the standard of the cfg directory beside the library
/// (or of $CADXMLCFG_DIR when set and not empty at the moment a definition loads). Other
/// standards live beside it, each with its own directory.
class CADXMLCFG_API Standard {
  public:
    /// The standard whose definition files are in directory.
    explicit Standard(const CComString& directory);
    ~Standard();
    Standard(const Standard&) = delete;
    Standard& operator=(const Standard&) = delete;

    /// The process-wide standard of CADXmlCfg.
    static Standard& Default();

    /// The path from which a definition file is read, now.
    CComString PathOf(const FileDescription& file) const;

    // The accessors.
    CLayerDef& LayerDef();
    CEntDef& EntDef();
    CEntAttrDef& AttrDef();
    CLayerToEntDef& LayerToEntDef();
    CCadSubjectDef& CadSubjectDef();
    CCmdEntIdMapDef& CmdEntIDMapDef();
    CCheckItemDef& CheckDef();
    CEntLogicDef& LogicDef();
    CGisLayerDef& GisLayerDef();
    CGisEntAttrDef& GisEntAttrDef();
    CCADtoGISDef& CADtoGISDef();

    /// What became of a definition's loading.
    struct LoadState {
        bool loaded = false;
        bool tried = false;  ///< a load was tried (loaded, or failed for the reason below)
        LoadFailure failure = LoadFailure::None;
        std::string message;  ///< the reason in words, with libxml2's message where it has one
        long line = 0;
        long column = 0;
        CComString path;   ///< the file of the last try
        std::string root;  ///< WrongRoot: the document element the file has
    };
    /// Loads the definition of file as its accessor does, and says how that went; a listener
    /// hears the reading when it happens in this call (nothing when the file loaded before).
    LoadState Load(const FileDescription& file, ReadListener* listener = nullptr);
    /// The state of a definition without trying to load it.
    LoadState State(const FileDescription& file) const;

    /// The records of a definition, loaded as by its accessor, for tools that walk the
    /// descriptions: how many there are, and the record at i (of the level's record type).
    std::size_t RecordCount(const FileDescription& file);
    const void* RecordAt(const FileDescription& file, std::size_t i);
    /// The record that one of the file's find-one lookups answers with, or nullptr.
    const void* Find(const FileDescription& file, const LookupDescription& lookup,
                     const CComString& key);
    /// What a listing answers, or a group's members: 0 when not loaded (list untouched), 1 with
    /// list replaced.
    int List(const FileDescription& file, const LookupDescription& lookup, const CComString& key,
             _StringVectorImpl<CComString>& list);

    // Layer queries.

    /// The distinct group names in file order; 1 always (empty when not loaded).
    int getAllLayerGroup(CStringArray& groups);
    /// The layer IDs of a group (group name compared ignoring letter case), in file order; 1
    /// always.
    int getLayerByGroup(CString group, CStringArray& layers);
    /// First layer whose name equals name, letter case ignored.
    int getLayerDefByName(CString name, CLayerDef::LayerItem& layer);
    /// First layer whose ID equals code, letter case ignored.
    int getLayerDefByCode(CString code, CLayerDef::LayerItem& layer);

    // Entity and attribute queries.

    /// Des of the first entity whose Code equals code, letter case counting.
    int getEntityDesByCode(CString code, CString& des);
    /// Code of the first entity whose Des equals des, letter case counting.
    int getEntityCodeByDes(CString des, CString& code);
    /// AttributeID of the first entity whose Code equals code, letter case counting.
    int getCadAttrCodebyCode(CString code, CString& attrCode);
    /// LayerName of the layer (matched ignoring letter case) of the first entity whose Code
    /// equals code (letter case counting).
    int getEntityLayerByCode(CString code, CString& layerName);
    /// All distinct entity codes; 1 always.
    int getCurEntityClass(CStringArray& codes);
    /// Codes and descriptions of the entities listed for a layer (matched letter case
    /// counting), skipping entries that name no entity; both arrays are emptied first.
    int getEntityTypeByLayer(CString layer, CStringArray& codes, CStringArray& descriptions);
    /// Appends the attribute definitions of a set (matched letter case counting) to items.
    int getEntityAttrDefByCode(CString setId, std::vector<CEntAttrDef::AttrItem>& items);
    /// The last attribute definition of a set whose ID equals attrId, letter case ignored.
    int getFieldAttrDef(CString setId, CString attrId, CEntAttrDef::AttrItem& item);

    // GIS conversion queries.

    /// First GIS layer whose Code equals code, letter case counting.
    int getGisLayerDef(CString code, CGisLayerDef::LayerItem& layer);
    /// AttrCode of that GIS layer.
    int code2AttrCode(CString code, CString& attrCode);
    /// The fields of the GIS attribute set that the GIS layer names, replacing items.
    int getGisLayerAttrDef(CString code, std::vector<CGisEntAttrDef::AttrItem>& items);
    /// AttrCode of the first field of a set whose AttrName equals name, letter case ignored.
    int getGisFieldCodeByName(CString setId, CString name, CString& code);
    /// AttrName of the first field of a set whose AttrCode equals code, letter case ignored.
    int getGisFieldNameByCode(CString setId, CString code, CString& name);
    /// The attribute pairs of the first mapping record of a CAD entity code, replacing pairs.
    int getEntityGISAttrMap(CString code, std::vector<CCADtoGISDef::AttrItem>& pairs);
    /// GISLayerCode of the first mapping record that targets a GIS layer code.
    int getGISLayerCode(CString code, CString& gisLayerCode);
    /// CADEntityCode of the first mapping record that targets a GIS layer code.
    int CAD2GisLayer(CString code, CString& cadEntityCode);
    /// CADAttCode of the first pair, in the first mapping record of a GIS layer, whose
    /// GISAttCode equals fieldCode, letter case ignored.
    int getCadFCodeByGisFCode(CString code, CString fieldCode, CString& cadAttCode);
    /// 1 when that pair exists and its IsNatrueAttr is nonzero.
    int IsGisFieldNatrueAttr(CString code, CString fieldCode);

  private:
    struct Impl;
    struct DefaultTag {};
    explicit Standard(DefaultTag);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace cadxmlcfg
