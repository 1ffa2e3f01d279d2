// What the eleven definition classes share: what an unloaded or empty definition answers, which
// documents they refuse, that a loaded one never changes, and what copies take. Every getter of
// every class is asked.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/RecordPrint.h"
#include "support/TempDir.h"

namespace {

using testing_support::Show;
using testing_support::ShowEach;
using List = testing_support::StringList;

// One getter, asked with a key; its answer is the return value and the out-parameter as text.
template <class Def>
struct Getter {
    // The names go into each line that Answers and Expected build, so a failed comparison shows
    // which getter gave the wrong answer.
    std::string name;
    // Listings take the key as well and ignore it. One signature lets Answers run through a
    // class's getters in a single loop.
    std::function<std::string(const Def&, const CComString&)> ask;
    std::string unloaded;  // what it answers before any load
    std::string empty;     // what it answers once loaded from a document without records
};

// The return code comes first, then one space, then the text: Answer(1, "[]") gives "1 []".
// ExpectTheRecord reads the first two characters of this form, so the order and the space have to
// stay.
std::string Answer(int rc, const std::string& out) { return std::to_string(rc) + " " + out; }

// A find-one getter: a miss answers 0 and leaves the out-record as it was.
template <class Def, class Record>
Getter<Def> FindOne(const char* name, int (Def::*get)(const CComString&, Record&) const,
                    const Record& before) {
    // A miss looks the same before a load and after loading an empty document: code 0 and the
    // caller's record unchanged. One string therefore serves as both expected answers.
    const std::string miss = Answer(0, Show(before));
    return {name,
            [=](const Def& d, const CComString& key) {
                // Each call starts from a new copy of the prepared record, so whatever one lookup
                // writes cannot reach the next. The lambda captures by value and stays usable
                // after FindOne has returned.
                Record out = before;
                const int rc = (d.*get)(key, out);
                return Answer(rc, Show(out));
            },
            miss, miss};
}

// A listing: once loaded it answers 1 and empties the list first, or, for a listing that adds to
// what the caller's list holds, keeps it.
template <class Def>
Getter<Def> Listing(const char* name, int (Def::*get)(List&) const, bool keeps = false) {
    // The list starts with one entry so that "left alone" and "emptied" give different text. With
    // an empty list the unloaded and the loaded case would differ in the return code alone.
    const List before{"before"};
    return {name,
            [=](const Def& d, const CComString&) {
                // The copy is made per call; a listing that adds to the caller's list would
                // otherwise pile up entries from one call to the next.
                List out = before;
                const int rc = (d.*get)(out);
                return Answer(rc, Show(out));
            },
            Answer(0, Show(before)), Answer(1, keeps ? Show(before) : "[]")};
}

// A structure per class: its document element, one record whose key is "K" (found by the first
// getter), a record that is not all default values to fill the out-parameters with, and every
// getter.

struct LayerDefs {
    using Def = CLayerDef;
    static constexpr const char* kName = "CLayerDef";
    static constexpr const char* kRoot = "CADLayerSet.Root";
    // The record sets the ID and nothing else, so "K" is found by layer ID, through the getter
    // that stands first in the list below.
    static constexpr const char* kRecord = "<Layer><LayerID>K</LayerID></Layer>";
    // The order matters: ExpectTheRecord takes the front entry and expects it to find "K". New
    // getters belong after it. The list is built anew on each call, so tests share no getter
    // state.
    static std::vector<Getter<Def>> Getters() {
        Def::LayerItem before;
        // This differs from "K", so a lookup that hits replaces it and a lookup that misses leaves
        // it to be seen.
        before.LayerID = "untouched";
        before.EntType = {"kept"};
        const List kept{"before"};
        return {
            FindOne("getLayerItem", &Def::getLayerItem, before),
            FindOne("getLayerItemByName", &Def::getLayerItemByName, before),
            {"getLayerName",
             [](const Def& d, const CComString& key) {
                 // This getter returns its text directly and has no return code. The quotes make
                 // an empty name visible as '' in a failure message, and '' is expected both
                 // before a load and from an empty document.
                 return "'" + d.getLayerName(key).str() + "'";
             },
             "''", "''"},
            Listing("getAllLayerID", &Def::getAllLayerID),
            Listing("getAllLayerGroup", &Def::getAllLayerGroup),
            {"getLayerByGroup",
             [=](const Def& d, const CComString& key) {
                 // A group lookup fills a list but is asked with a key, so it does not fit Listing
                 // and is written out here. It acts like a listing all the same: unloaded it
                 // answers 0 and keeps "before", loaded it answers 1 and empties the list even
                 // when no layer belongs to the group.
                 List out = kept;
                 const int rc = d.getLayerByGroup(key, out);
                 return Answer(rc, Show(out));
             },
             Answer(0, Show(kept)), Answer(1, "[]")},
        };
    }
};

struct EntDefs {
    using Def = CEntDef;
    static constexpr const char* kName = "CEntDef";
    static constexpr const char* kRoot = "CADEntSet.Root";
    // The one child element is Code, which is why the lookup by code leads the list of getters
    // below.
    static constexpr const char* kRecord = "<Ent><Code>K</Code></Ent>";
    static std::vector<Getter<Def>> Getters() {
        Def::EntItem before;
        before.Code = "untouched";
        before.EntType = {"kept"};
        return {
            FindOne("getEntItemByCode", &Def::getEntItemByCode, before),
            FindOne("getEntItem", &Def::getEntItem, before),
            FindOne("getEntItemByName", &Def::getEntItemByName, before),
            Listing("getAllEntCode", &Def::getAllEntCode),
        };
    }
};

struct EntAttrDefs {
    using Def = CEntAttrDef;
    static constexpr const char* kName = "CEntAttrDef";
    static constexpr const char* kRoot = "CADEntAttrSet.Root";
    // Here the key is an attribute of the record's element, not a child element as in CLayerDef
    // and CEntDef.
    static constexpr const char* kRecord = "<Set ID=\"K\"/>";
    static std::vector<Getter<Def>> Getters() {
        Def::AttrEnt before;
        before.ID = "untouched";
        // Two default items make the list inside the record non-empty, so a miss that cleared it
        // would not go unnoticed.
        before.AttrItems.resize(2);
        return {
            FindOne("getAttrEnt", &Def::getAttrEnt, before),
            Listing("getAllAttrEntID", &Def::getAllAttrEntID),
        };
    }
};

struct LayerToEntDefs {
    using Def = CLayerToEntDef;
    static constexpr const char* kName = "CLayerToEntDef";
    static constexpr const char* kRoot = "CADLayerToEntSet.Root";
    static constexpr const char* kRecord = "<Layer LayerID=\"K\"/>";
    static std::vector<Getter<Def>> Getters() {
        Def::LayerEntItem before;
        before.LayerID = "untouched";
        // As with CEntAttrDef, the inner list gets two items so that clearing it on a miss would
        // change the record.
        before.EntItems.resize(2);
        return {
            FindOne("getLayerItem", &Def::getLayerItem, before),
            Listing("getAllLayerID", &Def::getAllLayerID),
        };
    }
};

struct SubjectDefs {
    using Def = CCadSubjectDef;
    static constexpr const char* kName = "CCadSubjectDef";
    static constexpr const char* kRoot = "CADEntSubjectSet.Root";
    static constexpr const char* kRecord = "<Subject ID=\"K\"/>";
    static std::vector<Getter<Def>> Getters() {
        Def::CadSubject before;
        before.ID = "untouched";
        // A list member needs a value of its own here: a lookup could leave the ID alone and still
        // empty this list.
        before.IDList = {"kept"};
        return {
            FindOne("getSubject", &Def::getSubject, before),
            Listing("getAllCadSubject", &Def::getAllCadSubject),
        };
    }
};

struct CmdMapDefs {
    using Def = CCmdEntIdMapDef;
    static constexpr const char* kName = "CCmdEntIdMapDef";
    static constexpr const char* kRoot = "CmdMapInfo.Root";
    static constexpr const char* kRecord = "<Map><Command>K</Command></Map>";
    static std::vector<Getter<Def>> Getters() {
        Def::CmdMapItem before;
        before.Command = "untouched";
        before.EntLayer = "kept";
        // GetAllCmdName is the listing that adds to the caller's list. With keeps set, the answer
        // expected from an empty document is code 1 with "before" still in the list, where the
        // other listings give "1 []".
        return {
            FindOne("GetItemByCmdName", &Def::GetItemByCmdName, before),
            FindOne("getCmdItemByEntId", &Def::getCmdItemByEntId, before),
            Listing("GetAllCmdName", &Def::GetAllCmdName, /*keeps=*/true),
        };
    }
};

struct CheckItemDefs {
    using Def = CCheckItemDef;
    static constexpr const char* kName = "CCheckItemDef";
    static constexpr const char* kRoot = "CADCheckItemSet.Root";
    static constexpr const char* kRecord = "<Type Title=\"K\"/>";
    static std::vector<Getter<Def>> Getters() {
        Def::CheckType before;
        before.Title = "untouched";
        before.CheckItems.resize(2);
        // One inner item also gets a title, so the check reaches into the nested list and not
        // merely to its length.
        before.CheckItems[0].Title = "stale";
        return {
            FindOne("getCheckType", &Def::getCheckType, before),
            Listing("getAllCheckType", &Def::getAllCheckType),
        };
    }
};

struct LogicDefs {
    using Def = CEntLogicDef;
    static constexpr const char* kName = "CEntLogicDef";
    static constexpr const char* kRoot = "CADLogicSet.Root";
    static constexpr const char* kRecord = "<Logic ID=\"K\"/>";
    static std::vector<Getter<Def>> Getters() {
        Def::LogicItem before;
        before.ID = "untouched";
        before.Message = "kept";
        return {
            FindOne("getLogicItem", &Def::getLogicItem, before),
            Listing("getAllLogicID", &Def::getAllLogicID),
        };
    }
};

struct GisLayerDefs {
    using Def = CGisLayerDef;
    static constexpr const char* kName = "CGisLayerDef";
    static constexpr const char* kRoot = "GISTemplet";
    static constexpr const char* kRecord = "<Layer><Code>K</Code></Layer>";
    static std::vector<Getter<Def>> Getters() {
        Def::LayerItem before;
        before.Code = "untouched";
        // A number is moved off its default as well; a miss that reset the numeric members would
        // otherwise look untouched.
        before.MinX = 42.0;
        return {
            FindOne("getLayerItem", &Def::getLayerItem, before),
            {"getLayerAttrCode",
             [](const Def& d, const CComString& key) {
                 // The out-parameter is a single string, so neither FindOne nor Listing fits. With
                 // no record to find, the answer is 0 and "untouched" in both states; loading an
                 // empty document does not turn it into 1.
                 CString out("untouched");
                 const int rc = d.getLayerAttrCode(key, out);
                 return Answer(rc, out.str());
             },
             Answer(0, "untouched"), Answer(0, "untouched")},
            Listing("getAllLayerID", &Def::getAllLayerID),
        };
    }
};

struct GisEntAttrDefs {
    using Def = CGisEntAttrDef;
    static constexpr const char* kName = "CGisEntAttrDef";
    static constexpr const char* kRoot = "GISAttributeTemplet";
    static constexpr const char* kRecord = "<Set ID=\"K\"/>";
    static std::vector<Getter<Def>> Getters() {
        Def::AttrEnt before;
        before.ID = "untouched";
        before.AttrItems.resize(2);
        return {
            FindOne("getAttrEntItem", &Def::getAttrEntItem, before),
            Listing("getAllAttrID", &Def::getAllAttrID),
        };
    }
};

struct CadToGisDefs {
    using Def = CCADtoGISDef;
    static constexpr const char* kName = "CCADtoGISDef";
    static constexpr const char* kRoot = "CADToGISLayerTemplet";
    // Both codes are "K", so the one key that Answers asks with fits a lookup by either of them.
    static constexpr const char* kRecord =
        "<Map><CADEntityCode>K</CADEntityCode><GISLayerCode>K</GISLayerCode></Map>";
    static std::vector<Getter<Def>> Getters() {
        Def::CADToGISLayerItem before;
        before.CADEntityCode = "untouched";
        before.Attributes.resize(3);
        return {
            FindOne("getCADToGISLayerItem", &Def::getCADToGISLayerItem, before),
            FindOne("getCADToGISLayerItemByLayerCode", &Def::getCADToGISLayerItemByLayerCode,
                    before),
            FindOne("getCADToGISLayerItemFE", &Def::getCADToGISLayerItemFE, before),
            Listing("getAllCADEntityCode", &Def::getAllCADEntityCode),
        };
    }
};

// Root and body go in as they are, with no escaping. The tests rely on this to pass in ready
// markup, several records, or bytes that no parser should accept.
std::string Element(const std::string& root, const std::string& body) {
    return "<" + root + ">" + body + "</" + root + ">";
}

// This puts an XML declaration in front, so it cannot be used for a document that needs a
// declaration of its own. The row with the unknown encoding calls Element directly for that
// reason.
std::string Document(const std::string& root, const std::string& body) {
    return "<?xml version=\"1.0\"?>\n" + Element(root, body) + "\n";
}

// The fixture holds no data; its helpers are static and work on the object they are given. Tests
// reach them through this-> because the fixture is a base that depends on the type parameter,
// where a bare name would not be looked up.
template <class T>
class Definition : public ::testing::Test {
  protected:
    using Def = typename T::Def;

    // Every getter asked with "K" and with the empty key, one line each.
    static std::vector<std::string> Answers(const Def& def) {
        std::vector<std::string> answers;
        // The result has two lines per getter, in the order of Getters: CLayerDef with its six
        // getters gives twelve. The empty key is asked too, since an object without records must
        // not find anything for it either.
        for (const Getter<Def>& g : T::Getters()) {
            for (const char* key : {"K", ""})
                answers.push_back(g.name + "(\"" + key + "\") " + g.ask(def, key));
        }
        return answers;
    }

    // What Answers gives for an object that was never loaded, or for one that holds no record.
    static std::vector<std::string> Expected(bool loaded) {
        // This builds the same labels in the same order as Answers, so that the two vectors
        // compare line by line. A change to the label or to the keys has to be made in both.
        std::vector<std::string> answers;
        for (const Getter<Def>& g : T::Getters()) {
            for (const char* key : {"K", ""})
                answers.push_back(g.name + "(\"" + key + "\") " + (loaded ? g.empty : g.unloaded));
        }
        return answers;
    }

    // The load flag, the records and the getters are checked separately, because a failed load
    // could reset one and leave traces in another.
    static void ExpectUnloaded(const Def& def, const std::string& label) {
        EXPECT_EQ(def.IsLoad(), 0) << label;
        EXPECT_TRUE(def.Items().empty()) << label;
        EXPECT_EQ(Answers(def), Expected(false)) << label;
    }

    // Loaded from kRecord: one record, found by the first getter.
    static void ExpectTheRecord(const Def& def, const std::string& label) {
        EXPECT_EQ(def.IsLoad(), 1) << label;
        EXPECT_EQ(def.Items().size(), 1u) << label;
        const Getter<Def> first = T::Getters().front();
        // Two characters are compared, the code 1 and the space after it, so the test does not
        // depend on how the found record is printed. This works because the first getter of each
        // class is built by FindOne and answers in the form of Answer.
        EXPECT_EQ(first.ask(def, "K").substr(0, 2), "1 ") << label << ": " << first.name;
    }
};

using AllDefinitions =
    ::testing::Types<LayerDefs, EntDefs, EntAttrDefs, LayerToEntDefs, SubjectDefs, CmdMapDefs,
                     CheckItemDefs, LogicDefs, GisLayerDefs, GisEntAttrDefs, CadToGisDefs>;
// GoogleTest asks this for the name of each type, so a test is listed as Definition/CLayerDef and
// not as Definition/0.
struct DefinitionName {
    template <class T>
    static std::string GetName(int) {
        return T::kName;
    }
};
// The suite has to be registered with its types before the first TYPED_TEST that uses it.
TYPED_TEST_SUITE(Definition, AllDefinitions, DefinitionName);

TYPED_TEST(Definition, NeverLoadedAnswersNothingAndTouchesNoOutParameter) {
    this->ExpectUnloaded(typename TypeParam::Def(), "never loaded");
}

TYPED_TEST(Definition, RejectedDocumentsLeaveItUnloadedAndRetryable) {
    using T = TypeParam;
    const std::string root = T::kRoot;
    std::string otherCase = root;
    // The document element's name is turned to lower case, for example "GISTemplet" into
    // "gistemplet". The cast to unsigned char is needed because std::tolower is undefined for
    // negative values other than EOF.
    for (char& c : otherCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Row {
        const char* label;
        std::string content;
        // When this is false no file is created and content is ignored; the row then tests a path
        // where nothing exists.
        bool write;
    };
    // Rows that test the element's name carry the class's own valid record, so the name is the one
    // ground for refusal. For "GISTemplet" the cut name is "GISTemple" and the longer one
    // "GISTemplets", which catches a comparison that stops at the shorter of two names.
    const Row rows[] = {
        {"missing file", "", false},
        {"empty file", "", true},
        {"not XML", "just text", true},
        {"not well-formed", "<" + root + "><Open></" + root + ">", true},
        {"unclosed document element", "<" + root + ">" + T::kRecord, true},
        {"two document elements", "<" + root + "/><" + root + "/>", true},
        {"other document element", Document("CADOther.Root", T::kRecord), true},
        {"document element in other letter case", Document(otherCase, T::kRecord), true},
        {"document element's name cut short", Document(root.substr(0, root.size() - 1), T::kRecord),
         true},
        {"document element's name with more", Document(root + "s", T::kRecord), true},
        {"bytes that are not UTF-8", Document(root, "<X>\xff\xfe</X>"), true},
        {"unknown encoding",
         "<?xml version=\"1.0\" encoding=\"NO-SUCH-CODE\"?>" + Element(root, T::kRecord), true},
    };
    // One object refuses every document in turn, and loads after all of them.
    typename T::Def refusing;
    for (const Row& row : rows) {
        // A new directory per row is needed because the row ends by writing a good def.xml, which
        // must not be there for a row that tests a missing file.
        testing_support::TempDir dir;
        const std::string path =
            row.write ? dir.Write("def.xml", row.content) : dir.File("def.xml");
        typename T::Def def;
        // This object is new for the row, so the refusal is seen on its own; the one named
        // refusing carries the effects of all earlier rows as well.
        EXPECT_EQ(def.Load(path.c_str()), 0) << row.label;
        this->ExpectUnloaded(def, row.label);
        EXPECT_EQ(refusing.Load(path.c_str()), 0) << row.label;
        // The same object loads once the file is right, and keeps nothing of the failed load.
        dir.Write("def.xml", Document(root, T::kRecord));
        // The path is the same one that was just refused, so a failure remembered for the object
        // or for the path would show here.
        EXPECT_EQ(def.Load(path.c_str()), 1) << row.label;
        this->ExpectTheRecord(def, row.label);
    }
    testing_support::TempDir dir;
    // The path exists but cannot be read as a file, which is a different failure from the missing
    // file in the table.
    EXPECT_EQ(refusing.Load(dir.path().c_str()), 0) << "a directory";
    this->ExpectUnloaded(refusing, "after every refused document");
    EXPECT_EQ(refusing.Load(dir.Write("def.xml", Document(root, T::kRecord)).c_str()), 1);
    this->ExpectTheRecord(refusing, "loaded after every refused document");
}

TYPED_TEST(Definition, DocumentElementAloneIsLoadedAndEmpty) {
    using T = TypeParam;
    testing_support::TempDir dir;
    typename T::Def def;
    // The root has child nodes of several types but no child element, and nothing in it may become
    // a record.
    const std::string body =
        "\n  <!-- no records -->\n  some text\n  <?pi data?>\n  <![CDATA[x]]>\n";
    ASSERT_EQ(def.Load(dir.Write("def.xml", Document(T::kRoot, body)).c_str()), 1);
    EXPECT_EQ(def.IsLoad(), 1);
    EXPECT_TRUE(def.Items().empty());
    // Being loaded without records differs from being unloaded: listings now answer 1, while
    // lookups of one record still answer 0.
    EXPECT_EQ(this->Answers(def), this->Expected(true));
}

TYPED_TEST(Definition, LoadedObjectNeverReadsAgain) {
    using T = TypeParam;
    testing_support::TempDir dir;
    const std::string first = dir.Write("a.xml", Document(T::kRoot, T::kRecord));
    typename T::Def def;
    ASSERT_EQ(def.Load(first.c_str()), 1);
    // The records are stored as text, so the later comparisons do not depend on references into
    // the object under test.
    const std::vector<std::string> records = ShowEach(def.Items());
    const std::vector<std::string> answers = this->Answers(def);
    // Were it read, the extra record would show in Items().
    const std::string other =
        dir.Write("b.xml", Document(T::kRoot, std::string("<Extra/>") + T::kRecord));
    // A second good document, a missing file, an empty path and the file already loaded are all
    // answered with 1. For a loaded object that code means "is loaded", not "this path was read".
    for (const std::string& path : {other, dir.File("missing.xml"), std::string(), first}) {
        EXPECT_EQ(def.Load(path.c_str()), 1) << "[" << path << "]";
        EXPECT_EQ(ShowEach(def.Items()), records) << "[" << path << "]";
    }
    // The same path now holds two records. A second load that noticed the changed file would show
    // two items in place of one.
    dir.Write("a.xml", Document(T::kRoot, std::string("<Extra/>") + T::kRecord));
    EXPECT_EQ(def.Load(first.c_str()), 1);
    EXPECT_EQ(ShowEach(def.Items()), records) << "the file changed on disk";
    EXPECT_EQ(this->Answers(def), answers);
}

TYPED_TEST(Definition, CopiesTakeTheRecordsAndTheStateAndStandAlone) {
    using T = TypeParam;
    using Def = typename T::Def;
    testing_support::TempDir dir;
    const std::string path = dir.Write("a.xml", Document(T::kRoot, T::kRecord));
    const std::string other =
        dir.Write("b.xml", Document(T::kRoot, std::string("<Extra/>") + T::kRecord));
    Def loaded;
    ASSERT_EQ(loaded.Load(path.c_str()), 1);
    const std::vector<std::string> records = ShowEach(loaded.Items());
    const std::vector<std::string> answers = this->Answers(loaded);

    // A copy and an object that held other records before the assignment answer as the
    // source did, after the source is gone.
    auto source = std::make_unique<Def>(loaded);
    const Def copied(*source);
    Def assigned;
    // The target first loads two records, so an assignment that appended would leave three.
    // ExpectTheRecord accepts exactly one.
    ASSERT_EQ(assigned.Load(other.c_str()), 1);
    assigned = *source;
    // The source is destroyed before any check, so a copy that still pointed into it would fail or
    // crash below.
    source.reset();
    const std::pair<const char*, const Def*> results[] = {{"copied", &copied},
                                                          {"assigned", &assigned}};
    for (const auto& [label, def] : results) {
        this->ExpectTheRecord(*def, label);
        EXPECT_EQ(ShowEach(def->Items()), records) << label;
        EXPECT_EQ(this->Answers(*def), answers) << label;
    }
    // Going through a reference still assigns the object to itself, without the plain "x = x" that
    // some compilers warn about. An assignment that cleared the target before copying would lose
    // the records here.
    Def& alias = assigned;
    assigned = alias;
    EXPECT_EQ(this->Answers(assigned), answers) << "self-assignment";

    // An unloaded source makes an unloaded copy, which then loads on its own.
    const Def unloaded;
    // The target holds a record at this point, so both the records and the loaded state have to be
    // given up.
    assigned = unloaded;
    this->ExpectUnloaded(assigned, "assigned from an unloaded object");
    Def fresh(unloaded);
    this->ExpectUnloaded(fresh, "copied from an unloaded object");
    EXPECT_EQ(fresh.Load(other.c_str()), 1);
    // The two records are <Extra/> and the class's own one: an element with an unknown name counts
    // in Items() too.
    EXPECT_EQ(fresh.Items().size(), 2u);
    // Loading the copy must not reach back into the object it was copied from.
    this->ExpectUnloaded(unloaded, "the source of a copy that loaded");
    EXPECT_EQ(ShowEach(loaded.Items()), records) << "the first source keeps its records";
    EXPECT_EQ(this->Answers(loaded), answers);
}

}  // namespace
