#include "support/RecordPrint.h"

#include <cstdio>

namespace testing_support {
namespace {

// Writes "Name=value" fields one after another, in either style.
class Writer {
  public:
    explicit Writer(bool exact) : m_exact(exact) {}

    Writer& operator()(const char* name, const CComString& text) {
        Start(name);
        Text(text);
        return *this;
    }
    Writer& operator()(const char* name, int value) {
        Start(name);
        m_out += std::to_string(value);
        return *this;
    }
    Writer& operator()(const char* name, double value) {
        Start(name);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, m_exact ? "%a" : "%g", value);
        m_out += buffer;
        return *this;
    }
    Writer& operator()(const char* name, const StringList& list) {
        Start(name);
        List(list);
        return *this;
    }
    template <class Record>
    Writer& operator()(const char* name, const std::vector<Record>& records) {
        Start(name);
        m_out += "[";
        for (std::size_t i = 0; i < records.size(); ++i) {
            m_out += (i ? ",{" : "{");
            Writer nested(m_exact);
            m_out += Fields(nested, records[i]).str();
            m_out += "}";
        }
        m_out += "]";
        return *this;
    }

    void Text(const CComString& text) {
        if (m_exact) m_out += std::to_string(text.str().size()) + "\"";
        m_out += text.str();
        if (m_exact) m_out += "\"";
    }
    void List(const StringList& list) {
        m_out += "[";
        // Exact texts carry their length, readable ones are quoted.
        const char* quote = m_exact ? "" : "'";
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i) m_out += ",";
            m_out += quote;
            Text(list[i]);
            m_out += quote;
        }
        m_out += "]";
    }
    const std::string& str() const { return m_out; }

  private:
    void Start(const char* name) {
        if (!m_out.empty()) m_out += " ";
        m_out += name;
        m_out += "=";
    }

    bool m_exact;
    std::string m_out;
};

// The fields of each record, in declaration order.

Writer& Fields(Writer& w, const CLayerDef::LayerItem& r) {
    return w("ID", r.LayerID)("Name", r.LayerName)("Group", r.GroupName)("Ent", r.EntType)(
        "Close", r.IsClose)("Color", r.Color)("LType", r.LineType)("LWidth", r.LineWidth);
}
Writer& Fields(Writer& w, const CEntDef::EntItem& r) {
    return w("Code", r.Code)("Des", r.Des)("Type", r.EntType)("Layer", r.LayerID)(
        "Color", r.ColorIndex)("Close", r.IsClose)("LType", r.LineType)("LWidth", r.LineWidth)(
        "GWidth", r.GlobeWidth)("Hatch", r.HasHatch)("Thick", r.Thickness)("Fun", r.AttributeFun)(
        "Attr", r.AttributeID)("Ent", r.Ent);
}
Writer& Fields(Writer& w, const CEntAttrDef::AttrItem& r) {
    return w("ID", r.ID)("EName", r.AttrEName)("Name", r.AttrName)("Type", r.AttrType)(
        "Len", r.AttrLen)("Default", r.DefaultValue)("Must", r.IsMust)("Only", r.IsOnly)("Null",
                                                                                         r.IsNull);
}
Writer& Fields(Writer& w, const CEntAttrDef::AttrEnt& r) {
    return w("ID", r.ID)("Attrs", r.AttrItems);
}
Writer& Fields(Writer& w, const CLayerToEntDef::EntItem& r) {
    return w("Ent", r.EntId)("Key", r.SelectKey);
}
Writer& Fields(Writer& w, const CLayerToEntDef::LayerEntItem& r) {
    return w("ID", r.LayerID)("Ents", r.EntItems);
}
Writer& Fields(Writer& w, const CCadSubjectDef::CadSubject& r) {
    return w("ID", r.ID)("IDs", r.IDList);
}
Writer& Fields(Writer& w, const CCmdEntIdMapDef::CmdMapItem& r) {
    return w("Ent", r.EntId)("Cmd", r.Command)("Layer", r.EntLayer);
}
Writer& Fields(Writer& w, const CCheckItemDef::CheckItem& r) {
    return w("Title", r.Title)("Cmd", r.Command)("Param", r.CommandParam);
}
Writer& Fields(Writer& w, const CCheckItemDef::CheckType& r) {
    return w("Title", r.Title)("Items", r.CheckItems);
}
Writer& Fields(Writer& w, const CEntLogicDef::LogicItem& r) {
    return w("ID", r.ID)("Type", r.LogicType)("E1", r.Element1)("E2", r.Element2)(
        "Weight", r.Weightiness)("Msg", r.Message);
}
Writer& Fields(Writer& w, const CGisLayerDef::LayerItem& r) {
    return w("Code", r.Code)("Des", r.Des)("Name", r.LayerName)("Alias", r.LayerAlias)(
        "MinX", r.MinX)("MinY", r.MinY)("MaxX", r.MaxX)("MaxY", r.MaxY)("HasAttr", r.HasAttribute)(
        "AttrCode", r.AttrCode)("Type", r.LayerType);
}
Writer& Fields(Writer& w, const CGisEntAttrDef::AttrItem& r) {
    return w("Code", r.AttrCode)("Name", r.AttrName)("Alias", r.AttrAlias)("Type", r.DataType)(
        "Null", r.IsNull)("Default", r.DefaultValue)("Domain", r.Domain)("Len", r.Length);
}
Writer& Fields(Writer& w, const CGisEntAttrDef::AttrEnt& r) {
    return w("ID", r.ID)("Attrs", r.AttrItems);
}
Writer& Fields(Writer& w, const CCADtoGISDef::AttrItem& r) {
    return w("CAD", r.CADAttCode)("CADName", r.CADAttName)("Natural", r.IsNatrueAttr)(
        "GIS", r.GISAttCode)("GISName", r.GISAttName);
}
Writer& Fields(Writer& w, const CCADtoGISDef::CADToGISLayerItem& r) {
    return w("Ent", r.CADEntityCode)("Layer", r.GISLayerCode)("LayerName", r.GISLayerName)(
        "HasAttr", r.HasAttribute)("Attrs", r.Attributes);
}

template <class Record>
std::string Styled(const Record& r, bool exact) {
    Writer w(exact);
    return Fields(w, r).str();
}

std::string ListText(const StringList& list, bool exact) {
    Writer w(exact);
    w.List(list);
    return w.str();
}

StringList ToList(const CStringArray& array) {
    StringList list;
    for (int i = 0; i < array.GetSize(); ++i) list.push_back(CComString(array.GetAt(i).str()));
    return list;
}

}  // namespace

std::string Show(const StringList& list) { return ListText(list, false); }
std::string Show(const CStringArray& array) { return ListText(ToList(array), false); }

std::string Exact(int value) { return std::to_string(value); }
std::string Exact(const CComString& text) {
    Writer w(true);
    w.Text(text);
    return w.str();
}
std::string Exact(const CString& text) { return Exact(CComString(text.str())); }
std::string Exact(const StringList& list) { return ListText(list, true); }
std::string Exact(const CStringArray& array) { return ListText(ToList(array), true); }

#define RECORD_PRINT(Type)                                       \
    std::string Show(const Type& r) { return Styled(r, false); } \
    std::string Exact(const Type& r) { return Styled(r, true); }

RECORD_PRINT(CLayerDef::LayerItem)
RECORD_PRINT(CEntDef::EntItem)
RECORD_PRINT(CEntAttrDef::AttrItem)
RECORD_PRINT(CEntAttrDef::AttrEnt)
RECORD_PRINT(CLayerToEntDef::EntItem)
RECORD_PRINT(CLayerToEntDef::LayerEntItem)
RECORD_PRINT(CCadSubjectDef::CadSubject)
RECORD_PRINT(CCmdEntIdMapDef::CmdMapItem)
RECORD_PRINT(CCheckItemDef::CheckItem)
RECORD_PRINT(CCheckItemDef::CheckType)
RECORD_PRINT(CEntLogicDef::LogicItem)
RECORD_PRINT(CGisLayerDef::LayerItem)
RECORD_PRINT(CGisEntAttrDef::AttrItem)
RECORD_PRINT(CGisEntAttrDef::AttrEnt)
RECORD_PRINT(CCADtoGISDef::AttrItem)
RECORD_PRINT(CCADtoGISDef::CADToGISLayerItem)

#undef RECORD_PRINT

}  // namespace testing_support
