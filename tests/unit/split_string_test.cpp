/*
 * Checks how a text is cut into pieces at a delimiter, with quoted parts kept whole, and that both
 * split functions replace the list's old content and return the number of pieces.
 */
#include <gtest/gtest.h>

#include "core/SplitString.h"

#include <string>
#include <vector>

namespace {

struct SplitCase {
    const char* source;
    const char* delimiter;
    std::vector<std::string> pieces;
};

TEST(SplitString, PiecesFollowTheQuotingRules) {
    // A delimiter at the end opens no further piece, so "A|B|" gives two, while one at the start
    // leaves an empty piece before it. A quote never closed runs to the end, quotes stay in the
    // piece, and an empty delimiter cuts nothing.
    const SplitCase cases[] = {
        {"A|B|C", "|", {"A", "B", "C"}},
        {"A||B", "|", {"A", "", "B"}},
        {"A|B|", "|", {"A", "B"}},
        {"|A", "|", {"", "A"}},
        {"|", "|", {""}},
        {"ABC", "|", {"ABC"}},
        {"", "|", {}},
        {"   ", "|", {"   "}},
        {"A|\"B|C\"|D", "|", {"A", "\"B|C\"", "D"}},
        {"\"x|y\"", "|", {"\"x|y\""}},
        {"A|\"B|C", "|", {"A", "\"B|C"}},
        {"\"open|A|B", "|", {"\"open|A|B"}},
        {"a\"b\"c|d", "|", {"a\"b\"c", "d"}},
        {" A | B ", "|", {" A ", " B "}},
        {"A::B::", "::", {"A", "B"}},
        {"A|B", "", {"A|B"}},
        {"\"\"|x", "|", {"\"\"", "x"}},
    };
    for (const SplitCase& c : cases) {
        _StringVectorImpl<CComString> list;
        // An entry left in the list shows up in got if the split appends instead of replacing.
        list.push_back("stale");
        const int n = SplitString(c.source, c.delimiter, list);
        std::vector<std::string> got;
        for (const CComString& s : list) got.push_back(s.str());
        EXPECT_EQ(got, c.pieces) << "source [" << c.source << "] delimiter [" << c.delimiter << "]";
        EXPECT_EQ(n, static_cast<int>(c.pieces.size())) << "source [" << c.source << "]";
    }
}

TEST(SplitString, BarListReplacesWhatTheListHeld) {
    _StringVectorImpl<CComString> list{"old1", "old2", "old3"};
    EXPECT_EQ(SplitBarList(list, "x|y"), 2);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], "x");
    EXPECT_EQ(list[1], "y");
    EXPECT_EQ(SplitBarList(list, ""), 0);
    EXPECT_TRUE(list.empty());
}

}  // namespace
