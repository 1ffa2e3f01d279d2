// The words the tools build messages and names from, on the nouns they are given.

#include <gtest/gtest.h>

#include <string>

#include <cadxmlcfg/tools/Words.h>

#include "tools/text/Ascii.h"

namespace {

TEST(Words, Plural) {
    const struct {
        const char* noun;
        const char* plural;
    } cases[] = {
        {"layer", "layers"},
        {"entity", "entities"},  // y after a consonant
        {"entity entry", "entity entries"},
        {"key", "keys"},  // y after a vowel
        {"class", "classes"},
        {"entity class", "entity classes"},
        {"box", "boxes"},
        {"match", "matches"},
        {"dash", "dashes"},
        {"GIS attribute set", "GIS attribute sets"},
        {"id", "ids"},
        {"y", "ys"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cadxmlcfg::tools::Plural(c.noun), c.plural) << c.noun;
}

TEST(Words, WithArticle) {
    const struct {
        const char* noun;
        const char* phrase;
    } cases[] = {
        {"layer", "a layer"},
        {"entity", "an entity"},
        {"attribute pair", "an attribute pair"},
        {"AutoCAD colour number", "an AutoCAD colour number"},
        {"GIS layer", "a GIS layer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cadxmlcfg::tools::WithArticle(c.noun), c.phrase) << c.noun;
}

TEST(Words, AsciiCaseLeavesOtherBytes) {
    const std::string text = "CADLayerSet.xml \xE5\x9B\xBE\xE5\xB1\x82 \xC3\x84";  // 图层 Ä
    EXPECT_EQ(cadxmlcfg::tools::LowerAscii(text),
              "cadlayerset.xml \xE5\x9B\xBE\xE5\xB1\x82 \xC3\x84");
    EXPECT_EQ(cadxmlcfg::tools::UpperAscii(text),
              "CADLAYERSET.XML \xE5\x9B\xBE\xE5\xB1\x82 \xC3\x84");
}

}  // namespace
