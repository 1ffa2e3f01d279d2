#include "support/StandardGenerator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testing_support {

namespace {

std::uint64_t Mix(std::uint64_t x) {
    // splitmix64: every input bit moves every output bit, the same on every platform.
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

std::string Pad(std::size_t n, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*zu", width, n);
    return buffer;
}

std::string SwapCase(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// What a record's key is: its own, an earlier record's, an earlier record's in other letter
// case, or absent.
enum class Twin { Own, Same, OtherCase, Missing };

// Deterministic choices for one kind of key of one file: the salt keeps files independent.
class Dice {
  public:
    Dice(std::uint32_t seed, std::uint64_t salt) : m_base(Mix(seed * 0x100000001b3ull + salt)) {}

    std::uint64_t Roll(std::size_t i, std::uint64_t what = 0) const {
        return Mix(m_base ^ Mix(i * 0x9e3779b97f4a7c15ull + what));
    }
    bool OneIn(std::size_t i, std::uint64_t what, unsigned n) const {
        return Roll(i, what) % n == 0;
    }
    std::size_t Below(std::size_t i, std::uint64_t what, std::size_t n) const {
        return n == 0 ? 0 : static_cast<std::size_t>(Roll(i, what) % n);
    }
    Twin TwinOf(std::size_t i) const {
        if (i == 0) return Twin::Own;
        const unsigned r = static_cast<unsigned>(Roll(i, 1) % 1000);
        if (r < 33) return Twin::Same;
        if (r < 66) return Twin::OtherCase;
        if (r < 69) return Twin::Missing;
        return Twin::Own;
    }
    std::size_t Earlier(std::size_t i) const { return Below(i, 2, i); }

  private:
    std::uint64_t m_base;
};

// The key of each record, with the repeats sprinkled in; a missing key is marked absent.
struct Keys {
    std::vector<std::string> text;
    std::vector<bool> present;
};

template <class Base>
Keys MakeKeys(std::size_t n, const Dice& dice, Base base) {
    Keys keys;
    keys.text.reserve(n);
    keys.present.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Twin twin = dice.TwinOf(i);
        switch (twin) {
            case Twin::Same:
                keys.text.push_back(keys.text[dice.Earlier(i)]);
                break;
            case Twin::OtherCase:
                keys.text.push_back(SwapCase(keys.text[dice.Earlier(i)]));
                break;
            case Twin::Missing:
                keys.text.emplace_back();
                break;
            case Twin::Own:
                keys.text.push_back(base(i));
                break;
        }
        keys.present.push_back(twin != Twin::Missing);
    }
    return keys;
}

const char* const kLayerPrefixes[] = {"JMD",  "DLSS", "JTSS", "GXYZ", "SXSS",
                                      "DMTZ", "ZBTZ", "KZD",  "GCD",  "JJ"};
const char* const kLayerNamesZh[] = {"居民地",   "独立地物", "交通设施", "管线设施", "水系设施",
                                     "地貌土质", "植被土质", "控制点",   "高程点",   "境界"};
const char* const kLayerNamesEn[] = {"Buildings", "Features", "Roads",   "Pipelines", "Water",
                                     "Relief",    "Plants",   "Control", "Heights",   "Boundaries"};
const char* const kGroups[] = {"Control", "Buildings",  "Infrastructure", "Hydrography",
                               "Relief",  "Vegetation", "Boundaries",     "Annotation"};
const char* const kEntNamesZh[] = {"一般房屋", "简单房屋", "建筑中房屋", "破坏房屋", "棚房",
                                   "围墙",     "栅栏",     "道路中线",   "河流",     "等高线"};
const char* const kEntNamesEn[] = {
    "Ordinary house", "Simple house", "House in building", "Ruined house", "Shed",
    "Enclosing wall", "Fence",        "Road centre",       "River",        "Contour line"};
const char* const kEntTypes[] = {"LWPOLYLINE|HATCH|TEXT", "INSERT|POINT",    "LWPOLYLINE|LINE",
                                 "INSERT|TEXT",           "LINE|ARC|CIRCLE", "POINT"};
const char* const kLineTypes[] = {"Continuous", "DASHED", "DASHDOT", "HIDDEN"};
const char* const kCommands[] = {"Draw", "Place", "Trace", "Insert"};
const char* const kLogicTypes[] = {"Contain", "Intersect", "Disjoint", "Touch"};
const char* const kGisPrefixes[] = {"RESPY", "ROADL", "HYDAL", "TERLK", "VEGPY", "BOUNL"};
const char* const kDataTypes[] = {"String", "Integer", "Double", "Date"};

template <std::size_t N>
const char* Pick(const char* const (&names)[N], std::size_t i) {
    return names[i % N];
}

std::string LayerKey(std::size_t i) {
    return std::string(Pick(kLayerPrefixes, i)) + "_" + Pad(i, 6);
}
std::string EntKey(std::size_t i) { return "E" + Pad(3100000 + i, 7); }
std::string GisLayerKey(std::size_t i) { return Pick(kGisPrefixes, i) + Pad(i, 6); }

// A document of nested elements, pretty-printed with two blanks per level.
class Doc {
  public:
    explicit Doc(std::size_t expected) { m_out.reserve(expected); }

    void Start(int depth, const char* name) {
        Indent(depth);
        m_out += '<';
        m_out += name;
        m_inTag = true;
    }
    void Attr(const char* name, const std::string& value) {
        m_out += ' ';
        m_out += name;
        m_out += "=\"";
        Escape(value);
        m_out += '"';
    }
    // Ends the start tag; its children follow on their own lines.
    void Open() {
        m_out += ">\n";
        m_inTag = false;
    }
    void Close(int depth, const char* name) {
        if (m_inTag) {
            m_out += "/>\n";
            m_inTag = false;
            return;
        }
        Indent(depth);
        m_out += "</";
        m_out += name;
        m_out += ">\n";
    }
    void Text(int depth, const char* name, const std::string& text) {
        Indent(depth);
        m_out += '<';
        m_out += name;
        m_out += '>';
        Escape(text);
        m_out += "</";
        m_out += name;
        m_out += ">\n";
    }
    void Comment(int depth, const std::string& text) {
        Indent(depth);
        m_out += "<!-- " + text + " -->\n";
    }
    void Raw(const std::string& text) { m_out += text; }
    const std::string& str() const { return m_out; }

  private:
    void Indent(int depth) { m_out.append(static_cast<std::size_t>(depth) * 2, ' '); }
    void Escape(const std::string& s) {
        for (const char c : s) {
            switch (c) {
                case '&':
                    m_out += "&amp;";
                    break;
                case '<':
                    m_out += "&lt;";
                    break;
                case '"':
                    m_out += "&quot;";
                    break;
                default:
                    m_out += c;
            }
        }
    }

    std::string m_out;
    bool m_inTag = false;
};

std::uintmax_t Save(const std::string& dir, const std::string& name, const Doc& doc) {
    const std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << doc.str();
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
    return doc.str().size();
}

// Everything the writers of the eleven files share: the shape and the keys that files refer
// to across each other.
struct Standard {
    const StandardShape& shape;
    std::size_t n;
    Keys layers;
    Keys ents;
    Keys entAttrSets;
    Keys gisLayers;
    Keys gisAttrSets;

    explicit Standard(const StandardShape& s)
        : shape(s),
          n(s.records),
          layers(MakeKeys(n, Dice(s.seed, 1), LayerKey)),
          ents(MakeKeys(n, Dice(s.seed, 2), EntKey)),
          entAttrSets(
              MakeKeys(n, Dice(s.seed, 3), [](std::size_t i) { return "ATTR_" + Pad(i, 6); })),
          gisLayers(MakeKeys(n, Dice(s.seed, 4), GisLayerKey)),
          gisAttrSets(
              MakeKeys(n, Dice(s.seed, 5), [](std::size_t i) { return "GA" + Pad(i, 6); })) {}

    Doc Begin(const char* root, const char* rootAttrs = "") const {
        Doc doc(n * 400 + 256);
        doc.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        doc.Raw(std::string("<") + root + rootAttrs + ">\n");
        doc.Comment(1, "synthetic standard, " + std::to_string(n) + " records");
        return doc;
    }
    static void End(Doc& doc, const char* root) { doc.Raw(std::string("</") + root + ">\n"); }

    // How many nested entries record i has: now and then none at all.
    std::size_t Nested(std::size_t i) const {
        return Dice(shape.seed, 7).OneIn(i, 0, 40) ? 0 : shape.nested;
    }

    // A reference to a record of another file: usually its key as written, now and then in
    // other letter case, now and then a key that no record has.
    std::string Ref(const Keys& keys, const Dice& dice, std::size_t i, std::uint64_t what,
                    const char* missing) const {
        if (dice.OneIn(i, what + 100, 50)) return missing + Pad(i, 6);
        std::string key = keys.text[dice.Below(i, what, n)];
        if (dice.OneIn(i, what + 200, 20)) key = SwapCase(key);
        return key;
    }
};

std::uintmax_t WriteLayers(const Standard& s, const std::string& dir) {
    const Dice dice(s.shape.seed, 11);
    const Keys names = MakeKeys(s.n, Dice(s.shape.seed, 12), [](std::size_t i) {
        return i % 2 == 0 ? Pick(kLayerNamesZh, i / 2) + Pad(i, 6)
                          : std::string(Pick(kLayerNamesEn, i / 2)) + " " + Pad(i, 6);
    });
    // Two layers to a group, the group name now and then in other letter case.
    const Keys groups = MakeKeys(s.n, Dice(s.shape.seed, 13), [](std::size_t i) {
        return std::string(Pick(kGroups, i / 2)) + "-" + Pad(i / 2, 5);
    });
    const bool attrs = s.shape.layerAttributeForm;
    Doc doc = s.Begin("CADLayerSet.Root", attrs ? " IsAttr=\"true\"" : "");
    for (std::size_t i = 0; i < s.n; ++i) {
        const std::string color = std::to_string(1 + dice.Below(i, 1, 255));
        const std::string width = std::to_string(dice.Below(i, 2, 8) * 5);
        const std::pair<const char*, const std::string*> keys[] = {
            {"LayerID", s.layers.present[i] ? &s.layers.text[i] : nullptr},
            {"LayerName", names.present[i] ? &names.text[i] : nullptr},
            {"GroupName", groups.present[i] ? &groups.text[i] : nullptr},
        };
        const std::string entType = Pick(kEntTypes, dice.Below(i, 3, 6));
        const std::string lineType = Pick(kLineTypes, dice.Below(i, 4, 4));
        doc.Start(1, "Layer");
        if (attrs) {
            for (const auto& [name, value] : keys)
                if (value) doc.Attr(name, *value);
            doc.Attr("EntType", entType);
            doc.Attr("Color", color);
            doc.Attr("LineType", lineType);
            doc.Attr("LineWidth", width);
            doc.Open();
        } else {
            doc.Open();
            for (const auto& [name, value] : keys)
                if (value) doc.Text(2, name, *value);
            doc.Text(2, "EntType", entType);
            doc.Text(2, "Color", color);
            doc.Text(2, "LineType", lineType);
            doc.Text(2, "LineWidth", width);
        }
        doc.Text(2, "IsClose", dice.OneIn(i, 5, 3) ? "true" : "false");
        doc.Close(1, "Layer");
    }
    Standard::End(doc, "CADLayerSet.Root");
    return Save(dir, "CADLayerSet.xml", doc);
}

std::uintmax_t WriteEnts(const Standard& s, const std::string& dir) {
    const Dice dice(s.shape.seed, 21);
    const Keys des = MakeKeys(s.n, Dice(s.shape.seed, 22), [](std::size_t i) {
        return i % 2 == 0 ? Pick(kEntNamesZh, i / 2) + Pad(i, 6)
                          : std::string(Pick(kEntNamesEn, i / 2)) + " " + Pad(i, 6);
    });
    Doc doc = s.Begin("CADEntSet.Root");
    for (std::size_t i = 0; i < s.n; ++i) {
        doc.Start(1, "Ent");
        doc.Open();
        if (s.ents.present[i]) doc.Text(2, "Code", s.ents.text[i]);
        if (des.present[i]) doc.Text(2, "Des", des.text[i]);
        doc.Text(2, "EntType", Pick(kEntTypes, dice.Below(i, 1, 6)));
        doc.Text(2, "LayerID", s.Ref(s.layers, dice, i, 2, "NOLAYER_"));
        doc.Text(2, "ColorIndex", std::to_string(dice.Below(i, 3, 256)));
        doc.Text(2, "IsClose", dice.OneIn(i, 4, 2) ? "true" : "false");
        doc.Text(2, "LineType", Pick(kLineTypes, dice.Below(i, 5, 4)));
        doc.Text(2, "LineWidth", std::to_string(dice.Below(i, 6, 8) * 5));
        doc.Text(2, "GlobeWidth", std::to_string(dice.Below(i, 7, 3)));
        doc.Text(2, "HasHatch", dice.OneIn(i, 8, 4) ? "true" : "false");
        doc.Text(2, "Thickness", "0.0");
        doc.Text(2, "AttributeFun", "SetAttr" + Pad(dice.Below(i, 9, 100), 3));
        doc.Text(2, "AttributeID", s.Ref(s.entAttrSets, dice, i, 10, "NOATTR_"));
        doc.Text(2, "Ent", Pick(kEntTypes, dice.Below(i, 11, 6)));
        doc.Close(1, "Ent");
    }
    Standard::End(doc, "CADEntSet.Root");
    return Save(dir, "CADEntSet.xml", doc);
}

std::uintmax_t WriteEntAttrs(const Standard& s, const std::string& dir) {
    const Dice dice(s.shape.seed, 31);
    const bool attrs = s.shape.entAttrAttributeLayout;
    Doc doc = s.Begin("CADEntAttrSet.Root", attrs ? " IsAttr=\"true\"" : "");
    for (std::size_t i = 0; i < s.n; ++i) {
        doc.Start(1, "AttrSet");
        if (s.entAttrSets.present[i]) doc.Attr("ID", s.entAttrSets.text[i]);
        doc.Open();
        for (std::size_t k = 0, count = s.Nested(i); k < count; ++k) {
            // Now and then the last attribute repeats the first one's ID in other letter case.
            std::string id = "FLD_" + Pad(k, 2);
            if (k + 1 == count && k > 0 && dice.OneIn(i, 1, 5)) id = "fld_00";
            const std::string name = "NAME_" + Pad(k, 2);
            const std::string type = Pick(kDataTypes, k + i);
            const std::string length = std::to_string(10 + 10 * (k % 5));
            const char* must = dice.OneIn(i * 16 + k, 2, 2) ? "true" : "false";
            doc.Start(2, "Attr");
            if (attrs) {
                doc.Attr("FieldID", id);
                doc.Attr("FieldName", name);
                doc.Attr("DataType", type);
                doc.Attr("AttrLen", length);
                doc.Attr("DefaultValue", "");
                doc.Attr("IsRequire", must);
                doc.Attr("IsReadOnly", "false");
                doc.Close(2, "Attr");
            } else {
                doc.Attr("ID", id);
                doc.Open();
                doc.Text(3, "AttrEName", name);
                doc.Text(3, "AttrName", "名称" + Pad(k, 2));
                doc.Text(3, "AttrType", type);
                doc.Text(3, "AttrLen", length);
                doc.Text(3, "DefaultValue", "");
                doc.Text(3, "IsMust", must);
                doc.Text(3, "IsOnly", "false");
                doc.Text(3, "IsNull", must[0] == 't' ? "false" : "true");
                doc.Close(2, "Attr");
            }
        }
        doc.Close(1, "AttrSet");
    }
    Standard::End(doc, "CADEntAttrSet.Root");
    return Save(dir, "CADEntAttrSet.xml", doc);
}

std::uintmax_t WriteLayerToEnts(const Standard& s, const std::string& dir) {
    const Dice dice(s.shape.seed, 41);
    const Keys ids = MakeKeys(s.n, Dice(s.shape.seed, 42), LayerKey);
    Doc doc = s.Begin("CADLayerToEntSet.Root");
    for (std::size_t i = 0; i < s.n; ++i) {
        doc.Start(1, "Layer");
        if (ids.present[i]) doc.Attr("LayerID", ids.text[i]);
        doc.Open();
        for (std::size_t k = 0, count = s.Nested(i); k < count; ++k) {
            doc.Start(2, "Ent");
            doc.Open();
            doc.Text(3, "EntId", s.Ref(s.ents, dice, i * 16 + k, 1, "E_UNKNOWN_"));
            doc.Text(3, "SelectKey", std::to_string(k % 3));
            doc.Close(2, "Ent");
        }
        doc.Close(1, "Layer");
    }
    Standard::End(doc, "CADLayerToEntSet.Root");
    return Save(dir, "CADLayerToEntSet.xml", doc);
}

std::uintmax_t WriteSubjects(const Standard& s, const std::string& dir) {
    const Dice dice(s.shape.seed, 51);
    const Keys ids =
        MakeKeys(s.n, Dice(s.shape.seed, 52), [](std::size_t i) { return "SUBJ_" + Pad(i, 6); });
    Doc doc = s.Begin("CADEntSubjectSet.Root");
    for (std::size_t i = 0; i < s.n; ++i) {
        doc.Start(1, "Subject");
        if (ids.present[i]) doc.Attr("ID", ids.text[i]);
        doc.Open();
        for (std::size_t k = 0, count = s.Nested(i); k < count; ++k) {
            doc.Start(2, "Member");
            doc.Attr("ID", s.Ref(s.ents, dice, i * 16 + k, 1, "E_UNKNOWN_"));
            doc.Close(2, "Member");
        }
        doc.Close(1, "Subject");
    }
    Standard::End(doc, "CADEntSubjectSet.Root");
    return Save(dir, "CADEntSubjectSet.xml", doc);
}

std::uintmax_t WriteCmdMap(const Standard& s, const std::string& dir) {
    const Dice dice(s.shape.seed, 61);
    const Keys commands = MakeKeys(s.n, Dice(s.shape.seed, 62), [](std::size_t i) {
        return std::string(Pick(kCommands, i)) + Pick(kLayerNamesEn, i / 4) + Pad(i, 6);
    });
    const Keys entIds = MakeKeys(s.n, Dice(s.shape.seed, 63), EntKey);
    Doc doc = s.Begin("CmdMapInfo.Root");
    for (std::size_t i = 0; i < s.n; ++i) {
        doc.Start(1, "CmdMap");
        doc.Open();
        if (commands.present[i]) doc.Text(2, "Command", commands.text[i]);
        if (entIds.present[i]) doc.Text(2, "EntId", entIds.text[i]);
        doc.Text(2, "EntLayer", s.Ref(s.layers, dice, i, 1, "NOLAYER_"));
        doc.Close(1, "CmdMap");
    }
    Standard::End(doc, "CmdMapInfo.Root");
    return Save(dir, "CADCmdEntIDMap.xml", doc);
}

std::uintmax_t WriteCheckItems(const Standard& s, const std::string& dir) {
    const Dice dice(s.shape.seed, 71);
    const Keys titles = MakeKeys(s.n, Dice(s.shape.seed, 72), [](std::size_t i) {
        return i % 2 == 0 ? "拓扑检查 " + Pad(i, 6) : "Topology check " + Pad(i, 6);
    });
    Doc doc = s.Begin("CADCheckItemSet.Root");
    for (std::size_t i = 0; i < s.n; ++i) {
        doc.Start(1, "CheckType");
        if (titles.present[i]) doc.Attr("Title", titles.text[i]);
        doc.Open();
        for (std::size_t k = 0, count = s.Nested(i); k < count; ++k) {
            doc.Start(2, "CheckItem");
            doc.Open();
            doc.Text(3, "Title", "检查项 " + Pad(k, 2));
            doc.Text(3, "Command", k % 2 ? "CHECK_OVERLAP" : "CHECK_GAP");
            doc.Text(3, "CommandParam",
                     "tolerance=0.01;layer=" + s.Ref(s.layers, dice, i * 16 + k, 1, "NOLAYER_"));
            doc.Close(2, "CheckItem");
        }
        doc.Close(1, "CheckType");
    }
    Standard::End(doc, "CADCheckItemSet.Root");
    return Save(dir, "CADCheckItemSet.xml", doc);
}

std::uintmax_t WriteLogic(const Standard& s, const std::string& dir) {
    const Dice dice(s.shape.seed, 81);
    const Keys ids =
        MakeKeys(s.n, Dice(s.shape.seed, 82), [](std::size_t i) { return "R" + Pad(i, 6); });
    Doc doc = s.Begin("CADLogicSet.Root");
    for (std::size_t i = 0; i < s.n; ++i) {
        doc.Start(1, "Logic");
        if (ids.present[i]) doc.Attr("ID", ids.text[i]);
        doc.Open();
        const std::string a = s.Ref(s.ents, dice, i, 1, "E_UNKNOWN_");
        const std::string b = s.Ref(s.ents, dice, i, 2, "E_UNKNOWN_");
        doc.Text(2, "LogicType", Pick(kLogicTypes, dice.Below(i, 3, 4)));
        doc.Text(2, "Element1", a);
        doc.Text(2, "Element2", b);
        doc.Text(2, "Weightiness", std::to_string(1 + dice.Below(i, 4, 3)));
        doc.Text(2, "Message", a + " 与 " + b + " 关系错误 & 需检查");
        doc.Close(1, "Logic");
    }
    Standard::End(doc, "CADLogicSet.Root");
    return Save(dir, "CADLogicSet.xml", doc);
}

std::uintmax_t WriteGisLayers(const Standard& s, const std::string& dir) {
    const Dice dice(s.shape.seed, 91);
    Doc doc = s.Begin("GISTemplet");
    char number[64];
    for (std::size_t i = 0; i < s.n; ++i) {
        doc.Start(1, "Layer");
        doc.Open();
        if (s.gisLayers.present[i]) doc.Text(2, "Code", s.gisLayers.text[i]);
        doc.Text(2, "Des", Pick(kLayerNamesZh, i) + Pad(i, 6));
        doc.Text(2, "LayerName", Pick(kLayerNamesEn, i) + std::string("_") + Pad(i, 6));
        doc.Text(2, "LayerAlias", Pick(kLayerNamesZh, i + 3));
        const double x = 500000.0 + static_cast<double>(dice.Below(i, 1, 100000));
        const double y = 3000000.0 + static_cast<double>(dice.Below(i, 2, 100000));
        const double bounds[] = {x, y, x + 1250.5, y + 980.25};
        const char* const names[] = {"MinX", "MinY", "MaxX", "MaxY"};
        for (int k = 0; k < 4; ++k) {
            std::snprintf(number, sizeof number, "%.3f", bounds[k]);
            doc.Text(2, names[k], number);
        }
        doc.Text(2, "HasAttribute", dice.OneIn(i, 3, 10) ? "0" : "1");
        doc.Text(2, "AttrCode", s.Ref(s.gisAttrSets, dice, i, 4, "GA_NONE_"));
        doc.Text(2, "LayerType", std::to_string(dice.Below(i, 5, 3)));
        doc.Close(1, "Layer");
    }
    Standard::End(doc, "GISTemplet");
    return Save(dir, "GISLayerDef.xml", doc);
}

std::uintmax_t WriteGisAttrs(const Standard& s, const std::string& dir) {
    const Dice dice(s.shape.seed, 101);
    Doc doc = s.Begin("GISAttributeTemplet");
    for (std::size_t i = 0; i < s.n; ++i) {
        doc.Start(1, "AttrSet");
        if (s.gisAttrSets.present[i]) doc.Attr("ID", s.gisAttrSets.text[i]);
        doc.Open();
        for (std::size_t k = 0, count = s.Nested(i); k < count; ++k) {
            // Now and then a later field repeats an earlier name in other letter case.
            std::string name = "Name" + Pad(k, 2);
            if (k > 0 && dice.OneIn(i * 16 + k, 1, 6)) name = "NAME00";
            doc.Start(2, "Attr");
            doc.Open();
            doc.Text(3, "AttrCode", "FCODE_" + Pad(k, 2));
            doc.Text(3, "AttrName", name);
            doc.Text(3, "AttrAlias", "字段" + Pad(k, 2));
            doc.Text(3, "DataType", Pick(kDataTypes, k));
            doc.Text(3, "IsNull", k % 2 ? "true" : "false");
            doc.Text(3, "DefaultValue", "");
            doc.Text(3, "Domain", k % 3 ? "" : "D_" + Pad(k, 2));
            doc.Text(3, "Length", std::to_string(8 + 8 * (k % 4)));
            doc.Close(2, "Attr");
        }
        doc.Close(1, "AttrSet");
    }
    Standard::End(doc, "GISAttributeTemplet");
    return Save(dir, "GISAttDef.xml", doc);
}

std::uintmax_t WriteCadToGis(const Standard& s, const std::string& dir) {
    const Dice dice(s.shape.seed, 111);
    const Keys entityCodes = MakeKeys(s.n, Dice(s.shape.seed, 112), EntKey);
    // Two mapping records to a GIS layer, one after the other.
    const Keys layerCodes =
        MakeKeys(s.n, Dice(s.shape.seed, 113), [](std::size_t i) { return GisLayerKey(i / 2); });
    Doc doc = s.Begin("CADToGISLayerTemplet");
    for (std::size_t i = 0; i < s.n; ++i) {
        doc.Start(1, "Map");
        doc.Open();
        if (entityCodes.present[i]) doc.Text(2, "CADEntityCode", entityCodes.text[i]);
        if (layerCodes.present[i]) doc.Text(2, "GISLayerCode", layerCodes.text[i]);
        doc.Text(2, "GISLayerName", Pick(kLayerNamesEn, i / 2) + std::string("_") + Pad(i / 2, 6));
        doc.Text(2, "HasAttribute", s.Nested(i) ? "1" : "0");
        doc.Start(2, "Attributes");
        doc.Open();
        for (std::size_t k = 0, count = s.Nested(i); k < count; ++k) {
            // Now and then a later pair repeats an earlier GIS field in other letter case.
            std::string field = "FCODE_" + Pad(k, 2);
            if (k > 0 && dice.OneIn(i * 16 + k, 1, 6)) field = "fcode_00";
            doc.Start(3, "Pair");
            doc.Open();
            doc.Text(4, "CADAttCode", "NAME_" + Pad(k, 2));
            doc.Text(4, "CADAttName", "名称" + Pad(k, 2));
            doc.Text(4, "IsNatrueAttr", (i + k) % 3 ? "1" : "0");
            doc.Text(4, "GISAttCode", field);
            doc.Text(4, "GISAttName", "Name" + Pad(k, 2));
            doc.Close(3, "Pair");
        }
        doc.Close(2, "Attributes");
        doc.Close(1, "Map");
    }
    Standard::End(doc, "CADToGISLayerTemplet");
    return Save(dir, "CADtoGISDef.xml", doc);
}

}  // namespace

const std::vector<std::string>& StandardFileNames() {
    static const std::vector<std::string> names = {
        "CADLayerSet.xml", "CADCheckItemSet.xml",  "CADLogicSet.xml",     "CADEntAttrSet.xml",
        "CADEntSet.xml",   "CADLayerToEntSet.xml", "CADCmdEntIDMap.xml",  "CADtoGISDef.xml",
        "GISAttDef.xml",   "GISLayerDef.xml",      "CADEntSubjectSet.xml"};
    return names;
}

std::uintmax_t WriteStandard(const std::string& dir, const StandardShape& shape) {
    std::filesystem::create_directories(dir);
    const Standard s(shape);
    return WriteLayers(s, dir) + WriteEnts(s, dir) + WriteEntAttrs(s, dir) +
           WriteLayerToEnts(s, dir) + WriteSubjects(s, dir) + WriteCmdMap(s, dir) +
           WriteCheckItems(s, dir) + WriteLogic(s, dir) + WriteGisLayers(s, dir) +
           WriteGisAttrs(s, dir) + WriteCadToGis(s, dir);
}

bool LoadedStandard::Load(const std::string& dir) {
    const std::string d = dir + "/";
    // Every file is tried, so that one that fails does not hide another.
    const int loaded[] = {
        layers.Load(d + "CADLayerSet.xml"),       checks.Load(d + "CADCheckItemSet.xml"),
        logic.Load(d + "CADLogicSet.xml"),        entAttrs.Load(d + "CADEntAttrSet.xml"),
        ents.Load(d + "CADEntSet.xml"),           layerToEnts.Load(d + "CADLayerToEntSet.xml"),
        commands.Load(d + "CADCmdEntIDMap.xml"),  cadToGis.Load(d + "CADtoGISDef.xml"),
        gisAttrs.Load(d + "GISAttDef.xml"),       gisLayers.Load(d + "GISLayerDef.xml"),
        subjects.Load(d + "CADEntSubjectSet.xml")};
    for (const int ok : loaded)
        if (!ok) return false;
    return true;
}

}  // namespace testing_support
