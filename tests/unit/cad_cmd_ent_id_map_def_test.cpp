/*
 * Checks how CCmdEntIdMapDef answers from a command map read out of an XML file. LoadMap writes a
 * small document, loads it and returns the map; both tests then query that map and compare printed
 * records or lists. A lookup returns 1 and fills the out record, or returns 0 and leaves it alone,
 * while the listing merges into the list it is given.
 */
#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <functional>
#include <string>

#include "support/RecordPrint.h"
#include "support/TempDir.h"

namespace {

using testing_support::Show;
using List = testing_support::StringList;
using Item = CCmdEntIdMapDef::CmdMapItem;

CCmdEntIdMapDef LoadMap() {
    testing_support::TempDir dir;
    CCmdEntIdMapDef def;
    // The temporary that Write returns lives until the whole expression ends, so the pointer from
    // c_str() stays valid throughout Load. EXPECT_EQ is used because ASSERT_EQ needs a function
    // that returns void.
    EXPECT_EQ(def.Load(dir.Write("CADCmdEntIDMap.xml", R"(<?xml version="1.0"?>
<CmdMapInfo.Root>
  <Map><EntLayer>L1</EntLayer><EntId>E1</EntId><Command>Line</Command></Map>
  <Map><Command>LINE</Command><EntId>E2</EntId><EntLayer>L2</EntLayer></Map>
  <Map><Command>Arc</Command><EntId>E1</EntId><EntLayer>L3</EntLayer></Map>
  <!-- keys as attributes are not read -->
  <Map Command="Circle" EntId="E5" EntLayer="L5"><EntLayer>L5b</EntLayer></Map>
  <Map><Command>Poly</Command><EntId>E6|E7</EntId></Map>
</CmdMapInfo.Root>
)")
                           .c_str()),
              1);
    return def;
}

TEST(CmdEntIdMapDef, CommandLookupIgnoresLetterCaseEntityLookupCountsIt) {
    const CCmdEntIdMapDef def = LoadMap();
    using Getter = std::function<int(const CComString&, Item&)>;
    const Getter byCmd = [&](const CComString& k, Item& r) { return def.GetItemByCmdName(k, r); };
    const Getter byEnt = [&](const CComString& k, Item& r) { return def.getCmdItemByEntId(k, r); };
    struct Row {
        const char* getter;
        const Getter& get;
        const char* key;
        const char* found;  // Show() of the answer, nullptr for a miss
    };
    // Both Line and LINE match the key "line", and the first record in the document wins; E1
    // likewise stands in two records and yields the one with Line. The Circle record has its
    // command only as an attribute, so the empty key reaches it and "Circle" does not.
    const Row rows[] = {
        {"GetItemByCmdName", byCmd, "line", "Ent=E1 Cmd=Line Layer=L1"},
        {"GetItemByCmdName", byCmd, "LINE", "Ent=E1 Cmd=Line Layer=L1"},
        {"GetItemByCmdName", byCmd, "aRC", "Ent=E1 Cmd=Arc Layer=L3"},
        {"GetItemByCmdName", byCmd, "Circle", nullptr},
        {"GetItemByCmdName", byCmd, "", "Ent= Cmd= Layer=L5b"},
        {"GetItemByCmdName", byCmd, "Line ", nullptr},
        {"getCmdItemByEntId", byEnt, "E1", "Ent=E1 Cmd=Line Layer=L1"},
        {"getCmdItemByEntId", byEnt, "e1", nullptr},
        {"getCmdItemByEntId", byEnt, "E2", "Ent=E2 Cmd=LINE Layer=L2"},
        {"getCmdItemByEntId", byEnt, "E6", nullptr},
        {"getCmdItemByEntId", byEnt, "E6|E7", "Ent=E6|E7 Cmd=Poly Layer="},
        {"getCmdItemByEntId", byEnt, "", "Ent= Cmd= Layer=L5b"},
    };
    for (const Row& row : rows) {
        Item out;
        // EntId is left unset, so a miss must print it empty beside the two preset texts.
        out.Command = "untouched";
        out.EntLayer = "kept";
        const int rc = row.get(row.key, out);
        const std::string label = std::string(row.getter) + "(\"" + row.key + "\")";
        EXPECT_EQ(rc, row.found ? 1 : 0) << label;
        EXPECT_EQ(Show(out), row.found ? row.found : "Ent= Cmd=untouched Layer=kept") << label;
    }
}

TEST(CmdEntIdMapDef, CommandListingAddsToWhatTheListHolds) {
    const CCmdEntIdMapDef def = LoadMap();
    struct Row {
        const char* label;
        List before;
        const char* after;
    };
    // In the second row arc blocks Arc, and LINE is blocked by the Line just added, so Line, the
    // empty name and Poly are appended in document order.
    const Row rows[] = {
        {"empty list", {}, "['Line','Arc','','Poly']"},
        {"names already there in other case", {"arc", "Zoom"}, "['arc','Zoom','Line','','Poly']"},
        {"an empty name already there", {"", "POLY"}, "['','POLY','Line','Arc']"},
        {"repeats the caller put in stay", {"x", "X"}, "['x','X','Line','Arc','','Poly']"},
    };
    for (const Row& row : rows) {
        List list = row.before;
        EXPECT_EQ(def.GetAllCmdName(list), 1) << row.label;
        EXPECT_EQ(Show(list), row.after) << row.label;
        EXPECT_EQ(def.GetAllCmdName(list), 1) << row.label;
        EXPECT_EQ(Show(list), row.after) << row.label << ": a second call adds nothing";
    }
}

}  // namespace
