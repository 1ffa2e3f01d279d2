#pragma once

// The records of every definition class, and the lists the getters fill, as text in two styles.
//
// Show is for reading: "Name=value" for each field in declaration order, lists as
// "['a','b']", nested records as "[{...},{...}]". Tests write their expectations in it and it is
// what a failure prints.
//
// Exact is for comparing two answers: the same layout, but every text after its length and every
// floating-point number in hexadecimal, so that two different values never read the same.

#include <string>
#include <vector>

#include <cadxmlcfg/cadxmlcfg.h>

namespace testing_support {

using StringList = _StringVectorImpl<CComString>;

std::string Show(const StringList& list);
std::string Show(const CStringArray& array);
std::string Show(const CLayerDef::LayerItem& r);
std::string Show(const CEntDef::EntItem& r);
std::string Show(const CEntAttrDef::AttrItem& r);
std::string Show(const CEntAttrDef::AttrEnt& r);
std::string Show(const CLayerToEntDef::EntItem& r);
std::string Show(const CLayerToEntDef::LayerEntItem& r);
std::string Show(const CCadSubjectDef::CadSubject& r);
std::string Show(const CCmdEntIdMapDef::CmdMapItem& r);
std::string Show(const CCheckItemDef::CheckItem& r);
std::string Show(const CCheckItemDef::CheckType& r);
std::string Show(const CEntLogicDef::LogicItem& r);
std::string Show(const CGisLayerDef::LayerItem& r);
std::string Show(const CGisEntAttrDef::AttrItem& r);
std::string Show(const CGisEntAttrDef::AttrEnt& r);
std::string Show(const CCADtoGISDef::AttrItem& r);
std::string Show(const CCADtoGISDef::CADToGISLayerItem& r);

/// Show of each record, one string a record: a failed comparison points at the record that
/// differs.
template <class Record>
std::vector<std::string> ShowEach(const std::vector<Record>& records) {
    std::vector<std::string> shown;
    shown.reserve(records.size());
    for (const Record& r : records) shown.push_back(Show(r));
    return shown;
}

std::string Exact(int value);
std::string Exact(const CComString& text);
std::string Exact(const CString& text);
std::string Exact(const StringList& list);
std::string Exact(const CStringArray& array);
std::string Exact(const CLayerDef::LayerItem& r);
std::string Exact(const CEntDef::EntItem& r);
std::string Exact(const CEntAttrDef::AttrItem& r);
std::string Exact(const CEntAttrDef::AttrEnt& r);
std::string Exact(const CLayerToEntDef::EntItem& r);
std::string Exact(const CLayerToEntDef::LayerEntItem& r);
std::string Exact(const CCadSubjectDef::CadSubject& r);
std::string Exact(const CCmdEntIdMapDef::CmdMapItem& r);
std::string Exact(const CCheckItemDef::CheckItem& r);
std::string Exact(const CCheckItemDef::CheckType& r);
std::string Exact(const CEntLogicDef::LogicItem& r);
std::string Exact(const CGisLayerDef::LayerItem& r);
std::string Exact(const CGisEntAttrDef::AttrItem& r);
std::string Exact(const CGisEntAttrDef::AttrEnt& r);
std::string Exact(const CCADtoGISDef::AttrItem& r);
std::string Exact(const CCADtoGISDef::CADToGISLayerItem& r);

/// Exact of a list of records: "[{...},{...}]".
template <class Record>
std::string Exact(const std::vector<Record>& records) {
    std::string s = "[";
    for (std::size_t i = 0; i < records.size(); ++i)
        s += (i ? ",{" : "{") + Exact(records[i]) + "}";
    return s + "]";
}

}  // namespace testing_support
