// Places in an editor's text: lines from 0 and characters in UTF-16 code units, against byte
// offsets in its UTF-8, across line ends of every kind and characters of one to four bytes.

#include <gtest/gtest.h>

#include "tools/lsp/Text.h"

namespace {

using cadxmlcfg::tools::lsp::Position;
using cadxmlcfg::tools::lsp::Text;

TEST(Text, PlacesAndOffsetsAgreeAcrossLineEndsAndWideCharacters) {
    // "a" + U+00E9 (2 bytes) + U+4E2D (3 bytes) + U+1F600 (4 bytes, two UTF-16 units) + "b".
    const Text text(
        "x\r\ny\rz\na\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"
        "b\n");
    ASSERT_EQ(text.LineCount(), 5);
    EXPECT_EQ(text.Line(1), "x");
    EXPECT_EQ(text.Line(2), "y");
    EXPECT_EQ(text.Line(4),
              "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"
              "b");
    EXPECT_EQ(text.Line(5), "");
    EXPECT_EQ(text.Line(9), "");
    struct Case {
        long line, character;
        std::size_t offset;
    };
    const std::size_t four = text.LineStart(4);
    for (const Case& c : {Case{0, 0, 0}, Case{0, 1, 1}, Case{1, 0, 3}, Case{2, 0, 5},
                          Case{3, 1, four + 1}, Case{3, 2, four + 3}, Case{3, 3, four + 6},
                          Case{3, 5, four + 10}, Case{3, 6, four + 11}}) {
        SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.character));
        EXPECT_EQ(text.Offset({c.line, c.character}), c.offset);
        const Position p = text.At(c.offset);
        EXPECT_EQ(p.line, c.line);
        EXPECT_EQ(p.character, c.character);
    }
    // Past the end of a line or of the text, a place is clamped.
    EXPECT_EQ(text.Offset({0, 40}), 1u);
    EXPECT_EQ(text.Offset({40, 0}), text.Utf8().size());
    // The checker's byte columns, from 1.
    EXPECT_EQ(text.At(4, 3).character, 2);
}

}  // namespace
