// The accessors of the six drawing-standard definitions: each reads its own file name from the
// configuration directory, tries again on every call until the file loads, and never reads it
// again afterwards.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "support/TempDir.h"

namespace {

using List = _StringVectorImpl<CComString>;

struct Row {
    const char* file;
    const char* root;
    const char* record;              // one record whose identifier is "K"
    std::function<int(List&)> list;  // the identifiers, through the accessor
};

TEST(CadAccessors, EachLoadsItsOwnFileOnceItIsThere) {
    testing_support::TempDir dir;
    ASSERT_EQ(::setenv("CADXMLCFG_DIR", dir.path().c_str(), 1), 0);
    const Row rows[] = {
        {"CADLayerSet.xml", "CADLayerSet.Root", "<L><LayerID>K</LayerID></L>",
         [](List& l) { return CADXmlCfg::LayerDef().getAllLayerID(l); }},
        {"CADEntSet.xml", "CADEntSet.Root", "<E><Code>K</Code></E>",
         [](List& l) { return CADXmlCfg::EntDef().getAllEntCode(l); }},
        {"CADEntAttrSet.xml", "CADEntAttrSet.Root", "<S ID=\"K\"/>",
         [](List& l) { return CADXmlCfg::AttrDef().getAllAttrEntID(l); }},
        {"CADLayerToEntSet.xml", "CADLayerToEntSet.Root", "<L LayerID=\"K\"/>",
         [](List& l) { return CADXmlCfg::LayerToEntDef().getAllLayerID(l); }},
        {"CADEntSubjectSet.xml", "CADEntSubjectSet.Root", "<S ID=\"K\"/>",
         [](List& l) { return CADXmlCfg::CadSubjectDef().getAllCadSubject(l); }},
        {"CADCmdEntIDMap.xml", "CmdMapInfo.Root", "<M><Command>K</Command></M>",
         [](List& l) {
             l.clear();
             return CADXmlCfg::CmdEntIDMapDef().GetAllCmdName(l);
         }},
    };
    const auto document = [](const Row& row, const std::string& body) {
        return std::string("<") + row.root + ">" + body + "</" + row.root + ">";
    };
    for (const Row& row : rows) {
        List ids;
        EXPECT_EQ(row.list(ids), 0) << row.file << " missing";
    }
    // Written one by one: an accessor that read another's file would find it missing or find
    // the wrong document element.
    for (const Row& row : rows) {
        dir.Write(row.file, document(row, row.record));
        List ids;
        EXPECT_EQ(row.list(ids), 1) << row.file;
        ASSERT_EQ(ids.size(), 1u) << row.file;
        EXPECT_EQ(ids[0], "K") << row.file;
        dir.Write(row.file, document(row, std::string(row.record) + row.record + "<Extra/>"));
        EXPECT_EQ(row.list(ids), 1) << row.file;
        EXPECT_EQ(ids.size(), 1u) << row.file << " was read again";
    }
}

}  // namespace
