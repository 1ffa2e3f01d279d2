// The streaming reader against the document reading it took the place of (support/DomOracle.h):
// the sample standard, its variants, the broken standards, the hostile files, documents that
// write every key of every description in every way the two could read differently, and the
// differential fuzzer's regressions. Any difference in what loads, or in any field of any
// record, fails.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/facade/Standard.h>

#include "Differential.h"
#include "hostile/HostileLoad.h"
#include "support/DomOracle.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using cadxmlcfg::Conversion;
using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::Form;
using cadxmlcfg::LevelDescription;

// Compares every definition of the directory; returns how many loaded.
std::size_t ExpectSameReadings(const std::string& dir) {
    cadxmlcfg::Standard standard{CComString(dir)};
    std::size_t loaded = 0;
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        const dom_oracle::Comparison c = dom_oracle::Compare(standard, *file);
        EXPECT_EQ(c.difference, "") << dir;
        if (c.oracle.loaded) ++loaded;
    }
    return loaded;
}

TEST(StreamOracle, TheExamplesReadAsTheDocumentReadingReadsThem) {
    const fs::path examples = fs::path(testing_support::SourceDir()) / "examples";
    EXPECT_EQ(ExpectSameReadings((examples / "cfg").string()), cadxmlcfg::Descriptions().size());
    EXPECT_GT(ExpectSameReadings((examples / "variants").string()), 0u);
    std::size_t broken = 0;
    for (const auto& entry : fs::directory_iterator(examples / "broken")) {
        if (!entry.is_directory()) continue;
        ExpectSameReadings(entry.path().string());
        ++broken;
    }
    EXPECT_GT(broken, 10u);
}

TEST(StreamOracle, TheHostileFilesReadAsTheDocumentReadingReadsThem) {
    testing_support::TempDir dir;
    const std::string secret = dir.Write("outside/secret.txt", "SECRET");
    const std::string dtd = dir.Write("outside/rules.dtd", "<!ENTITY y 'SECRET'>");
    std::vector<hostile::Case> cases = hostile::HostileCases();
    for (hostile::Case c : hostile::ExternalCases()) {
        c.content = hostile::Replace(
            hostile::Replace(hostile::Replace(c.content, "@FILE@", secret), "@DTD@", dtd), "@URL@",
            "http://127.0.0.1:9/x");
        cases.push_back(std::move(c));
    }
    const FileDescription& logic = *cadxmlcfg::FindDescription("logic");
    std::size_t index = 0, loaded = 0;
    for (const hostile::Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string standard = "case" + std::to_string(index++);
        dir.Write(standard + "/" + logic.fileName, c.content);
        cadxmlcfg::Standard s{CComString(dir.File(standard))};
        const dom_oracle::Comparison compared = dom_oracle::Compare(s, logic);
        EXPECT_EQ(compared.difference, "");
        if (compared.oracle.loaded) ++loaded;
    }
    EXPECT_GT(loaded, 10u);
}

// Documents written from a description, so that each key of each level is met as written,
// twice, in rich text, in the other form and in other spellings, and missing; with entity
// references, CDATA, comments and markup inside keys; and with nested records inside and
// outside their container.
class Writer {
  public:
    Writer(const FileDescription& file, bool switchOn) : m_file(file), m_switch(switchOn) {}

    std::string Document() {
        std::string doc = std::string("<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE ") +
                          m_file.root + " [<!ENTITY ent 'E<b>x</b>y'><!ENTITY t 'T&#x41;'>]>\n<" +
                          m_file.root + " xmlns:p='urn:p' isATTR='" +
                          (m_switch ? "true" : "false") + "' IsAttr='" +
                          (m_switch ? "false" : "true") + "'>\n  text\n";
        for (int variant = 0; variant < kVariants; ++variant)
            doc += Record(*m_file.record, variant, "R") + "\n<!-- between -->\n";
        return doc + "</" + m_file.root + ">\n";
    }

    static constexpr int kVariants = 4;

  private:
    // A text of its own for each occurrence of a key, so that the wrong one read shows: a
    // number first (the numbers read it), true and false in turn for a flag, pieces for a list.
    std::string Value(const FieldDescription& f) {
        ++m_count;
        if (f.conversion == Conversion::Flag) return m_count % 2 ? "TRUE" : "0";
        std::string v = std::to_string(m_count) + " " + f.key;
        if (f.conversion == Conversion::BarList) v += "|x|&quot;y|z&quot;";
        return v;
    }

    static std::string Case(std::string s, int (*to)(int)) {
        for (char& c : s) c = static_cast<char>(to(static_cast<unsigned char>(c)));
        return s;
    }
    // The key in another letter case than it is written in.
    static std::string OtherCase(const std::string& key) {
        const std::string upper = Case(key, ::toupper);
        return upper != key ? upper : Case(key, ::tolower);
    }

    // Variants: 0 every key as written, then again; 1 every key in rich text; 2 every key in the
    // other form and in other spellings; 3 no key at all.
    std::string Record(const LevelDescription& level, int variant, const std::string& tag) {
        std::string attributes, children;
        std::set<std::string> attributeNames, childNames;
        auto attribute = [&](const std::string& name, const std::string& value) {
            if (attributeNames.insert(name).second) attributes += " " + name + "='" + value + "'";
        };
        auto child = [&](const std::string& name, const std::string& text) {
            children += "<" + name + ">" + text + "</" + name + ">\n";
        };
        for (const FieldDescription& f : level.fields) {
            const bool asAttribute = dom_oracle::FormOf(f, m_switch) == Form::Attribute;
            const std::string key = f.key;
            if (variant == 0 || variant == 1) {
                if (!childNames.insert(key).second && !asAttribute) continue;
                const std::string first = variant == 0 ? Value(f) : " " + Value(f) + " &amp;&t;";
                if (asAttribute) {
                    attribute(key, first);
                    attribute(variant == 0 ? Case(key, ::tolower) : OtherCase(key), Value(f));
                } else if (variant == 0) {
                    child(key, first);
                    child(key, Value(f));
                } else {
                    child(key, first + "<![CDATA[<c>&t;]]><!--c--><?pi x?><i>in<" + key +
                                   ">deep</" + key + "></i>&ent;\n");
                }
            } else if (variant == 2) {
                if (asAttribute) {
                    attribute("p:" + key, Value(f));
                    attribute(OtherCase(key), Value(f));
                    child(key, Value(f));
                    child("p:" + key, Value(f));
                } else {
                    attribute(key, Value(f));
                    child(OtherCase(key), Value(f));
                    child("p:" + key, Value(f));
                }
            }
        }
        std::string nested;
        if (const LevelDescription* n = dom_oracle::NestedLevel(m_file, level, m_switch);
            n && variant != 3) {
            std::string records;
            for (int v = 0; v < kVariants; ++v) records += Record(*n, v, "N") + "\n";
            if (level.nesting == LevelDescription::Nesting::Children) {
                nested = records;
            } else {
                const std::string c = level.container;
                // Only the first element of exactly that name holds them.
                for (const std::string& other : {"p:" + c, OtherCase(c)})
                    nested += "<" + other + ">" + Record(*n, 0, "N") + "</" + other + ">\n";
                nested += Record(*n, 0, "Outside") + "\n<" + c + ">\n" + records + "text</" + c +
                          ">\n<" + c + ">" + Record(*n, 0, "N") + "</" + c + ">\n";
            }
        }
        return "<" + tag + attributes + ">\n" + children + nested + "</" + tag + ">";
    }

    const FileDescription& m_file;
    bool m_switch;
    int m_count = 0;
};

TEST(StreamOracle, EveryKeyInEveryFormReadsAsTheDocumentReadingReadsIt) {
    testing_support::TempDir dir;
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        for (const bool switchOn : {false, true}) {
            SCOPED_TRACE(std::string(file->fileName) + (switchOn ? " IsAttr=true" : ""));
            const std::string standard = std::string(file->name) + (switchOn ? "-on" : "-off");
            dir.Write(standard + "/" + file->fileName, Writer(*file, switchOn).Document());
            cadxmlcfg::Standard s{CComString(dir.File(standard))};
            const dom_oracle::Comparison c = dom_oracle::Compare(s, *file);
            EXPECT_EQ(c.difference, "");
            // The document is what it was written to be.
            EXPECT_TRUE(c.oracle.loaded);
            EXPECT_EQ(c.oracle.size(), static_cast<std::size_t>(Writer::kVariants));
            EXPECT_EQ(c.oracle.switchOn, switchOn);
        }
    }
}

// The comparison tells a difference when there is one: the oracle reads a record differently
// once one of its texts is changed behind the library's back.
TEST(StreamOracle, TheComparisonNamesTheFirstFieldThatDiffers) {
    testing_support::TempDir dir;
    const FileDescription& logic = *cadxmlcfg::FindDescription("logic");
    const std::string path = dir.Write(
        logic.fileName, hostile::Rules("", "<L ID='a'><Message>m</Message></L><L ID='b'/>"));
    cadxmlcfg::Standard standard{CComString(dir.path())};
    ASSERT_EQ(dom_oracle::Compare(standard, logic).difference, "");
    dir.Write(logic.fileName, hostile::Rules("",
                                             "<L ID='a'><Message>m</Message></L><L ID='b'>"
                                             "<Element1>e</Element1></L>"));
    EXPECT_EQ(dom_oracle::Compare(standard, logic).difference,
              "CADLogicSet.xml, logic rule 1, field Element1 (key Element1): the library read "
              "'', the document reading 'e'");
    dir.Write(logic.fileName, hostile::Rules("", "<L ID='a'/>"));
    EXPECT_EQ(dom_oracle::Compare(standard, logic).difference,
              "CADLogicSet.xml: the library read 2 logic rule records, the document reading 1");
    dir.Write(logic.fileName, "<CADEntSet.Root/>");
    EXPECT_EQ(dom_oracle::Compare(standard, logic).difference,
              "CADLogicSet.xml: the library loaded it, the document reading did not (another "
              "document element)");
}

TEST(StreamOracle, TheDifferentialFuzzersRegressionsReadAlike) {
    const fs::path regressions =
        fs::path(testing_support::SourceDir()) / "fuzz" / "regressions" / "differential";
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(regressions, ignored)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        const load_all::StandardDir dir(entry.path().string());
        EXPECT_EQ(differential::FirstDifference(dir, CComString(entry.path().string())), "");
    }
}

}  // namespace
