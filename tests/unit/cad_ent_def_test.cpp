/*
 * Checks how CEntDef turns entity records in XML into EntItem values and finds them again.
 * LoadEnts wraps the given records in a root element and loads them from a temporary directory.
 * One test compares each parsed record as printed text; the other sends keys through three lookups
 * sharing a single loop, then checks the code listing.
 */
#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <functional>
#include <string>
#include <vector>

#include "support/RecordPrint.h"
#include "support/TempDir.h"

namespace {

using testing_support::Show;
using List = testing_support::StringList;
using Ent = CEntDef::EntItem;

// The document is streamed into the failure message, so a body that does not load can be read in
// the test log.
CEntDef LoadEnts(const std::string& body) {
    testing_support::TempDir dir;
    CEntDef def;
    const std::string document =
        "<?xml version=\"1.0\"?>\n<CADEntSet.Root>" + body + "</CADEntSet.Root>\n";
    EXPECT_EQ(def.Load(dir.Write("CADEntSet.xml", document).c_str()), 1) << document;
    return def;
}

TEST(EntDef, ReadsTheFourteenChildElementsOfEachRecord) {
    const CEntDef def = LoadEnts(R"(
  <Ent><Code>E1</Code><Des>Road centre</Des><EntType>LINE|"POLY|LINE"</EntType>
    <LayerID>L1</LayerID><ColorIndex>5</ColorIndex><IsClose>TRUE</IsClose>
    <LineType>DASHED</LineType><LineWidth>30</LineWidth><GlobeWidth>-2</GlobeWidth>
    <HasHatch>1</HasHatch><Thickness>0.5</Thickness><AttributeFun>f()</AttributeFun>
    <AttributeID>A1</AttributeID><Ent>extra</Ent></Ent>
  <!-- keys as attributes are not read -->
  <Ent Code="E2" Des="attrs" LayerID="L2" ColorIndex="9" IsClose="true" HasHatch="true"/>
  <Item/>
  <Ent><code>E4</code><Code> E3 </Code><Des></Des><ColorIndex>blue</ColorIndex>
    <LineWidth> 12mm</LineWidth><IsClose>yes</IsClose><HasHatch>true</HasHatch><Code>second</Code>
    <Ent><Code>inner</Code> and <b>bold</b></Ent></Ent>
)");
    // Numbers and flags come out as 0, the conversion of empty text. Both the record with
    // attributes only and the bare Item element give this result.
    const char* const kEmpty =
        "Code= Des= Type=[] Layer= Color=0 Close=0 LType= LWidth=0 GWidth=0 Hatch=0 Thick= Fun= "
        "Attr= Ent=";
    // The bar inside quotes does not split EntType, and the quotes stay in the entry. In the last
    // record numbers come from the leading digits, so " 12mm" gives 12 and "blue" gives 0, while
    // "yes" is not a true value and leaves Close at 0.
    const std::vector<std::string> expected = {
        "Code=E1 Des=Road centre Type=['LINE','\"POLY|LINE\"'] Layer=L1 Color=5 Close=1 "
        "LType=DASHED LWidth=30 GWidth=-2 Hatch=1 Thick=0.5 Fun=f() Attr=A1 Ent=extra",
        kEmpty,
        kEmpty,
        // Element names count letter case, the first child of a name is read, texts are not
        // trimmed, and a key's text includes the text of its descendants.
        "Code= E3  Des= Type=[] Layer= Color=0 Close=0 LType= LWidth=12 GWidth=0 Hatch=1 Thick= "
        "Fun= Attr= Ent=inner and bold",
    };
    EXPECT_EQ(testing_support::ShowEach(def.Items()), expected);
}

TEST(EntDef, LookupsCountLetterCaseAndTakeTheFirstRecord) {
    const CEntDef def = LoadEnts(R"(
  <Ent><Code>E1</Code><Des>Road</Des></Ent>
  <Ent><Code>e1</Code><Des>road</Des></Ent>
  <Ent><Code>E2</Code><Des>Rail</Des><EntType>A|B</EntType></Ent>
  <Ent><Code>E2</Code><Des>Rail copy</Des></Ent>
  <Ent><Des>No code</Des></Ent>
  <Ent><Code>E4</Code></Ent>
)");
    using Getter = std::function<int(const CComString&, Ent&)>;
    const Getter byCode = [&](const CComString& k, Ent& r) { return def.getEntItemByCode(k, r); };
    const Getter item = [&](const CComString& k, Ent& r) { return def.getEntItem(k, r); };
    const Getter byName = [&](const CComString& k, Ent& r) { return def.getEntItemByName(k, r); };
    struct Row {
        const char* getter;
        const Getter& get;
        const char* key;
        const char* found;  // "Code/Des" of the answer, nullptr for a miss
    };
    // E2 stands twice and the earlier record answers by code, but the later one is still reachable
    // by name, because that lookup compares Des alone. The empty key finds the record without Code
    // in one case and the one without Des in the other.
    const Row rows[] = {
        {"getEntItemByCode", byCode, "E1", "E1/Road"},
        {"getEntItemByCode", byCode, "e1", "e1/road"},
        {"getEntItemByCode", byCode, "E2", "E2/Rail"},
        {"getEntItemByCode", byCode, "E1 ", nullptr},
        {"getEntItemByCode", byCode, "E9", nullptr},
        {"getEntItemByCode", byCode, "", "/No code"},
        {"getEntItem", item, "e1", "e1/road"},
        {"getEntItem", item, "E2", "E2/Rail"},
        {"getEntItem", item, "E", nullptr},
        {"getEntItemByName", byName, "Road", "E1/Road"},
        {"getEntItemByName", byName, "road", "e1/road"},
        {"getEntItemByName", byName, "ROAD", nullptr},
        {"getEntItemByName", byName, "Rail copy", "E2/Rail copy"},
        {"getEntItemByName", byName, "", "E4/"},
    };
    for (const Row& row : rows) {
        Ent out;  // keeps its constructor's -1 and 0 on a miss
        out.Code = "untouched";
        out.EntType = {"kept"};
        const std::string before = Show(out);
        const int rc = row.get(row.key, out);
        const std::string label = std::string(row.getter) + "(\"" + row.key + "\")";
        if (row.found) {
            EXPECT_EQ(rc, 1) << label;
            EXPECT_EQ(out.Code.str() + "/" + out.Des.str(), row.found) << label;
            // Only the first E2 record has an EntType, and in these rows only the key E2 leads to
            // it, so the other hits must replace the preset entry with an empty list. The
            // std::string makes this a comparison of text, not of pointers.
            EXPECT_EQ(Show(out.EntType), row.key == std::string("E2") ? "['A','B']" : "[]")
                << label << ": the whole record is copied";
        } else {
            EXPECT_EQ(rc, 0) << label;
            EXPECT_EQ(Show(out), before) << label;
        }
    }
    // The listing replaces what the list held and ignores letter case, so e1 and the second E2 add
    // nothing, and the record without Code appears as an empty entry.
    List codes{"stale"};
    EXPECT_EQ(def.getAllEntCode(codes), 1);
    EXPECT_EQ(Show(codes), "['E1','E2','','E4']");
}

}  // namespace
