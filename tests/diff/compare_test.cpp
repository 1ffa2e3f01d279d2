// Compare on pairs of small standards: what each kind of edit shows as, and every field of every
// description reaching the comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cadxmlcfg/tools/Diff.h>
#include "Fixtures.h"

using cadxmlcfg::Conversion;
using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::Form;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::tools::diff::RecordChange;
using cadxmlcfg::tools::diff::StandardDiff;
using diff_testing::Files;
using diff_testing::With;
using testing_support::TempDir;

namespace {

StandardDiff CompareFiles(const Files& older, const Files& newer) {
    TempDir a, b;
    diff_testing::Write(a, older);
    diff_testing::Write(b, newer);
    cadxmlcfg::Standard olderStandard{CComString(a.path())}, newerStandard{CComString(b.path())};
    return cadxmlcfg::tools::diff::Compare(olderStandard, newerStandard);
}

/// One line per difference: "FILE loaded: no -> yes", "FILE + KEY@line", "FILE - KEY@line",
/// "FILE ~ KEY@oldLine/newLine Field: before -> after" (one line per field) and
/// "query KEY: before -> after".
std::string Summary(const StandardDiff& d) {
    std::string out;
    auto line = [&out](const std::string& text) { out += (out.empty() ? "" : "\n") + text; };
    for (const auto& f : d.files) {
        const std::string file = f.file->fileName;
        if (f.oldLoaded != f.newLoaded)
            line(file + " loaded: " + (f.oldLoaded ? "yes" : "no") + " -> " +
                 (f.newLoaded ? "yes" : "no"));
        for (const RecordChange& c : f.changes) {
            if (c.kind == RecordChange::Kind::Added)
                line(file + " + " + c.key + "@" + std::to_string(c.newLine));
            else if (c.kind == RecordChange::Kind::Removed)
                line(file + " - " + c.key + "@" + std::to_string(c.oldLine));
            for (const auto& fc : c.fields)
                line(file + " ~ " + c.key + "@" + std::to_string(c.oldLine) + "/" +
                     std::to_string(c.newLine) + " " + fc.field + ": " + fc.before + " -> " +
                     fc.after);
        }
    }
    for (const auto& q : d.queries)
        line(q.query + " " + q.key + ": " + (q.before.empty() ? "(nothing)" : q.before) + " -> " +
             (q.after.empty() ? "(nothing)" : q.after));
    return out;
}

struct PairCase {
    const char* name;
    Files older;
    Files newer;
    std::string expected;  ///< the Summary; empty when the standards are equal
};

TEST(Compare, PairsOfStandards) {
    using namespace diff_testing;
    const std::string sxss = Layer("SXSS", "Water", "5");
    const std::vector<PairCase> cases{
        {"equal", Base(), Base(), ""},
        {"a record added", Base(), With({{"CADLayerSet.xml", Layers({sxss})}}),
         "CADLayerSet.xml + SXSS@5"},
        {"a record removed", With({{"CADLayerSet.xml", Layers({sxss})}}), Base(),
         "CADLayerSet.xml - SXSS@5"},
        {"a field changed", Base(), With({{"CADLayerSet.xml", Layers({}, "3")}}),
         "CADLayerSet.xml ~ JMD@3/3 Color: 7 -> 3"},
        {"records of one key matched in file order",
         With({{"CADLayerSet.xml", Layers({Layer("KZD", "Control", "1")})}}),
         With({{"CADLayerSet.xml", Layers({Layer("KZD", "Control", "2")})}}),
         "CADLayerSet.xml ~ KZD@5/5 Color: 1 -> 2"},
        {"nested entries changed around one that is not",
         With({{"CADLayerToEntSet.xml", LayerEntities({"310101", "310102", "310103"})}}),
         With({{"CADLayerToEntSet.xml", LayerEntities({"110101", "310102", "310104"})}}),
         "CADLayerToEntSet.xml ~ JMD@2/2 EntItems: 3 entries; #1 (line 2) EntId=310101; #3 "
         "(line 2) EntId=310103 -> 3 entries, 2 changed; #1 (line 2) EntId=110101; #3 (line 2) "
         "EntId=310104\n"
         "getEntityTypeByLayer JMD: 1 entity type: 310101 House -> 1 entity type: 110101 Point"},
        {"a nested entry put in front: the others are not shifted", Base(),
         With({{"CADLayerToEntSet.xml", LayerEntities({"310100", "310101", "310102"})}}),
         "CADLayerToEntSet.xml ~ JMD@2/2 EntItems: 2 entries -> 3 entries, 1 added; #1 (line 2) "
         "EntId=310100, SelectKey=0"},
        {"a nested entry taken out",
         With({{"CADLayerToEntSet.xml", LayerEntities({"310101", "310100", "310102"})}}), Base(),
         "CADLayerToEntSet.xml ~ JMD@2/2 EntItems: 3 entries; #2 (line 2) EntId=310100, "
         "SelectKey=0 -> 2 entries, 1 removed"},
        {"key in other letter case under an exact lookup: removed and added", Base(),
         With({{"CADEntSubjectSet.xml", Subjects("settlement")}}),
         "CADEntSubjectSet.xml - Settlement@2\nCADEntSubjectSet.xml + settlement@2"},
        {"key in other letter case under a case-ignoring lookup: a changed field", Base(),
         With({{"CADLayerSet.xml", File("CADLayerSet.Root", {Layer("KZD", "Control", "1"),
                                                             Layer("JMD", "Buildings", "7"),
                                                             Layer("jtss", "Roads", "3")})}}),
         "CADLayerSet.xml ~ jtss@4/4 LayerID: JTSS -> jtss"},
        {"a file missing on one side", With({{"GISAttDef.xml", ""}}), Base(),
         "GISAttDef.xml loaded: no -> yes\nGISAttDef.xml + RESA_ATT@2\n"
         "getGisLayerAttrDef RESA: (nothing) -> 2 fields: GB, NAME"},
        {"an entity moved to another layer", Base(), With({{"CADEntSet.xml", Entities("JTSS")}}),
         "CADEntSet.xml ~ 310101@3/3 LayerID: JMD -> JTSS\n"
         "getEntityLayerByCode 310101: layer Buildings -> layer Roads"},
        {"an entity mapped to another GIS layer", Base(),
         With({{"CADtoGISDef.xml", Mapping("RESB")}}),
         "CADtoGISDef.xml ~ 310101@2/2 GISLayerCode: RESA -> RESB\n"
         "getCADToGISLayerItem 310101: GIS layer RESA (Buildings) -> GIS layer RESB (no such GIS "
         "layer)"},
        {"a GIS field filled from another CAD attribute", Base(),
         With({{"CADtoGISDef.xml", Mapping("RESA", "DM")}}),
         "CADtoGISDef.xml ~ 310101@2/2 Attributes: 1 entry; #1 (line 2) GISAttCode=GB: "
         "CADAttCode=CODE -> 1 entry, 1 changed; #1 (line 2) GISAttCode=GB: CADAttCode=DM\n"
         "getEntityGISAttrMap 310101: 1 attribute pair: CODE->GB -> 1 attribute pair: DM->GB"},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StandardDiff d = CompareFiles(c.older, c.newer);
        EXPECT_EQ(Summary(d), c.expected);
        EXPECT_EQ(d.Equal(), c.expected.empty());
        ASSERT_EQ(d.files.size(), cadxmlcfg::Descriptions().size());
        for (std::size_t i = 0; i < d.files.size(); ++i)
            EXPECT_EQ(d.files[i].file, cadxmlcfg::Descriptions()[i]);
    }
}

TEST(Compare, FileLoadedOnOneSideSaysWhyAndDiffersEvenEmpty) {
    using namespace diff_testing;
    const StandardDiff d = CompareFiles(With({{"CADLogicSet.xml", "<CADLogicSet.Root>"}}),
                                        With({{"CADLogicSet.xml", File("CADLogicSet.Root", {})}}));
    const auto& all = cadxmlcfg::Descriptions();
    const auto at = std::find(all.begin(), all.end(), cadxmlcfg::FindDescription("logic"));
    const auto& logic = d.files[static_cast<std::size_t>(at - all.begin())];
    EXPECT_FALSE(logic.oldLoaded);
    EXPECT_TRUE(logic.newLoaded);
    EXPECT_FALSE(logic.oldMessage.empty());
    EXPECT_TRUE(logic.newMessage.empty());
    EXPECT_TRUE(logic.changes.empty());
    EXPECT_FALSE(d.Equal());
}

// Every field of every description, at the record level and among the nested records and in
// each state of the file's switch, reaches the comparison: files written from the
// descriptions differing in the one key, and nothing else.

struct Values {
    const char* older;
    const char* newer;
    const char* spelled;  ///< the newer value as the comparison spells it
};

Values ValuesFor(Conversion c) {
    switch (c) {
        case Conversion::Text:
            return {"a", "b", "b"};
        case Conversion::Integer:
            return {"1", "2", "2"};
        case Conversion::Double:
            return {"1.5", "2.5", "2.5"};
        case Conversion::Flag:
            return {"true", "false", "0"};
        case Conversion::BarList:
            break;
    }
    return {"a|b", "a|c", "a|c"};
}

/// The element of one record of level: every key written once, with its older value, except
/// changed with its newer one, and the file's key field always "K".
std::string Element(const char* tag, const LevelDescription& level, bool switchOn,
                    const std::string& changed, const FieldDescription* keyField,
                    const std::string& inner = "") {
    std::string attributes, children;
    std::set<std::string> written;
    for (const FieldDescription& f : level.fields) {
        if (!written.insert(f.key).second) continue;
        const Values v = ValuesFor(f.conversion);
        const std::string value = &f == keyField ? "K" : changed == f.key ? v.newer : v.older;
        const Form form =
            f.form == Form::BySwitch ? (switchOn ? Form::Attribute : Form::ChildElement) : f.form;
        if (form == Form::Attribute)
            attributes += std::string(" ") + f.key + "=\"" + value + "\"";
        else
            children += diff_testing::Tag(f.key, value);
    }
    return std::string("<") + tag + attributes + ">" + children + inner + "</" + tag + ">";
}

struct Written {
    std::string recordKey;  ///< the key of the record level written with its newer value
    std::string nestedKey;  ///< the same among the nested record's keys
};

/// The field of the file's first find-one lookup among its records.
const FieldDescription* KeyField(const FileDescription& file) {
    for (const auto& lookup : file.lookups)
        if (lookup.kind == cadxmlcfg::LookupDescription::Kind::FindOne && !lookup.nested)
            return file.record->Field(lookup.field);
    return nullptr;
}

std::string FileOf(const FileDescription& file, bool switchOn, const Written& w) {
    const LevelDescription& record = *file.record;
    const FieldDescription* keyField = KeyField(file);
    std::string inner;
    if (const LevelDescription* nested =
            switchOn && file.switchKind == FileDescription::Switch::Layout
                ? record.nestedWhenSwitched
                : record.nested) {
        inner = Element("N", *nested, switchOn, w.nestedKey, nullptr);
        if (record.nesting == LevelDescription::Nesting::Container)
            inner = diff_testing::Tag(record.container, inner);
    }
    return std::string("<") + file.root + (switchOn ? " IsAttr=\"true\">" : ">") +
           Element("R", record, switchOn, w.recordKey, keyField, inner) + "</" + file.root + ">";
}

/// The one change of a comparison of the file written both ways, or a failure.
const RecordChange* OnlyChange(const StandardDiff& d, const FileDescription& file) {
    for (const auto& f : d.files) {
        if (f.file != &file) {
            EXPECT_TRUE(f.changes.empty()) << f.file->fileName;
            continue;
        }
        EXPECT_TRUE(f.oldLoaded && f.newLoaded);
        EXPECT_EQ(f.changes.size(), 1u);
        if (f.changes.size() != 1) return nullptr;
        EXPECT_EQ(f.changes[0].kind, RecordChange::Kind::Changed);
        EXPECT_EQ(f.changes[0].key, "K");
        return &f.changes[0];
    }
    return nullptr;
}

std::vector<std::string> Keys(const LevelDescription& level) {
    std::vector<std::string> keys;
    for (const FieldDescription& f : level.fields)
        if (std::find(keys.begin(), keys.end(), f.key) == keys.end()) keys.push_back(f.key);
    return keys;
}

TEST(Compare, EveryFieldOfEveryDescription) {
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        for (bool switchOn : {false, true}) {
            if (switchOn && file->switchKind == FileDescription::Switch::None) continue;
            SCOPED_TRACE(std::string(file->fileName) + (switchOn ? " switched" : ""));
            const auto compare = [&](const Written& w) {
                return CompareFiles({{file->fileName, FileOf(*file, switchOn, {})}},
                                    {{file->fileName, FileOf(*file, switchOn, w)}});
            };
            EXPECT_TRUE(compare({}).Equal());

            const LevelDescription& record = *file->record;
            for (const std::string& key : Keys(record)) {
                if (KeyField(*file) && key == KeyField(*file)->key) continue;  // always "K"
                SCOPED_TRACE(key);
                const StandardDiff d = compare({key, ""});
                const RecordChange* change = OnlyChange(d, *file);
                if (!change) continue;
                std::vector<std::string> expected, got;
                for (const FieldDescription& f : record.fields)
                    if (key == f.key) expected.push_back(f.name);
                for (const auto& fc : change->fields) got.push_back(fc.field);
                EXPECT_EQ(got, expected);
            }

            const LevelDescription* nested =
                switchOn && file->switchKind == FileDescription::Switch::Layout
                    ? record.nestedWhenSwitched
                    : record.nested;
            if (!nested) continue;
            for (const std::string& key : Keys(*nested)) {
                SCOPED_TRACE("nested " + key);
                const StandardDiff d = compare({"", key});
                const RecordChange* change = OnlyChange(d, *file);
                if (!change) continue;
                ASSERT_EQ(change->fields.size(), 1u);
                EXPECT_EQ(change->fields[0].field, record.nestedField);
                EXPECT_EQ(change->fields[0].before.rfind("1 entry; #1 ", 0), 0u)
                    << change->fields[0].before;
                const std::string& after = change->fields[0].after;
                EXPECT_EQ(after.rfind("1 entry, 1 changed; #1 ", 0), 0u) << after;
                for (const FieldDescription& f : nested->fields) {
                    if (key != f.key) continue;
                    const std::string spelled =
                        std::string(f.name) + "=" + ValuesFor(f.conversion).spelled;
                    EXPECT_NE(after.find(spelled), std::string::npos) << spelled << " in " << after;
                }
            }
        }
    }
}

}  // namespace
