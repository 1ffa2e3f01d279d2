/*
 * Turns the records of the standard into JSON through one overload set named ToJson. Texts,
 * numbers and text arrays are the base cases; each record overload builds an object by calling
 * ToJson on its members, so the member's type picks the conversion and nested lists are reached
 * the same way. The keys repeat the member names letter for letter, which makes them part of the
 * output's format: renaming a key changes what readers of the JSON must look up.
 */
#include "Records.h"

namespace cadcfg {

Json ToJson(const CComString& text) { return text.str(); }
Json ToJson(const CString& text) { return text.str(); }
// Separate from the double overload so that an int member reaches Json as an integer and is not
// converted to floating point first.
Json ToJson(int number) { return number; }
Json ToJson(double number) { return number; }

// Keeps the order of the array, and an empty one gives [] and not null.
Json ToJson(const CStringArray& texts) {
    Json array = Json::array();
    for (int i = 0; i < texts.GetSize(); ++i) array.push_back(texts[i].str());
    return array;
}

// Every member is written whatever it holds, so an empty text still has its key and readers can
// count on the same set of keys in each layer.
Json ToJson(const CLayerDef::LayerItem& r) {
    return Json::object({{"LayerID", ToJson(r.LayerID)},
                         {"LayerName", ToJson(r.LayerName)},
                         {"GroupName", ToJson(r.GroupName)},
                         {"EntType", ToJson(r.EntType)},
                         {"IsClose", ToJson(r.IsClose)},
                         {"Color", ToJson(r.Color)},
                         {"LineType", ToJson(r.LineType)},
                         {"LineWidth", ToJson(r.LineWidth)}});
}

// LayerID is written as stored and not looked up, so a reader who wants the layer's name has to
// match it against the LayerID of the layer records. A member added to EntItem stays out of the
// JSON until it gets a line here.
Json ToJson(const CEntDef::EntItem& r) {
    return Json::object({{"Code", ToJson(r.Code)},
                         {"Des", ToJson(r.Des)},
                         {"EntType", ToJson(r.EntType)},
                         {"LayerID", ToJson(r.LayerID)},
                         {"ColorIndex", ToJson(r.ColorIndex)},
                         {"IsClose", ToJson(r.IsClose)},
                         {"LineType", ToJson(r.LineType)},
                         {"LineWidth", ToJson(r.LineWidth)},
                         {"GlobeWidth", ToJson(r.GlobeWidth)},
                         {"HasHatch", ToJson(r.HasHatch)},
                         {"Thickness", ToJson(r.Thickness)},
                         {"AttributeFun", ToJson(r.AttributeFun)},
                         {"AttributeID", ToJson(r.AttributeID)},
                         {"Ent", ToJson(r.Ent)}});
}

// The Is... members go through the same overloads as the rest, with no step here that turns them
// into true or false; they appear in the form the record keeps them.
Json ToJson(const CEntAttrDef::AttrItem& r) {
    return Json::object({{"ID", ToJson(r.ID)},
                         {"AttrEName", ToJson(r.AttrEName)},
                         {"AttrName", ToJson(r.AttrName)},
                         {"AttrType", ToJson(r.AttrType)},
                         {"AttrLen", ToJson(r.AttrLen)},
                         {"DefaultValue", ToJson(r.DefaultValue)},
                         {"IsMust", ToJson(r.IsMust)},
                         {"IsOnly", ToJson(r.IsOnly)},
                         {"IsNull", ToJson(r.IsNull)}});
}

// AttrItems is passed to ToJson as a whole, so the attributes sit inside their entity's object and
// are not listed apart from it.
Json ToJson(const CEntAttrDef::AttrEnt& r) {
    return Json::object({{"ID", ToJson(r.ID)}, {"AttrItems", ToJson(r.AttrItems)}});
}

// A different type from CEntDef::EntItem despite the shared short name; the enclosing class
// decides which overload is called, and the two give objects with different keys.
Json ToJson(const CLayerToEntDef::EntItem& r) {
    return Json::object({{"EntId", ToJson(r.EntId)}, {"SelectKey", ToJson(r.SelectKey)}});
}

// The second level of the layer to entity mapping: the entries are nested under the LayerID they
// belong to.
Json ToJson(const CLayerToEntDef::LayerEntItem& r) {
    return Json::object({{"LayerID", ToJson(r.LayerID)}, {"EntItems", ToJson(r.EntItems)}});
}

Json ToJson(const CCadSubjectDef::CadSubject& r) {
    return Json::object({{"ID", ToJson(r.ID)}, {"IDList", ToJson(r.IDList)}});
}

Json ToJson(const CCmdEntIdMapDef::CmdMapItem& r) {
    return Json::object({{"EntId", ToJson(r.EntId)},
                         {"Command", ToJson(r.Command)},
                         {"EntLayer", ToJson(r.EntLayer)}});
}

// Command and CommandParam stay two separate values; they are not joined into one command line.
Json ToJson(const CCheckItemDef::CheckItem& r) {
    return Json::object({{"Title", ToJson(r.Title)},
                         {"Command", ToJson(r.Command)},
                         {"CommandParam", ToJson(r.CommandParam)}});
}

// Groups check items under a title. Both levels have a Title key, so a reader must tell them apart
// by depth or by the presence of CheckItems.
Json ToJson(const CCheckItemDef::CheckType& r) {
    return Json::object({{"Title", ToJson(r.Title)}, {"CheckItems", ToJson(r.CheckItems)}});
}

// Element1 and Element2 keep their order and their own keys, so a rule whose sides are not
// interchangeable can still be read correctly.
Json ToJson(const CEntLogicDef::LogicItem& r) {
    return Json::object({{"ID", ToJson(r.ID)},
                         {"LogicType", ToJson(r.LogicType)},
                         {"Element1", ToJson(r.Element1)},
                         {"Element2", ToJson(r.Element2)},
                         {"Weightiness", ToJson(r.Weightiness)},
                         {"Message", ToJson(r.Message)}});
}

// The four extent values are copied one by one, with no check that a minimum lies below its
// maximum.
Json ToJson(const CGisLayerDef::LayerItem& r) {
    return Json::object({{"Code", ToJson(r.Code)},
                         {"Des", ToJson(r.Des)},
                         {"LayerName", ToJson(r.LayerName)},
                         {"LayerAlias", ToJson(r.LayerAlias)},
                         {"MinX", ToJson(r.MinX)},
                         {"MinY", ToJson(r.MinY)},
                         {"MaxX", ToJson(r.MaxX)},
                         {"MaxY", ToJson(r.MaxY)},
                         {"HasAttribute", ToJson(r.HasAttribute)},
                         {"AttrCode", ToJson(r.AttrCode)},
                         {"LayerType", ToJson(r.LayerType)}});
}

// Its keys differ from those of the CAD attribute: the length is Length here and AttrLen there,
// and the identifier AttrCode here and ID there. Code that reads both kinds cannot share one set
// of keys.
Json ToJson(const CGisEntAttrDef::AttrItem& r) {
    return Json::object({{"AttrCode", ToJson(r.AttrCode)},
                         {"AttrName", ToJson(r.AttrName)},
                         {"AttrAlias", ToJson(r.AttrAlias)},
                         {"DataType", ToJson(r.DataType)},
                         {"IsNull", ToJson(r.IsNull)},
                         {"DefaultValue", ToJson(r.DefaultValue)},
                         {"Domain", ToJson(r.Domain)},
                         {"Length", ToJson(r.Length)}});
}

Json ToJson(const CGisEntAttrDef::AttrEnt& r) {
    return Json::object({{"ID", ToJson(r.ID)}, {"AttrItems", ToJson(r.AttrItems)}});
}

// One pair of a CAD attribute and its GIS counterpart, kept flat: the CAD and GIS prefixes on the
// keys tell the two sides apart.
Json ToJson(const CCADtoGISDef::AttrItem& r) {
    return Json::object({{"CADAttCode", ToJson(r.CADAttCode)},
                         {"CADAttName", ToJson(r.CADAttName)},
                         {"IsNatrueAttr", ToJson(r.IsNatrueAttr)},
                         {"GISAttCode", ToJson(r.GISAttCode)},
                         {"GISAttName", ToJson(r.GISAttName)}});
}

// The layer pairing comes first and its attribute pairs are nested under Attributes. HasAttribute
// is written from its own member and not derived from that list, so the two are independent in the
// output.
Json ToJson(const CCADtoGISDef::CADToGISLayerItem& r) {
    return Json::object({{"CADEntityCode", ToJson(r.CADEntityCode)},
                         {"GISLayerCode", ToJson(r.GISLayerCode)},
                         {"GISLayerName", ToJson(r.GISLayerName)},
                         {"HasAttribute", ToJson(r.HasAttribute)},
                         {"Attributes", ToJson(r.Attributes)}});
}

}  // namespace cadcfg
