// An empty CADXMLCFG_DIR counts as not set: the accessor loads from the cfg directory beside
// the library.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>
#include <cadxmlcfg/core/ModulePath.h>

#include <cstdlib>
#include <string>

namespace {

TEST(LocationEnvEmpty, AnEmptyValueMeansTheDefaultRule) {
    ASSERT_EQ(::setenv("CADXMLCFG_DIR", "", 1), 0);
    CEntLogicDef beside;
    ASSERT_EQ(beside.Load(GetModuleDir(g_hModuleInstance) + "/cfg/CADLogicSet.xml"), 1);
    _StringVectorImpl<CComString> expected, got;
    beside.getAllLogicID(expected);
    ASSERT_FALSE(expected.empty());

    ASSERT_EQ(CADXmlCfg::LogicDef().IsLoad(), 1);
    EXPECT_EQ(CADXmlCfg::LogicDef().getAllLogicID(got), 1);
    EXPECT_EQ(got, expected);
}

}  // namespace
