/*
 * Loads small GIS layer documents into a CGisLayerDef and checks the records, number conversions
 * and lookups that result. XML text is written to a temporary file, loaded, and then read back
 * through Items, getLayerItem, getLayerAttrCode or getAllLayerID. The conversion tests cover
 * malformed and out-of-range numbers, and extents read while the process uses a decimal comma.
 * That last case changes the process-wide numeric locale, so a guard object restores it before
 * other tests run.
 */
#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/RecordPrint.h"
#include "support/TempDir.h"

namespace {

// Returns the result of Load, which the tests expect to be 1. The temporary directory object is
// destroyed only after Load has returned.
int LoadXml(CGisLayerDef& def, const std::string& xml) {
    testing_support::TempDir dir;
    return def.Load(dir.Write("GISLayerDef.xml", xml));
}

TEST(GisLayerDef, ReadsElevenChildElementKeys) {
    CGisLayerDef def;
    ASSERT_EQ(LoadXml(def, R"(<GISTemplet>
  <Layer Code="attr" Des="attr">
    <Code>L01</Code><Des>Roads</Des><LayerName>ROAD</LayerName><LayerAlias>Road alias</LayerAlias>
    <MinX>1.5</MinX><MinY>-2.25</MinY><MaxX>3.5</MaxX><MaxY>4e2</MaxY>
    <HasAttribute>1</HasAttribute><AttrCode>S1</AttrCode><LayerType>7</LayerType>
    <Unknown>ignored</Unknown>
  </Layer>
  <Empty/>
  <Layer Code="L02" AttrCode="S2" MinX="9"><Des> spaced </Des></Layer>
</GISTemplet>)"),
              1);
    const auto& layers = def.Items();
    // The tag of a child does not matter: Layer and Empty both become records, in document order.
    ASSERT_EQ(layers.size(), 3u);

    const CGisLayerDef::LayerItem& full = layers[0];
    EXPECT_EQ(full.Code.str(), "L01");
    EXPECT_EQ(full.Des.str(), "Roads");
    EXPECT_EQ(full.LayerName.str(), "ROAD");
    EXPECT_EQ(full.LayerAlias.str(), "Road alias");
    // The extents are compared exactly, which works because 1.5, -2.25, 3.5 and 400 all have exact
    // binary forms.
    EXPECT_EQ(full.MinX, 1.5);
    EXPECT_EQ(full.MinY, -2.25);
    EXPECT_EQ(full.MaxX, 3.5);
    EXPECT_EQ(full.MaxY, 400.0);
    EXPECT_EQ(full.HasAttribute, 1);
    EXPECT_EQ(full.AttrCode.str(), "S1");
    EXPECT_EQ(full.LayerType, 7);

    // A record without keys, and one whose keys are attributes: the conversions of empty text.
    for (std::size_t i : {1u, 2u}) {
        const CGisLayerDef::LayerItem& r = layers[i];
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(r.Code.str(), "");
        EXPECT_EQ(r.LayerName.str(), "");
        EXPECT_EQ(r.LayerAlias.str(), "");
        EXPECT_EQ(r.MinX, 0.0);
        EXPECT_EQ(r.MinY, 0.0);
        EXPECT_EQ(r.MaxX, 0.0);
        EXPECT_EQ(r.MaxY, 0.0);
        EXPECT_EQ(r.HasAttribute, 0);
        EXPECT_EQ(r.AttrCode.str(), "");
        EXPECT_EQ(r.LayerType, 0);
    }
    EXPECT_EQ(layers[1].Des.str(), "");
    // Text keeps its surrounding blanks. Des is checked outside the loop because it is the one key
    // this record has as a child element.
    EXPECT_EQ(layers[2].Des.str(), " spaced ");
}

// Extent texts convert as strtod reads them in the "C" locale, integers as strtol reads them.
// One record per row, its Code the row's name.
TEST(GisLayerDef, NumbersThatAreNotQuiteNumbers) {
    struct Row {
        const char* text;
        double asDouble;
        int asInt;
    };
    // One text can give different numbers in the two columns. "1e3" is 1000 as an extent but 1 as
    // an integer, which stops at the e; "0x10" is 16 as an extent but 0 as an integer, which stops
    // at the x. Integers beyond the range of int end at INT_MAX or INT_MIN instead of wrapping
    // around.
    const Row rows[] = {
        {"12.5", 12.5, 12},
        {"0.1", 0.1, 0},
        {"123456789.123456789", 123456789.123456789, 123456789},
        {"-7", -7.0, -7},
        {"  3.25", 3.25, 3},
        {"+4", 4.0, 4},
        {"12.5abc", 12.5, 12},
        {"1,5", 1.0, 1},
        {"1e3", 1000.0, 1},
        {"abc", 0.0, 0},
        {"", 0.0, 0},
        {"0x10", 16.0, 0},
        {"99999999999", 99999999999.0, INT_MAX},
        {"-99999999999", -99999999999.0, INT_MIN},
    };
    std::string xml = "<GISTemplet>";
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const std::string t = rows[i].text;
        // Each text fills all four extents and both integer fields, so a field converted
        // differently from its siblings shows up under the row's label.
        xml += "<L><Code>r" + std::to_string(i) + "</Code><MinX>" + t + "</MinX><MinY>" + t +
               "</MinY><MaxX>" + t + "</MaxX><MaxY>" + t + "</MaxY><HasAttribute>" + t +
               "</HasAttribute><LayerType>" + t + "</LayerType></L>";
    }
    xml += "</GISTemplet>";
    CGisLayerDef def;
    ASSERT_EQ(LoadXml(def, xml), 1);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        CGisLayerDef::LayerItem r;
        ASSERT_EQ(def.getLayerItem(CComString("r" + std::to_string(i)), r), 1);
        const std::string label = std::string("text [") + rows[i].text + "]";
        // Exact equality is intended: for "0.1" the parsed value must be the very double that the
        // compiler makes of the literal 0.1.
        EXPECT_EQ(r.MinX, rows[i].asDouble) << label;
        EXPECT_EQ(r.MinY, rows[i].asDouble) << label;
        EXPECT_EQ(r.MaxX, rows[i].asDouble) << label;
        EXPECT_EQ(r.MaxY, rows[i].asDouble) << label;
        EXPECT_EQ(r.HasAttribute, rows[i].asInt) << label;
        EXPECT_EQ(r.LayerType, rows[i].asInt) << label;
    }
}

// Sets a locale whose decimal separator is a comma for LC_NUMERIC, and puts the old one back.
class DecimalCommaLocale {
  public:
    DecimalCommaLocale() {
        // A null locale name only queries the current setting. The result is copied into a string
        // because later setlocale calls may overwrite the buffer it points to.
        const char* previous = std::setlocale(LC_NUMERIC, nullptr);
        m_previous = previous ? previous : "C";
        // Locale names differ between systems, so several spellings are tried and the first usable
        // one wins.
        for (const char* name :
             {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR",
              "it_IT.UTF-8", "es_ES.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8", "pt_BR.UTF-8"}) {
            // setlocale returns null for a locale that is not installed and then changes nothing.
            // The separator is checked as well, since a name alone does not prove that the locale
            // uses a comma.
            if (std::setlocale(LC_NUMERIC, name) &&
                std::string(std::localeconv()->decimal_point) == ",") {
                m_name = name;
                return;
            }
        }
        // A candidate may have been set and then rejected for its separator, so the old locale is
        // put back here too. The name stays empty, which tells the test to skip.
        std::setlocale(LC_NUMERIC, m_previous.c_str());
    }
    ~DecimalCommaLocale() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }
    const std::string& name() const { return m_name; }

  private:
    std::string m_previous;
    std::string m_name;
};

TEST(GisLayerDef, ExtentIgnoresTheProcessLocale) {
    // Must be constructed before Load so that the file is read under the comma locale, and it
    // stays in force until the test ends, including when an assertion returns early.
    DecimalCommaLocale locale;
    if (locale.name().empty()) GTEST_SKIP() << "no locale with a decimal comma is installed";
    // The locale is in force: the C library itself now stops at the point.
    ASSERT_EQ(std::strtod("12.5", nullptr), 12.0) << locale.name();

    CGisLayerDef def;
    ASSERT_EQ(LoadXml(def, R"(<GISTemplet>
  <L><Code>A</Code><MinX>12.5</MinX><MinY>-0.75</MinY><MaxX>1e-3</MaxX><MaxY>12,5</MaxY></L>
</GISTemplet>)"),
              1);
    CGisLayerDef::LayerItem r;
    ASSERT_EQ(def.getLayerItem("A", r), 1);
    EXPECT_EQ(r.MinX, 12.5) << locale.name();
    EXPECT_EQ(r.MinY, -0.75) << locale.name();
    EXPECT_EQ(r.MaxX, 0.001) << locale.name();
    // The comma is no separator even in a locale that uses one: "12,5" stops after 12.
    EXPECT_EQ(r.MaxY, 12.0) << locale.name();
}

// Both lookups count letter case, are not trimmed and answer from the first match; the listing
// ignores case. A record whose Code is an attribute has an empty Code, found by the empty key.
TEST(GisLayerDef, LookupsCountCaseListingIgnoresIt) {
    CGisLayerDef def;
    ASSERT_EQ(LoadXml(def, R"(<GISTemplet>
  <L><Code>L01</Code><Des>first</Des><AttrCode>S1</AttrCode></L>
  <L><Code>l01</Code><Des>second</Des><AttrCode>S2</AttrCode></L>
  <L><Code>L01</Code><Des>third</Des><AttrCode>S3</AttrCode></L>
  <L><Code>L02</Code><Des>no attr code</Des></L>
  <L Code="L03"><Des>code as attribute</Des><AttrCode>S4</AttrCode></L>
  <L><Code></Code><Des>later empty code</Des><AttrCode>S5</AttrCode></L>
</GISTemplet>)"),
              1);
    struct Row {
        const char* key;
        const char* des;  // nullptr: not found
        const char* attrCode;
    };
    // L02 is found although it has no attribute code, so the return value is 1 with empty text;
    // callers cannot take an empty result for a miss. The empty key has two candidates and answers
    // with the earlier one, the record whose code is an XML attribute.
    const Row rows[] = {
        {"L01", "first", "S1"},          {"l01", "second", "S2"},   {"L02", "no attr code", ""},
        {"", "code as attribute", "S4"}, {"L03", nullptr, nullptr}, {"L01 ", nullptr, nullptr},
        {" L01", nullptr, nullptr},      {"L0", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        const std::string label = std::string("key [") + row.key + "]";
        CGisLayerDef::LayerItem item;
        // These markers show whether a call wrote to its output. A miss must leave them as they
        // are.
        item.Des = "before";
        item.MinX = 42.0;
        CString attrCode("before");
        const int found = row.des ? 1 : 0;
        EXPECT_EQ(def.getLayerItem(row.key, item), found) << label;
        EXPECT_EQ(def.getLayerAttrCode(row.key, attrCode), found) << label;
        if (found) {
            EXPECT_EQ(item.Des.str(), row.des) << label;
            // No record here has a MinX, so a hit must overwrite 42 with 0: the whole record is
            // replaced, not just the keys present in the file.
            EXPECT_EQ(item.MinX, 0.0) << label;
            EXPECT_EQ(attrCode.str(), row.attrCode) << label;
        } else {
            EXPECT_EQ(item.Des.str(), "before") << label;
            EXPECT_EQ(item.MinX, 42.0) << label;
            EXPECT_EQ(attrCode.str(), "before") << label;
        }
    }

    // The list starts with a foreign entry and a real code. Both are dropped before filling, so
    // L01 appears once, l01 counts as its repeat, and the two empty codes share one entry.
    _StringVectorImpl<CComString> list{"stale", "L01"};
    EXPECT_EQ(def.getAllLayerID(list), 1);
    EXPECT_EQ(testing_support::Show(list), "['L01','L02','']");
}

}  // namespace
