/*
 * Ties the short name, class name and XML file name of a definition to functions that load, list,
 * look up and count its records. Each table row names an accessor and two getters as template
 * arguments; Row turns them into plain function pointers, so callers work with one uniform row
 * type whatever the record class is. FindDefinition searches that table by name, and
 * DefinitionNames prints it for messages. The functions hold no state: each call goes through the
 * accessor again.
 */
#include "Definitions.h"

#include <strings.h>

namespace cadcfg {

namespace {

// Declared but not defined, so a find-one getter whose signature the specialization below doesn't
// match stops the build instead of failing at run time.
template <class Getter>
struct FindOneOf;
// Matches const member functions that return int and take the key and a record to fill. Rec is
// deduced from the second parameter, which spares the table rows from naming the record type.
template <class Def, class Rec>
struct FindOneOf<int (Def::*)(const CComString&, Rec&) const> {
    using Record = Rec;
};

// The operations of one definition, built from its accessor and its two getters, so that every
// row of the table below is served by the same code.
template <auto Accessor, auto Listing, auto FindOne>
struct Ops {
    using Record = typename FindOneOf<decltype(FindOne)>::Record;

    static bool Load() { return Accessor().IsLoad() != 0; }

    // Nullopt means the getter returned 0, while an empty vector means it succeeded without ids,
    // so callers can tell the two apart.
    static std::optional<std::vector<std::string>> List() {
        _StringVectorImpl<CComString> ids;
        if (!(Accessor().*Listing)(ids)) return std::nullopt;
        std::vector<std::string> out;
        out.reserve(ids.size());
        // Copies each CComString into a std::string, so the result doesn't depend on the library's
        // string type.
        for (const CComString& id : ids) out.push_back(id.str());
        return out;
    }

    static std::optional<Json> Find(const std::string& key) {
        // The getter fills this local record, which is turned into JSON only when the getter
        // returns nonzero.
        Record record;
        if (!(Accessor().*FindOne)(CComString(key), record)) return std::nullopt;
        return ToJson(record);
    }

    // Takes the records from Items() directly rather than looking up each listed id, so neither
    // getter is involved.
    static Json Records() { return ToJson(Accessor().Items()); }

    static std::size_t Count() { return Accessor().Items().size(); }
};

template <auto Accessor, auto Listing, auto FindOne>
Definition Row(const char* name, const char* className, const char* fileName, const char* root,
               const char* listing, const char* findOne, const char* keyName, bool keyIgnoresCase) {
    using O = Ops<Accessor, Listing, FindOne>;
    // The values are matched to the fields of Definition by position, so a change in the order of
    // those fields has to be followed here.
    return {name,           className, fileName, root,     listing,     findOne,  keyName,
            keyIgnoresCase, &O::Load,  &O::List, &O::Find, &O::Records, &O::Count};
}

}  // namespace

// The table is built on the first call and never changes afterwards, so pointers to its rows stay
// valid until the program ends. A row's last argument marks keys whose letter case is ignored:
// true for layers and commands only.
const std::vector<Definition>& Definitions() {
    // clang-format off
    static const std::vector<Definition> table = {
        Row<&CADXmlCfg::LayerDef, &CLayerDef::getAllLayerID, &CLayerDef::getLayerItem>(
            "layers", "CLayerDef", "CADLayerSet.xml", "CADLayerSet.Root",
            "getAllLayerID", "getLayerItem", "LAYER-ID", true),
        Row<&CADXmlCfg::EntDef, &CEntDef::getAllEntCode, &CEntDef::getEntItem>(
            "entities", "CEntDef", "CADEntSet.xml", "CADEntSet.Root",
            "getAllEntCode", "getEntItem", "CODE", false),
        Row<&CADXmlCfg::AttrDef, &CEntAttrDef::getAllAttrEntID, &CEntAttrDef::getAttrEnt>(
            "entity-attrs", "CEntAttrDef", "CADEntAttrSet.xml", "CADEntAttrSet.Root",
            "getAllAttrEntID", "getAttrEnt", "SET-ID", false),
        Row<&CADXmlCfg::LayerToEntDef, &CLayerToEntDef::getAllLayerID,
            &CLayerToEntDef::getLayerItem>(
            "layer-entities", "CLayerToEntDef", "CADLayerToEntSet.xml", "CADLayerToEntSet.Root",
            "getAllLayerID", "getLayerItem", "LAYER-ID", false),
        Row<&CADXmlCfg::CadSubjectDef, &CCadSubjectDef::getAllCadSubject,
            &CCadSubjectDef::getSubject>(
            "subjects", "CCadSubjectDef", "CADEntSubjectSet.xml", "CADEntSubjectSet.Root",
            "getAllCadSubject", "getSubject", "SUBJECT-ID", false),
        Row<&CADXmlCfg::CmdEntIDMapDef, &CCmdEntIdMapDef::GetAllCmdName,
            &CCmdEntIdMapDef::GetItemByCmdName>(
            "commands", "CCmdEntIdMapDef", "CADCmdEntIDMap.xml", "CmdMapInfo.Root",
            "GetAllCmdName", "GetItemByCmdName", "COMMAND", true),
        Row<&CADXmlCfg::CheckDef, &CCheckItemDef::getAllCheckType, &CCheckItemDef::getCheckType>(
            "checks", "CCheckItemDef", "CADCheckItemSet.xml", "CADCheckItemSet.Root",
            "getAllCheckType", "getCheckType", "TITLE", false),
        Row<&CADXmlCfg::LogicDef, &CEntLogicDef::getAllLogicID, &CEntLogicDef::getLogicItem>(
            "logic", "CEntLogicDef", "CADLogicSet.xml", "CADLogicSet.Root",
            "getAllLogicID", "getLogicItem", "RULE-ID", false),
        Row<&CADXmlCfg::GisLayerDef, &CGisLayerDef::getAllLayerID, &CGisLayerDef::getLayerItem>(
            "gis-layers", "CGisLayerDef", "GISLayerDef.xml", "GISTemplet",
            "getAllLayerID", "getLayerItem", "GIS-LAYER-CODE", false),
        Row<&CADXmlCfg::GisEntAttrDef, &CGisEntAttrDef::getAllAttrID,
            &CGisEntAttrDef::getAttrEntItem>(
            "gis-attrs", "CGisEntAttrDef", "GISAttDef.xml", "GISAttributeTemplet",
            "getAllAttrID", "getAttrEntItem", "SET-ID", false),
        Row<&CADXmlCfg::CADtoGISDef, &CCADtoGISDef::getAllCADEntityCode,
            &CCADtoGISDef::getCADToGISLayerItem>(
            "cad-to-gis", "CCADtoGISDef", "CADtoGISDef.xml", "CADToGISLayerTemplet",
            "getAllCADEntityCode", "getCADToGISLayerItem", "CAD-ENTITY-CODE", false),
    };
    // clang-format on
    return table;
}

const Definition* FindDefinition(const std::string& name) {
    for (const Definition& d : Definitions()) {
        for (const char* candidate : {d.name, d.className, d.fileName}) {
            // The whole name has to match, letter case aside: "clayerdef" and "CADLAYERSET.XML"
            // both find the layers row, but "layer" finds nothing.
            if (::strcasecmp(name.c_str(), candidate) == 0) return &d;
        }
    }
    // Unknown and empty names end here, so callers have to test for nullptr.
    return nullptr;
}

std::string DefinitionNames() {
    std::string text;
    for (const Definition& d : Definitions()) {
        // The separator goes before each entry but the first, so the text starts "layers
        // (CLayerDef, CADLayerSet.xml), entities (" and ends without a comma.
        if (!text.empty()) text += ", ";
        text += std::string(d.name) + " (" + d.className + ", " + d.fileName + ")";
    }
    return text;
}

}  // namespace cadcfg
