// An empty CADXMLCFG_DIR counts as not set: the accessor loads from the cfg directory beside
// the library.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdlib>
#include <string>

namespace {

TEST(LocationEnvEmpty, AnEmptyValueMeansTheDefaultRule) {
    ASSERT_EQ(::unsetenv("CADXMLCFG_DIR"), 0);
    const CComString besideLibrary = cadxmlcfg::CfgFilePath("CADLogicSet.xml");
    ASSERT_EQ(::setenv("CADXMLCFG_DIR", "", 1), 0);
    EXPECT_EQ(cadxmlcfg::CfgFilePath("CADLogicSet.xml"), besideLibrary);
    CEntLogicDef beside;
    ASSERT_EQ(beside.Load(besideLibrary), 1);
    _StringVectorImpl<CComString> expected, got;
    beside.getAllLogicID(expected);
    ASSERT_FALSE(expected.empty());

    ASSERT_EQ(CADXmlCfg::LogicDef().IsLoad(), 1);
    EXPECT_EQ(CADXmlCfg::LogicDef().getAllLogicID(got), 1);
    EXPECT_EQ(got, expected);
}

}  // namespace
