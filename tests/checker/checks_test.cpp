// Small standards written on the fly: the comparisons and forms the reader really uses, so that
// what the library reads well is never reported and what it misreads is.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include <cadxmlcfg/facade/Standard.h>

#include "CheckerTesting.h"
#include "support/TempDir.h"

using checker_testing::Check;
using checker_testing::Describe;
using checker_testing::Finding;
using checker_testing::Findings;

namespace {

const char* const kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

struct Case {
    const char* name;
    std::map<std::string, std::string> files;  // file name to content, declaration optional
    std::vector<Finding> expected;             // file-missing aside
    const char* messagePart = nullptr;         // a text the first finding's message must hold
};

std::string Gb18030(const std::string& utf8) {
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* to = out.data();
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

std::vector<Case> Cases() {
    return {
        {"attribute form of the layers, IsAttr in other letter case",
         {{"CADLayerSet.xml",
           "<CADLayerSet.Root isattr='TRUE'>\n"
           "  <L layerid='JMD' LayerName='A' GroupName='G' EntType='LINE|POINT' Color='+7' "
           "LineWidth=' "
           "-1'>\n"
           "    <IsClose>TRUE</IsClose>\n"
           "  </L>\n"
           "</CADLayerSet.Root>\n"}},
         {}},
        {"a value near a word of its field's vocabulary",
         {{"GISAttDef.xml",
           "<GISAttributeTemplet>\n  <S ID='S'>\n"
           "    <A><AttrCode>F</AttrCode><DataType>Text</DataType></A>\n"
           "    <A><AttrCode>G</AttrCode><DataType>Interger</DataType></A>\n"
           "  </S>\n</GISAttributeTemplet>\n"}},
         {{"GISAttDef.xml", 5, "unknown-value"}},
         "Did you mean 'Integer'"},
        {"attributes found at their own line in a start tag over several lines, also in a file "
         "the parser converts to UTF-8",
         {{"CADLayerSet.xml",
           "<?xml version=\"1.0\" encoding=\"GB18030\"?>\n"
           "<CADLayerSet.Root IsAttr='true'>\n  <L LayerID='A' LayerName='" +
               Gb18030("层") +
               "&amp;'\n"
               "     EntType='LWPOLYLINE,HATCH'\n"
               "     Color='300'\n"
               "     LineWidht='30'/>\n"
               "  <L LayerID='B' Color='1' LineWidth='30' EntType='LINE'/>\n"
               "</CADLayerSet.Root>\n"},
          {"CADCheckItemSet.xml",
           "<CADCheckItemSet.Root>\n  <CheckType Title='T'>\n    <Item Command='C'\n"
           "          Title='x'><Title>O</Title></Item>\n  </CheckType>\n"
           "</CADCheckItemSet.Root>\n"}},
         {{"CADLayerSet.xml", 4, "list-separator"},
          {"CADLayerSet.xml", 5, "unknown-value"},
          {"CADCheckItemSet.xml", 4, "key-in-wrong-form"},
          {"CADLayerSet.xml", 6, "unknown-key"}}},
        {"values the tools take as written: other letter case and blanks, line types of the "
         "drawing's own, any LayerType, one-axis and zero extents, a range of one value",
         {{"GISAttDef.xml",
           "<GISAttributeTemplet>\n  <S ID='S'>\n"
           "    <A><AttrCode>F</AttrCode><DataType> long </DataType><Domain>5|5</Domain>"
           "<DefaultValue>5</DefaultValue></A>\n"
           "    <A><AttrCode>G</AttrCode><DataType>TEXT</DataType><Length>2</Length>"
           "<DefaultValue>ab</DefaultValue></A>\n"
           "  </S>\n</GISAttributeTemplet>\n"},
          {"GISLayerDef.xml",
           "<GISTemplet>\n  <L><Code>A</Code><LayerType>0</LayerType><MinX>5</MinX></L>\n"
           "  <L><Code>B</Code><LayerType>9</LayerType><MinX>0</MinX><MaxX>0</MaxX></L>\n"
           "</GISTemplet>\n"},
          {"CADLayerSet.xml",
           "<CADLayerSet.Root IsAttr='true'>\n  <L LayerID='A' EntType='lwpolyline | Insert' "
           "Color='-1' LineType='MYDASH' LineWidth='-3'/>\n</CADLayerSet.Root>\n"}},
         {}},
        {"a list of entity types separated by semicolons",
         {{"CADLayerSet.xml",
           "<CADLayerSet.Root IsAttr='true'>\n  <L LayerID='A' EntType='LINE|POINT'/>\n"
           "  <L LayerID='B' EntType='LINE; POINT|TEXT'/>\n</CADLayerSet.Root>\n"}},
         {{"CADLayerSet.xml", 4, "list-separator"}},
         "Write 'LINE|POINT|TEXT'"},
        {"defaults of the wrong type or too long, and a cut number judged as a number only",
         {{"GISAttDef.xml",
           "<GISAttributeTemplet>\n  <S ID='S'>\n"
           "    <A><AttrCode>F</AttrCode><DataType>Long</DataType>"
           "<DefaultValue>abc</DefaultValue></A>\n"
           "    <A><AttrCode>G</AttrCode><DataType>Text</DataType><Length>2</Length>"
           "<DefaultValue>abc</DefaultValue></A>\n"
           "  </S>\n</GISAttributeTemplet>\n"},
          {"CADLayerSet.xml",
           "<CADLayerSet.Root IsAttr='true'>\n  <L LayerID='A' Color='7'/>\n"
           "  <L LayerID='B' Color='300x'/>\n</CADLayerSet.Root>\n"}},
         {{"GISAttDef.xml", 4, "default-refused"},
          {"GISAttDef.xml", 5, "default-refused"},
          {"CADLayerSet.xml", 4, "not-a-number"}},
         "not a whole number"},
        {"numbers and flags the conversions read whole",
         {{"GISLayerDef.xml",
           "<GISTemplet>\n  <L>\n    <Code>A</Code>\n    <MinX>\n      12.5\n    </MinX>\n"
           "    <MaxX>1e3</MaxX>\n    <HasAttribute>0</HasAttribute>\n    <LayerType/>\n"
           "  </L>\n</GISTemplet>\n"},
          {"GISAttDef.xml",
           "<GISAttributeTemplet>\n  <S ID='S'>\n    "
           "<A><AttrCode>F</AttrCode><IsNull>False</IsNull>"
           "<Length>10</Length></A>\n    <A><AttrCode>G</AttrCode><IsNull>0</IsNull></A>\n"
           "    <A><AttrCode>H</AttrCode><IsNull></IsNull></A>\n  </S>\n</GISAttributeTemplet>\n"}},
         {}},
        {"attribute layout of the entity attributes",
         {{"CADEntAttrSet.xml",
           "<CADEntAttrSet.Root IsAttr='true'>\n  <S ID='S1'>\n"
           "    <A FieldID='F1' FieldName='n' DataType='int' AttrLen='4' IsRequire='true' "
           "IsReadOnly='false'/>\n"
           "    <A FieldID='F2'><AttrEName>x</AttrEName></A>\n"
           "  </S>\n</CADEntAttrSet.Root>\n"}},
         {{"CADEntAttrSet.xml", 5, "key-in-wrong-form"}},
         "element <AttrEName> belongs to the element layout"},
        {"extra keys far from any known one are ignored quietly",
         {{"CADLogicSet.xml",
           "<CADLogicSet.Root>\n  <!-- a comment -->\n  <?pi data?>\n"
           "  <R ID='R1' Remark='x'><Message>m</Message><Remark>r</Remark></R>\n"
           "</CADLogicSet.Root>\n"}},
         {}},
        {"entity references expand as the library reads them",
         {{"CADEntSet.xml",
           "<!DOCTYPE CADEntSet.Root [<!ENTITY code '310101'>]>\n"
           "<CADEntSet.Root>\n  <E><Code>&code;</Code></E>\n</CADEntSet.Root>\n"},
          {"CADLayerToEntSet.xml",
           "<CADLayerToEntSet.Root>\n  <L LayerID='A'><E><EntId>310101</EntId></E></L>\n"
           "</CADLayerToEntSet.Root>\n"}},
         {}},
        {"a declared GB18030 file reads clean",
         {{"CADLogicSet.xml",
           std::string("<?xml version=\"1.0\" encoding=\"GB18030\"?>\n<CADLogicSet.Root>\n  <R "
                       "ID='R1'><Message>") +
               Gb18030("面状地物不得重叠") + "</Message></R>\n</CADLogicSet.Root>\n"}},
         {}},
        {"empty links link nothing; a GIS layer fed by two entities is allowed",
         {{"CADEntSet.xml",
           "<CADEntSet.Root>\n  <E><Code>A</Code><AttributeID/></E>\n"
           "  <E><Code>B</Code></E>\n</CADEntSet.Root>\n"},
          {"CADEntAttrSet.xml", "<CADEntAttrSet.Root/>\n"},
          {"GISLayerDef.xml", "<GISTemplet>\n  <L><Code>G</Code></L>\n</GISTemplet>\n"},
          {"CADtoGISDef.xml",
           "<CADToGISLayerTemplet>\n"
           "  <M><CADEntityCode>A</CADEntityCode><GISLayerCode>G</GISLayerCode></M>\n"
           "  <M><CADEntityCode>B</CADEntityCode><GISLayerCode>G</GISLayerCode></M>\n"
           "</CADToGISLayerTemplet>\n"}},
         {}},
        {"entity codes of the layer-to-entity file count letter case",
         {{"CADEntSet.xml", "<CADEntSet.Root>\n  <E><Code>E1</Code></E>\n</CADEntSet.Root>\n"},
          {"CADLayerToEntSet.xml",
           "<CADLayerToEntSet.Root>\n  <L LayerID='A'>\n    <E><EntId>e1</EntId></E>\n  </L>\n"
           "</CADLayerToEntSet.Root>\n"}},
         {{"CADLayerToEntSet.xml", 4, "dangling-link"}},
         "'E1' (CADEntSet.xml line 3) differs only in letter case"},
        {"a pair's field is looked up in the set of the first GIS layer of its code",
         {{"GISLayerDef.xml",
           "<GISTemplet>\n  <L><Code>G</Code><AttrCode>S1</AttrCode></L>\n"
           "  <L><Code>G</Code><AttrCode>S2</AttrCode></L>\n</GISTemplet>\n"},
          {"GISAttDef.xml",
           "<GISAttributeTemplet>\n  <S ID='S1'><A><AttrCode>F1</AttrCode></A></S>\n"
           "  <S ID='S2'><A><AttrCode>F2</AttrCode></A></S>\n</GISAttributeTemplet>\n"},
          {"CADtoGISDef.xml",
           "<CADToGISLayerTemplet>\n  <M>\n    <GISLayerCode>G</GISLayerCode>\n    <Attributes>\n"
           "      <P><GISAttCode>f1</GISAttCode></P>\n      <P><GISAttCode>F2</GISAttCode></P>\n"
           "      <P><GISAttCode>F1</GISAttCode></P>\n"
           "    </Attributes>\n  </M>\n</CADToGISLayerTemplet>\n"}},
         {{"CADtoGISDef.xml", 3, "missing-id"},
          {"CADtoGISDef.xml", 7, "dangling-link"},
          {"CADtoGISDef.xml", 8, "unreachable-record"},
          {"GISLayerDef.xml", 4, "unreachable-record"}}},
        {"links into a file that does not load are named, not judged",
         {{"CADEntSet.xml",
           "<CADEntSet.Root>\n  <E><Code>A</Code><LayerID>X</LayerID></E>\n"
           "</CADEntSet.Root>\n"},
          {"CADLayerSet.xml", "<CADLayerSet.Root>\n  <L>\n</CADLayerSet.Root>\n"}},
         {{"CADLayerSet.xml", 0, "unchecked-links"}, {"CADLayerSet.xml", 4, "not-well-formed"}},
         "CADLayerSet.xml did not load (it is not well-formed XML at line 4), so the link into it "
         "from LayerID of the entities in CADEntSet.xml was not checked"},
        {"a link through a file that did not load is named under that file",
         {{"CADEntSet.xml", "<CADEntSet.Root>\n  <E>\n</CADEntSet.Root>\n"},
          {"CADEntAttrSet.xml", "<CADEntAttrSet.Root>\n  <S ID='S'/>\n</CADEntAttrSet.Root>\n"},
          {"CADtoGISDef.xml",
           "<CADToGISLayerTemplet>\n  <M><CADEntityCode>1</CADEntityCode>"
           "<GISLayerCode>G</GISLayerCode>\n"
           "    <Attributes><P><CADAttCode>X</CADAttCode><GISAttCode>F</GISAttCode></P>"
           "</Attributes>\n  </M>\n"
           "</CADToGISLayerTemplet>\n"}},
         {{"CADEntSet.xml", 0, "unchecked-links"}, {"CADEntSet.xml", 4, "not-well-formed"}},
         "CADAttCode of the attribute pairs in CADtoGISDef.xml (through it to CADEntAttrSet.xml)"},
        {"three records of one key are one finding",
         {{"CADEntSet.xml",
           "<CADEntSet.Root>\n  <E><Code>A</Code></E>\n  <E><Code>A</Code></E>\n"
           "  <E><Code>A</Code></E>\n</CADEntSet.Root>\n"}},
         {{"CADEntSet.xml", 4, "unreachable-record"}},
         "3 entities have the same Code 'A' (lines 3, 4 and 5): the CAD application always finds "
         "the first (line 3) and never the others"},
        {"an attribute given twice, in two letter cases, is one finding a key",
         {{"CADLayerSet.xml",
           "<CADLayerSet.Root IsAttr='true' ISATTR='false'>\n  <L LayerID='A' layerid='B'/>\n"
           "</CADLayerSet.Root>\n"},
          {"CADEntAttrSet.xml",
           "<CADEntAttrSet.Root IsAttr='true'>\n  <S ID='S'>\n"
           "    <A FieldID='F' FieldName='a' fieldname='b'/>\n  </S>\n</CADEntAttrSet.Root>\n"}},
         {{"CADEntAttrSet.xml", 4, "repeated-key"},
          {"CADLayerSet.xml", 2, "repeated-key"},
          {"CADLayerSet.xml", 3, "repeated-key"}},
         "the attribute gives the attribute FieldName twice, in two letter cases"},
        {"an element named unlike the records it stands among",
         {{"CADEntSet.xml",
           "<CADEntSet.Root>\n  <E><Code>1</Code></E>\n  <E><Code>2</Code></E>\n"
           "  <Version>3</Version>\n</CADEntSet.Root>\n"}},
         {{"CADEntSet.xml", 5, "missing-id"}},
         "Its element <Version> is not named like the other entities (<E>)"},
        {"a member without ID is not taken for its subject's ID",
         {{"CADEntSubjectSet.xml",
           "<CADEntSubjectSet.Root>\n  <Subject>\n    <Member/>\n    <Member ID='1'/>\n"
           "  </Subject>\n</CADEntSubjectSet.Root>\n"}},
         {{"CADEntSubjectSet.xml", 3, "missing-id"}, {"CADEntSubjectSet.xml", 4, "missing-id"}}},
        {"elements of logic rules that name no entity anywhere are not entity codes",
         {{"CADEntSet.xml", "<CADEntSet.Root>\n  <E><Code>1</Code></E>\n</CADEntSet.Root>\n"},
          {"CADLogicSet.xml",
           "<CADLogicSet.Root>\n  <R ID='R1'><Element1>LWPOLYLINE</Element1>"
           "<Element2>TEXT</Element2></R>\n</CADLogicSet.Root>\n"}},
         {}},
        {"IsAttr that does not read as true selects child elements",
         {{"CADLayerSet.xml",
           "<CADLayerSet.Root IsAttr=' true'>\n  <L LayerID='A'><LayerID>A</LayerID></L>\n"
           "</CADLayerSet.Root>\n"}},
         {{"CADLayerSet.xml", 2, "not-a-boolean"}},
         "IsAttr of the document element ' true' is read as false"},
        {"the switch as written, behind a document type and a comment",
         {{"CADLayerSet.xml",
           "<!DOCTYPE CADLayerSet.Root [<!ENTITY e 'x'> <!-- ]> -->]>\n"
           "<!-- <CADLayerSet.Root IsAttr='true'> -->\n"
           "<CADLayerSet.Root IsAttr='&#x20;true'>\n  <L><LayerID>A</LayerID></L>\n"
           "</CADLayerSet.Root>\n"}},
         {{"CADLayerSet.xml", 4, "not-a-boolean"}},
         "IsAttr of the document element ' true' is read as false"},
        {"an element beside a misspelt container is not taken for a pair",
         {{"CADtoGISDef.xml",
           "<CADToGISLayerTemplet>\n  <M><CADEntityCode>A</CADEntityCode><Remark>r</Remark>\n"
           "    <attributes><P><GISAttCode>F</GISAttCode></P></attributes>\n  </M>\n"
           "</CADToGISLayerTemplet>\n"}},
         {{"CADtoGISDef.xml", 3, "missing-id"}, {"CADtoGISDef.xml", 4, "unknown-key"}}},
        {"a misspelt container and a misspelt IsAttr",
         {{"CADtoGISDef.xml",
           "<CADToGISLayerTemplet>\n  "
           "<M><CADEntityCode>A</CADEntityCode><GISLayerCode>G</GISLayerCode>\n"
           "    <attributes><P><GISAttCode>F</GISAttCode></P></attributes>\n  </M>\n"
           "</CADToGISLayerTemplet>\n"},
          {"CADEntAttrSet.xml", "<CADEntAttrSet.Root IsAtr='true'/>\n"}},
         {{"CADEntAttrSet.xml", 2, "unknown-key"}, {"CADtoGISDef.xml", 4, "unknown-key"}}},
        {"one missing IsAttr is one finding, and so are the links it breaks",
         {{"CADLayerSet.xml",
           "<CADLayerSet.Root>\n  <L LayerID='A'/>\n  <L LayerID='B' LayerName='b'/>\n"
           "</CADLayerSet.Root>\n"},
          {"CADEntSet.xml",
           "<CADEntSet.Root>\n  <E><Code>1</Code><LayerID>A</LayerID></E>\n"
           "  <E><Code>2</Code><LayerID>B</LayerID></E>\n</CADEntSet.Root>\n"}},
         {{"CADEntSet.xml", 3, "dangling-link"}, {"CADLayerSet.xml", 2, "key-in-wrong-form"}},
         "2 entities (the first here) name a layer"},
        {"keys of the attribute layout in an element-layout file, whatever their name",
         {{"CADEntAttrSet.xml",
           "<CADEntAttrSet.Root>\n  <S ID='S'>\n    <A ID='F' AttrLen='3' DefaultValue='x'/>\n"
           "  </S>\n</CADEntAttrSet.Root>\n"}},
         {{"CADEntAttrSet.xml", 4, "key-in-wrong-form"}},
         "attributes AttrLen and DefaultValue belong to the attribute layout"},
        {"an encoding the bytes belie",
         {{"CADLogicSet.xml", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<CADLogicSet.Root/>\n"},
          {"CADCheckItemSet.xml",
           "<?xml version=\"1.0\" encoding=\"NO-SUCH-9\"?>\n<CADCheckItemSet.Root/>\n"}},
         {{"CADCheckItemSet.xml", 1, "bad-encoding"}, {"CADLogicSet.xml", 1, "bad-encoding"}},
         "the file declares encoding 'NO-SUCH-9', which the reader does not know"},
        {"a prefixed document element is another name",
         {{"CADLogicSet.xml", "<x:CADLogicSet.Root xmlns:x='urn:x'/>\n"}},
         {{"CADLogicSet.xml", 2, "wrong-root"}}},
        {"command names are found ignoring letter case, entity identifiers counting it",
         {{"CADCmdEntIDMap.xml",
           "<CmdMapInfo.Root>\n  <C><Command>Line</Command><EntId>E1</EntId></C>\n"
           "  <C><Command>LINE</Command><EntId>e1</EntId></C>\n"
           "  <C><Command>PLINE</Command><EntId>E1</EntId></C>\n</CmdMapInfo.Root>\n"}},
         {{"CADCmdEntIDMap.xml", 4, "unreachable-record"},
          {"CADCmdEntIDMap.xml", 5, "unreachable-record"}}},
    };
}

}  // namespace

TEST(Checks, TableOfStandards) {
    for (const Case& c : Cases()) {
        testing_support::TempDir dir;
        for (const auto& [name, content] : c.files)
            dir.Write(name, content.compare(0, 5, "<?xml") == 0 ? content : kDecl + content);
        cadxmlcfg::tools::CheckReport report = Check(dir.path(), {"file-missing"});
        ASSERT_TRUE(report.ran) << c.name;
        // The links into the files a case does not write are not checked, as they should not be.
        report.diagnostics.erase(
            std::remove_if(report.diagnostics.begin(), report.diagnostics.end(),
                           [&](const cadxmlcfg::tools::Diagnostic& d) {
                               return d.rule == "unchecked-links" &&
                                      !c.files.count(checker_testing::BaseName(d.file));
                           }),
            report.diagnostics.end());
        std::vector<Finding> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        const std::vector<Finding> got = Findings(report);
        EXPECT_EQ(got, expected) << c.name << "\nexpected:\n"
                                 << Describe(expected) << "got:\n"
                                 << Describe(got) << cadxmlcfg::tools::FormatText(report);
        if (c.messagePart && !report.diagnostics.empty()) {
            EXPECT_NE(report.diagnostics.front().message.find(c.messagePart), std::string::npos)
                << c.name << ": " << report.diagnostics.front().message;
        }
    }
}

TEST(Checks, ReadsTheStandardItIsGivenAndNamesTheDirectoryOfTheOptions) {
    const std::string fixture = testing_support::SourceDir() + "/examples/broken/repeated-key";
    cadxmlcfg::Standard standard(fixture.c_str());
    testing_support::TempDir named;
    cadxmlcfg::tools::CheckOptions options;
    options.cfgDir = named.path();
    options.ignored = {"file-missing"};
    const cadxmlcfg::tools::CheckReport report = cadxmlcfg::tools::RunChecks(standard, options);
    ASSERT_TRUE(report.ran) << report.error;
    EXPECT_EQ(Findings(report), (std::vector<Finding>{{"CADEntSet.xml", 7, "repeated-key"}}));
    ASSERT_EQ(report.diagnostics.size(), 1u);
    EXPECT_EQ(report.diagnostics[0].file, named.File("CADEntSet.xml"));
    // The check loaded the standard's own definition.
    EXPECT_TRUE(standard.State(*cadxmlcfg::FindDescription("entities")).loaded);
}

TEST(Checks, UnreadableFileAndDirectory) {
    testing_support::TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("CADLogicSet.xml").c_str(), 0755), 0);
    const cadxmlcfg::tools::CheckReport report = Check(dir.path(), {"file-missing"});
    ASSERT_TRUE(report.ran);
    EXPECT_EQ(Findings(report), (std::vector<Finding>{{"CADLogicSet.xml", 0, "file-unreadable"}}));

    const cadxmlcfg::tools::CheckReport none = Check(dir.File("no-such-directory"));
    EXPECT_FALSE(none.ran);
    EXPECT_NE(none.error.find("no-such-directory"), std::string::npos) << none.error;
    EXPECT_TRUE(none.diagnostics.empty());
}

TEST(Checks, IgnoredRulesAreDropped) {
    const std::string dir = testing_support::SourceDir() + "/examples/broken/not-a-number";
    const cadxmlcfg::tools::CheckReport all = Check(dir);
    const cadxmlcfg::tools::CheckReport some = Check(dir, {"not-a-number", "file-missing"});
    EXPECT_FALSE(all.diagnostics.empty());
    EXPECT_TRUE(some.diagnostics.empty()) << cadxmlcfg::tools::FormatText(some);
}

TEST(Checks, RecordsThatShadowEachOtherAreOneFindingNamingBoth) {
    const cadxmlcfg::tools::CheckReport report =
        Check(testing_support::SourceDir() + "/examples/broken/unreachable-record");
    std::vector<const cadxmlcfg::tools::Diagnostic*> layers;
    for (const cadxmlcfg::tools::Diagnostic& d : report.diagnostics)
        if (checker_testing::BaseName(d.file) == "CADLayerSet.xml") layers.push_back(&d);
    ASSERT_EQ(layers.size(), 1u) << cadxmlcfg::tools::FormatText(report);
    const cadxmlcfg::tools::Diagnostic& d = *layers[0];
    EXPECT_EQ(d.line, 6);
    EXPECT_NE(d.message.find("lines 5 and 6"), std::string::npos) << d.message;
    EXPECT_NE(d.message.find("the first (line 5) in some lookups (getLayerItem)"),
              std::string::npos)
        << d.message;
    ASSERT_EQ(d.related.size(), 1u);
    EXPECT_EQ(d.related[0].file, d.file);
    EXPECT_EQ(d.related[0].line, 5);
}

TEST(Checks, StrictMakesWarningsFailButNotNotes) {
    const std::string broken = testing_support::SourceDir() + "/examples/broken/";
    struct Row {
        const char* fixture;
        bool failed, failedStrict;
    };
    for (const Row& row :
         {Row{"repeated-key", false, true}, Row{"advisory-link", false, false},
          Row{"dangling-link", true, true}, Row{"unreachable-record", false, true}}) {
        cadxmlcfg::tools::CheckOptions options;
        options.cfgDir = broken + row.fixture;
        options.ignored = {"file-missing"};
        EXPECT_EQ(cadxmlcfg::tools::RunChecks(options).failed, row.failed) << row.fixture;
        options.strict = true;
        EXPECT_EQ(cadxmlcfg::tools::RunChecks(options).failed, row.failedStrict) << row.fixture;
    }
    EXPECT_TRUE(Check(broken + "no-such-directory").failed);
}
