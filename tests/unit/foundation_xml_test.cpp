/*
 * Checks how XML nodes are reached and how attribute values and child texts are read from them.
 * The parsing tests write bytes to a temporary file and load it from there, so the decoding of the
 * file is covered as well. What comes back is compared as UTF-8, whatever encoding the document
 * declares. Null nodes are passed in too and must give null, zero or the default value.
 */
#include <gtest/gtest.h>

#include <cadxmlcfg/foundation/XMLUtil.h>
#include "core/XmlValue.h"

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

using testing_support::TempDir;

const char kUtf8Test[] = "\xE6\xB5\x8B\xE8\xAF\x95";  // "测试"

// The document element of a document parsed from bytes written to a file.
struct Parsed {
    CXMLDocPtr doc;
    CXMLElementPtr root;
};

// The file name is the same on every call, so each call replaces the previous document in the
// directory. Tests assert the root before using it, because a failed parse shows up there as null.
Parsed Parse(const TempDir& dir, const std::string& bytes) {
    Parsed p;
    p.doc = CXMLUtil::LoadXMLDoc(dir.Write("doc.xml", bytes), "");
    p.root = CXMLUtil::GetRootNode(p.doc);
    return p;
}

// Each unit is written as two bytes in the chosen order: U+6D4B becomes 4B 6D in little-endian and
// 6D 4B in big-endian. Bytes are added one at a time, so the zero half of an ASCII letter stays in
// the string.
std::string Utf16WithBom(const std::u16string& text, bool littleEndian) {
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t u : text) {
        const char lo = static_cast<char>(u & 0xFF);
        const char hi = static_cast<char>(u >> 8);
        out += littleEndian ? lo : hi;
        out += littleEndian ? hi : lo;
    }
    return out;
}

TEST(XMLUtil, ChildNodesKeepEveryNodeTypeInOrder) {
    TempDir dir;
    const Parsed p = Parse(dir, "<a>t<!--c--><?pi x?><![CDATA[d]]><e/></a>");
    ASSERT_TRUE(p.root);
    EXPECT_TRUE(CXMLUtil::IsTagName(p.doc, "a"));
    EXPECT_FALSE(CXMLUtil::IsTagName(p.doc, "A"))
        << "element names are matched letter case counting";
    const CXMLNodeListPtr list = CXMLUtil::_GetChildNodes(p.root);
    ASSERT_TRUE(list);
    ASSERT_EQ(CXMLUtil::_GetNodeListCount(list), 5);
    // These are the DOM node type numbers for text, comment, processing instruction, CDATA section
    // and element, in document order.
    const int types[] = {3, 8, 7, 4, 1};
    for (long i = 0; i < 5; ++i)
        EXPECT_EQ(CXMLUtil::GetNodeType(CXMLUtil::_GetNodeListItem(list, i)), types[i]) << i;
    // The valid indexes are 0 to 4; one past the end and a negative index both give null.
    EXPECT_FALSE(CXMLUtil::_GetNodeListItem(list, 5));
    EXPECT_FALSE(CXMLUtil::_GetNodeListItem(list, -1));

    // Null in, null or nothing out.
    EXPECT_FALSE(CXMLUtil::_GetChildNodes(nullptr));
    EXPECT_EQ(CXMLUtil::_GetNodeListCount(nullptr), 0);
    EXPECT_FALSE(CXMLUtil::_GetNodeListItem(nullptr, 0));
    EXPECT_EQ(CXMLUtil::GetNodeType(nullptr), 0);
    EXPECT_FALSE(CXMLUtil::FindNode(nullptr, "e", nullptr, 1, 0));
    EXPECT_FALSE(CXMLUtil::GetRootNode(nullptr));
    EXPECT_FALSE(CXMLUtil::IsTagName(nullptr, "a"));
}

TEST(XMLUtil, ElementsKeepTheirDocumentAlive) {
    TempDir dir;
    // The child is declared outside the block, so it outlives the document and root pointers held
    // there. Its text can still be read only if the element itself keeps the document in memory.
    CXMLElementPtr child;
    {
        const Parsed p = Parse(dir, "<a><Name>kept</Name></a>");
        child = CXMLUtil::FindNode(p.root, "Name", nullptr, 1, 0);
    }
    ASSERT_TRUE(child);
    EXPECT_EQ(CXMLUtil::GetText(child).str(), "kept");
}

TEST(GetXmlValue, ReadsAttributesAndChildTexts) {
    // Attribute names match without regard to letter case, child element names match exactly, and
    // the first match wins. A namespace prefix is part of the name, so "ID" does not find p:ID.
    // Child text takes in nested elements and CDATA with blanks kept, and skips comments and
    // processing instructions. The default stands for a missing item; one that is present but
    // empty gives an empty string.
    const struct {
        const char* xml;
        int form;
        const char* key;
        const char* expected;  // the default is "dflt"
    } cases[] = {
        {"<r ID='a'/>", kAttribute, "ID", "a"},
        {"<r id='a'/>", kAttribute, "ID", "a"},
        {"<r iD='a' ID='b'/>", kAttribute, "ID", "a"},
        {"<r/>", kAttribute, "ID", "dflt"},
        {"<r ID=''/>", kAttribute, "ID", ""},
        {"<r ID=' a &amp; b '/>", kAttribute, "ID", " a & b "},
        {"<r xmlns:p='urn:x' p:ID='a'/>", kAttribute, "ID", "dflt"},
        {"<r xmlns:p='urn:x' p:ID='a'/>", kAttribute, "P:id", "a"},
        {"<r><ID>a</ID></r>", kAttribute, "ID", "dflt"},
        {"<r><Name>x</Name></r>", kChildElement, "Name", "x"},
        {"<r><name>x</name></r>", kChildElement, "Name", "dflt"},
        {"<r><Name/></r>", kChildElement, "Name", ""},
        {"<r><Name></Name></r>", kChildElement, "Name", ""},
        {"<r><Name>1</Name><Name>2</Name></r>", kChildElement, "Name", "1"},
        {"<r><x><Name>deep</Name></x></r>", kChildElement, "Name", "dflt"},
        {"<r Name='attr'/>", kChildElement, "Name", "dflt"},
        {"<r><Name>  a <b>b<i>c</i></b><![CDATA[ <d>]]>\n</Name></r>", kChildElement, "Name",
         "  a bc <d>\n"},
        {"<r><Name>a<!--c-->b<?pi x?>c</Name></r>", kChildElement, "Name", "abc"},
        {"<r><Name>&lt;&amp;&#x6D4B;&#35797;</Name></r>", kChildElement, "Name",
         "<&\xE6\xB5\x8B\xE8\xAF\x95"},
        {"<!DOCTYPE r [<!ENTITY e 'in'>]><r><Name>a&e;b</Name></r>", kChildElement, "Name", "ainb"},
        {"<r><Name>\xE6\xB5\x8B\xE8\xAF\x95</Name></r>", kChildElement, "Name", kUtf8Test},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const Parsed p = Parse(dir, c.xml);
        ASSERT_TRUE(p.root) << c.xml;
        EXPECT_EQ(GetXmlValue(p.root, c.form, c.key, "dflt").str(), c.expected) << c.xml;
    }
    // A null node counts as a missing value in both forms and gives the default.
    EXPECT_EQ(GetXmlValue(nullptr, kAttribute, "ID", "dflt").str(), "dflt");
    EXPECT_EQ(GetXmlValue(nullptr, kChildElement, "ID", "dflt").str(), "dflt");
}

TEST(GetXmlValue, DeclaredEncodingsArriveAsUtf8) {
    const std::u16string utf16 =
        u"<?xml version='1.0' encoding='UTF-16'?>"
        u"<r ID='\u6d4b\u8bd5'><Name>\u6d4b\u8bd5</Name></r>";
    // Every row holds the same two characters, once as an attribute and once as element text, so a
    // single expected value serves them all. In the three GB encodings their bytes are B2 E2 CA
    // D4.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"GB18030",
         "<?xml version='1.0' encoding='GB18030'?>"
         "<r ID='\xB2\xE2\xCA\xD4'><Name>\xB2\xE2\xCA\xD4</Name></r>"},
        {"GBK",
         "<?xml version='1.0' encoding='GBK'?>"
         "<r ID='\xB2\xE2\xCA\xD4'><Name>\xB2\xE2\xCA\xD4</Name></r>"},
        {"GB2312",
         "<?xml version='1.0' encoding='GB2312'?>"
         "<r ID='\xB2\xE2\xCA\xD4'><Name>\xB2\xE2\xCA\xD4</Name></r>"},
        {"UTF-8 with BOM",
         "\xEF\xBB\xBF<r ID='\xE6\xB5\x8B\xE8\xAF\x95'>"
         "<Name>\xE6\xB5\x8B\xE8\xAF\x95</Name></r>"},
        {"UTF-16LE with BOM", Utf16WithBom(utf16, true)},
        {"UTF-16BE with BOM", Utf16WithBom(utf16, false)},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const Parsed p = Parse(dir, c.bytes);
        ASSERT_TRUE(p.root) << c.name;
        EXPECT_EQ(GetXmlValue(p.root, kAttribute, "ID", "").str(), kUtf8Test) << c.name;
        EXPECT_EQ(GetXmlValue(p.root, kChildElement, "Name", "").str(), kUtf8Test) << c.name;
    }
    // Four-byte GB18030 sequences, which GBK lacks: U+00C0 and U+1F600.
    const Parsed p = Parse(dir,
                           "<?xml version='1.0' encoding='GB18030'?>"
                           "<r ID='\x81\x30\x86\x38\x94\x39\xFC\x36'/>");
    ASSERT_TRUE(p.root);
    // Each group of four bytes is one character: 81 30 86 38 becomes C3 80, and 94 39 FC 36
    // becomes F0 9F 98 80.
    EXPECT_EQ(GetXmlValue(p.root, kAttribute, "ID", "").str(), "\xC3\x80\xF0\x9F\x98\x80");
}

TEST(AddUnique, AppendsWhatNoElementEqualsIgnoringAsciiCase) {
    _StringVectorImpl<CComString> list{"Abc"};
    // Starting from "Abc", the values "aBC" and "ABD" are dropped as equal to earlier entries, and
    // the second empty string is dropped too. The spelling that came first stays. The two
    // non-ASCII letters are both kept because they are not folded, and "abc " is kept because of
    // its trailing blank.
    const char* added[] = {"aBC", "abd", "", "", "ABD", "\xC3\x84", "\xC3\xA4", "abc "};
    for (const char* value : added) AddUnique(list, value);
    const std::vector<std::string> expected = {"Abc", "abd", "", "\xC3\x84", "\xC3\xA4", "abc "};
    std::vector<std::string> got;
    for (const CComString& s : list) got.push_back(s.str());
    EXPECT_EQ(got, expected);
}

}  // namespace
