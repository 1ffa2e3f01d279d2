// CADXMLCFG_DIR, when set and not empty at the moment an accessor loads, names the directory of
// the definition files in place of the cfg directory beside the library.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdlib>
#include <string>

#include "support/TempDir.h"

namespace {

TEST(LocationEnv, TheVariableNamesTheDirectoryOfTheFiles) {
    testing_support::TempDir dir;
    dir.Write("CADLogicSet.xml",
              "<CADLogicSet.Root><Logic ID='from-env'><Message>m</Message></Logic>"
              "</CADLogicSet.Root>");

    ::unsetenv("CADXMLCFG_DIR");
    const CComString besideLibrary = cadxmlcfg::CfgFilePath("CADLogicSet.xml");

    // Set only now, after start-up: the variable is read when the accessor loads. Its trailing
    // "/" go; a trailing backslash is part of a Linux directory name and stays.
    ASSERT_EQ(::setenv("CADXMLCFG_DIR", (dir.path() + "/\\").c_str(), 1), 0);
    EXPECT_EQ(cadxmlcfg::CfgFilePath("CADLogicSet.xml").str(), dir.path() + "/\\/CADLogicSet.xml");
    ASSERT_EQ(::setenv("CADXMLCFG_DIR", (dir.path() + "//").c_str(), 1), 0);
    const std::string expected = dir.path() + "/CADLogicSet.xml";
    for (const char* name : {"CADLogicSet.xml", "/CADLogicSet.xml", "\\CADLogicSet.xml"})
        EXPECT_EQ(cadxmlcfg::CfgFilePath(name).str(), expected) << name;

    CEntLogicDef& def = CADXmlCfg::LogicDef();
    ASSERT_EQ(def.IsLoad(), 1);
    CEntLogicDef::LogicItem item;
    EXPECT_EQ(def.getLogicItem("from-env", item), 1);
    EXPECT_EQ(item.Message.str(), "m");
    _StringVectorImpl<CComString> ids;
    EXPECT_EQ(def.getAllLogicID(ids), 1);
    EXPECT_EQ(ids.size(), 1u) << "nothing of the sample beside the library";

    // Loaded once: a later change of the variable does not move a loaded definition.
    ::unsetenv("CADXMLCFG_DIR");
    EXPECT_EQ(CADXmlCfg::LogicDef().getLogicItem("from-env", item), 1);
    EXPECT_EQ(cadxmlcfg::CfgFilePath("CADLogicSet.xml"), besideLibrary);
}

}  // namespace
