#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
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
    /// Load, reading bytes in place of the file (an editor's unsaved buffer of it) with the same
    /// limits and refusals; the state's path is the file's, which the bytes stand for. A
    /// definition loaded before stays as it is, whatever the bytes hold.
    LoadState LoadBytes(const FileDescription& file, std::string_view bytes,
                        ReadListener* listener = nullptr);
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

    // The queries. Each is described once, in QueryDescriptions()
    // (cadxmlcfg/core/QueryDescription.h): what each argument is, what it answers, what a miss
    // gives and which links it follows; docs/format.md, `cadcfg query --help` and Python's
    // docstrings show those descriptions.

    // Layer queries.

    int getAllLayerGroup(CStringArray& groups);
    int getLayerByGroup(CString group, CStringArray& layers);
    int getLayerDefByName(CString name, CLayerDef::LayerItem& layer);
    int getLayerDefByCode(CString code, CLayerDef::LayerItem& layer);

    // Entity and attribute queries.

    int getEntityDesByCode(CString code, CString& des);
    int getEntityCodeByDes(CString des, CString& code);
    int getCadAttrCodebyCode(CString code, CString& attrCode);
    int getEntityLayerByCode(CString code, CString& layerName);
    int getCurEntityClass(CStringArray& codes);
    int getEntityTypeByLayer(CString layer, CStringArray& codes, CStringArray& descriptions);
    int getEntityAttrDefByCode(CString setId, std::vector<CEntAttrDef::AttrItem>& items);
    int getFieldAttrDef(CString setId, CString attrId, CEntAttrDef::AttrItem& item);

    // GIS conversion queries.

    int getGisLayerDef(CString code, CGisLayerDef::LayerItem& layer);
    int code2AttrCode(CString code, CString& attrCode);
    int getGisLayerAttrDef(CString code, std::vector<CGisEntAttrDef::AttrItem>& items);
    int getGisFieldCodeByName(CString setId, CString name, CString& code);
    int getGisFieldNameByCode(CString setId, CString code, CString& name);
    int getEntityGISAttrMap(CString code, std::vector<CCADtoGISDef::AttrItem>& pairs);
    int getGISLayerCode(CString code, CString& gisLayerCode);
    int CAD2GisLayer(CString code, CString& cadEntityCode);
    int getCadFCodeByGisFCode(CString code, CString fieldCode, CString& cadAttCode);
    int IsGisFieldNatrueAttr(CString code, CString fieldCode);

  private:
    struct Impl;
    struct DefaultTag {};
    explicit Standard(DefaultTag);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace cadxmlcfg
