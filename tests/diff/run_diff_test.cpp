// RunDiff, the body of `cadcfg diff`: its exit codes, its text and its JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cadxmlcfg/tools/Diff.h>
#include "Fixtures.h"

using diff_testing::Base;
using diff_testing::Files;
using diff_testing::With;
using testing_support::TempDir;

namespace {

// What one RunDiff call gives back: the exit code, and its output and error text kept apart so
// that a test can check which of the two was used.
struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome RunOn(const std::string& older, const std::string& newer,
              const std::string& format = "text") {
    // A fresh Outcome for each call, so no text from an earlier run can satisfy a later check.
    Outcome r{};
    r.code = cadxmlcfg::tools::diff::RunDiff(older, newer, format, r.out, r.err);
    return r;
}

/// The older standard with JMD's colour 7 and the GIS attributes, the newer one with JMD's
/// colour 3, entity 310101 on JTSS and no GIS attributes.
struct TwoVersions {
    TempDir older, newer;
    TwoVersions() {
        diff_testing::Write(older, Base());
        // Files not named here stay as Base has them, which is why the text test can expect the
        // subjects to be unchanged.
        diff_testing::Write(newer, With({{"CADLayerSet.xml", diff_testing::Layers({}, "3")},
                                         {"CADEntSet.xml", diff_testing::Entities("JTSS")},
                                         {"GISAttDef.xml", ""}}));
    }
};

TEST(RunDiff, ExitCodes) {
    TwoVersions v;
    TempDir same;
    // The same content as v.older in another directory, so the equal cases show that contents are
    // compared, not paths.
    diff_testing::Write(same, Base());
    // This stray file lies inside the directory that the equal cases compare, so they also show
    // that a file outside the standard makes no difference.
    const std::string file = same.Write("plain.txt", "not a directory");
    const std::string missing = same.File("no-such-dir");
    struct Case {
        const char* name;
        std::string older, newer, format;
        int code;
        std::string errHas;  ///< empty: err stays empty
    };
    // Code 0 means equal, 1 different, and 2 that no comparison was made, whether a directory or
    // the format is at fault.
    const std::vector<Case> cases{
        {"equal", v.older.path(), same.path(), "text", 0, ""},
        {"equal, JSON", v.older.path(), same.path(), "json", 0, ""},
        {"different", v.older.path(), v.newer.path(), "text", 1, ""},
        {"older missing", missing, v.newer.path(), "text", 2, "the older standard " + missing},
        {"newer a file", v.older.path(), file, "text", 2,
         "the newer standard " + file + ": not a directory"},
        {"no directory", "", v.newer.path(), "text", 2, "older standard \"\": no directory"},
        {"unknown format", v.older.path(), v.newer.path(), "xml", 2, "format xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = RunOn(c.older, c.newer, c.format);
        EXPECT_EQ(r.code, c.code);
        // An empty errHas marks a comparison that ran: its result goes to out, even when nothing
        // differs, and err stays empty. Otherwise err must hold the message and out nothing, so a
        // failed run leaves no partial result.
        if (c.errHas.empty()) {
            EXPECT_EQ(r.err, "");
            EXPECT_FALSE(r.out.empty());
        } else {
            EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
    // A directory that cannot be used says how to point at another.
    EXPECT_NE(RunOn(missing, v.newer.path()).err.find("Give the directory that holds"),
              std::string::npos);
}

TEST(RunDiff, TextFileByFileThenAnswers) {
    TwoVersions v;
    const Outcome r = RunOn(v.older.path(), v.newer.path());
    ASSERT_EQ(r.code, 1) << r.err;
    // Each part is searched for on its own, so the order of the parts is not checked. The
    // GISAttDef.xml line is split in two because the reason between its brackets is left open. The
    // total counts JMD, 310101 and RESA_ATT as 3 records in 3 files; JMD's new colour alters no
    // answer, so only 2 answers change.
    for (const std::string& part :
         {std::string("CADLayerSet.xml (layers): 1 changed\n"
                      "  ~ JMD (line 3)\n"
                      "      Color: 7 -> 3\n"),
          std::string("CADEntSet.xml (entities): 1 changed\n"
                      "  ~ 310101 (line 3)\n"
                      "      LayerID: JMD -> JTSS\n"),
          std::string("GISAttDef.xml (gis-attrs): not loaded in the newer standard ("),
          std::string("); 1 removed\n  - RESA_ATT (line 2)\n"),
          std::string("CADLogicSet.xml (logic): loaded in neither standard"),
          std::string("CADEntSubjectSet.xml (subjects): unchanged\n"),
          std::string("Answers that change:\n"
                      "  getEntityLayerByCode 310101: layer Buildings -> layer Roads\n"
                      "  getGisLayerAttrDef RESA: 2 fields: GB, NAME -> (nothing)\n"),
          std::string("The standards differ: 3 records in 3 files, 2 answers.\n")})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\nin\n" << r.out;
}

TEST(RunDiff, TextShowsKeysSoNoneForgesALine) {
    TempDir older, newer;
    diff_testing::Write(older, Base());
    // The XML parser turns &#10; into a real newline, so the key becomes X, a line break and "  +
    // FAKE". Printed raw, its second half would look like another added record.
    diff_testing::Write(newer, With({{"CADLayerSet.xml", diff_testing::Layers({diff_testing::Layer(
                                                             "X&#10;  + FAKE", "Lake", "5")})}}));
    const Outcome r = RunOn(older.path(), newer.path());
    ASSERT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out.find("\n  + FAKE"), std::string::npos) << r.out;
    // The doubled backslash in this literal stands for a backslash and an n in the output: the key
    // is quoted and its newline escaped, which keeps the record on one line.
    EXPECT_NE(r.out.find("  + \"X\\n  + FAKE\" (line 5)\n"), std::string::npos) << r.out;
}

TEST(RunDiff, JsonDocument) {
    TwoVersions v;
    const Outcome r = RunOn(v.older.path(), v.newer.path(), "json");
    ASSERT_EQ(r.code, 1) << r.err;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc.at("equal"), false);
    const auto& files = doc.at("files");
    // Every described file has an entry, changed or not. The assertion stops the test before the
    // loop and files[0] rely on the size.
    ASSERT_EQ(files.size(), cadxmlcfg::Descriptions().size());
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(files[i].at("file"), cadxmlcfg::Descriptions()[i]->fileName);

    const nlohmann::json& layers = files[0];
    // A list without entries must still be present as an empty array, since at() throws on a
    // missing key.
    EXPECT_EQ(layers.at("added"), nlohmann::json::array());
    EXPECT_EQ(layers.at("removed"), nlohmann::json::array());
    ASSERT_EQ(layers.at("changed").size(), 1u);
    const nlohmann::json& jmd = layers.at("changed")[0];
    EXPECT_EQ(jmd.at("key"), "JMD");
    EXPECT_EQ(jmd.at("newLine"), 3);
    // Field values are strings even when they look like numbers, whereas newLine above is a
    // number.
    EXPECT_EQ(jmd.at("fields"),
              nlohmann::json::parse(R"([{"field":"Color","before":"7","after":"3"}])"));

    // Looked up by name, so the test does not depend on where this file stands in the list.
    const auto gisAttrs = std::find_if(files.begin(), files.end(), [](const nlohmann::json& f) {
        return f.at("file") == "GISAttDef.xml";
    });
    ASSERT_NE(gisAttrs, files.end());
    EXPECT_EQ(gisAttrs->at("oldLoaded"), true);
    EXPECT_EQ(gisAttrs->at("newLoaded"), false);
    // Only the type is checked, which leaves the wording of the message free to change.
    EXPECT_TRUE(gisAttrs->at("newMessage").is_string());
    EXPECT_EQ(gisAttrs->at("removed"),
              nlohmann::json::parse(R"([{"key":"RESA_ATT","index":0,"line":2}])"));

    // The whole array is compared, so an extra answer or another order fails too. An answer that
    // is gone has an empty "after" here, where the text form prints (nothing).
    EXPECT_EQ(doc.at("queries"), nlohmann::json::parse(R"([
        {"query":"getEntityLayerByCode","key":"310101","before":"layer Buildings",
         "after":"layer Roads"},
        {"query":"getGisLayerAttrDef","key":"RESA","before":"2 fields: GB, NAME","after":""}])"));

    const Outcome same = RunOn(v.older.path(), v.older.path(), "json");
    EXPECT_EQ(same.code, 0);
    EXPECT_EQ(nlohmann::json::parse(same.out).at("equal"), true);
}

}  // namespace
