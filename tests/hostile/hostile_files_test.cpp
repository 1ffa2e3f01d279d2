// Broken and hostile definition files, each written at run time: expansion bombs, deep nesting,
// oversized start tags, bytes the declared encoding forbids, NUL bytes, byte order marks and
// empty files. Each must leave its definition unloaded, or loaded with exactly the records
// the file holds, promptly and without a word on the standard streams.

#include <gtest/gtest.h>
#include <libxml/parserInternals.h>

#include <string>
#include <vector>

#include "hostile/HostileLoad.h"
#include "support/TempDir.h"

namespace {

using hostile::Rule;
using hostile::Rules;

std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Ten entities of ten references each to the one before: "lol" a billion times once expanded.
std::string BillionLaughs(const std::string& use) {
    std::string dtd = "<!DOCTYPE CADLogicSet.Root [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 9; ++i)
        dtd += "<!ENTITY l" + std::to_string(i) + " \"" +
               Repeat("&l" + std::to_string(i - 1) + ";", 10) + "\">";
    return Rules(dtd + "]>", use);
}

// One entity of a megabyte referenced a thousand times by a second: a gigabyte per reference
// to the second, in a file of a megabyte. libxml2 lets this one through.
std::string QuadraticBlowup() {
    const std::string dtd = "<!DOCTYPE CADLogicSet.Root [<!ENTITY a \"" +
                            std::string(1 << 20, 'x') + "\"><!ENTITY b \"" + Repeat("&a;", 1000) +
                            "\">]>";
    return Rules(dtd,
                 "<L ID='a'><Message>&b;</Message></L><L ID='b'><Message>&b;&b;</Message></L>");
}

// A rule whose start tag holds n attributes, its ID among them (or its ID and n namespace
// declarations), followed by `after`
// rules "<L ID='b'/>": whether a document loads must not depend on what follows the tag.
std::string Attributes(std::size_t n, std::size_t after = 0) {
    std::string tag = "<L ID='a'";
    for (std::size_t i = 1; i < n; ++i) tag += " a" + std::to_string(i) + "=''";
    return Rules("", tag + "><Message>m</Message></L>" + Repeat("<L ID='b'/>", after));
}

std::string Namespaces(std::size_t n, std::size_t after = 0) {
    std::string tag = "<L ID='a'";
    for (std::size_t i = 0; i < n; ++i) tag += " xmlns:p" + std::to_string(i) + "='u'";
    return Rules("", tag + "><Message>m</Message></L>" + Repeat("<L ID='b'/>", after));
}

// The rules that Attributes and Namespaces write, when they load.
std::vector<Rule> AThenB(std::size_t after) {
    std::vector<Rule> rules{{"a", "m"}};
    rules.insert(rules.end(), after, Rule{"b", ""});
    return rules;
}

// Default values for thousands of attributes of every record element: the parser would check
// each default against every attribute of each record, a cost no byte of the records pays for.
std::string DefaultedAttributes(std::size_t defaults, std::size_t records) {
    std::string dtd = "<!DOCTYPE CADLogicSet.Root [<!ATTLIST L";
    for (std::size_t i = 0; i < defaults; ++i) dtd += " a" + std::to_string(i) + " CDATA 'v'";
    return Rules(dtd + ">]>", Repeat("<L/>", records));
}

std::string Utf16(const std::string& ascii, bool bigEndian) {
    // The fixtures are ASCII but for the two Chinese characters of kRoad, coded by hand.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    auto unit = [&](unsigned u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        if (ascii.compare(i, 2, "@@") == 0) {
            unit(0x9053);  // 道
            unit(0x8DEF);  // 路
            ++i;
        } else {
            unit(static_cast<unsigned char>(ascii[i]));
        }
    }
    return out;
}

const char kRoad[] = "\xE9\x81\x93\xE8\xB7\xAF";  // 道路 in UTF-8
const char kRoadGbk[] = "\xB5\xC0\xC2\xB7";       // 道路 in GBK

struct Case {
    const char* name;
    std::string content;
    bool loads;
    std::vector<Rule> rules;
};

std::vector<Case> Cases() {
    const std::string one = "<L ID='a'><Message>m</Message></L>";
    const std::string road = std::string("<L ID='a'><Message>") + kRoad + "</Message></L>";
    const std::vector<Rule> roadRule = {{"a", kRoad}};
    const std::string utf16 =
        "<?xml version='1.0' encoding='UTF-16'?><CADLogicSet.Root><L ID='a'><Message>@@</Message>"
        "</L></CADLogicSet.Root>";
    return {
        // Entities.
        {"billion laughs in element content",
         BillionLaughs("<L ID='a'><Message>&l9;</Message></L>"),
         false,
         {}},
        {"billion laughs in an attribute value", BillionLaughs("<L ID='&l9;'/>"), false, {}},
        {"a megabyte entity referenced a million times", QuadraticBlowup(), false, {}},
        {"entities within bounds (control)",
         Rules(std::string("<!DOCTYPE CADLogicSet.Root [<!ENTITY r '") + kRoad +
                   "'><!ENTITY rr '&r;-&r;'>]>",
               "<L ID='&r;'><Message>&rr;!</Message></L>"),
         true,
         {{kRoad, std::string(kRoad) + "-" + kRoad + "!"}}},
        // Structure.
        {"elements nested 100,000 deep",
         Rules("", "<L ID='a'><Message>" + Repeat("<a>", 100000) + "x" + Repeat("</a>", 100000) +
                       "</Message></L>"),
         false,
         {}},
        {"elements nested 200 deep (control)",
         Rules("", "<L ID='a'><Message>" + Repeat("<a>", 200) + "x" + Repeat("</a>", 200) +
                       "</Message></L>"),
         true,
         {{"a", "x"}}},
        {"80,000 attributes in one start tag", Attributes(80000), false, {}},
        {"60,000 namespace declarations in one start tag", Namespaces(60000), false, {}},
        {"100 attributes in one start tag (control)", Attributes(100), true, {{"a", "m"}}},
        // The limits on one start tag, whatever follows it.
        {"513 attributes in the last start tag", Attributes(513), false, {}},
        {"513 attributes, then 20,000 rules", Attributes(513, 20000), false, {}},
        {"512 attributes, then 20,000 rules (control)", Attributes(512, 20000), true,
         AThenB(20000)},
        {"512 attributes in the last start tag (control)", Attributes(512), true, AThenB(0)},
        {"513 namespace declarations in the last start tag", Namespaces(513), false, {}},
        {"513 namespace declarations, then 20,000 rules", Namespaces(513, 20000), false, {}},
        {"512 namespace declarations, then 20,000 rules (control)", Namespaces(512, 20000), true,
         AThenB(20000)},
        {"2,000 defaulted attributes on 20,000 records", DefaultedAttributes(2000, 20000), true,
         std::vector<Rule>(20000, Rule{"", ""})},
        {"attribute default of a record key (control)",
         Rules("<!DOCTYPE CADLogicSet.Root [<!ATTLIST L ID CDATA 'dtd'>]>",
               "<L><Message>m</Message></L><L ID='b'/>"),
         true,
         {{"", "m"}, {"b", ""}}},
        // Encodings.
        {"bytes that are not UTF-8, declared UTF-8",
         Rules("<?xml version='1.0' encoding='UTF-8'?>",
               "<L ID='a'><Message>\xFF\xFE\xC3</Message></L>"),
         false,
         {}},
        {"a truncated UTF-8 sequence at the end of a value",
         Rules("", "<L ID='a'><Message>ok\xE9\x81</Message></L>"),
         false,
         {}},
        {"bytes that are not GBK, declared GBK",
         Rules("<?xml version='1.0' encoding='GBK'?>",
               "<L ID='a'><Message>\x81\x20\xFF</Message></L>"),
         false,
         {}},
        {"GBK without a declaration",
         Rules("", std::string("<L ID='a'><Message>") + kRoadGbk + "</Message></L>"),
         false,
         {}},
        {"an encoding no one knows",
         Rules("<?xml version='1.0' encoding='X-NO-SUCH-ENCODING'?>", one),
         false,
         {}},
        {"GBK, declared (control)",
         Rules("<?xml version='1.0' encoding='GBK'?>",
               std::string("<L ID='a'><Message>") + kRoadGbk + "</Message></L>"),
         true, roadRule},
        {"ISO-8859-1, declared (control)",
         Rules("<?xml version='1.0' encoding='ISO-8859-1'?>",
               "<L ID='a'><Message>caf\xE9</Message></L>"),
         true,
         {{"a", "caf\xC3\xA9"}}},
        // NUL bytes.
        {"NUL in a value",
         Rules("", std::string("<L ID='a'><Message>a\0b</Message></L>", 36)),
         false,
         {}},
        {"NUL in an attribute value", Rules("", std::string("<L ID='a\0'/>", 12)), false, {}},
        {"NUL before the document", std::string(1, '\0') + Rules("", one), false, {}},
        {"NUL after the document element", Rules("", one) + std::string(1, '\0'), false, {}},
        {"NULs after the document element, then more",
         Rules("", one) + std::string(8, '\0') + "<L ID='b'/>",
         false,
         {}},
        {"UTF-16, a NUL character after the document element",
         Utf16(utf16, false) + std::string(2, '\0'),
         false,
         {}},
        // Byte order marks.
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + Rules("<?xml version='1.0'?>", road),
         true, roadRule},
        {"UTF-16 little-endian with a byte order mark", Utf16(utf16, false), true, roadRule},
        {"UTF-16 big-endian with a byte order mark", Utf16(utf16, true), true, roadRule},
        {"a byte order mark only", "\xEF\xBB\xBF", false, {}},
        // Nothing at all.
        {"an empty file", "", false, {}},
        {"white space only", " \n\t\r\n", false, {}},
    };
}

TEST(HostileFiles, EachCaseLoadsWhatItHoldsOrNothingAndSaysNothing) {
    testing_support::TempDir dir;
    int index = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("case" + std::to_string(index++) + ".xml", c.content);
        const hostile::Outcome o = hostile::LoadRules(path);
        hostile::Report(c.name, o);
        hostile::ExpectOutcome(o, c.loads, c.rules);
    }
}

// libxml2's depth limit is a process-wide setting a host may raise for documents of its own;
// the loader keeps its own.
TEST(HostileFiles, DeepNestingStaysRefusedWhenTheHostRaisesLibxml2sDepthLimit) {
    testing_support::TempDir dir;
    const unsigned saved = xmlParserMaxDepth;
    xmlParserMaxDepth = 1000000;
    const std::string path =
        dir.Write("deep.xml", Rules("", "<L ID='a'><Message>" + Repeat("<a>", 100000) + "x" +
                                            Repeat("</a>", 100000) + "</Message></L>"));
    const hostile::Outcome o = hostile::LoadRules(path);
    xmlParserMaxDepth = saved;
    hostile::Report("nested 100,000 deep, host depth limit raised", o);
    hostile::ExpectOutcome(o, false, {});
}

}  // namespace
