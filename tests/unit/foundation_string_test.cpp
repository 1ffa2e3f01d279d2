/*
 * Checks the string and string-array classes mostly through tables of inputs and expected results,
 * with emphasis on the edges: null pointers, counts and positions out of range, numbers that
 * overflow, and bytes outside ASCII. The tests share no state and can run in any order. The locale
 * test is the one that changes something process-wide, and it restores the locale before it checks
 * its results. Text is treated as UTF-8 bytes throughout, so lengths and comparisons work on bytes
 * and case folding covers ASCII letters alone.
 */
#include <gtest/gtest.h>

#include <cadxmlcfg/foundation/ComString.h>
#include <cadxmlcfg/foundation/String.h>
#include <cadxmlcfg/foundation/StringArray.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <string>

namespace {

// A comparison promises a sign and not a certain number, so results are reduced to -1, 0 or 1
// before they are compared with a table.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(ComString, ConstructionAssignmentAndConcatenation) {
    EXPECT_EQ(CComString().str(), "");
    // The cast selects the narrow-text form, since the class takes wide text as well. A null
    // pointer counts as empty text.
    EXPECT_EQ(CComString(static_cast<const char*>(nullptr)).str(), "");
    EXPECT_EQ(CComString('x', 3).str(), "xxx");
    EXPECT_EQ(CComString('x', 0).str(), "");
    // A negative repeat count is treated like zero and must not be turned into a huge unsigned
    // length.
    EXPECT_EQ(CComString('x', -2).str(), "");

    CComString a("abc");
    CComString b(a);
    b = "changed";
    EXPECT_EQ(a.str(), "abc") << "a copy must not share its text with the source";
    a = static_cast<const char*>(nullptr);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetLength(), 0);

    const CComString dir("/opt/app");
    EXPECT_EQ((dir + "/cfg").str(), "/opt/app/cfg");
    EXPECT_EQ((dir + CComString("/x")).str(), "/opt/app/x");
    EXPECT_EQ((dir + static_cast<const char*>(nullptr)).str(), "/opt/app");
    EXPECT_EQ(std::strcmp(static_cast<const char*>(dir), "/opt/app"), 0);
    // The text is one character but three bytes in UTF-8, so the length is 3.
    EXPECT_EQ(CComString("\xE6\xB5\x8B").GetLength(), 3) << "length counts bytes";
}

TEST(ComString, WideTextArrivesAsUtf8) {
    // These two cannot be written as string literals: 0xD800 is half of a surrogate pair, and
    // 0x110000 lies one above the last code point, U+10FFFF.
    const wchar_t lone[] = {static_cast<wchar_t>(0xD800), L'a', 0};
    const wchar_t beyond[] = {static_cast<wchar_t>(0x110000), 0};
    // Invalid units are expected as EF BF BD, the UTF-8 form of U+FFFD, and conversion goes on
    // after them. That row's expected text is split into two literals because an "a" straight
    // after \xBD would be read as another hex digit.
    const struct {
        const char* name;
        const wchar_t* wide;
        const char* utf8;
    } cases[] = {
        {"null", nullptr, ""},
        {"empty", L"", ""},
        {"ascii", L"Layer 1", "Layer 1"},
        {"latin", L"\u00e9", "\xC3\xA9"},
        {"chinese", L"\u6d4b\u8bd5", "\xE6\xB5\x8B\xE8\xAF\x95"},
        {"beyond the BMP", L"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone surrogate", lone,
         "\xEF\xBF\xBD"
         "a"},
        {"beyond Unicode", beyond, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        // The string starts with text in it, so the assignment has to replace it; for null and
        // empty input "previous" must be gone.
        CComString s("previous");
        s = c.wide;
        EXPECT_EQ(s.str(), c.utf8) << c.name;
    }
}

TEST(ComString, CompareCountsCaseAndCompareNoCaseFoldsAsciiOnly) {
    // Compare goes by byte values: "abc" is greater than "ABC" because 0x61 is greater than 0x41,
    // while "L01" is less than "l01". The pairs "[" and "{" guard against folding by setting bit
    // 0x20, which would turn 0x5B into 0x7B and make them equal.
    const struct {
        const char* a;
        const char* b;
        int compare;       // sign of Compare
        bool equalNoCase;  // CompareNoCase == 0
    } cases[] = {
        {"abc", "abc", 0, true},
        {"abc", "ABC", 1, true},
        {"abc", "abd", -1, false},
        {"ab", "abc", -1, false},
        {"", "", 0, true},
        {"a", "", 1, false},
        {"L01", "l01", -1, true},
        {"a b", "A B", 1, true},
        // Non-ASCII letters stay as they are: A and a with diaeresis differ.
        {"\xC3\x84", "\xC3\xA4", -1, false},
        // Bytes 0x20 apart that are not letters must not fold onto each other.
        {"[", "{", -1, false},
        {"@", "`", -1, false},
    };
    for (const auto& c : cases) {
        const CComString s(c.a);
        EXPECT_EQ(Sign(s.Compare(c.b)), c.compare) << c.a << " vs " << c.b;
        // Every row runs through both overloads, plain pointer and CComString, which have to
        // agree.
        EXPECT_EQ(Sign(s.Compare(CComString(c.b))), c.compare) << c.a << " vs " << c.b;
        EXPECT_EQ(s.CompareNoCase(c.b) == 0, c.equalNoCase) << c.a << " vs " << c.b;
        EXPECT_EQ(s.CompareNoCase(CComString(c.b)) == 0, c.equalNoCase) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(CComString("").Compare(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(CComString("").CompareNoCase(static_cast<const char*>(nullptr)), 0);
}

TEST(ComString, SearchesStayInsideTheText) {
    // The positions are a=0, b=1, quote=2, c=3, d=4, quote=5, a=6, b=7. That is why a search for
    // "ab" from 1 gives 6, and why no quote is left from 6 on.
    const CComString text("ab\"cd\"ab");
    // A negative start for Find means the beginning, a start past the end finds nothing, and -1
    // for ReverseFind searches from the end of the text.
    const struct {
        const char* name;
        int got;
        int expected;
    } cases[] = {
        {"Find first", text.Find("ab", 0), 0},
        {"Find from 1", text.Find("ab", 1), 6},
        {"Find at the end", text.Find("ab", 6), 6},
        {"Find none", text.Find("x", 0), -1},
        {"Find past the end", text.Find("ab", 99), -1},
        {"Find negative start", text.Find("ab", -5), 0},
        {"Find longer than text", CComString("a").Find("abc", 0), -1},
        {"ReverseFind", CComString("a/b/c").ReverseFind('/', -1), 3},
        {"ReverseFind none", CComString("abc").ReverseFind('/', -1), -1},
        {"ReverseFind empty", CComString().ReverseFind('/', -1), -1},
        {"FindBeginQuot", text.FindBeginQuot(0), 2},
        {"FindEndQuot", text.FindEndQuot(3), 5},
        {"FindEndQuot none", text.FindEndQuot(6), -1},
        {"FindBeginQuot past the end", text.FindBeginQuot(99), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(ComString, PiecesAreClampedToTheText) {
    const CComString s("abcd");
    // Out-of-range arguments are cut to the text and never fail. A negative start is moved to 0
    // without shortening the count, so Mid(-2, 2) gives "ab" and not an empty string.
    const struct {
        const char* name;
        CComString got;
        const char* expected;
    } cases[] = {
        {"Left(2)", s.Left(2), "ab"},       {"Left(0)", s.Left(0), ""},
        {"Left(-1)", s.Left(-1), ""},       {"Left(99)", s.Left(99), "abcd"},
        {"Mid(1)", s.Mid(1), "bcd"},        {"Mid(4)", s.Mid(4), ""},
        {"Mid(99)", s.Mid(99), ""},         {"Mid(-1)", s.Mid(-1), "abcd"},
        {"Mid(1, 2)", s.Mid(1, 2), "bc"},   {"Mid(1, 99)", s.Mid(1, 99), "bcd"},
        {"Mid(1, -1)", s.Mid(1, -1), ""},   {"Mid(99, 1)", s.Mid(99, 1), ""},
        {"Mid(-2, 2)", s.Mid(-2, 2), "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got.str(), c.expected) << c.name;
}

TEST(ComString, TrimmingWorksInPlace) {
    // The argument of TrimLeft and Trim is a set of characters, not a prefix: with "/\\" as the
    // set, all three leading separators go. A count of 1 removes at most one character and -1 sets
    // no limit. Blanks are not trimmed unless they are in the set, so they shield the backslashes
    // behind them.
    const struct {
        const char* name;
        const char* text;
        // Lambdas without captures convert to this plain function pointer. They spell out the
        // reference return type because a deduced one would return a copy, and the address check
        // below would fail.
        CComString& (*trim)(CComString&);
        const char* expected;
    } cases[] = {
        {"TrimLeft all", "\\\\a\\b\\",
         [](CComString& s) -> CComString& { return s.TrimLeft("\\", -1); }, "a\\b\\"},
        {"TrimLeft count", "\\\\a",
         [](CComString& s) -> CComString& { return s.TrimLeft("\\", 1); }, "\\a"},
        {"TrimLeft set", "/\\/a/",
         [](CComString& s) -> CComString& { return s.TrimLeft("/\\", -1); }, "a/"},
        {"TrimLeft nothing", "a\\",
         [](CComString& s) -> CComString& { return s.TrimLeft("\\", -1); }, "a\\"},
        {"TrimLeft only", "\\\\", [](CComString& s) -> CComString& { return s.TrimLeft("\\", -1); },
         ""},
        {"TrimRight", "\\a\\b\\\\", [](CComString& s) -> CComString& { return s.TrimRight('\\'); },
         "\\a\\b"},
        {"TrimRight only", "//", [](CComString& s) -> CComString& { return s.TrimRight('/'); }, ""},
        {"Trim", "\\\\a\\b\\\\", [](CComString& s) -> CComString& { return s.Trim("\\"); }, "a\\b"},
        {"Trim only", "\\\\\\", [](CComString& s) -> CComString& { return s.Trim("\\"); }, ""},
        {"Trim empty set", " a ", [](CComString& s) -> CComString& { return s.Trim(""); }, " a "},
        {"Trim blanks kept", " \\a\\ ", [](CComString& s) -> CComString& { return s.Trim("\\"); },
         " \\a\\ "},
    };
    for (const auto& c : cases) {
        CComString s(c.text);
        CComString& result = c.trim(s);
        EXPECT_EQ(&result, &s) << c.name << ": trims in place and returns the string";
        EXPECT_EQ(s.str(), c.expected) << c.name;
    }
}

TEST(ComString, FormatReplacesTheText) {
    CComString s("old text");
    s.Format("\\cfg\\%s", "CADLogicSet.xml");
    EXPECT_EQ(s.str(), "\\cfg\\CADLogicSet.xml");
    s.Format("%d-%s", 7, "x");
    EXPECT_EQ(s.str(), "7-x");
    const std::string longName(5000, 'n');
    s.Format("/cfg/%s", longName.c_str());
    EXPECT_EQ(s.str(), "/cfg/" + longName) << "output longer than any fixed buffer";
    // The argument points into the string being written, so the old text must survive until
    // formatting is done. The result has 5007 characters: the 5005 from before plus two brackets.
    s.Format("[%s]", s.c_str());
    EXPECT_EQ(s.str(), "[/cfg/" + longName + "]") << "its own text as the argument";
    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
}

TEST(ComString, NumbersAndTruthValues) {
    // GetInteger reads leading digits and stops at the first other character, so "1e3" is 1 while
    // GetDouble gives 1000. Values beyond the int range stop at INT_MAX or INT_MIN. GetBool
    // accepts "1" and "true" in any letter case as the whole text; a blank before or after makes
    // it false.
    const struct {
        const char* text;
        int integer;
        double number;
        bool truth;
    } cases[] = {
        {"", 0, 0.0, false},
        {"42", 42, 42.0, false},
        {"  -17xyz", -17, -17.0, false},
        {"\t+8", 8, 8.0, false},
        {"abc", 0, 0.0, false},
        {"- 5", 0, 0.0, false},
        {"2147483647", INT_MAX, 2147483647.0, false},
        {"2147483648", INT_MAX, 2147483648.0, false},
        {"99999999999999999999999", INT_MAX, 1e23, false},
        {"-2147483648", INT_MIN, -2147483648.0, false},
        {"-2147483649", INT_MIN, -2147483649.0, false},
        {"3.75", 3, 3.75, false},
        {"-0.5", 0, -0.5, false},
        {"1e3", 1, 1000.0, false},
        {"1,5", 1, 1.0, false},
        {"1", 1, 1.0, true},
        {"0", 0, 0.0, false},
        {"2", 2, 2.0, false},
        {"true", 0, 0.0, true},
        {"TRUE", 0, 0.0, true},
        {"True", 0, 0.0, true},
        {"false", 0, 0.0, false},
        {"FALSE", 0, 0.0, false},
        {" true", 0, 0.0, false},
        {"true ", 0, 0.0, false},
        {"yes", 0, 0.0, false},
        {"1 ", 1, 1.0, false},
    };
    for (const auto& c : cases) {
        const CComString s(c.text);
        EXPECT_EQ(s.GetInteger(), c.integer) << "GetInteger [" << c.text << "]";
        EXPECT_DOUBLE_EQ(s.GetDouble(), c.number) << "GetDouble [" << c.text << "]";
        EXPECT_EQ(s.GetBool(), c.truth) << "GetBool [" << c.text << "]";
    }
}

// The process locale belongs to the host; numbers in definition files keep the decimal point.
TEST(ComString, GetDoubleIgnoresADecimalCommaLocale) {
    // The same locale goes by different names on different systems, so several are tried and the
    // first one that really uses a comma is taken.
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8",  "de_DE",       "fr_FR.UTF-8",
                                "fr_FR.utf8",  "ru_RU.UTF-8", "nl_NL.UTF-8", "it_IT.UTF-8"};
    // With a null name setlocale just reports the current locale. The result is copied because
    // later calls may overwrite the buffer it points to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    for (const char* name : candidates) {
        if (std::setlocale(LC_ALL, name) &&
            std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            found = name;
            break;
        }
    }
    if (!found) {
        // A candidate may have been set and then turned down for its decimal point, so the locale
        // has to be restored on this path too.
        std::setlocale(LC_ALL, previous.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    // Both values are read while the comma locale is active. A conversion that followed the locale
    // would read "3.75" as 3 and "1,5" as 1.5.
    const double point = CComString("3.75").GetDouble();
    const double comma = CComString("1,5").GetDouble();
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_DOUBLE_EQ(point, 3.75) << found;
    EXPECT_DOUBLE_EQ(comma, 1.0) << found;
}

TEST(CString, ValueAndComparisons) {
    CString s;
    EXPECT_TRUE(s.IsEmpty());
    s = CComString("Road");
    EXPECT_EQ(s.GetLength(), 4);
    EXPECT_STREQ(s.GetString(), "Road");
    EXPECT_STREQ(static_cast<LPCTSTR>(s), "Road");
    EXPECT_TRUE(s == "Road");
    // The literal stands on the left here, which needs a comparison that is not a member of
    // CString.
    EXPECT_TRUE("Road" == s);
    EXPECT_TRUE(s != "road");
    EXPECT_TRUE(s == CString("Road"));
    EXPECT_TRUE(s != CString("ROAD"));
    EXPECT_EQ(s.CompareNoCase("rOAD"), 0);
    EXPECT_NE(s.Compare("road"), 0);
    EXPECT_NE(CString("\xC3\x84").CompareNoCase("\xC3\xA4"), 0) << "folds ASCII letters only";
    CString copy(s);
    // Emptying the source must leave the copy made before it as it was.
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(copy == "Road");
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringArray, AddSetSizeAndGrowth) {
    CStringArray a;
    EXPECT_EQ(a.GetSize(), 0);
    // The upper bound is the last valid index, so an empty array answers -1.
    EXPECT_EQ(a.GetUpperBound(), -1);
    EXPECT_EQ(a.Add("x"), 0);
    EXPECT_EQ(a.Add(CString("y")), 1);
    EXPECT_EQ(a.Add(CComString("z")), 2);
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a.GetUpperBound(), 2);
    EXPECT_TRUE(a.GetAt(1) == "y");
    a[1] = "Y";
    EXPECT_TRUE(a[1] == "Y");

    // The array grows from three to five elements, and the second argument sets the growth step
    // without adding elements.
    a.SetSize(5, 16);
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_TRUE(a[4].IsEmpty()) << "growing pads with empty strings";
    EXPECT_TRUE(a[2] == "z");
    EXPECT_EQ(a.GetGrowBy(), 16);
    a.SetSize(0);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetGrowBy(), 16) << "SetSize(0) keeps the growth setting";
    // Add returns the index of the new element, so 0 shows that the array really starts again from
    // the beginning.
    EXPECT_EQ(a.Add("again"), 0);
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
}

}  // namespace
