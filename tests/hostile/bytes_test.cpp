// A definition read from bytes in memory (an editor's buffer) is read as its file would be:
// every hostile case gives the same records, or the same refusal at the same place.

#include <gtest/gtest.h>

#include <string>

#include <cadxmlcfg/facade/Standard.h>

#include "hostile/HostileLoad.h"
#include "support/TempDir.h"

namespace {

TEST(BytesInPlaceOfTheFile, EachHostileCaseReadsAsItsFileReads) {
    const cadxmlcfg::FileDescription& logic = *cadxmlcfg::FindDescription("logic");
    for (const hostile::Case& c : hostile::HostileCases()) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        dir.Write(logic.fileName, c.content);
        cadxmlcfg::Standard fromFile(dir.path().c_str());
        cadxmlcfg::Standard fromBytes(dir.path().c_str());
        const auto file = fromFile.Load(logic);
        testing::internal::CaptureStderr();
        const auto bytes = fromBytes.LoadBytes(logic, c.content);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(bytes.loaded, file.loaded);
        EXPECT_EQ(bytes.failure, file.failure);
        EXPECT_EQ(bytes.message, file.message);
        EXPECT_EQ(bytes.line, file.line);
        EXPECT_EQ(bytes.column, file.column);
        EXPECT_EQ(bytes.path, file.path);
        ASSERT_EQ(fromBytes.RecordCount(logic), fromFile.RecordCount(logic));
        for (std::size_t i = 0; i < fromFile.RecordCount(logic); ++i) {
            const auto* a =
                static_cast<const CEntLogicDef::LogicItem*>(fromFile.RecordAt(logic, i));
            const auto* b =
                static_cast<const CEntLogicDef::LogicItem*>(fromBytes.RecordAt(logic, i));
            EXPECT_EQ(b->ID, a->ID);
            EXPECT_EQ(b->Message, a->Message);
        }
    }
}

// Bytes given for a definition that loaded before change nothing: a standard never reloads.
TEST(BytesInPlaceOfTheFile, ALoadedDefinitionStaysAsItWas) {
    const cadxmlcfg::FileDescription& logic = *cadxmlcfg::FindDescription("logic");
    testing_support::TempDir dir;
    dir.Write(logic.fileName, hostile::Rules("", "<L ID='a'/>"));
    cadxmlcfg::Standard standard(dir.path().c_str());
    ASSERT_TRUE(standard.Load(logic).loaded);
    EXPECT_TRUE(standard.LoadBytes(logic, "not xml").loaded);
    EXPECT_EQ(standard.RecordCount(logic), 1u);
}

}  // namespace
