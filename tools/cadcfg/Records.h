#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include <cadxmlcfg/cadxmlcfg.h>

namespace cadcfg {

/// Objects keep their keys in the order written, so a record reads in field order.
using Json = nlohmann::ordered_json;

/// The JSON form of a record or value: strings as strings, numbers as numbers, lists as arrays,
/// records as objects keyed by their field names in declaration order.
Json ToJson(const CComString& text);
Json ToJson(const CString& text);
Json ToJson(const CStringArray& texts);
Json ToJson(int number);
Json ToJson(double number);

Json ToJson(const CLayerDef::LayerItem& record);
Json ToJson(const CEntDef::EntItem& record);
Json ToJson(const CEntAttrDef::AttrItem& record);
Json ToJson(const CEntAttrDef::AttrEnt& record);
Json ToJson(const CLayerToEntDef::EntItem& record);
Json ToJson(const CLayerToEntDef::LayerEntItem& record);
Json ToJson(const CCadSubjectDef::CadSubject& record);
Json ToJson(const CCmdEntIdMapDef::CmdMapItem& record);
Json ToJson(const CCheckItemDef::CheckItem& record);
Json ToJson(const CCheckItemDef::CheckType& record);
Json ToJson(const CEntLogicDef::LogicItem& record);
Json ToJson(const CGisLayerDef::LayerItem& record);
Json ToJson(const CGisEntAttrDef::AttrItem& record);
Json ToJson(const CGisEntAttrDef::AttrEnt& record);
Json ToJson(const CCADtoGISDef::AttrItem& record);
Json ToJson(const CCADtoGISDef::CADToGISLayerItem& record);

/// Any list (string lists and nested record lists alike) as an array, in list order.
template <class T, class Alloc>
Json ToJson(const std::vector<T, Alloc>& items) {
    Json array = Json::array();
    for (const T& item : items) array.push_back(ToJson(item));
    return array;
}

}  // namespace cadcfg
