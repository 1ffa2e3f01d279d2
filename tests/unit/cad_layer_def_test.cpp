/*
 * Checks how CLayerDef loads layer records from XML and answers by identifier, name and group.
 * LayerSet builds a document around a body, LoadLayers loads it, and the tests compare printed
 * records or lists. They cover the two forms chosen by IsAttr, the lookups and listings, the
 * splitting of EntType, and documents in several encodings, which Encode produces with iconv.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/RecordPrint.h"
#include "support/TempDir.h"

namespace {

using testing_support::Show;
using testing_support::ShowEach;
using List = testing_support::StringList;
using Layer = CLayerDef::LayerItem;

CLayerDef LoadLayers(const std::string& document) {
    testing_support::TempDir dir;
    CLayerDef def;
    EXPECT_EQ(def.Load(dir.Write("CADLayerSet.xml", document).c_str()), 1) << document;
    return def;
}

std::string LayerSet(const std::string& rootAttributes, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CADLayerSet.Root " + rootAttributes + ">" +
           body + "</CADLayerSet.Root>\n";
}

// The same three layers in both forms. The second layer writes "IsClose" as an attribute in the
// attribute form and as a child element in other letter case in the element form: neither is
// read. The third carries no key at all.
const char* const kAttributeBody = R"(
  <!-- layers -->
  <Layer LayerID="L1" LayerName="Roads" GroupName="Traffic" EntType="Line|Arc|Text" Color="3"
         LineType="DASHED" LineWidth="25"><IsClose>true</IsClose></Layer>
  <Layer layerid="L2" LAYERNAME="Rivers" IsClose="true" color="-7"/>
  <Anything/>
)";
const char* const kElementBody = R"(
  <Layer><LayerID>L1</LayerID><LayerName>Roads</LayerName><GroupName>Traffic</GroupName>
    <EntType>Line|Arc|Text</EntType><IsClose>true</IsClose><Color>3</Color>
    <LineType>DASHED</LineType><LineWidth>25</LineWidth></Layer>
  <Layer><LayerID>L2</LayerID><LayerName>Rivers</LayerName><isclose>true</isclose>
    <Color>-7</Color></Layer>
  <Anything/>
)";

const char* const kFull =
    "ID=L1 Name=Roads Group=Traffic Ent=['Line','Arc','Text'] Close=1 Color=3 "
    "LType=DASHED LWidth=25";
const char* const kSecond = "ID=L2 Name=Rivers Group= Ent=[] Close=0 Color=-7 LType= LWidth=0";
// The Anything element gives this record too: a child of the root counts as a layer whatever its
// tag.
const char* const kNoKey = "ID= Name= Group= Ent=[] Close=0 Color=0 LType= LWidth=0";
// Expected from the first layer of either body when it is read in the wrong form: IsClose is a
// child element in both, so it is the one key that survives.
const char* const kOnlyIsClose = "ID= Name= Group= Ent=[] Close=1 Color=0 LType= LWidth=0";

TEST(LayerDef, IsAttrChoosesTheFormOfEveryKeyButIsClose) {
    struct Row {
        const char* label;
        const char* rootAttributes;
        const char* body;
        std::vector<std::string> records;
    };
    // IsAttr counts as true for "true", "TRUE" and "1"; "yes", "false" and a missing attribute
    // select child elements. In the two mismatched rows the second layer has no readable IsClose
    // either and falls to the empty record.
    const Row rows[] = {
        {"IsAttr true", R"(IsAttr="true")", kAttributeBody, {kFull, kSecond, kNoKey}},
        {"IsAttr name in other case", R"(isATTR="TRUE")", kAttributeBody, {kFull, kSecond, kNoKey}},
        {"IsAttr 1", R"(ISATTR="1")", kAttributeBody, {kFull, kSecond, kNoKey}},
        {"no IsAttr", "", kElementBody, {kFull, kSecond, kNoKey}},
        {"IsAttr false", R"(IsAttr="false")", kElementBody, {kFull, kSecond, kNoKey}},
        {"IsAttr not a truth word", R"(IsAttr="yes")", kElementBody, {kFull, kSecond, kNoKey}},
        {"attribute form, keys as child elements",
         R"(IsAttr="true")",
         kElementBody,
         {kOnlyIsClose, kNoKey, kNoKey}},
        {"element form, keys as attributes", "", kAttributeBody, {kOnlyIsClose, kNoKey, kNoKey}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ShowEach(LoadLayers(LayerSet(row.rootAttributes, row.body)).Items()), row.records)
            << row.label;
    }
    // A key that is missing reads as empty text, not as the record's own defaults.
    EXPECT_EQ(Show(Layer()), "ID= Name= Group= Ent=[] Close=0 Color=-1 LType= LWidth=-1");
}

// A name, the same name in other case and another name; two layers share an identifier.
const char* const kLayers = R"(
  <Layer><LayerID>L1</LayerID><LayerName>Roads</LayerName><GroupName>Traffic</GroupName></Layer>
  <Layer><LayerID>l1</LayerID><LayerName>Rivers</LayerName><GroupName>traffic</GroupName></Layer>
  <Layer><LayerID>L2</LayerID><LayerName>Parks</LayerName><GroupName>Green</GroupName></Layer>
  <Layer><LayerID>L3</LayerID><LayerName>école</LayerName></Layer>
  <Layer><LayerID>L2</LayerID><LayerName>Paths</LayerName><GroupName>TRAFFIC</GroupName></Layer>
)";

TEST(LayerDef, LookupsIgnoreLetterCaseAndTakeTheFirstLayer) {
    const CLayerDef def = LoadLayers(LayerSet("", kLayers));
    using Getter = std::function<int(const CComString&, Layer&)>;
    const Getter byId = [&](const CComString& k, Layer& r) { return def.getLayerItem(k, r); };
    const Getter byName = [&](const CComString& k, Layer& r) {
        return def.getLayerItemByName(k, r);
    };
    struct Row {
        const char* getter;
        const Getter& get;
        const char* key;
        const char* found;  // "ID/Name" of the answer, nullptr for a miss
    };
    // Two layers share L2 and the identifier yields the first, Parks, while the name PATHS still
    // reaches the second. The empty key misses because each layer here has an identifier, and
    // spaces are part of the key, so " L1" misses too.
    const Row rows[] = {
        {"getLayerItem", byId, "L1", "L1/Roads"},
        {"getLayerItem", byId, "l1", "L1/Roads"},
        {"getLayerItem", byId, "L2", "L2/Parks"},
        {"getLayerItem", byId, "l3", "L3/école"},
        {"getLayerItem", byId, " L1", nullptr},
        {"getLayerItem", byId, "L9", nullptr},
        {"getLayerItem", byId, "", nullptr},
        {"getLayerItemByName", byName, "rivers", "l1/Rivers"},
        {"getLayerItemByName", byName, "PATHS", "L2/Paths"},
        {"getLayerItemByName", byName, "Path", nullptr},
        // Only ASCII letters are folded.
        {"getLayerItemByName", byName, "éCOLE", "L3/école"},
        {"getLayerItemByName", byName, "ÉCOLE", nullptr},
    };
    for (const Row& row : rows) {
        Layer out;
        out.LayerID = "untouched";
        out.EntType = {"kept"};
        const std::string before = Show(out);
        const int rc = row.get(row.key, out);
        const std::string label = std::string(row.getter) + "(\"" + row.key + "\")";
        if (row.found) {
            EXPECT_EQ(rc, 1) << label;
            EXPECT_EQ(out.LayerID.str() + "/" + out.LayerName.str(), row.found) << label;
            // No layer in kLayers has an EntType, so the preset entry must be gone after a hit.
            EXPECT_TRUE(out.EntType.empty()) << label << ": the whole record is copied";
        } else {
            EXPECT_EQ(rc, 0) << label;
            EXPECT_EQ(Show(out), before) << label;
        }
    }
}

TEST(LayerDef, LayerNameTakesTheLastLayer) {
    const CLayerDef def = LoadLayers(LayerSet("", kLayers));
    // getLayerItem gives Roads for L1, but getLayerName gives Rivers, because l1 matches as well
    // and stands later. An unknown or empty identifier gives an empty name.
    const std::pair<const char*, const char*> rows[] = {
        {"L1", "Rivers"}, {"l1", "Rivers"}, {"L2", "Paths"}, {"l3", "école"}, {"L9", ""}, {"", ""},
    };
    for (const auto& [id, name] : rows) EXPECT_EQ(def.getLayerName(id), name) << id;
}

TEST(LayerDef, ListingsAndGroups) {
    const CLayerDef def = LoadLayers(LayerSet("", kLayers));
    using Lister = std::function<int(List&)>;
    struct Row {
        const char* label;
        Lister list;
        const char* expected;
    };
    // g is captured by value because the parameter ends when group returns, while the Lister runs
    // later in the loop; def outlives the rows and is taken by reference.
    const auto group = [&](const char* g) {
        return Lister([&def, g](List& l) { return def.getLayerByGroup(g, l); });
    };
    // The identifier and group listings fold letter case and repeats, so Traffic, traffic and
    // TRAFFIC become one entry. getLayerByGroup ignores case in the group name but lists the
    // matching layers as they stand, keeping L1 and l1 apart. An unknown group is still answered
    // with 1, and the list is emptied.
    const Row rows[] = {
        {"getAllLayerID", [&](List& l) { return def.getAllLayerID(l); }, "['L1','L2','L3']"},
        {"getAllLayerGroup", [&](List& l) { return def.getAllLayerGroup(l); },
         "['Traffic','Green','']"},
        {"getLayerByGroup TRAFFIC", group("TRAFFIC"), "['L1','l1','L2']"},
        {"getLayerByGroup traffic", group("traffic"), "['L1','l1','L2']"},
        {"getLayerByGroup Green", group("Green"), "['L2']"},
        {"getLayerByGroup empty name", group(""), "['L3']"},
        {"getLayerByGroup unknown", group("None"), "[]"},
    };
    for (const Row& row : rows) {
        List list{"stale", "entries"};
        EXPECT_EQ(row.list(list), 1) << row.label;
        EXPECT_EQ(Show(list), row.expected) << row.label;
    }
}

TEST(LayerDef, EntTypeIsSplitAtBarsOutsideQuotesInBothForms) {
    struct Row {
        const char* text;  // as written in the document
        const char* list;
    };
    // A quote switches splitting off until the next one, even in the middle of an entry, and an
    // unclosed quote runs to the end. A bar ends an entry, and nothing is added for an empty rest:
    // "A|B|" gives two entries, "||" two empty ones and "|" a single empty one. The last row shows
    // that character references are decoded before the split.
    const Row rows[] = {
        {"A|B|C", "['A','B','C']"},
        {"A|B|", "['A','B']"},
        {"|A", "['','A']"},
        {"||", "['','']"},
        {"|", "['']"},
        {"", "[]"},
        {"&quot;A|B&quot;|C", "['\"A|B\"','C']"},
        {"A|&quot;B|C", "['A','\"B|C']"},
        {"&quot;|&quot;&quot;|", "['\"|\"\"|']"},
        {"A&quot;|&quot;B|C", "['A\"|\"B','C']"},
        {" A | B ", "[' A ',' B ']"},
        {"&#124;x&#x7C;", "['','x']"},
    };
    std::string attributeBody, elementBody;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // Identifiers R0 to R11 tie each layer to its row, so the checking loop must build them
        // from the same index.
        const std::string id = "R" + std::to_string(i);
        // The value stands in double quotes here, which is why quotes inside the row texts are
        // written as entities.
        attributeBody += "<Layer LayerID=\"" + id + "\" EntType=\"" + rows[i].text + "\"/>\n";
        elementBody +=
            "<Layer><LayerID>" + id + "</LayerID><EntType>" + rows[i].text + "</EntType></Layer>\n";
    }
    // CDATA can appear only in element content, so this layer has no counterpart in the attribute
    // body and is checked apart after the loop.
    elementBody +=
        "<Layer><LayerID>CDATA</LayerID><EntType><![CDATA[\"p|q\"|r]]></EntType></Layer>";
    // Both pairs deduce to the same type, because the literals of different length decay to const
    // char pointers; a braced list in a range-for needs equal types.
    for (const auto& [form, document] :
         {std::pair{"attribute form", LayerSet("IsAttr=\"true\"", attributeBody)},
          std::pair{"element form", LayerSet("", elementBody)}}) {
        const CLayerDef def = LoadLayers(document);
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            Layer out;
            ASSERT_EQ(def.getLayerItem(("R" + std::to_string(i)).c_str(), out), 1) << form;
            EXPECT_EQ(Show(out.EntType), rows[i].list) << form << ": " << rows[i].text;
        }
    }
    Layer out;
    // The loaded set is a temporary destroyed at the end of this statement, so out must hold its
    // own data for the check that follows.
    ASSERT_EQ(LoadLayers(LayerSet("", elementBody)).getLayerItem("CDATA", out), 1);
    EXPECT_EQ(Show(out.EntType), "['\"p|q\"','r']");
}

// The document re-encoded by iconv; empty when the encoding is not available.
std::string Encode(const std::string& utf8, const char* encoding) {
    iconv_t cd = iconv_open(encoding, "UTF-8");
    // A handle of -1 is how iconv_open reports failure; no descriptor is open then, so there is
    // nothing to close.
    if (cd == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) return std::string();
    // Four output bytes for each input byte plus 16 leave room for UTF-16, where an ASCII letter
    // grows from one byte to two and a byte order mark may come first. Output that did not fit
    // would make iconv fail.
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &to, &toLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) return std::string();
    // iconv lowers toLeft by what it wrote: a buffer of 416 bytes with 216 left becomes a string
    // of 200.
    out.resize(out.size() - toLeft);
    return out;
}

TEST(LayerDef, TextsArriveAsUtf8WhateverTheDocumentEncoding) {
    struct Row {
        const char* encoding;  // named in the declaration and used for the bytes
        const char* name;      // in UTF-8
        const char* group;
    };
    // The ISO-8859-1 row needs names of its own because that encoding has no Chinese characters.
    const Row rows[] = {
        {"UTF-8", "道路中心线", "交通"},    {"GB18030", "道路中心线", "交通"},
        {"GBK", "道路中心线", "交通"},      {"GB2312", "道路中心线", "交通"},
        {"UTF-16", "道路中心线", "交通"},   {"ISO-8859-1", "Straße", "Grün"},
        {"UTF-16BE", "道路中心线", "交通"},
    };
    for (const Row& row : rows) {
        const std::string text =
            std::string("<?xml version=\"1.0\" encoding=\"") + row.encoding +
            "\"?>\n<CADLayerSet.Root IsAttr=\"true\">\n  <Layer LayerID=\"DL01\" LayerName=\"" +
            row.name + "\" GroupName=\"" + row.group + "\" EntType=\"" + row.name + "|" +
            row.group + "\"/>\n</CADLayerSet.Root>\n";
        // The whole text is converted, declaration included, so in the UTF-16 rows even the ASCII
        // markup takes two bytes a character.
        const std::string bytes = Encode(text, row.encoding);
        ASSERT_FALSE(bytes.empty()) << row.encoding << " is not available to iconv";
        testing_support::TempDir dir;
        CLayerDef def;
        ASSERT_EQ(def.Load(dir.Write("CADLayerSet.xml", bytes).c_str()), 1) << row.encoding;
        Layer out;
        // row.name is UTF-8 in each row, so this lookup succeeds only when the loaded name has
        // been converted to UTF-8.
        ASSERT_EQ(def.getLayerItemByName(row.name, out), 1) << row.encoding;
        EXPECT_EQ(out.LayerID, "DL01") << row.encoding;
        EXPECT_EQ(Show(out.EntType), std::string("['") + row.name + "','" + row.group + "']")
            << row.encoding;
        List ids;
        ASSERT_EQ(def.getLayerByGroup(row.group, ids), 1) << row.encoding;
        EXPECT_EQ(Show(ids), "['DL01']") << row.encoding;
    }
}

}  // namespace
