// A Standard is the drawing standard of one directory: its definitions load from there on
// first use, say why they did not, and live beside those of other standards and of CADXmlCfg.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cadxmlcfg/cadxmlcfg.h>
#include <cadxmlcfg/facade/Standard.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

using cadxmlcfg::FindDescription;
using cadxmlcfg::LoadFailure;
using cadxmlcfg::Standard;

// Wraps one layer record in child elements. The texts go in unescaped, so a caller may pass only
// plain text without characters that XML gives a meaning.
std::string Layers(const std::string& id, const std::string& name) {
    return "<CADLayerSet.Root><Layer><LayerID>" + id + "</LayerID><LayerName>" + name +
           "</LayerName></Layer></CADLayerSet.Root>";
}

// Builds one entity record. Its LayerID is the key that joins it to the record Layers builds, and
// callers vary the letter case of that key on purpose.
std::string Entity(const std::string& code, const std::string& layer) {
    return "<CADEntSet.Root><Ent><Code>" + code + "</Code><LayerID>" + layer +
           "</LayerID></Ent></CADEntSet.Root>";
}

// Both directories use the same entity code "100" and the same layer id "L1" and differ only in
// the layer's name. Any state shared between the two standards would therefore show up as the
// wrong name.
TEST(Standard, TwoDirectoriesAnswerEachForItselfBesideTheProcessWideStandard) {
    ::unsetenv("CADXMLCFG_DIR");
    testing_support::TempDir a, b;
    a.Write("CADLayerSet.xml", Layers("L1", "roads"));
    a.Write("CADEntSet.xml", Entity("100", "l1"));
    b.Write("CADLayerSet.xml", Layers("L1", "rivers"));
    b.Write("CADEntSet.xml", Entity("100", "L1"));

    Standard first(a.path().c_str());
    // The two trailing slashes must be dropped: PathOf below expects exactly one slash before the
    // file name.
    Standard second((b.path() + "//").c_str());
    CString name;
    ASSERT_EQ(first.getEntityLayerByCode("100", name), 1);
    EXPECT_EQ(name, "roads") << "the layer join ignores letter case";
    ASSERT_EQ(second.getEntityLayerByCode("100", name), 1);
    EXPECT_EQ(name, "rivers");
    EXPECT_EQ(second.PathOf(*FindDescription("layers")).str(), b.path() + "/CADLayerSet.xml");

    // The process-wide standard still reads the sample beside the library.
    ASSERT_EQ(CADXmlCfg::getEntityLayerByCode("110101", name), 1);
    // Code "110101" exists only in the sample, so a 0 here shows that a standard does not fall
    // back to the process-wide one for a code it lacks.
    EXPECT_EQ(first.getEntityLayerByCode("110101", name), 0);
    // Compares addresses, not contents: both routes must hand out one and the same object, or the
    // definition would be loaded and held twice.
    EXPECT_EQ(&Standard::Default().LayerDef(), &CADXmlCfg::LayerDef());
}

TEST(Standard, SaysWhyEachFileDidNotLoadAndTriesAgainUntilItLoads) {
    testing_support::TempDir dir;
    Standard standard(dir.path().c_str());
    const cadxmlcfg::FileDescription& layers = *FindDescription("CADLayerSet.xml");

    // Asking for the state does not load anything. The directory is still empty, so a load would
    // have set tried, yet the path can already be told.
    Standard::LoadState state = standard.State(layers);
    EXPECT_FALSE(state.tried);
    EXPECT_EQ(state.path.str(), dir.path() + "/CADLayerSet.xml");

    struct Row {
        const char* name;
        std::string content;  // empty: a directory in the file's place
        LoadFailure failure;
        const char* said;  // a part of the message
    };
    const std::vector<Row> rows = {
        {"not well-formed", "<CADLayerSet.Root><Layer>", LoadFailure::NotWellFormed, "line"},
        {"another document element", "<Layers/>", LoadFailure::WrongRoot, "<Layers>"},
        {"a start tag over the limit",
         "<CADLayerSet.Root><Layer" +
             [] {
                 std::string a;
                 // Gives a0 to a512, which is 513 attributes and one more than the 512 the message
                 // names. The names differ because a repeated attribute name would make the file
                 // malformed and hide the limit.
                 for (int i = 0; i < 513; ++i) a += " a" + std::to_string(i) + "=''";
                 return a;
             }() +
             "/></CADLayerSet.Root>",
         LoadFailure::OverLimit, "512 attributes"},
    };
    // This has to come before the loop below, which writes the file: only now does a load find
    // nothing at that path.
    state = standard.Load(layers);
    EXPECT_EQ(state.failure, LoadFailure::Missing);
    EXPECT_TRUE(state.tried);
    EXPECT_FALSE(state.loaded);
    // One Standard goes through all rows, so each load must replace the failure of the row before
    // instead of keeping the first one.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dir.Write("CADLayerSet.xml", row.content);
        state = standard.Load(layers);
        EXPECT_FALSE(state.loaded);
        EXPECT_EQ(state.failure, row.failure);
        EXPECT_NE(state.message.find(row.said), std::string::npos) << state.message;
        CLayerDef::LayerItem untouched;
        // The marker shows that a query on a definition that did not load answers 0 and writes
        // nothing to its out-parameter, not even an empty record.
        untouched.LayerName = "untouched";
        EXPECT_EQ(standard.getLayerDefByCode("L1", untouched), 0);
        EXPECT_EQ(untouched.LayerName, "untouched");
    }
    ::unlink(dir.File("CADLayerSet.xml").c_str());
    // mkdir fails on a name that exists, so the file of the last row is removed first. The
    // directory is removed again afterwards to free the name for a good file.
    ASSERT_EQ(::mkdir(dir.File("CADLayerSet.xml").c_str(), 0700), 0);
    EXPECT_EQ(standard.Load(layers).failure, LoadFailure::NotRegularFile);
    ::rmdir(dir.File("CADLayerSet.xml").c_str());

    dir.Write("CADLayerSet.xml", Layers("L1", "roads"));
    CLayerDef::LayerItem layer;
    // No Load call comes before this: the query itself tries the file again after the failures
    // above.
    ASSERT_EQ(standard.getLayerDefByCode("L1", layer), 1) << "tried again, and loaded";
    EXPECT_EQ(layer.LayerName, "roads");
    state = standard.State(layers);
    EXPECT_TRUE(state.loaded);
    // A success also clears the failure left by the earlier attempts.
    EXPECT_EQ(state.failure, LoadFailure::None);

    dir.Write("CADLayerSet.xml", Layers("L1", "changed"));
    ASSERT_EQ(standard.getLayerDefByCode("L1", layer), 1);
    EXPECT_EQ(layer.LayerName, "roads") << "a loaded definition never reloads";
}

// Hears what a load reads, for the checker's and the author's sake.
struct Heard : cadxmlcfg::ReadListener {
    // One list for all three callbacks, so the test can compare the order of the events as well as
    // their content.
    std::vector<std::string> said;
    void Key(const cadxmlcfg::LevelDescription&, const cadxmlcfg::FieldDescription& field,
             cadxmlcfg::Form, const CComString& text, long line, long) override {
        said.push_back("key " + std::string(field.name) + "=" + text.str() + "@" +
                       std::to_string(line));
    }
    void Unnamed(const cadxmlcfg::LevelDescription&, cadxmlcfg::Form form, const std::string& name,
                 long, long) override {
        said.push_back(std::string(form == cadxmlcfg::Form::Attribute ? "attribute " : "element ") +
                       name);
    }
    void OtherForm(const cadxmlcfg::LevelDescription&, const cadxmlcfg::FieldDescription& field,
                   cadxmlcfg::Form, long, long) override {
        said.push_back("other form " + std::string(field.key));
    }
};

TEST(Standard, ALoadWithAListenerSaysWhatItReadAndWhatItDidNot) {
    testing_support::TempDir dir;
    dir.Write("CADLogicSet.xml",
              "<CADLogicSet.Root>\n"
              "<Logic ID='R1' Color='red'>\n"
              "  <Message>m</Message><LogicType>t</LogicType>\n"
              "  <Message>second</Message><ID>x</ID><Extra/>\n"
              "</Logic></CADLogicSet.Root>");
    Standard standard(dir.path().c_str());
    Heard heard;
    ASSERT_TRUE(standard.Load(*FindDescription("logic"), &heard).loaded);
    EXPECT_EQ(heard.said,
              (std::vector<std::string>{"key ID=R1@2", "attribute Color", "key Message=m@3",
                                        "key LogicType=t@3", "other form ID", "element Extra"}));
    Heard again;
    EXPECT_TRUE(standard.Load(*FindDescription("logic"), &again).loaded);
    EXPECT_TRUE(again.said.empty()) << "a loaded definition is not read again";
}

// A host finds the level of a record a query hands out by the record's class, across the
// library's boundary, and reads it field by field.
TEST(Standard, ARecordOfAQueryIsReadThroughTheLevelOfItsClass) {
    testing_support::TempDir dir;
    dir.Write("CADLayerSet.xml", Layers("L1", "roads"));
    Standard standard(dir.path().c_str());
    CLayerDef::LayerItem layer;
    ASSERT_TRUE(standard.getLayerDefByCode("L1", layer));

    const cadxmlcfg::LevelDescription* level = cadxmlcfg::LevelOf<CLayerDef::LayerItem>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level, FindDescription("layers")->record);
    const cadxmlcfg::FieldDescription* name = level->Field("LayerName");
    ASSERT_NE(name, nullptr);
    // The value is read from the record's address, so the level has to be that of the record's own
    // class.
    EXPECT_EQ(name->value(&layer).Spelled(), "roads");
    // Attribute items sit one level below the records of their file, so their class leads to the
    // nested level and not to the record level.
    EXPECT_EQ(cadxmlcfg::LevelOf<CGisEntAttrDef::AttrItem>(),
              FindDescription("gis-attrs")->record->nested);
    // A class that no level describes gives null, which a host has to check for before it uses the
    // level.
    EXPECT_EQ(cadxmlcfg::LevelOf<std::string>(), nullptr);
}

}  // namespace
