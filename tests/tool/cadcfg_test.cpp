// Drives the built cadcfg as a process: every command, its JSON read back, its exit codes, the
// choice of directory, and the errors a user meets.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/core/QueryDescription.h>

#include "support/TempDir.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing_support::SourceDir;
using testing_support::TempDir;

struct Result {
    int exit = -1;
    std::string out, err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Tool() {
    const char* tool = std::getenv("CADCFG_TOOL");
    return tool ? tool : "cadcfg";
}

// Runs the tool with args. CADXMLCFG_DIR is unset unless env sets it, so the library's own rule
// (the cfg directory beside the built library) applies by default.
Result Cadcfg(const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env = {}) {
    const TempDir capture;
    const std::string outPath = capture.File("out"), errPath = capture.File("err");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::unsetenv("CADXMLCFG_DIR");
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
        const std::string tool = Tool();
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    Result result;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exit = WEXITSTATUS(status);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

std::string Describe(const std::vector<std::string>& args) {
    std::string text = "cadcfg";
    for (const std::string& a : args) text += " " + a;
    return text;
}

// The stdout of a --format json run, which must be exactly one JSON document.
ordered_json Parse(const Result& r, const std::vector<std::string>& args) {
    try {
        return ordered_json::parse(r.out);
    } catch (const std::exception& e) {
        ADD_FAILURE() << Describe(args) << ": stdout is not one JSON document (" << e.what()
                      << "):\n"
                      << r.out;
        return ordered_json();
    }
}

std::string SampleDir() { return SourceDir() + "/examples/cfg"; }

// A copy of the sample standard that a test may change.
void CopySample(const TempDir& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(SampleDir()))
        std::filesystem::copy_file(entry.path(), dir.File(entry.path().filename().string()));
}

struct Def {
    const char* name;
    const char* className;
    const char* fileName;
    std::size_t records;
};
const std::vector<Def> kDefinitions = {
    {"layers", "CLayerDef", "CADLayerSet.xml", 10},
    {"entities", "CEntDef", "CADEntSet.xml", 40},
    {"entity-attrs", "CEntAttrDef", "CADEntAttrSet.xml", 10},
    {"layer-entities", "CLayerToEntDef", "CADLayerToEntSet.xml", 10},
    {"subjects", "CCadSubjectDef", "CADEntSubjectSet.xml", 7},
    {"commands", "CCmdEntIdMapDef", "CADCmdEntIDMap.xml", 14},
    {"checks", "CCheckItemDef", "CADCheckItemSet.xml", 3},
    {"logic", "CEntLogicDef", "CADLogicSet.xml", 6},
    {"gis-layers", "CGisLayerDef", "GISLayerDef.xml", 10},
    {"gis-attrs", "CGisEntAttrDef", "GISAttDef.xml", 9},
    {"cad-to-gis", "CCADtoGISDef", "CADtoGISDef.xml", 39},
};

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST(Status, FindsTheSampleBesideTheLibraryAndCountsItsRecords) {
    const Result text = Cadcfg({"status"});
    EXPECT_EQ(text.exit, 0) << text.err;
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 11) << text.out;

    const std::vector<std::string> args{"--format", "json", "status"};
    const Result r = Cadcfg(args);
    EXPECT_EQ(r.exit, 0) << r.err;
    const ordered_json rows = Parse(r, args);
    ASSERT_TRUE(rows.is_array());
    ASSERT_EQ(rows.size(), kDefinitions.size());
    for (std::size_t i = 0; i < kDefinitions.size(); ++i) {
        const Def& d = kDefinitions[i];
        SCOPED_TRACE(d.name);
        EXPECT_EQ(rows[i]["definition"], d.name);
        EXPECT_EQ(rows[i]["state"], "loaded");
        EXPECT_EQ(rows[i]["records"], d.records);
        const std::string path = rows[i]["path"];
        EXPECT_NE(path.find(std::string("/lib/cfg/") + d.fileName), std::string::npos) << path;
    }
}

TEST(Status, TellsWhyEachFileDidNotLoad) {
    const TempDir dir;
    CopySample(dir);
    std::filesystem::remove(dir.File("GISAttDef.xml"));
    dir.Write("CADLogicSet.xml",
              "<?xml version=\"1.0\"?>\n<CADLogicSet.Root>\n  <Logic ID=\"L1\">\n"
              "</CADLogicSet.Root>\n");
    dir.Write("CADCmdEntIDMap.xml", "<Wrong/>\n");
    std::filesystem::remove(dir.File("CADtoGISDef.xml"));
    std::filesystem::create_directory(dir.File("CADtoGISDef.xml"));

    const std::vector<std::string> args{"--cfg", dir.path(), "--format", "json", "status"};
    const Result r = Cadcfg(args);
    EXPECT_EQ(r.exit, 1);
    std::map<std::string, ordered_json> by;
    for (const auto& row : Parse(r, args)) by[row["definition"]] = row;
    EXPECT_EQ(by["gis-attrs"]["state"], "missing");
    EXPECT_EQ(by["logic"]["state"], "not-well-formed");
    EXPECT_EQ(by["logic"]["line"], 4);
    EXPECT_FALSE(by["logic"].value("reason", "").empty());
    EXPECT_EQ(by["commands"]["state"], "wrong-root");
    EXPECT_EQ(by["commands"]["foundRoot"], "Wrong");
    EXPECT_EQ(by["commands"]["expectedRoot"], "CmdMapInfo.Root");
    EXPECT_EQ(by["cad-to-gis"]["state"], "unreadable");
    EXPECT_EQ(by["layers"]["state"], "loaded");

    const Result text = Cadcfg({"--cfg", dir.path(), "status"});
    EXPECT_NE(text.out.find("missing"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("not well-formed at line 4"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("<Wrong>, expected <CmdMapInfo.Root>"), std::string::npos);
    EXPECT_NE(text.out.find("unreadable: "), std::string::npos) << text.out;
    EXPECT_NE(text.err.find("cadcfg check"), std::string::npos) << text.err;
}

TEST(Names, ShortClassAndFileNamesInAnyCaseNameOneDefinition) {
    for (const Def& d : kDefinitions) {
        const std::vector<std::string> base{"--format", "json", "list", d.name};
        const Result expected = Cadcfg(base);
        ASSERT_EQ(expected.exit, 0) << d.name << ": " << expected.err;
        const ordered_json ids = Parse(expected, base);
        EXPECT_TRUE(ids.is_array() && !ids.empty()) << d.name;
        for (const std::string& form :
             std::vector<std::string>{d.className, d.fileName, Upper(d.fileName), Upper(d.name)}) {
            const Result r = Cadcfg({"--format", "json", "list", form});
            EXPECT_EQ(r.exit, 0) << form;
            EXPECT_EQ(r.out, expected.out) << form;
        }
    }
}

TEST(List, PrintsTheListingInFileOrder) {
    const Result text = Cadcfg({"list", "layers"});
    EXPECT_EQ(text.exit, 0);
    EXPECT_EQ(text.out, "KZD\nGCD\nJMD\nDLSS\nJTSS\nGXYZ\nSXSS\nDGX\nDMTZ\nZBTZ\n");

    const std::vector<std::string> args{"--format", "json", "list", "entities"};
    const ordered_json codes = Parse(Cadcfg(args), args);
    ASSERT_EQ(codes.size(), 40u);
    EXPECT_EQ(codes.front(), "110101");
    EXPECT_EQ(codes.back(), "810401");
}

struct ShowCase {
    std::vector<std::string> args;
    int exit;
    std::function<void(const ordered_json&)> expect;
};

TEST(Show, AnswersAsTheFindOneGetterDoes) {
    const std::vector<ShowCase> cases = {
        {{"layers", "kzd"},  // the layer lookup ignores letter case
         0,
         [](const ordered_json& j) {
             EXPECT_EQ(j["LayerID"], "KZD");
             EXPECT_EQ(j["LayerName"], "控制点");
             EXPECT_EQ(j["EntType"], ordered_json::array({"INSERT", "POINT"}));
             EXPECT_TRUE(j["Color"].is_number_integer());
             EXPECT_EQ(j["IsClose"], 0);
         }},
        {{"entities", "110101"},  // CADEntSet.xml is stored in GB18030
         0,
         [](const ordered_json& j) {
             EXPECT_EQ(j["Des"], "三角点");
             EXPECT_EQ(j["AttributeID"], "ATT_KZD");
         }},
        {{"entity-attrs", "ATT_KZD"},
         0,
         [](const ordered_json& j) {
             ASSERT_EQ(j["AttrItems"].size(), 4u);
             EXPECT_EQ(j["AttrItems"][0]["ID"], "CODE");
             EXPECT_EQ(j["AttrItems"][0]["IsMust"], 1);
         }},
        {{"cad-to-gis", "110101"},
         0,
         [](const ordered_json& j) {
             ASSERT_EQ(j["Attributes"].size(), 4u);
             EXPECT_EQ(j["Attributes"][0]["IsNatrueAttr"], 1);
             EXPECT_EQ(j["GISLayerCode"], "CPTP");
         }},
        {{"commands", "drawbuilding"},  // so does the command lookup
         0,
         [](const ordered_json& j) { EXPECT_EQ(j["EntId"], "310101"); }},
        {{"gis-layers", "CPTP"},
         0,
         [](const ordered_json& j) {
             EXPECT_TRUE(j["MinX"].is_number_float());
             EXPECT_EQ(j["MinX"], 500000.0);
         }},
        {{"layer-entities", "KZD"},
         0,
         [](const ordered_json& j) { EXPECT_EQ(j["EntItems"][0]["EntId"], "110101"); }},
        {{"entities", "110101 "}, 1, [](const ordered_json& j) { EXPECT_TRUE(j.is_null()); }},
        {{"gis-layers", "cptp"}, 1, [](const ordered_json& j) { EXPECT_TRUE(j.is_null()); }},
    };
    for (const ShowCase& c : cases) {
        std::vector<std::string> args{"--format", "json", "show"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(Describe(args));
        const Result r = Cadcfg(args);
        EXPECT_EQ(r.exit, c.exit) << r.err;
        c.expect(Parse(r, args));
    }
}

TEST(Show, TextShowsEveryFieldAndSuggestsTheKeyThatDiffersInCase) {
    const Result r = Cadcfg({"show", "layers", "KZD"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_NE(r.out.find("LayerName: 控制点\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("EntType: [INSERT, POINT]\n"), std::string::npos) << r.out;

    const Result nested = Cadcfg({"show", "checks", "Geometry"});
    EXPECT_NE(nested.out.find("CheckItems:\n  - Title: "), std::string::npos) << nested.out;

    const Result miss = Cadcfg({"show", "checks", "geometry"});
    EXPECT_EQ(miss.exit, 1);
    EXPECT_TRUE(miss.out.empty());
    EXPECT_NE(miss.err.find("\"Geometry\""), std::string::npos) << miss.err;
    EXPECT_NE(miss.err.find("cadcfg list checks"), std::string::npos) << miss.err;
}

TEST(Dump, GivesEveryRecordInFileOrderWithFieldNamesAndTypes) {
    for (const Def& d : kDefinitions) {
        const std::vector<std::string> args{"--format", "json", "dump", d.name};
        const Result r = Cadcfg(args);
        EXPECT_EQ(r.exit, 0) << d.name;
        const ordered_json records = Parse(r, args);
        ASSERT_TRUE(records.is_array()) << d.name;
        EXPECT_EQ(records.size(), d.records) << d.name;
        for (const auto& record : records) EXPECT_TRUE(record.is_object()) << d.name;
    }

    const std::vector<std::string> args{"--format", "json", "dump", "layers"};
    const ordered_json layers = Parse(Cadcfg(args), args);
    std::vector<std::string> keys;
    for (const auto& item : layers[0].items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"LayerID", "LayerName", "GroupName", "EntType",
                                              "IsClose", "Color", "LineType", "LineWidth"}));

    const Result text = Cadcfg({"dump", "logic"});
    EXPECT_EQ(text.out.rfind("- ID: L001\n  LogicType: Connect\n", 0), 0u) << text.out;
    EXPECT_NE(text.out.find("- ID: L006\n"), std::string::npos);
}

struct QueryCase {
    std::vector<std::string> args;
    int exit;
    std::function<void(const ordered_json& out)> expect;
};

TEST(Query, RunsEachQueryByItsNameAndPrintsItsOutParameters) {
    const std::vector<QueryCase> cases = {
        {{"getEntityLayerByCode", "110101"},
         0,
         [](const ordered_json& o) { EXPECT_EQ(o["layerName"], "控制点"); }},
        {{"getentitylayerbycode", "110101"},  // the name, like definition names, ignores case
         0,
         [](const ordered_json& o) { EXPECT_EQ(o["layerName"], "控制点"); }},
        {{"getEntityTypeByLayer", "KZD"},
         0,
         [](const ordered_json& o) {
             EXPECT_EQ(o["codes"].size(), 5u);
             EXPECT_EQ(o["descriptions"][0], "三角点");
         }},
        {{"getEntityTypeByLayer", "kzd"}, 1, [](const ordered_json& o) { EXPECT_TRUE(o.empty()); }},
        {{"getEntityLayerByCode", "999999"},
         1,
         [](const ordered_json& o) { EXPECT_TRUE(o.empty()); }},
        {{"getLayerByGroup", "landscape"},
         0,
         [](const ordered_json& o) { EXPECT_EQ(o["layers"].size(), 4u); }},
        {{"getEntityGISAttrMap", "110101"},
         0,
         [](const ordered_json& o) { EXPECT_EQ(o["pairs"][0]["GISAttCode"], "GB"); }},
        {{"getGisLayerAttrDef", "RESA"},
         0,
         [](const ordered_json& o) { EXPECT_EQ(o["items"].size(), 4u); }},
        {{"getGisLayerDef", "CPTP"},
         0,
         [](const ordered_json& o) { EXPECT_EQ(o["layer"]["AttrCode"], "CPTP_ATT"); }},
        {{"getFieldAttrDef", "ATT_KZD", "gc"},
         0,
         [](const ordered_json& o) { EXPECT_EQ(o["item"]["AttrName"], "高程"); }},
        {{"getCadFCodeByGisFCode", "RESA", "FLOOR"},
         0,
         [](const ordered_json& o) { EXPECT_EQ(o["cadAttCode"], "CS"); }},
        {{"IsGisFieldNatrueAttr", "CPTP", "GB"}, 0, [](const ordered_json&) {}},
        {{"IsGisFieldNatrueAttr", "CPTP", "NAME"}, 1, [](const ordered_json&) {}},
    };
    for (const QueryCase& c : cases) {
        std::vector<std::string> args{"--format", "json", "query"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(Describe(args));
        const Result r = Cadcfg(args);
        EXPECT_EQ(r.exit, c.exit) << r.err;
        const ordered_json answer = Parse(r, args);
        EXPECT_EQ(answer["result"], c.exit == 0 ? 1 : 0);
        c.expect(answer["out"]);
    }

    const Result text = Cadcfg({"query", "getEntityLayerByCode", "110101"});
    EXPECT_EQ(text.out, "result: 1\nlayerName: 控制点\n");
    const Result miss = Cadcfg({"query", "getEntityLayerByCode", "999999"});
    EXPECT_EQ(miss.out, "result: 0\n");
    EXPECT_NE(miss.err.find("cadcfg check"), std::string::npos) << miss.err;
}

TEST(Directory, CfgOptionAndEnvironmentChooseWhereTheFilesAre) {
    const TempDir dir;
    dir.Write("CADLogicSet.xml",
              "<CADLogicSet.Root><Logic ID=\"X1\"><LogicType>Touch</LogicType></Logic>"
              "</CADLogicSet.Root>");

    EXPECT_EQ(Cadcfg({"--cfg", dir.path(), "list", "logic"}).out, "X1\n");
    EXPECT_EQ(Cadcfg({"list", "logic", "--cfg", dir.path()}).out, "X1\n");
    EXPECT_EQ(Cadcfg({"list", "logic"}, {{"CADXMLCFG_DIR", dir.path()}}).out, "X1\n");
    // --cfg wins over the variable.
    EXPECT_EQ(Cadcfg({"--cfg", dir.path(), "list", "logic"}, {{"CADXMLCFG_DIR", SampleDir()}}).out,
              "X1\n");
    EXPECT_EQ(Cadcfg({"list", "logic"}).out.rfind("L001\n", 0), 0u);

    const Result status = Cadcfg({"--cfg", dir.path(), "status"});
    EXPECT_EQ(status.exit, 1);
    const Result other = Cadcfg({"--cfg", dir.path(), "list", "layers"});
    EXPECT_EQ(other.exit, 1);
    EXPECT_NE(other.err.find("CADLayerSet.xml"), std::string::npos) << other.err;
    EXPECT_NE(other.err.find("--cfg"), std::string::npos) << other.err;

    const Result none = Cadcfg({"--cfg", dir.File("no-such-dir"), "status"});
    EXPECT_EQ(none.exit, 2);
    EXPECT_NE(none.err.find("no such directory"), std::string::npos) << none.err;
}

// A standard of one layer and one entity on it, told apart from another by its names.
void WriteStandard(const TempDir& dir, const std::string& layer, const std::string& layerName) {
    dir.Write("CADLayerSet.xml", "<CADLayerSet.Root IsAttr=\"true\"><Layer LayerID=\"" + layer +
                                     "\" LayerName=\"" + layerName + "\"/></CADLayerSet.Root>");
    dir.Write("CADEntSet.xml", "<CADEntSet.Root><Entity><Code>1</Code><LayerID>" + layer +
                                   "</LayerID></Entity></CADEntSet.Root>");
}

TEST(Directory, EachStandardIsReadFromItsOwnDirectory) {
    const TempDir a, b;
    WriteStandard(a, "LA", "in-a");
    WriteStandard(b, "LB", "in-b");
    const std::map<std::string, std::string> envB{{"CADXMLCFG_DIR", b.path()}};
    struct Case {
        std::vector<std::string> cfg;
        std::map<std::string, std::string> env;
        std::string dir, layer, layerName;
    };
    const std::vector<Case> cases = {
        {{"--cfg", a.path()}, {}, a.path(), "LA", "in-a"},
        {{"--cfg", b.path() + "/"}, {}, b.path(), "LB", "in-b"},
        {{}, envB, b.path(), "LB", "in-b"},                   // the library's own rule
        {{"--cfg", a.path()}, envB, a.path(), "LA", "in-a"},  // --cfg wins over the variable
    };
    for (const Case& c : cases) {
        const auto with = [&](std::vector<std::string> args) {
            args.insert(args.begin(), c.cfg.begin(), c.cfg.end());
            return args;
        };
        SCOPED_TRACE(Describe(c.cfg) + (c.env.empty() ? "" : " with CADXMLCFG_DIR"));
        EXPECT_EQ(Cadcfg(with({"list", "layers"}), c.env).out, c.layer + "\n");
        // The queries answer from the same standard, across its two files.
        const Result query = Cadcfg(with({"query", "getEntityLayerByCode", "1"}), c.env);
        EXPECT_EQ(query.out, "result: 1\nlayerName: " + c.layerName + "\n") << query.err;
        EXPECT_EQ(Cadcfg(with({"show", "layers", c.layer}), c.env).exit, 0);

        const std::vector<std::string> status = with({"--format", "json", "status"});
        const ordered_json rows = Parse(Cadcfg(status, c.env), status);
        ASSERT_EQ(rows.size(), kDefinitions.size());
        for (const auto& row : rows) {
            EXPECT_EQ(row["path"], c.dir + "/" + row["file"].get<std::string>());
            const bool written = row["definition"] == "layers" || row["definition"] == "entities";
            EXPECT_EQ(row["state"], written ? "loaded" : "missing") << row.dump();
            EXPECT_EQ(row["records"], written ? 1 : 0) << row.dump();
        }
    }
}

// The JSON type of a field's value in dump, by its conversion.
bool HasTypeOf(const ordered_json& value, cadxmlcfg::Conversion conversion) {
    using cadxmlcfg::Conversion;
    switch (conversion) {
        case Conversion::Text:
            return value.is_string();
        case Conversion::Integer:
        case Conversion::Flag:
            return value.is_number_integer();
        case Conversion::Double:
            return value.is_number_float();
        case Conversion::BarList:
            return value.is_array() && std::all_of(value.begin(), value.end(),
                                                   [](const auto& v) { return v.is_string(); });
    }
    return false;
}

// The keys of a record of level in dump: its fields in description order, then its nested
// records.
std::vector<std::string> KeysOf(const cadxmlcfg::LevelDescription& level) {
    std::vector<std::string> keys;
    for (const cadxmlcfg::FieldDescription& f : level.fields) keys.push_back(f.name);
    if (level.nesting != cadxmlcfg::LevelDescription::Nesting::None)
        keys.push_back(level.nestedField);
    return keys;
}

// Checks a dumped record against its level, and its nested records against the layout whose
// keys they have; counts the nested records seen.
void ExpectAsDescribed(const cadxmlcfg::LevelDescription& level, const ordered_json& record,
                       std::size_t& nestedSeen) {
    if (std::strcmp(level.type, "CComString") == 0) {  // a record that is a text
        EXPECT_TRUE(record.is_string()) << record.dump();
        return;
    }
    ASSERT_TRUE(record.is_object()) << record.dump();
    std::vector<std::string> keys;
    for (const auto& item : record.items()) keys.push_back(item.key());
    ASSERT_EQ(keys, KeysOf(level)) << level.type;
    for (const cadxmlcfg::FieldDescription& f : level.fields)
        EXPECT_TRUE(HasTypeOf(record[f.name], f.conversion))
            << level.type << "::" << f.name << " = " << record[f.name].dump();
    if (level.nesting == cadxmlcfg::LevelDescription::Nesting::None) return;
    const ordered_json& nested = record[level.nestedField];
    ASSERT_TRUE(nested.is_array()) << level.type;
    for (const auto& item : nested) {
        ++nestedSeen;
        const cadxmlcfg::LevelDescription* layout = level.nested;
        if (level.nestedWhenSwitched && item.is_object()) {
            std::vector<std::string> itemKeys;
            for (const auto& k : item.items()) itemKeys.push_back(k.key());
            if (itemKeys != KeysOf(*layout)) layout = level.nestedWhenSwitched;
        }
        ExpectAsDescribed(*layout, item, nestedSeen);
    }
}

TEST(Dump, EveryFieldOfEveryDescriptionIsInTheRecords) {
    // The sample, and the sample with the other layouts of examples/variants.
    const TempDir variants;
    CopySample(variants);
    for (const auto& entry :
         std::filesystem::directory_iterator(SourceDir() + "/examples/variants"))
        std::filesystem::copy_file(entry.path(), variants.File(entry.path().filename().string()),
                                   std::filesystem::copy_options::overwrite_existing);
    for (const std::vector<std::string>& cfg :
         {std::vector<std::string>{}, std::vector<std::string>{"--cfg", variants.path()}}) {
        for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions()) {
            std::vector<std::string> args = cfg;
            args.insert(args.end(), {"--format", "json", "dump", file->name});
            SCOPED_TRACE(Describe(args));
            const ordered_json records = Parse(Cadcfg(args), args);
            ASSERT_TRUE(records.is_array() && !records.empty());
            std::size_t nestedSeen = 0;
            for (const auto& record : records) ExpectAsDescribed(*file->record, record, nestedSeen);
            if (file->record->nesting != cadxmlcfg::LevelDescription::Nesting::None) {
                EXPECT_GT(nestedSeen, 0u) << "no nested records to check";
            }
        }
    }
}

// Every query the library describes is one of the tool's: in its help with what each argument
// is, and run by its name with its arguments named as described.
TEST(Query, TheToolHasEveryDescribedQuery) {
    const Result help = Cadcfg({"query", "--help"}, {{"COLUMNS", "10000"}});
    for (const cadxmlcfg::QueryDescription& q : cadxmlcfg::QueryDescriptions()) {
        SCOPED_TRACE(q.name);
        std::string usage = q.name;
        std::vector<std::string> args{"--format", "json", "query", q.name};
        for (const cadxmlcfg::QueryArgument& a : q.arguments) {
            usage += " ";
            for (const char* c = a.name; *c; ++c) {  // "fieldCode" is FIELD-CODE
                if (*c >= 'A' && *c <= 'Z') usage += '-';
                usage += static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
            }
            EXPECT_NE(help.out.find(a.what), std::string::npos) << a.name;
            args.push_back("110101");
        }
        EXPECT_NE(help.out.find("  " + usage + " "), std::string::npos) << help.out;
        const Result r = Cadcfg(args);
        EXPECT_TRUE(r.exit == 0 || r.exit == 1) << r.err;
        const ordered_json answer = Parse(r, args);
        EXPECT_EQ(answer["query"], q.name);
        ASSERT_EQ(answer["arguments"].size(), q.arguments.size());
        for (const cadxmlcfg::QueryArgument& a : q.arguments)
            EXPECT_TRUE(answer["arguments"].contains(a.name)) << a.name;
        if (answer["result"] != 1) continue;
        ASSERT_EQ(answer["out"].size(), q.outputs.size());
        for (const cadxmlcfg::QueryOutput& o : q.outputs)
            EXPECT_TRUE(answer["out"].contains(o.name)) << o.name;
    }
}

struct UsageCase {
    std::vector<std::string> args;
    int exit;
    std::string inError;  // a text stderr must hold
};

TEST(Usage, ErrorsExitTwoAndSayHowToPutThemRight) {
    const std::vector<UsageCase> cases = {
        {{}, 2, "--help"},
        {{"nosuch"}, 2, "--help"},
        {{"list"}, 2, "DEF"},
        {{"list", "layer"}, 2, "cad-to-gis (CCADtoGISDef, CADtoGISDef.xml)"},
        {{"show", "layers"}, 2, "KEY"},
        {{"list", "layers", "extra"}, 2, "extra"},
        {{"--format", "yaml", "status"}, 2, "yaml"},
        {{"--format", "sarif", "status"}, 2, "check"},
        {{"query"}, 2, "NAME"},
        {{"query", "nosuch"}, 2, "IsGisFieldNatrueAttr"},
        {{"query", "getEntityLayerByCode"}, 2, "getEntityLayerByCode CODE"},
        {{"query", "getEntityLayerByCode", "1", "2"}, 2, "2 given"},
        {{"check", "--ignore", "no-such-rule"}, 2, "--list-rules"},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(Describe(c.args));
        const Result r = Cadcfg(c.args);
        EXPECT_EQ(r.exit, c.exit);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.inError), std::string::npos) << r.err;

        // With --format json the error still makes one JSON document on stdout.
        std::vector<std::string> args{"--format", "json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (c.args.size() > 1 && c.args[0] == "--format") continue;
        const Result j = Cadcfg(args);
        EXPECT_EQ(j.exit, c.exit);
        EXPECT_TRUE(Parse(j, args).contains("error"));
    }
}

TEST(Usage, HelpDescribesTheToolAndEachCommand) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--help"}, "status"},
        {{"status", "--help"}, "records"},
        {{"list", "--help"}, "gis-attrs"},
        {{"show", "--help"}, "getCADToGISLayerItem"},
        {{"dump", "--help"}, "file order"},
        {{"query", "--help"}, "getCadFCodeByGisFCode CODE FIELD-CODE"},
        {{"check", "--help"}, "--ignore"},
    };
    for (const auto& [args, text] : cases) {
        const Result r = Cadcfg(args);
        EXPECT_EQ(r.exit, 0) << Describe(args);
        EXPECT_NE(r.out.find(text), std::string::npos) << Describe(args) << "\n" << r.out;
    }
}

TEST(Check, ReportsInEachFormatAndExitsByTheErrorsFound) {
    EXPECT_EQ(Cadcfg({"check"}).exit, 0);
    const std::vector<std::string> asJson{"--format", "json", "check"};
    const Result clean = Cadcfg(asJson);
    EXPECT_EQ(clean.exit, 0) << clean.out;
    const ordered_json cleanDocument = Parse(clean, asJson);
    EXPECT_EQ(cleanDocument["findings"], ordered_json::array());
    EXPECT_EQ(cleanDocument["summary"]["filesRead"], 11);
    const std::vector<std::string> asSarif{"check", "--format", "sarif"};
    EXPECT_EQ(Parse(Cadcfg(asSarif), asSarif)["version"], "2.1.0");

    const TempDir dir;
    CopySample(dir);
    std::filesystem::remove(dir.File("CADEntSubjectSet.xml"));
    const std::vector<std::string> broken{"--cfg", dir.path(), "--format", "json", "check"};
    const Result r = Cadcfg(broken);
    EXPECT_EQ(r.exit, 1);
    const ordered_json document = Parse(r, broken);
    const ordered_json& diagnostics = document["findings"];
    ASSERT_EQ(diagnostics.size(), 1u) << r.out;
    EXPECT_EQ(document["summary"]["errors"], 1);
    EXPECT_EQ(diagnostics[0]["rule"], "file-missing");
    EXPECT_EQ(Cadcfg({"--cfg", dir.path(), "check", "--ignore", "file-missing"}).exit, 0);

    const std::vector<std::string> rules{"--format", "json", "check", "--list-rules"};
    const ordered_json listed = Parse(Cadcfg(rules), rules);
    ASSERT_TRUE(listed.is_array());
    EXPECT_FALSE(listed.empty());
    EXPECT_TRUE(listed[0].contains("id"));
}

// The forms the sample does not use, in examples/variants: each read into a standard that the
// checker passes, and the layer file into exactly the records of the sample's own form.
TEST(Variants, TheOtherFormsReadIntoTheSameStandard) {
    const std::string variants = SourceDir() + "/examples/variants/";
    const std::vector<std::string> sample{"--format", "json", "dump", "layers"};
    const ordered_json sampleLayers = Parse(Cadcfg(sample), sample);
    const std::vector<std::string> sampleAttrsArgs{"--format", "json", "dump", "entity-attrs"};
    const ordered_json sampleAttrs = Parse(Cadcfg(sampleAttrsArgs), sampleAttrsArgs);

    const TempDir layersDir;
    CopySample(layersDir);
    std::filesystem::copy_file(variants + "CADLayerSet.xml", layersDir.File("CADLayerSet.xml"),
                               std::filesystem::copy_options::overwrite_existing);
    const std::vector<std::string> layers{"--cfg", layersDir.path(), "--format",
                                          "json",  "dump",           "layers"};
    EXPECT_EQ(Parse(Cadcfg(layers), layers), sampleLayers);
    EXPECT_EQ(Cadcfg({"--cfg", layersDir.path(), "check"}).exit, 0);

    const TempDir attrsDir;
    CopySample(attrsDir);
    std::filesystem::copy_file(variants + "CADEntAttrSet.xml", attrsDir.File("CADEntAttrSet.xml"),
                               std::filesystem::copy_options::overwrite_existing);
    const std::vector<std::string> attrs{"--cfg", attrsDir.path(), "--format",
                                         "json",  "dump",          "entity-attrs"};
    const ordered_json read = Parse(Cadcfg(attrs), attrs);
    ASSERT_EQ(read.size(), sampleAttrs.size());
    for (std::size_t s = 0; s < read.size(); ++s) {
        const auto& items = read[s]["AttrItems"];
        const auto& expected = sampleAttrs[s]["AttrItems"];
        ASSERT_EQ(items.size(), expected.size()) << read[s]["ID"];
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(items[i].dump());
            for (const char* same :
                 {"ID", "AttrName", "AttrType", "AttrLen", "DefaultValue", "IsMust", "IsOnly"})
                EXPECT_EQ(items[i][same], expected[i][same]) << same;
            // The attribute layout has one name and one flag for both fields of each pair.
            EXPECT_EQ(items[i]["AttrEName"], items[i]["AttrName"]);
            EXPECT_EQ(items[i]["IsNull"], items[i]["IsMust"]);
        }
    }
    EXPECT_EQ(Cadcfg({"--cfg", attrsDir.path(), "check"}).exit, 0);
}

// The tests of writing a standard: its format described, a new one, two compared, and the
// messages a CI job meets.

using cadxmlcfg::FileDescription;
using cadxmlcfg::LevelDescription;

const char* FormToken(cadxmlcfg::Form form) {
    switch (form) {
        case cadxmlcfg::Form::Attribute:
            return "attribute";
        case cadxmlcfg::Form::ChildElement:
            return "child-element";
        case cadxmlcfg::Form::BySwitch:
            return "by-switch";
    }
    return "";
}

// The levels of a file in the order describe gives them: the records, then each layout of the
// nested records.
std::vector<const LevelDescription*> LevelsOf(const FileDescription& file) {
    std::vector<const LevelDescription*> levels{file.record};
    for (const LevelDescription* nested : {file.record->nested, file.record->nestedWhenSwitched})
        if (nested && file.record->nesting != LevelDescription::Nesting::None)
            levels.push_back(nested);
    return levels;
}

// The described key of a level that fills field.
const ordered_json* DescribedKey(const ordered_json& level, const char* field) {
    for (const auto& key : level["keys"])
        for (const auto& f : key["fields"])
            if (f["field"] == field) return &key;
    return nullptr;
}

TEST(Describe, JsonGivesEveryKeyOfEveryLevelWithItsFormTypeLinksAndLookups) {
    const std::vector<std::string> args{"--format", "json", "describe"};
    const Result r = Cadcfg(args);
    ASSERT_EQ(r.exit, 0) << r.err;
    const ordered_json files = Parse(r, args)["files"];
    ASSERT_EQ(files.size(), cadxmlcfg::Descriptions().size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileDescription& file = *cadxmlcfg::Descriptions()[i];
        SCOPED_TRACE(file.name);
        const ordered_json& described = files[i];
        EXPECT_EQ(described["fileName"], file.fileName);
        EXPECT_EQ(described["root"], file.root);
        std::vector<ordered_json> levels{described["records"]};
        if (described["records"].contains("nested"))
            for (const auto& layout : described["records"]["nested"]["layouts"])
                levels.push_back(layout);
        const std::vector<const LevelDescription*> expected = LevelsOf(file);
        ASSERT_EQ(levels.size(), expected.size());
        for (std::size_t l = 0; l < levels.size(); ++l) {
            const bool nested = l > 0;
            const std::size_t rules = levels[l].contains("rules") ? levels[l]["rules"].size() : 0;
            EXPECT_EQ(rules, expected[l]->rules.size()) << expected[l]->type;
            for (std::size_t k = 0; k < rules; ++k)
                EXPECT_EQ(levels[l]["rules"][k]["statement"], expected[l]->rules[k].statement);
            for (const cadxmlcfg::FieldDescription& f : expected[l]->fields) {
                SCOPED_TRACE(std::string(expected[l]->type) + "::" + f.name);
                const ordered_json* key = DescribedKey(levels[l], f.name);
                ASSERT_NE(key, nullptr);
                EXPECT_EQ((*key)["key"], f.key);
                EXPECT_EQ((*key)["form"], FormToken(f.form));
                if (f.values) {
                    const auto& values = (*key)["values"];
                    EXPECT_EQ(values["what"], f.values->what);
                    ASSERT_EQ(values["terms"].size(), f.values->terms.size());
                    for (std::size_t t = 0; t < f.values->terms.size(); ++t)
                        EXPECT_EQ(values["terms"][t]["value"], f.values->terms[t].value);
                    EXPECT_EQ(values["open"], f.values->open);
                } else {
                    EXPECT_FALSE(key->contains("values"));
                }
                for (const cadxmlcfg::LinkDescription& link : file.links) {
                    if (link.nested != nested || std::strcmp(link.field, f.name) != 0) continue;
                    const auto& to = (*key)["linksTo"];
                    EXPECT_TRUE(std::any_of(
                        to.begin(), to.end(),
                        [&](const ordered_json& t) {
                            return t["file"] == link.target && t["field"] == link.targetField &&
                                   t["compare"] == (link.compare == cadxmlcfg::Compare::IgnoreCase
                                                        ? "ignore-case"
                                                        : "exact");
                        }))
                        << "link to " << link.target;
                }
                for (const cadxmlcfg::LookupDescription& lookup : file.lookups) {
                    if (lookup.nested != nested || std::strcmp(lookup.field, f.name) != 0) continue;
                    const auto& lookups = (*key)["lookups"];
                    EXPECT_TRUE(std::any_of(lookups.begin(), lookups.end(), [&](const auto& d) {
                        return d["getter"] == lookup.getter &&
                               d["match"] ==
                                   (lookup.match == cadxmlcfg::Match::Last ? "last" : "first") &&
                               d["compare"] == (lookup.compare == cadxmlcfg::Compare::IgnoreCase
                                                    ? "ignore-case"
                                                    : "exact");
                    })) << lookup.getter;
                }
            }
        }
    }
}

TEST(Describe, TextNamesEveryKeyWithItsFormUnderItsFile) {
    const Result r = Cadcfg({"describe"}, {{"COLUMNS", "10000"}});
    ASSERT_EQ(r.exit, 0) << r.err;
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        SCOPED_TRACE(file->name);
        const std::size_t begin = r.out.find(std::string("\n") + file->fileName + "  ");
        ASSERT_NE(begin, std::string::npos);
        const std::size_t end = r.out.find("\n\n", begin + 1);
        const std::string section = r.out.substr(begin, end - begin);
        EXPECT_NE(section.find(std::string("<") + file->root + ">"), std::string::npos);
        for (const LevelDescription* level : LevelsOf(*file)) {
            for (const cadxmlcfg::FieldDescription& f : level->fields) {
                const char* words = f.form == cadxmlcfg::Form::Attribute      ? "attribute"
                                    : f.form == cadxmlcfg::Form::ChildElement ? "child element"
                                                                              : "by the switch";
                EXPECT_NE(section.find(std::string("\n    ") + f.key + "  " + words),
                          std::string::npos)
                    << f.key;
            }
        }
    }

    // One file alone, and a name that is none.
    const Result one = Cadcfg({"describe", "GISLayerDef.xml"});
    EXPECT_EQ(one.exit, 0);
    EXPECT_EQ(one.out.rfind("GISLayerDef.xml  gis-layers", 0), 0u) << one.out;
    EXPECT_EQ(one.out.find("CADLayerSet.xml  "), std::string::npos);
    const Result none = Cadcfg({"describe", "nosuch"});
    EXPECT_EQ(none.exit, 2);
    EXPECT_NE(none.err.find("cad-to-gis"), std::string::npos) << none.err;
}

TEST(Describe, TheCommittedFormatPageIsWhatTheToolWrites) {
    const Result r = Cadcfg({"--format", "markdown", "describe"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_TRUE(r.out == ReadFile(SourceDir() + "/docs/format.md"))
        << "docs/format.md is stale; write it again with\n"
           "  build/dev/bin/cadcfg describe --format markdown > docs/format.md";
    const Result elsewhere = Cadcfg({"--format", "markdown", "status"});
    EXPECT_EQ(elsewhere.exit, 2);
    EXPECT_NE(elsewhere.err.find("describe"), std::string::npos) << elsewhere.err;
}

// The values of a field in every record of a dump (or of every nested record), case folded
// when the comparison ignores letter case.
std::set<std::string> ValuesIn(const ordered_json& records, bool nested, const char* nestedField,
                               const char* field, bool fold) {
    std::set<std::string> values;
    const auto add = [&](const ordered_json& record) {
        const ordered_json& value = record.is_string() ? record : record[field];
        if (!value.is_string()) return;
        values.insert(fold ? Upper(value.get<std::string>()) : value.get<std::string>());
    };
    for (const auto& record : records) {
        if (!nested) {
            add(record);
        } else {
            for (const auto& item : record[nestedField]) add(item);
        }
    }
    return values;
}

TEST(New, WritesAStandardThatLoadsPassesTheStrictCheckAndWhoseLinksFindTheirRecords) {
    const TempDir base;
    const std::string dir = base.File("standard/v1");  // made with its parent
    const Result made = Cadcfg({"new", dir});
    ASSERT_EQ(made.exit, 0) << made.err;

    const std::vector<std::string> status{"--cfg", dir, "--format", "json", "status"};
    const Result loaded = Cadcfg(status);
    EXPECT_EQ(loaded.exit, 0) << loaded.err;
    for (const auto& row : Parse(loaded, status)) {
        EXPECT_EQ(row["state"], "loaded") << row.dump();
        EXPECT_GE(row["records"], 1) << row.dump();
    }
    const Result check = Cadcfg({"--cfg", dir, "check", "--strict"});
    EXPECT_EQ(check.exit, 0) << check.out << check.err;

    std::map<std::string, ordered_json> dumps;
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        const std::vector<std::string> args{"--cfg", dir, "--format", "json", "dump", file->name};
        dumps[file->name] = Parse(Cadcfg(args), args);
        // Written in the form the switch selects when absent, with a comment on the file.
        const std::string text = ReadFile(dir + "/" + file->fileName);
        EXPECT_NE(text.find(std::string("<") + file->root + ">"), std::string::npos) << text;
        EXPECT_LT(text.find("<!-- "), text.find(std::string("<") + file->root + ">"));
    }
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        for (const cadxmlcfg::LinkDescription& link : file->links) {
            SCOPED_TRACE(std::string(file->name) + "." + link.field + " -> " + link.target);
            const FileDescription* target = cadxmlcfg::FindDescription(link.target);
            ASSERT_NE(target, nullptr);
            const bool fold = link.compare == cadxmlcfg::Compare::IgnoreCase;
            const std::set<std::string> named = ValuesIn(
                dumps[file->name], link.nested, file->record->nestedField, link.field, fold);
            const std::set<std::string> there =
                ValuesIn(dumps[target->name], link.targetNested, target->record->nestedField,
                         link.targetField, fold);
            EXPECT_FALSE(named.empty());
            for (const std::string& value : named) EXPECT_EQ(there.count(value), 1u) << value;
        }
    }
}

TEST(New, WritesNothingWhereAFileOfAStandardIsAlready) {
    const TempDir dir;
    const std::string mine = "<CADLogicSet.Root/>\n";
    dir.Write("CADLogicSet.xml", mine);
    dir.Write("notes.txt", "kept\n");
    const Result r = Cadcfg({"new", dir.path()});
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("CADLogicSet.xml"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("CADLayerSet.xml"), std::string::npos) << r.err;
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"CADLogicSet.xml", "notes.txt"}));
    EXPECT_EQ(ReadFile(dir.File("CADLogicSet.xml")), mine);

    const std::vector<std::string> onFile{"--format", "json", "new", dir.File("notes.txt")};
    const Result file = Cadcfg(onFile);
    EXPECT_EQ(file.exit, 2);
    EXPECT_TRUE(Parse(file, onFile).contains("error"));
    EXPECT_EQ(ReadFile(dir.File("notes.txt")), "kept\n");
}

TEST(Check, StrictFailsOnWarnings) {
    const TempDir dir;
    CopySample(dir);
    std::string layers = ReadFile(dir.File("CADLayerSet.xml"));
    layers.replace(layers.find("Color=\"1\""), 9, "Color=\"red\"");  // read as 0
    dir.Write("CADLayerSet.xml", layers);
    const Result plain = Cadcfg({"--cfg", dir.path(), "check"});
    EXPECT_EQ(plain.exit, 0) << plain.out;
    EXPECT_NE(plain.out.find("warning"), std::string::npos) << plain.out;
    EXPECT_EQ(Cadcfg({"--cfg", dir.path(), "check", "--strict"}).exit, 1);
    EXPECT_EQ(Cadcfg({"check", "--strict"}).exit, 0);  // the sample has no warning
}

TEST(Diff, ExitsByWhetherTheStandardsDiffer) {
    const TempDir same, changed;
    CopySample(same);
    CopySample(changed);
    std::string layers = ReadFile(changed.File("CADLayerSet.xml"));
    layers.replace(layers.find("Color=\"1\""), 9, "Color=\"3\"");
    changed.Write("CADLayerSet.xml", layers);
    struct Case {
        std::string older, newer;
        int exit;
    };
    const std::vector<Case> cases = {
        {SampleDir(), same.path(), 0},
        {SampleDir(), changed.path(), 1},
        {SampleDir(), same.File("no-such-dir"), 2},
        {same.File("CADLayerSet.xml"), same.path(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.older + " " + c.newer);
        const Result text = Cadcfg({"diff", c.older, c.newer});
        EXPECT_EQ(text.exit, c.exit) << text.err;
        EXPECT_EQ(text.err.empty(), c.exit != 2) << text.err;
        const std::vector<std::string> args{"--format", "json", "diff", c.older, c.newer};
        const Result json = Cadcfg(args);
        EXPECT_EQ(json.exit, c.exit);
        const ordered_json document = Parse(json, args);
        EXPECT_EQ(document.contains("error"), c.exit == 2) << json.out;
    }
    const Result changes = Cadcfg({"diff", SampleDir(), changed.path()});
    EXPECT_NE(changes.out.find("KZD"), std::string::npos) << changes.out;
}

TEST(Directory, CfgOnAFileSaysItIsAFile) {
    const std::string file = SampleDir() + "/CADLayerSet.xml";
    const Result r = Cadcfg({"--cfg", file, "status"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("is a file, not a directory"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("no such directory"), std::string::npos) << r.err;
}

TEST(Directory, NoStandardFoundNamesTheRealDirectoryAndHowToPointAtAnother) {
    const TempDir base;
    std::filesystem::create_directories(base.File("empty"));
    std::filesystem::create_directory_symlink(base.File("empty"), base.File("link"));
    const std::string real = std::filesystem::canonical(base.File("empty")).string();
    const std::string missing = std::filesystem::weakly_canonical(base.File("missing")).string();
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string named;  // the directory the message names
    };
    const std::vector<Case> cases = {
        {{"--cfg", base.File("link"), "status"}, {}, real},
        {{"list", "layers"}, {{"CADXMLCFG_DIR", base.File("link")}}, real},
        {{"check"}, {{"CADXMLCFG_DIR", base.File("empty/../missing")}}, missing},
        {{"--cfg", base.File("empty/../missing"), "status"}, {}, missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.args));
        const Result r = Cadcfg(c.args, c.env);
        EXPECT_EQ(r.exit, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        std::string said = r.err;  // apart from the arguments, as given
        for (const std::string& arg : c.args)
            for (std::size_t at; (at = said.find(arg)) != std::string::npos;)
                said.erase(at, arg.size());
        EXPECT_EQ(said.find("/../"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--cfg DIR"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("CADXMLCFG_DIR"), std::string::npos) << r.err;
    }
}

// The lines of a help text longer than width that could have been broken (a word alone on its
// line may be longer).
std::vector<std::string> LinesOver(const std::string& text, std::size_t width) {
    std::vector<std::string> over;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::size_t characters = 0;
        for (const char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        const std::size_t start = line.find_first_not_of(' ');
        const bool oneWord =
            start == std::string::npos || line.find(' ', start) == std::string::npos;
        if (characters > width && !oneWord) over.push_back(line);
    }
    return over;
}

TEST(Usage, HelpWrapsAtTheWidthOfTheOutput) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"list", "--help"},
                                                 {"query", "--help"},
                                                 {"describe", "--help"}}) {
        SCOPED_TRACE(Describe(args));
        const Result narrow = Cadcfg(args, {{"COLUMNS", "50"}});
        EXPECT_EQ(narrow.exit, 0);
        EXPECT_EQ(LinesOver(narrow.out, 50), std::vector<std::string>()) << narrow.out;
        // Without a terminal or COLUMNS: 80.
        const Result plain = Cadcfg(args);
        EXPECT_EQ(LinesOver(plain.out, 80), std::vector<std::string>()) << plain.out;
    }
    EXPECT_NE(LinesOver(Cadcfg({"--help"}, {{"COLUMNS", "200"}}).out, 80),
              std::vector<std::string>());
}

TEST(Usage, MessagesNameOnlyCommandsThatExist) {
    const Result help = Cadcfg({"--help"});
    std::set<std::string> commands;
    std::istringstream lines(help.out.substr(help.out.find("Subcommands:")));
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 2 && line[0] == ' ' && line[1] == ' ' && line[2] != ' ')
            commands.insert(line.substr(2, line.find(' ', 2) - 2));
    ASSERT_TRUE(commands.count("describe") && commands.count("new") && commands.count("diff"));

    const TempDir dir, one;
    one.Write("CADLogicSet.xml", "<CADLogicSet.Root/>");
    const std::vector<std::vector<std::string>> runs = {
        {"--cfg", dir.path(), "status"},
        {"--cfg", one.path(), "status"},
        {"--cfg", one.path(), "list", "layers"},
        {"--cfg", dir.File("none"), "check"},
        {"show", "checks", "geometry"},
        {"query", "getEntityLayerByCode", "999999"},
        {"query", "nosuch"},
        {"list", "nosuch"},
        {"new", one.path()},
        {"diff", dir.path(), dir.File("none")},
        {"check", "--ignore", "nosuch"},
        {"--format", "sarif", "status"},
        {"--format", "markdown", "list", "layers"},
        {"nosuch"},
    };
    for (const std::vector<std::string>& args : runs) {
        const Result r = Cadcfg(args);
        SCOPED_TRACE(Describe(args) + "\n" + r.err);
        EXPECT_NE(r.exit, 0);
        for (std::size_t at = r.err.find("`cadcfg "); at != std::string::npos;
             at = r.err.find("`cadcfg ", at + 1)) {
            std::istringstream words(r.err.substr(at + 8, r.err.find('`', at + 1) - at - 8));
            std::string word;
            while (words >> word && word.rfind("--", 0) == 0)
                if (word == "--cfg" || word == "--format") words >> word;  // and its value
            if (word.empty() || word.rfind("--", 0) == 0) continue;        // `cadcfg --help`
            EXPECT_EQ(commands.count(word), 1u) << "`cadcfg " << word;
        }
    }
}

}  // namespace

namespace {

// A check that cannot start (no standard there, a rule that does not exist) still writes a SARIF
// log, so a CI reader learns why from the log itself.
TEST(Check, SarifIsWrittenWhenTheRunCannotStart) {
    const TempDir empty;
    const std::vector<std::vector<std::string>> runs = {
        {"--cfg", empty.path(), "--format", "sarif", "check"},
        {"--format", "sarif", "check", "--ignore", "no-such-rule"},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(Describe(args));
        const Result r = Cadcfg(args);
        EXPECT_EQ(r.exit, 2);
        const json log = json::parse(r.out);
        const json& invocation = log.at("runs").at(0).at("invocations").at(0);
        EXPECT_FALSE(invocation.at("executionSuccessful").get<bool>());
        EXPECT_FALSE(invocation.at("toolExecutionNotifications").empty()) << r.out;
    }
}

}  // namespace

namespace {

// `report -o FILE` writes over an earlier page of its own, over anything else only with
// --overwrite, and never as a file of the standard.
TEST(Report, WritesOverAnEarlierPageOnlyUnlessTold) {
    const std::string mine = "<html><body>my own page</body></html>\n";
    const struct {
        const char* what;
        std::string file, content;  // content empty: no such file before
        bool overwrite;
        std::string refusal;  // empty: the page is written
    } cases[] = {
        {"a new file", "report.html", "", false, ""},
        {"an earlier page", "report.html", "earlier", false, ""},
        {"a page of someone else's", "mine.html", mine, false, "--overwrite"},
        {"a page of someone else's, with --overwrite", "mine.html", mine, true, ""},
        {"a file of the standard", "CADLayerSet.xml", "standard", true, "a file of the standard"},
        {"a new file named as one of the standard", "gislayerdef.XML", "", false,
         "a file of the standard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        CopySample(dir);
        std::string before;
        if (c.content == "earlier") {
            ASSERT_EQ(
                Cadcfg({"--cfg", dir.path(), "report", "--no-check", "-o", dir.File(c.file)}).exit,
                0);
            before = ReadFile(dir.File(c.file));
        } else if (!c.content.empty()) {
            dir.Write(c.file, c.content);
            before = c.content;
        }
        std::vector<std::string> args{"--cfg",      dir.path(), "report",
                                      "--no-check", "-o",       dir.File(c.file)};
        if (c.overwrite) args.push_back("--overwrite");
        const Result r = Cadcfg(args);
        if (c.refusal.empty()) {
            EXPECT_EQ(r.exit, 0) << r.err;
            EXPECT_NE(ReadFile(dir.File(c.file)).find("<meta name=\"generator\""),
                      std::string::npos);
        } else {
            EXPECT_EQ(r.exit, 2);
            EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
            EXPECT_EQ(ReadFile(dir.File(c.file)), before);
            EXPECT_EQ(std::filesystem::exists(dir.File(c.file)), !before.empty());
        }
    }
}

}  // namespace
