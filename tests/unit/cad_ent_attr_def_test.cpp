/*
 * Checks how CEntAttrDef reads sets of attributes from XML and hands them out by identifier.
 * LoadSets wraps a body in a root element, whose IsAttr attribute decides which of two layouts the
 * records are read in. The first test feeds both layouts to both readings and compares the
 * attributes as printed text; the second covers lookup, the out set and the identifier listing.
 */
#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <string>
#include <vector>

#include "support/RecordPrint.h"
#include "support/TempDir.h"

namespace {

using List = testing_support::StringList;
using Attr = CEntAttrDef::AttrItem;
using Set = CEntAttrDef::AttrEnt;

// rootAttributes goes inside the root start tag, so an empty string leaves just a space before the
// closing bracket and selects the default layout.
CEntAttrDef LoadSets(const std::string& rootAttributes, const std::string& body) {
    testing_support::TempDir dir;
    CEntAttrDef def;
    const std::string document = "<?xml version=\"1.0\"?>\n<CADEntAttrSet.Root " + rootAttributes +
                                 ">" + body + "</CADEntAttrSet.Root>\n";
    EXPECT_EQ(def.Load(dir.Write("CADEntAttrSet.xml", document).c_str()), 1) << document;
    return def;
}

// Missing keys: empty texts, the conversion of the empty length, and "FALSE", "FALSE", "true".
const char* const kNoKey = "ID= EName= Name= Type= Len=0 Default= Must=0 Only=0 Null=1";

// The attribute layout names its keys differently and reads "FieldName" and "IsRequire" twice.
const char* const kAttributeLayout = R"(
  <Set ID="A1">
    <Field FieldID="F1" FieldName="Name" DataType="String" AttrLen="20" DefaultValue="x"
           IsRequire="true" IsReadOnly="TRUE"/>
    <Field fieldid="F2" FIELDNAME="Width" isrequire="false" IsReadOnly="no"/>
    <Field/>
    <!-- child elements are not read -->
    <Field FieldID="F3"><AttrEName>n</AttrEName><IsNull>false</IsNull><IsMust>true</IsMust></Field>
    <Field ID="F4" AttrEName="n" AttrType="t" IsMust="true" IsOnly="true" IsNull="false"/>
  </Set>
)";
// ID stays an XML attribute here while the other keys are child elements, so the third entry,
// which writes ID as a child, ends up with no key at all.
const char* const kElementLayout = R"(
  <Set ID="A1">
    <Attr ID="F1"><AttrEName>Name</AttrEName><AttrName>名称</AttrName><AttrType>String</AttrType>
      <AttrLen>20</AttrLen><DefaultValue>x</DefaultValue><IsMust>true</IsMust>
      <IsOnly>1</IsOnly><IsNull>false</IsNull></Attr>
    <Attr/>
    <Attr><ID>F2</ID><FieldName>n</FieldName><IsRequire>true</IsRequire></Attr>
    <Attr ID="F3" AttrEName="a" IsMust="true" IsNull="false" FieldID="x"/>
    <!-- present with empty text: the empty text, not the default -->
    <Attr id="F4"><IsNull></IsNull><IsMust/><AttrLen></AttrLen><AttrName/></Attr>
  </Set>
)";

TEST(EntAttrDef, IsAttrChoosesTheLayoutAndItsKeyNames) {
    struct Row {
        const char* label;
        const char* rootAttributes;
        const char* body;
        std::vector<std::string> attrs;
    };
    // IsRequire feeds both Must and Null: true gives 1 and 1, false gives 0 and 0, and a missing
    // key gives 0 and 1 because the two reads have different defaults.
    const std::vector<std::string> attributeLayout = {
        "ID=F1 EName=Name Name=Name Type=String Len=20 Default=x Must=1 Only=1 Null=1",
        "ID=F2 EName=Width Name=Width Type= Len=0 Default= Must=0 Only=0 Null=0",
        kNoKey,
        "ID=F3 EName= Name= Type= Len=0 Default= Must=0 Only=0 Null=1",
        kNoKey,
    };
    // In F4 the IsNull element is present but empty, which converts to 0, whereas the records
    // without IsNull take the default "true" and print 1.
    const std::vector<std::string> elementLayout = {
        "ID=F1 EName=Name Name=名称 Type=String Len=20 Default=x Must=1 Only=1 Null=0",
        kNoKey,
        kNoKey,
        "ID=F3 EName= Name= Type= Len=0 Default= Must=0 Only=0 Null=1",
        "ID=F4 EName= Name= Type= Len=0 Default= Must=0 Only=0 Null=0",
    };
    // Among the attributes written in that body only FieldID in the fourth entry is a key of this
    // layout, so x becomes the identifier, not F3, and IsMust and IsNull have no effect.
    const std::vector<std::string> elementLayoutReadAsAttributes = {
        kNoKey, kNoKey, kNoKey, "ID=x EName= Name= Type= Len=0 Default= Must=0 Only=0 Null=1",
        kNoKey};
    // The fourth entry supplies AttrEName, IsNull and IsMust as child elements and the fifth
    // supplies ID as an attribute; their other keys are passed over.
    const std::vector<std::string> attributeLayoutReadAsElements = {
        kNoKey, kNoKey, kNoKey, "ID= EName=n Name= Type= Len=0 Default= Must=1 Only=0 Null=0",
        "ID=F4 EName= Name= Type= Len=0 Default= Must=0 Only=0 Null=1"};
    const Row rows[] = {
        {"IsAttr true", R"(IsAttr="true")", kAttributeLayout, attributeLayout},
        {"IsAttr in lower case", R"(isattr="True")", kAttributeLayout, attributeLayout},
        {"no IsAttr", "", kElementLayout, elementLayout},
        {"IsAttr false", R"(IsAttr="FALSE")", kElementLayout, elementLayout},
        {"element layout read as attributes", R"(IsAttr="1")", kElementLayout,
         elementLayoutReadAsAttributes},
        {"attribute layout read as elements", "", kAttributeLayout, attributeLayoutReadAsElements},
    };
    for (const Row& row : rows) {
        const CEntAttrDef def = LoadSets(row.rootAttributes, row.body);
        Set set;
        ASSERT_EQ(def.getAttrEnt("A1", set), 1) << row.label;
        EXPECT_EQ(set.ID, "A1") << row.label;
        EXPECT_EQ(testing_support::ShowEach(set.AttrItems), row.attrs) << row.label;
    }
}

TEST(EntAttrDef, SetLookupCountsLetterCaseAndReplacesTheOutSet) {
    const CEntAttrDef def = LoadSets("", R"(
  <Set ID="S1"><Attr ID="a"/><Attr ID="b"/></Set>
  <Set ID="s1"><Attr ID="c"/></Set>
  <Set ID="S1"><Attr ID="d"/></Set>
  <Set ID="T"> only text <!-- and a comment --> </Set>
  <Set><Attr ID="e"/></Set>
  <Set><ID>X</ID></Set>
)");
    struct Row {
        const char* key;
        const char* id;  // of the answer, nullptr for a miss
        std::vector<std::string> attrIds;
    };
    // Two sets are named S1 and the first one answers, with a and b but not d. Two sets have an
    // empty ID, and again the earlier one answers, with e.
    const Row rows[] = {
        {"S1", "S1", {"a", "b"}},
        {"s1", "s1", {"c"}},
        {"T", "T", {}},
        // The set whose "ID" is a child element has an empty ID, and that element is an attribute.
        {"", "", {"e"}},
        {"X", nullptr, {}},
        {"S1 ", nullptr, {}},
    };
    for (const Row& row : rows) {
        Set out;
        out.ID = "untouched";
        // Three stale entries are more than any set in this document holds, so leftovers would
        // show up when the identifiers are compared.
        out.AttrItems.resize(3);
        out.AttrItems[0].ID = "stale";
        const int rc = def.getAttrEnt(row.key, out);
        if (!row.id) {
            EXPECT_EQ(rc, 0) << row.key;
            EXPECT_EQ(out.ID, "untouched") << row.key;
            EXPECT_EQ(out.AttrItems.size(), 3u) << row.key;
            continue;
        }
        EXPECT_EQ(rc, 1) << row.key;
        EXPECT_EQ(out.ID, row.id) << row.key;
        std::vector<std::string> ids;
        for (const Attr& a : out.AttrItems) ids.push_back(a.ID.str());
        EXPECT_EQ(ids, row.attrIds) << row.key;
    }
    // The listing drops the stale entry and folds letter case, unlike the lookup: s1 is left out
    // after S1 although getAttrEnt finds it on its own.
    List ids{"stale"};
    EXPECT_EQ(def.getAllAttrEntID(ids), 1);
    EXPECT_EQ(testing_support::Show(ids), "['S1','T','']");
}

}  // namespace
