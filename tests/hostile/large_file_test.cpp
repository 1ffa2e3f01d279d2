// A valid file of 100 MB, generated at run time: it loads, whole and in order.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <cadxmlcfg/check/EntLogicDef.h>

#include "hostile/HostileLoad.h"
#include "support/TempDir.h"

namespace {

std::string Id(std::size_t i) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "L%07zu", i);
    return buffer;
}

// Every record's message differs, so a lost, repeated or reordered record shows.
std::string Message(std::size_t i) { return std::to_string(i * 7919) + std::string(900, '.'); }

TEST(LargeFile, OneHundredMegabytesOfRecordsLoadWholeAndInOrder) {
    testing_support::TempDir dir;
    const std::string path = dir.File("CADLogicSet.xml");
    constexpr std::uintmax_t kSize = 100u << 20;
    std::size_t records = 0;
    {
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version='1.0' encoding='UTF-8'?>\n<CADLogicSet.Root>\n";
        while (static_cast<std::uintmax_t>(out.tellp()) < kSize) {
            out << "  <Logic ID='" << Id(records) << "'><LogicType>Connect</LogicType><Element1>"
                << records << "</Element1><Element2>410102</Element2><Weightiness>3</Weightiness>"
                << "<Message>" << Message(records) << "</Message></Logic>\n";
            ++records;
        }
        out << "</CADLogicSet.Root>\n";
        ASSERT_TRUE(out.good());
    }

    CEntLogicDef def;
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    const int result = def.Load(path.c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("[ hostile  ] %-52s %-8s %6zu records %9.2f ms, peak RSS %ld MB\n",
                "100 MB of valid records", result ? "loaded" : "unloaded", def.Items().size(),
                seconds * 1000, usage.ru_maxrss / 1024);

    ASSERT_EQ(result, 1);
    const auto& all = def.Items();
    ASSERT_EQ(all.size(), records);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].ID.str() != Id(i) || all[i].Message.str() != Message(i) ||
            all[i].Element1.GetInteger() != static_cast<int>(i)) {
            ADD_FAILURE() << "record " << i << " is " << all[i].ID.str();
            break;
        }
    }
    CEntLogicDef::LogicItem item;
    ASSERT_EQ(def.getLogicItem(Id(records / 2).c_str(), item), 1);
    EXPECT_EQ(item.Message.str(), Message(records / 2));
    _StringVectorImpl<CComString> ids;
    ASSERT_EQ(def.getAllLogicID(ids), 1);
    EXPECT_EQ(ids.size(), records);
}

}  // namespace
