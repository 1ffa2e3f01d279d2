// What the six drawing-standard definitions share: which documents they accept, what an
// unloaded or empty definition answers, and that a loaded one never changes.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

using List = _StringVectorImpl<CComString>;

// Each definition with its document element, one record whose key is "K", a list getter and a
// find-one getter that reports the key of the out-record after the call.
struct LayerDefs {
    using Def = CLayerDef;
    static constexpr const char* kName = "CLayerDef";
    static constexpr const char* kRoot = "CADLayerSet.Root";
    static constexpr const char* kRecord = "<Layer><LayerID>K</LayerID></Layer>";
    static constexpr bool kListEmptiesFirst = true;
    static int ListAll(const Def& d, List& l) { return d.getAllLayerID(l); }
    static int Find(const Def& d, const char* key, std::string& found) {
        Def::LayerItem r;
        r.LayerID = "untouched";
        const int rc = d.getLayerItem(key, r);
        found = r.LayerID.str();
        return rc;
    }
};

struct EntDefs {
    using Def = CEntDef;
    static constexpr const char* kName = "CEntDef";
    static constexpr const char* kRoot = "CADEntSet.Root";
    static constexpr const char* kRecord = "<Ent><Code>K</Code></Ent>";
    static constexpr bool kListEmptiesFirst = true;
    static int ListAll(const Def& d, List& l) { return d.getAllEntCode(l); }
    static int Find(const Def& d, const char* key, std::string& found) {
        Def::EntItem r;
        r.Code = "untouched";
        const int rc = d.getEntItemByCode(key, r);
        found = r.Code.str();
        return rc;
    }
};

struct EntAttrDefs {
    using Def = CEntAttrDef;
    static constexpr const char* kName = "CEntAttrDef";
    static constexpr const char* kRoot = "CADEntAttrSet.Root";
    static constexpr const char* kRecord = "<Set ID=\"K\"/>";
    static constexpr bool kListEmptiesFirst = true;
    static int ListAll(const Def& d, List& l) { return d.getAllAttrEntID(l); }
    static int Find(const Def& d, const char* key, std::string& found) {
        Def::AttrEnt r;
        r.ID = "untouched";
        const int rc = d.getAttrEnt(key, r);
        found = r.ID.str();
        return rc;
    }
};

struct LayerToEntDefs {
    using Def = CLayerToEntDef;
    static constexpr const char* kName = "CLayerToEntDef";
    static constexpr const char* kRoot = "CADLayerToEntSet.Root";
    static constexpr const char* kRecord = "<Layer LayerID=\"K\"/>";
    static constexpr bool kListEmptiesFirst = true;
    static int ListAll(const Def& d, List& l) { return d.getAllLayerID(l); }
    static int Find(const Def& d, const char* key, std::string& found) {
        Def::LayerEntItem r;
        r.LayerID = "untouched";
        const int rc = d.getLayerItem(key, r);
        found = r.LayerID.str();
        return rc;
    }
};

struct SubjectDefs {
    using Def = CCadSubjectDef;
    static constexpr const char* kName = "CCadSubjectDef";
    static constexpr const char* kRoot = "CADEntSubjectSet.Root";
    static constexpr const char* kRecord = "<Subject ID=\"K\"/>";
    static constexpr bool kListEmptiesFirst = true;
    static int ListAll(const Def& d, List& l) { return d.getAllCadSubject(l); }
    static int Find(const Def& d, const char* key, std::string& found) {
        Def::CadSubject r;
        r.ID = "untouched";
        const int rc = d.getSubject(key, r);
        found = r.ID.str();
        return rc;
    }
};

struct CmdMapDefs {
    using Def = CCmdEntIdMapDef;
    static constexpr const char* kName = "CCmdEntIdMapDef";
    static constexpr const char* kRoot = "CmdMapInfo.Root";
    static constexpr const char* kRecord = "<Map><Command>K</Command></Map>";
    // The command listing adds to what the caller's list holds.
    static constexpr bool kListEmptiesFirst = false;
    static int ListAll(const Def& d, List& l) { return d.GetAllCmdName(l); }
    static int Find(const Def& d, const char* key, std::string& found) {
        Def::CmdMapItem r;
        r.Command = "untouched";
        const int rc = d.GetItemByCmdName(key, r);
        found = r.Command.str();
        return rc;
    }
};

std::string Element(const std::string& root, const std::string& body) {
    return "<" + root + ">" + body + "</" + root + ">";
}

std::string Document(const std::string& root, const std::string& body) {
    return "<?xml version=\"1.0\"?>\n" + Element(root, body) + "\n";
}

template <class T>
class CadDefinition : public ::testing::Test {};

using AllDefinitions =
    ::testing::Types<LayerDefs, EntDefs, EntAttrDefs, LayerToEntDefs, SubjectDefs, CmdMapDefs>;
struct DefinitionName {
    template <class T>
    static std::string GetName(int) {
        return T::kName;
    }
};
TYPED_TEST_SUITE(CadDefinition, AllDefinitions, DefinitionName);

// An unloaded object answers 0 and touches no out-parameter.
template <class T>
void ExpectUnloaded(const typename T::Def& def, const std::string& label) {
    EXPECT_EQ(def.IsLoad(), 0) << label;
    List list{"before"};
    EXPECT_EQ(T::ListAll(def, list), 0) << label;
    ASSERT_EQ(list.size(), 1u) << label;
    EXPECT_EQ(list[0], "before") << label;
    std::string found;
    EXPECT_EQ(T::Find(def, "K", found), 0) << label;
    EXPECT_EQ(found, "untouched") << label;
}

TYPED_TEST(CadDefinition, RejectedDocumentsLeaveItUnloadedAndRetryable) {
    using T = TypeParam;
    const std::string root = T::kRoot;
    std::string otherCase = root;
    for (char& c : otherCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Row {
        const char* label;
        std::string content;
        bool write;
    };
    const Row rows[] = {
        {"missing file", "", false},
        {"empty file", "", true},
        {"not XML", "just text", true},
        {"not well-formed", "<" + root + "><Open></" + root + ">", true},
        {"two document elements", "<" + root + "/><" + root + "/>", true},
        {"other document element", Document("CADOther.Root", T::kRecord), true},
        {"document element in other letter case", Document(otherCase, T::kRecord), true},
        {"bytes that are not UTF-8", Document(root, "<X>\xff\xfe</X>"), true},
        {"unknown encoding",
         "<?xml version=\"1.0\" encoding=\"NO-SUCH-CODE\"?>" + Element(root, T::kRecord), true},
    };
    for (const Row& row : rows) {
        testing_support::TempDir dir;
        const std::string path =
            row.write ? dir.Write("def.xml", row.content) : dir.File("def.xml");
        typename T::Def def;
        EXPECT_EQ(def.Load(path.c_str()), 0) << row.label;
        ExpectUnloaded<T>(def, row.label);
        // The same object loads once the file is right.
        dir.Write("def.xml", Document(root, T::kRecord));
        EXPECT_EQ(def.Load(path.c_str()), 1) << row.label;
        std::string found;
        EXPECT_EQ(T::Find(def, "K", found), 1) << row.label;
        EXPECT_EQ(found, "K") << row.label;
    }
    testing_support::TempDir dir;
    typename T::Def def;
    EXPECT_EQ(def.Load(dir.path().c_str()), 0) << "a directory";
    ExpectUnloaded<T>(def, "a directory");
    ExpectUnloaded<T>(typename T::Def(), "never loaded");
}

TYPED_TEST(CadDefinition, DocumentElementAloneIsLoadedAndEmpty) {
    using T = TypeParam;
    testing_support::TempDir dir;
    typename T::Def def;
    const std::string body =
        "\n  <!-- no records -->\n  some text\n  <?pi data?>\n  <![CDATA[x]]>\n";
    ASSERT_EQ(def.Load(dir.Write("def.xml", Document(T::kRoot, body)).c_str()), 1);
    EXPECT_EQ(def.IsLoad(), 1);
    List list{"before"};
    EXPECT_EQ(T::ListAll(def, list), 1);
    EXPECT_EQ(list.size(), T::kListEmptiesFirst ? 0u : 1u);
    std::string found;
    EXPECT_EQ(T::Find(def, "K", found), 0);
    EXPECT_EQ(found, "untouched");
    EXPECT_EQ(T::Find(def, "", found), 0);
}

TYPED_TEST(CadDefinition, LoadedObjectNeverReloadsAndCopiesTakeItsState) {
    using T = TypeParam;
    testing_support::TempDir dir;
    typename T::Def def;
    ASSERT_EQ(def.Load(dir.Write("a.xml", Document(T::kRoot, T::kRecord)).c_str()), 1);
    // Were it read, the extra record would add a second value to the listing.
    const std::string other =
        dir.Write("b.xml", Document(T::kRoot, std::string("<Extra/>") + T::kRecord));
    EXPECT_EQ(def.Load(other.c_str()), 1);
    EXPECT_EQ(def.Load(dir.File("missing.xml").c_str()), 1);
    List list;
    EXPECT_EQ(T::ListAll(def, list), 1);
    ASSERT_EQ(list.size(), 1u) << "a second Load must not add records";
    EXPECT_EQ(list[0], "K");

    const typename T::Def copy(def);
    std::string found;
    EXPECT_EQ(copy.IsLoad(), 1);
    EXPECT_EQ(T::Find(copy, "K", found), 1);

    typename T::Def assigned;
    assigned = def;
    EXPECT_EQ(T::Find(assigned, "K", found), 1);
    assigned = typename T::Def();
    ExpectUnloaded<T>(assigned, "assigned from an unloaded object");
    EXPECT_EQ(T::Find(def, "K", found), 1) << "the source keeps its records";
}

}  // namespace
