// Where a heard key stands on its line: an attribute's name in any letter case, outside other
// attributes' values, a child element's name counting letter case, and what lies under a byte.

#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"
#include "tools/lsp/Folder.h"
#include "tools/lsp/Spans.h"

namespace {

using cadxmlcfg::Form;
using cadxmlcfg::tools::lsp::FindKey;
using cadxmlcfg::tools::lsp::KeySpan;

// The name and the value a span covers, "name=value", or "-" when nothing is found.
std::string Shown(std::string_view line, std::string_view key, Form form, std::size_t from = 0) {
    const std::optional<KeySpan> s = FindKey(line, key, form, from);
    if (!s) return "-";
    return std::string(line.substr(s->nameFrom, s->nameTo - s->nameFrom)) + "=" +
           std::string(line.substr(s->valueFrom, s->valueTo - s->valueFrom));
}

TEST(Spans, FindsAKeyWhereTheReaderReadsIt) {
    struct Case {
        const char* line;
        const char* key;
        Form form;
        const char* found;
    };
    const Case cases[] = {
        {R"(  <Layer LayerID="KZD" LayerName="A">)", "LayerID", Form::Attribute, "LayerID=KZD"},
        {R"(  <Layer layerid = 'KZD'>)", "LayerID", Form::Attribute, "layerid=KZD"},
        // A name inside another attribute's value, or the end of a longer name, is not the key.
        {R"(<Attr Des="ID=x" ID="CODE">)", "ID", Form::Attribute, "ID=CODE"},
        {R"(<Attr AttrID="x" ID="CODE">)", "ID", Form::Attribute, "ID=CODE"},
        {R"(<Attr Des="ID='x'">)", "ID", Form::Attribute, "-"},
        {R"(<Layer LayerID="KZD)", "LayerID", Form::Attribute, "LayerID=KZD"},
        {R"(<Layer LayerID=)", "LayerID", Form::Attribute, "-"},
        {"    <LayerID>KZD</LayerID>", "LayerID", Form::ChildElement, "LayerID=KZD"},
        {"    <LayerIDs>KZD</LayerIDs>", "LayerID", Form::ChildElement, "-"},
        {"    <layerid>KZD</layerid>", "LayerID", Form::ChildElement, "-"},
        {"    <LayerID/>", "LayerID", Form::ChildElement, "LayerID="},
        {"    <LayerID>KZD", "LayerID", Form::ChildElement, "LayerID=KZD"},
        {"    <LayerID", "LayerID", Form::ChildElement, "LayerID="},
        {"    <Des>\xE6\x8E\xA7</Des><Code>1</Code>", "Code", Form::ChildElement, "Code=1"},
        {"", "Code", Form::ChildElement, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Shown(c.line, c.key, c.form), c.found);
    }
    // Two records on one line: the second place is found from after the first.
    const std::string two = R"(<A ID="1"/><A ID="2"/>)";
    const std::optional<KeySpan> first = FindKey(two, "ID", Form::Attribute);
    ASSERT_TRUE(first);
    EXPECT_EQ(Shown(two, "ID", Form::Attribute, first->nameTo), "ID=2");
    EXPECT_EQ(Shown(two, "ID", Form::Attribute, 400), "-");
}

// On the sample's layers, whose keys are attributes (IsAttr on) but IsClose, a child element:
// each key heard on a line is placed on it, and a byte finds the key it lies in.
TEST(Spans, PlacesTheKeysALoadHeardOnALine) {
    using namespace cadxmlcfg::tools::lsp;
    Folder folder(testing_support::SourceDir() + "/examples/cfg");
    const cadxmlcfg::FileDescription& layers = *Folder::FileNamed("CADLayerSet.xml");
    const cadxmlcfg::tools::detail::HeardFile& heard = folder.Check().File(layers).heard;
    const Text& text = folder.TextOf(layers);
    long line = 0;
    for (long n = 1; n <= text.LineCount() && !line; ++n)
        if (text.Line(n).find("LayerID=\"GCD\"") != std::string_view::npos) line = n;
    ASSERT_GT(line, 0);
    const std::string_view at = text.Line(line);
    std::string keys;
    for (const PlacedKey& p : KeysOn(text, line, heard))
        keys += std::string(p.field->key) + "=" +
                std::string(at.substr(p.span.valueFrom, p.span.valueTo - p.span.valueFrom)) + " ";
    EXPECT_EQ(keys,
              "LayerID=GCD LayerName=\xE9\xAB\x98\xE7\xA8\x8B\xE7\x82\xB9 GroupName=Control "
              "EntType=INSERT|POINT|TEXT ");
    const std::size_t value = at.find("GCD") + 1;
    const std::optional<PlacedKey> under = KeyAt(text, line, heard, value);
    ASSERT_TRUE(under);
    EXPECT_STREQ(under->field->key, "LayerID");
    EXPECT_FALSE(KeyAt(text, line, heard, 0));
    EXPECT_TRUE(KeysOn(text, line + 400, heard).empty());
    // The tag's second line: its keys, though the reader gives one of them the first line.
    std::string second;
    for (const PlacedKey& p : KeysOn(text, line + 1, heard))
        second += std::string(p.field->key) + " ";
    EXPECT_EQ(second, "Color LineType LineWidth ");
    EXPECT_EQ(StartTag(text, *under->record).first, line);
    EXPECT_EQ(StartTag(text, *under->record).last, line + 1);
    // The child element on the record's last line.
    const std::string_view close = text.Line(line + 2);
    const std::optional<PlacedKey> isClose = KeyAt(text, line + 2, heard, close.find("false"));
    ASSERT_TRUE(isClose);
    EXPECT_STREQ(isClose->field->key, "IsClose");
}

}  // namespace
