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
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cadxmlcfg/core/Description.h>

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

}  // namespace
