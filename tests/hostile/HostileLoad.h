#pragma once

// What a hostile file did to a definition: whether it loaded, its records, what reached the
// standard streams, and how long it took (printed for the record, never asserted); and the
// hostile files themselves.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <cadxmlcfg/check/EntLogicDef.h>

namespace hostile {

/// A record of "CADLogicSet.xml" as (ID, Message), the two keys the fixtures fill.
using Rule = std::pair<std::string, std::string>;

struct Outcome {
    int result = 0;
    int loaded = 0;
    std::vector<Rule> rules;
    /// Every text of every record, for looking for what must never get in.
    std::string allText;
    std::string printed;
    double seconds = 0;
};

/// Loads path into a fresh logic-rule definition, silently or not.
inline Outcome LoadRules(const std::string& path) {
    Outcome out;
    CEntLogicDef def;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    out.result = def.Load(path.c_str());
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.printed = testing::internal::GetCapturedStderr();
    out.printed += testing::internal::GetCapturedStdout();
    out.loaded = def.IsLoad();
    for (const CEntLogicDef::LogicItem& r : def.Items()) {
        out.rules.emplace_back(r.ID.str(), r.Message.str());
        for (const CComString* s :
             {&r.ID, &r.LogicType, &r.Element1, &r.Element2, &r.Weightiness, &r.Message})
            out.allText += s->str() + '\n';
    }
    return out;
}

/// One line per case for the closing figures: the case, its outcome and its time.
inline void Report(const char* name, const Outcome& o) {
    std::printf("[ hostile  ] %-52s %-8s %6zu records %9.2f ms\n", name,
                o.loaded ? "loaded" : "unloaded", o.rules.size(), o.seconds * 1000);
}

/// The expectation every case shares: 1 exactly when loaded, the expected records when it
/// loads (none when it does not), and nothing printed.
inline void ExpectOutcome(const Outcome& o, bool loads, const std::vector<Rule>& rules) {
    EXPECT_EQ(o.loaded, loads ? 1 : 0);
    EXPECT_EQ(o.result, o.loaded);
    EXPECT_EQ(o.printed, "");
    if (!loads) {
        EXPECT_TRUE(o.rules.empty());
        return;
    }
    EXPECT_EQ(o.rules.size(), rules.size());
    if (o.rules != rules && o.rules.size() == rules.size()) {
        for (std::size_t i = 0; i < rules.size(); ++i) {
            EXPECT_EQ(o.rules[i], rules[i]) << "record " << i;
            if (o.rules[i] != rules[i]) break;
        }
    }
}

/// A logic-rule document around body, after prolog.
inline std::string Rules(const std::string& prolog, const std::string& body) {
    return prolog + "<CADLogicSet.Root>" + body + "</CADLogicSet.Root>";
}

// The generated files, shared by the hostile suites and the oracle of the streaming reader.

inline std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Ten entities of ten references each to the one before: "lol" a billion times once expanded.
inline std::string BillionLaughs(const std::string& use) {
    std::string dtd = "<!DOCTYPE CADLogicSet.Root [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 9; ++i)
        dtd += "<!ENTITY l" + std::to_string(i) + " \"" +
               Repeat("&l" + std::to_string(i - 1) + ";", 10) + "\">";
    return Rules(dtd + "]>", use);
}

// One entity of a megabyte referenced a thousand times by a second: a gigabyte per reference
// to the second, in a file of a megabyte. libxml2 lets this one through.
inline std::string QuadraticBlowup() {
    const std::string dtd = "<!DOCTYPE CADLogicSet.Root [<!ENTITY a \"" +
                            std::string(1 << 20, 'x') + "\"><!ENTITY b \"" + Repeat("&a;", 1000) +
                            "\">]>";
    return Rules(dtd,
                 "<L ID='a'><Message>&b;</Message></L><L ID='b'><Message>&b;&b;</Message></L>");
}

// A rule whose start tag holds n attributes, its ID among them (or its ID and n namespace
// declarations), followed by `after`
// rules "<L ID='b'/>": whether a document loads must not depend on what follows the tag.
inline std::string Attributes(std::size_t n, std::size_t after = 0) {
    std::string tag = "<L ID='a'";
    for (std::size_t i = 1; i < n; ++i) tag += " a" + std::to_string(i) + "=''";
    return Rules("", tag + "><Message>m</Message></L>" + Repeat("<L ID='b'/>", after));
}

inline std::string Namespaces(std::size_t n, std::size_t after = 0) {
    std::string tag = "<L ID='a'";
    for (std::size_t i = 0; i < n; ++i) tag += " xmlns:p" + std::to_string(i) + "='u'";
    return Rules("", tag + "><Message>m</Message></L>" + Repeat("<L ID='b'/>", after));
}

// The rules that Attributes and Namespaces write, when they load.
inline std::vector<Rule> AThenB(std::size_t after) {
    std::vector<Rule> rules{{"a", "m"}};
    rules.insert(rules.end(), after, Rule{"b", ""});
    return rules;
}

// Default values for thousands of attributes of every record element: the parser would check
// each default against every attribute of each record, a cost no byte of the records pays for.
inline std::string DefaultedAttributes(std::size_t defaults, std::size_t records) {
    std::string dtd = "<!DOCTYPE CADLogicSet.Root [<!ATTLIST L";
    for (std::size_t i = 0; i < defaults; ++i) dtd += " a" + std::to_string(i) + " CDATA 'v'";
    return Rules(dtd + ">]>", Repeat("<L/>", records));
}

inline std::string Utf16(const std::string& ascii, bool bigEndian) {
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

constexpr char kRoad[] = "\xE9\x81\x93\xE8\xB7\xAF";  // 道路 in UTF-8
constexpr char kRoadGbk[] = "\xB5\xC0\xC2\xB7";       // 道路 in GBK

/// A generated file of logic rules, whether it loads, and the records it loads with.
struct Case {
    const char* name;
    std::string content;  // for ExternalCases, @FILE@, @DTD@ and @URL@ stand for what is outside
    bool loads;
    std::vector<Rule> rules;
};

/// Expansion bombs, deep nesting, oversized start tags, bytes the declared encoding forbids, NUL
/// bytes, byte order marks and empty files, each with a control that loads.
inline std::vector<Case> HostileCases() {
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
        // An entity's text is content wherever it is referenced in content, whichever use comes
        // first: "]]>" is not, and a carriage return by reference stays one.
        {"an entity holding ']]>' in content, met in an attribute value first",
         Rules("<!DOCTYPE CADLogicSet.Root [<!ENTITY e 'a]]>b'>]>",
               "<L ID='&e;'/><L ID='b'><Message>&e;</Message></L>"),
         false,
         {}},
        {"an entity holding ']]>' in content through another, met in an attribute value first",
         Rules("<!DOCTYPE CADLogicSet.Root [<!ENTITY e 'a]]>b'><!ENTITY f '[&e;]'>]>",
               "<L ID='&e;'><Message>&f;</Message></L>"),
         false,
         {}},
        {"an entity holding ']]>' in attribute values only (control)",
         Rules("<!DOCTYPE CADLogicSet.Root [<!ENTITY e 'a]]>b'>]>", "<L ID='&e;'/><L ID='[&e;]'/>"),
         true,
         {{"a]]>b", ""}, {"[a]]>b]", ""}}},
        {"a carriage return by reference in an entity, met in an attribute value first",
         Rules("<!DOCTYPE CADLogicSet.Root [<!ENTITY e 'a&#13;b&#13;&#10;c'>]>",
               "<L ID='&e;'><Message>&e;</Message></L>"),
         true,
         {{"a\rb\r\nc", "a\rb\r\nc"}}},
        {"a carriage return by reference in an entity, met in content first",
         Rules("<!DOCTYPE CADLogicSet.Root [<!ENTITY e 'a&#13;b&#13;&#10;c'>]>",
               "<L ID='x'><Message>&e;</Message></L><L ID='&e;'/>"),
         true,
         {{"x", "a\rb\r\nc"}, {"a\rb\r\nc", ""}}},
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

inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at; (at = text.find(from)) != std::string::npos;)
        text.replace(at, from.size(), to);
    return text;
}

/// Files that name something outside them: external entities, an external DTD, an external
/// parameter entity and XInclude, naming a local file or a network address.
inline std::vector<Case> ExternalCases() {
    return {
        {"external entity naming a local file",
         Rules("<!DOCTYPE CADLogicSet.Root [<!ENTITY x SYSTEM 'file://@FILE@'>]>",
               "<L ID='a'><Message>[&x;]</Message></L>"),
         true,
         {{"a", "[]"}}},
        {"external entity naming a relative path",
         Rules("<!DOCTYPE CADLogicSet.Root [<!ENTITY x SYSTEM '../outside/secret.txt'>]>",
               "<L ID='a'><Message>[&x;]</Message></L>"),
         true,
         {{"a", "[]"}}},
        {"external entity in an attribute value",
         Rules("<!DOCTYPE CADLogicSet.Root [<!ENTITY x SYSTEM 'file://@FILE@'>]>", "<L ID='&x;'/>"),
         false,
         {}},
        {"external entity naming a network address",
         Rules("<!DOCTYPE CADLogicSet.Root [<!ENTITY x SYSTEM '@URL@'>]>",
               "<L ID='a'><Message>[&x;]</Message></L>"),
         true,
         {{"a", "[]"}}},
        {"external DTD in a local file",
         Rules("<!DOCTYPE CADLogicSet.Root SYSTEM 'file://@DTD@'>",
               "<L><Message>[&y;]</Message></L>"),
         true,
         {{"", "[]"}}},
        {"external DTD at a network address",
         Rules("<!DOCTYPE CADLogicSet.Root PUBLIC '-//x//y//EN' '@URL@'>",
               "<L ID='a'><Message>m</Message></L>"),
         true,
         {{"a", "m"}}},
        {"external parameter entity",
         Rules("<!DOCTYPE CADLogicSet.Root [<!ENTITY % p SYSTEM 'file://@DTD@'> %p;]>",
               "<L ID='a'><Message>m</Message></L>"),
         true,
         {{"a", "m"}}},
        {"external parameter entity declaring a used entity",
         Rules("<!DOCTYPE CADLogicSet.Root [<!ENTITY % p SYSTEM 'file://@DTD@'> %p;]>",
               "<L ID='a'><Message>[&y;]</Message></L>"),
         false,
         {}},
        {"XInclude of a local file",
         Rules("",
               "<L ID='a' xmlns:xi='http://www.w3.org/2001/XInclude'><Message>[<xi:include "
               "href='file://@FILE@' parse='text'/>]</Message></L>"),
         true,
         {{"a", "[]"}}},
        {"a value of blanks only (control)",
         Rules("", "<L ID='a'><Message> \t </Message></L>"),
         true,
         {{"a", " \t "}}},
    };
}

}  // namespace hostile
