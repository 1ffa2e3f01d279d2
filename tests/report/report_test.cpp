// The report without a browser: what its texts and ids are made of, that every link of a page
// finds its element, that nothing a standard says turns into markup, and where findings and
// changes are marked.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <cadxmlcfg/facade/Standard.h>

#include <cadxmlcfg/tools/Checker.h>
#include <cadxmlcfg/tools/Diff.h>
#include <cadxmlcfg/tools/Report.h>
#include "support/TempDir.h"
#include "tools/report/Html.h"
#include "tools/report/Palette.h"

namespace {

using cadxmlcfg::tools::report::AnchorId;
using cadxmlcfg::tools::report::Escaped;
using testing_support::SourceDir;
using testing_support::TempDir;

std::string Sample(const std::string& dir) { return SourceDir() + "/examples/" + dir; }

// The page of the standard in dir, with the checker's findings.
std::string PageOf(const std::string& dir) {
    // The braces matter: with parentheses this line would declare a function that takes a
    // CComString named dir.
    cadxmlcfg::Standard standard{CComString(dir)};
    cadxmlcfg::tools::report::Report report(standard);
    cadxmlcfg::tools::CheckOptions options;
    // The checks must read the directory the report was made from, or the findings would concern
    // records that the page does not hold.
    options.cfgDir = dir;
    report.AddFindings(cadxmlcfg::tools::RunChecks(options));
    return report.Html({dir, ""});
}

// Returns the text of the first group of each match, so a pattern passed here needs a pair of
// capturing parentheses around the wanted part.
std::vector<std::string> All(const std::string& html, const std::regex& pattern) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), pattern);
         it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

std::vector<std::string> Ids(const std::string& html) {
    // The white space in front keeps out attributes whose names merely end in "id", such as
    // data-id.
    static const std::regex id(R"re(\sid="([^"]*)")re");
    return All(html, id);
}

// The ids of the page, each once, and the internal links that find none.
void ExpectLinksResolve(const std::string& html) {
    // The ids are collected completely before a link is looked up, since a link may point to an
    // element further down the page.
    std::set<std::string> ids;
    for (const std::string& id : Ids(html))
        EXPECT_TRUE(ids.insert(id).second) << "id twice: " << id;
    static const std::regex href(R"re(href="#([^"]*)")re");
    std::size_t links = 0;
    for (const std::string& target : All(html, href)) {
        ++links;
        EXPECT_TRUE(ids.count(target)) << "a link to #" << target << " finds no element";
    }
    // Without this, a page that had lost all its links would pass.
    EXPECT_GT(links, 0u);
}

// The markup of the record element whose id is id: from its start tag to the next record's.
std::string RecordElement(const std::string& html, const std::string& id) {
    // The closing quote is part of the search, so "layer-KZD" does not stop at "layer-KZD:5".
    const std::size_t at = html.find("id=\"" + id + "\"");
    if (at == std::string::npos) return std::string();
    // Goes back to the start of the tag, because the class attribute that callers look for stands
    // before the id.
    const std::size_t start = html.rfind('<', at);
    // The search starts after the id, so this finds the class of the next record. It depends on
    // the page writing class before id; in the other order the cut would fall inside the record's
    // own tag.
    std::size_t end = html.find("class=\"rec", at);
    const std::size_t table = html.find("</table>", at);
    // For the last record of a table, the next "rec" belongs to a later table or does not exist,
    // so the end of the table is the limit.
    if (end == std::string::npos || table < end) end = table;
    return html.substr(start, end - start);
}

TEST(ReportText, EscapesEveryCharacterThatMarkupGivesAMeaning) {
    // Covers the five characters <, >, &, ' and ". Each is replaced once: the & of a reference
    // just written must not be escaped again.
    EXPECT_EQ(Escaped("<script>alert('1') && \"x\"</script>"),
              "&lt;script&gt;alert(&#39;1&#39;) &amp;&amp; &quot;x&quot;&lt;/script&gt;");
    // Characters of several bytes pass unchanged, since the page can hold them as they are.
    EXPECT_EQ(Escaped("控制点 KZD"), "控制点 KZD");
    EXPECT_EQ(Escaped(""), "");
}

// An encoded byte is "~" and two hex digits: in "a b-c" the space becomes ~20 and the hyphen ~2D.
// The hyphen is encoded because it separates prefix from key, and "~" itself because it starts an
// encoded byte.
TEST(ReportAnchors, KeepLettersDigitsAndWideCharactersAndEncodeTheRest) {
    const struct {
        const char* prefix;
        std::string key;
        const char* id;
    } cases[] = {
        {"entity", "110101", "entity-110101"},
        {"layer", "KZD", "layer-KZD"},
        {"gis-layer", "RESA", "gis-layer-RESA"},
        {"layer", "JMD_000.1", "layer-JMD_000.1"},
        {"layer", "控制点", "layer-控制点"},
        {"layer", "a b-c", "layer-a~20b~2Dc"},
        {"layer", "\"><script>", "layer-~22~3E~3Cscript~3E"},
        {"layer", "#%:~", "layer-~23~25~3A~7E"},
        {"layer", "", "layer-"},
        // Bytes that are no UTF-8 character, a surrogate and an overlong form are encoded.
        {"layer", "\xff\xfe", "layer-~FF~FE"},
        {"layer", "\xed\xa0\x80", "layer-~ED~A0~80"},
        {"layer", "\xc0\xaf", "layer-~C0~AF"},
    };
    for (const auto& c : cases) EXPECT_EQ(AnchorId(c.prefix, c.key), c.id) << c.key;
}

TEST(ReportAnchors, NeverMeetAcrossPrefixesOrKeys) {
    // A prefix that is another prefix and a "-" ("layer" and "layer-entities") is the case that
    // a key holding "-" would make meet.
    const char* prefixes[] = {"layer", "layer-entities", "entity", "gis-layer", "gis"};
    // These keys are near misses. "layer" with "entities-KZD" gives layer-entities~2DKZD, while
    // "layer-entities" with "KZD" gives layer-entities-KZD. Likewise "a b" gives a~20b, and the
    // key "a~20b" gives a~7E20b. "KZD" and "kzd" must differ as well.
    const std::string keys[] = {"entities-KZD", "KZD",   "layer-KZD", "kzd",   "",
                                "a b",          "a~20b", "a-b",       "控制点"};
    std::map<std::string, std::string> seen;
    for (const char* prefix : prefixes)
        for (const std::string& key : keys) {
            const std::string id = AnchorId(prefix, key);
            // emplace keeps the first entry when the id is already taken, so the message can name
            // both pairs that met.
            const auto [at, fresh] = seen.emplace(id, std::string(prefix) + " / " + key);
            EXPECT_TRUE(fresh) << id << " for " << prefix << " / " << key << " and " << at->second;
            // An id is written into attributes and into link targets as it is, so it may hold no
            // white space, quotes or markup, nor "#" and "%", which have a meaning in a link.
            EXPECT_EQ(id.find_first_of(" \t\n\"'<>&#%"), std::string::npos) << id;
        }
}

TEST(ReportColours, FollowTheAutoCadPalette) {
    // Each pair is a colour index and its value as 0xRRGGBB. The indexes 0, 256 and -1 stand for
    // no colour of the palette and give -1, which no real colour can equal.
    const std::pair<long, long> colours[] = {
        {1, 0xFF0000},   {2, 0xFFFF00},   {3, 0x00FF00},   {4, 0x00FFFF},   {5, 0x0000FF},
        {6, 0xFF00FF},   {7, 0xFFFFFF},   {8, 0x808080},   {9, 0xC0C0C0},   {10, 0xFF0000},
        {11, 0xFFAAAA},  {12, 0xBD0000},  {14, 0x810000},  {20, 0xFF3F00},  {40, 0xFFBF00},
        {50, 0xFFFF00},  {90, 0x00FF00},  {130, 0x00FFFF}, {170, 0x0000FF}, {210, 0xFF00FF},
        {250, 0x333333}, {255, 0xFFFFFF}, {0, -1},         {256, -1},       {-1, -1},
    };
    for (const auto& [index, rgb] : colours)
        EXPECT_EQ(cadxmlcfg::tools::report::AciRgb(index), rgb) << index;
}

TEST(ReportPage, SampleLinksResolveAndNamesItsRecordsStably) {
    const std::string html = PageOf(Sample("cfg"));
    ExpectLinksResolve(html);
    // These ids are what links from elsewhere can rely on, so they are spelled out here instead of
    // being built with AnchorId.
    for (const char* id : {"entity-110101", "layer-KZD", "gis-layer-RESA", "attribute-set-ATT_KZD",
                           "mapping-record-110101", "fields-RESA", "file-CADLayerSet.xml"})
        EXPECT_NE(html.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
    // Entity 110101 names layer KZD and attribute set ATT_KZD; both answer with a link back.
    const std::string entity = RecordElement(html, "entity-110101");
    EXPECT_NE(entity.find("href=\"#layer-KZD\""), std::string::npos);
    EXPECT_NE(entity.find("href=\"#attribute-set-ATT_KZD\""), std::string::npos);
    EXPECT_NE(entity.find("href=\"#gis-layer-CPTP\""), std::string::npos);
    // The link back does not come from the layer's own record in the file; the page has to gather
    // it from the entities that name the layer.
    EXPECT_NE(RecordElement(html, "layer-KZD").find("href=\"#entity-110101\""), std::string::npos);
    // Nothing the page holds reaches out: no address of another document.
    EXPECT_EQ(html.find("http://"), std::string::npos);
    EXPECT_EQ(html.find("https://"), std::string::npos);
    // The space in front limits the search to the attribute, so a text that merely contains "src="
    // after another character is not meant.
    EXPECT_EQ(html.find(" src="), std::string::npos);
}

// Texts and keys written to look like markup, in attributes and in child elements.
const char kHostileLayers[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<CADLayerSet.Root IsAttr="true">
  <Layer LayerID="A&quot; onmouseover=&quot;x" LayerName="&lt;script&gt;window.injected=1&lt;/script&gt;"
         GroupName="&lt;b&gt;bold" Color="1" LineType="&lt;svg onload=x&gt;" LineWidth="0"/>
  <Layer LayerID="b c#d%20" LayerName="second" GroupName="g" Color="256" LineType="DASHED"/>
  <Layer LayerID="KZD" LayerName="first" GroupName="g" Color="3"/>
  <Layer LayerID="kzd" LayerName="the same, other case" GroupName="g" Color="4"/>
  <Layer LayerID="KZD" LayerName="the same" GroupName="g" Color="5"/>
</CADLayerSet.Root>
)";
// The first entity's LayerID, once parsed, is the same text as the LayerID of the first layer,
// quotes included. The page therefore has to build a link from a key that looks like markup, and
// not only show it.
const char kHostileEntities[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<CADEntSet.Root>
  <Entity><Code>&lt;img src=x onerror=alert(1)&gt;</Code><Des>&amp;lt;not a reference</Des>
    <LayerID>A" onmouseover="x</LayerID><ColorIndex>256</ColorIndex><LineType>ByLayer</LineType></Entity>
  <Entity><Code>E2</Code><LayerID>b c#d%20</LayerID><ColorIndex>256</ColorIndex></Entity>
  <Entity><Code>E3</Code><LayerID>kzd</LayerID><ColorIndex>256</ColorIndex></Entity>
</CADEntSet.Root>
)";

TEST(ReportPage, TextsThatLookLikeMarkupStayText) {
    TempDir dir;
    dir.Write("CADLayerSet.xml", kHostileLayers);
    dir.Write("CADEntSet.xml", kHostileEntities);
    const std::string html = PageOf(dir.path());
    ExpectLinksResolve(html);
    // The page's own script is its only one, and no element comes from the standard's texts.
    std::size_t scripts = 0;
    // Counts start tags only. The first layer's name holds a script element, so a page that copied
    // it unescaped would count two.
    for (std::size_t at = html.find("<script"); at != std::string::npos;
         at = html.find("<script", at + 1))
        ++scripts;
    EXPECT_EQ(scripts, 1u);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_EQ(html.find("<svg onload"), std::string::npos);
    EXPECT_EQ(html.find("<b>bold"), std::string::npos);
    // This sequence would appear if the quotes in the layer id ended an attribute early and began
    // a new one.
    EXPECT_EQ(html.find("\" onmouseover=\""), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;window.injected=1&lt;/script&gt;"), std::string::npos);
    // The file says "&amp;lt;", which parses to the text "&lt;". Shown correctly, its & is escaped
    // again; an escape that spared existing references would show "<" in its place.
    EXPECT_NE(html.find("&amp;lt;not a reference"), std::string::npos);
    // The script runs only with the page's nonce.
    EXPECT_NE(html.find("script-src 'nonce-"), std::string::npos);
    // Allowing inline scripts in general would make the nonce pointless.
    EXPECT_EQ(html.find("unsafe-inline"), std::string::npos);
}

// The layer file holds "KZD" third, "kzd" fourth and "KZD" again fifth. The first two differ in
// case and keep plain ids; the repeat gets its position, "layer-KZD:5". No key can produce that id
// by itself, because a ":" in a key is encoded as ~3A.
TEST(ReportPage, LinksLeadWhereTheLookupAnswersAndRepeatedKeysKeepApart) {
    TempDir dir;
    dir.Write("CADLayerSet.xml", kHostileLayers);
    dir.Write("CADEntSet.xml", kHostileEntities);
    const std::string html = PageOf(dir.path());
    // getLayerItem ignores letter case and takes the first: "kzd" is the first "KZD".
    EXPECT_NE(RecordElement(html, "entity-E3").find("href=\"#layer-KZD\""), std::string::npos);
    // In "b c#d%20" the space, "#" and "%" are encoded one by one. The "%20" of the key thus
    // becomes ~2520: it is literal text and must not be taken for a space.
    EXPECT_NE(RecordElement(html, "entity-E2").find("href=\"#layer-b~20c~23d~2520\""),
              std::string::npos);
    // Each layer has an id of its own: the repeated "KZD" its position.
    for (const char* id : {"layer-KZD", "layer-kzd", "layer-KZD:5"})
        EXPECT_NE(html.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
    // ByLayer resolved through the layer: E3 is drawn in the colour of the first KZD, 3.
    EXPECT_NE(RecordElement(html, "entity-E3").find("class=\"sw a3\""), std::string::npos);
}

TEST(ReportPage, ValuesTheDrawingFeaturesDoNotKnowAreMarkedAtTheirRecords) {
    const std::string html = PageOf(Sample("broken/unknown-value"));
    // A record passes when it holds the mark whose title begins with "not " and also shows the
    // value in its own spelling as the end of a span.
    const auto marked = [](const std::string& record, const std::string& text) {
        return record.find("class=\"miss\" title=\"not ") != std::string::npos &&
               record.find(">" + text + "</span>") != std::string::npos;
    };
    // DLSS comes from the same file as DLX and serves as the control: a page that marked every
    // record would fail on it.
    const std::string known = RecordElement(html, "layer-DLSS");
    const std::string unknown = RecordElement(html, "layer-DLX");
    EXPECT_TRUE(marked(unknown, "300")) << unknown;
    EXPECT_TRUE(marked(unknown, "0.17 mm")) << unknown;
    EXPECT_EQ(known.find("class=\"miss\""), std::string::npos) << known;
    // The class of a swatch is "a" and the colour index, so this layer is drawn in colour 1.
    EXPECT_NE(known.find("class=\"sw a1\""), std::string::npos) << known;
    EXPECT_NE(html.find("not a GIS field type the drawing features know"), std::string::npos);
    // The value is shown exactly as the standard spells it, not corrected.
    EXPECT_NE(html.find(">Interger</span>"), std::string::npos);
    // The sample uses only values the tools know.
    EXPECT_EQ(PageOf(Sample("cfg")).find("the drawing features know"), std::string::npos);
}

TEST(ReportPage, FindingsSitAtTheRecordsTheyConcern) {
    const std::string dir = Sample("broken/dangling-link");
    const std::string html = PageOf(dir);
    ExpectLinksResolve(html);
    cadxmlcfg::tools::CheckOptions options;
    options.cfgDir = dir;
    // PageOf ran the same checks for the page. Running them again here works because findings are
    // matched by position, so both runs must give the same order.
    const cadxmlcfg::tools::CheckReport findings = cadxmlcfg::tools::RunChecks(options);
    ASSERT_FALSE(findings.diagnostics.empty());
    // The entity 430101 of CADEntSet.xml holds the two findings of its lines, 14 and 16.
    const std::string entity = RecordElement(html, "entity-430101");
    std::size_t atEntity = 0;
    for (std::size_t k = 0; k < findings.diagnostics.size(); ++k) {
        const cadxmlcfg::tools::Diagnostic& d = findings.diagnostics[k];
        // The ids count from 1, so the finding at index 0 is "finding-1".
        const std::string marker = "id=\"" + AnchorId("finding", std::to_string(k + 1)) + "\"";
        EXPECT_NE(html.find(marker), std::string::npos) << d.message;
        EXPECT_NE(html.find(Escaped(d.message)), std::string::npos) << d.message;
        // The name is compared as a suffix because the finding may carry a whole path; 13 is the
        // length of "CADEntSet.xml". The size is tested first, since the subtraction would wrap
        // around for a shorter name. Findings without a line concern no single record and are left
        // out.
        if (d.file.size() >= 13 && d.file.compare(d.file.size() - 13, 13, "CADEntSet.xml") == 0 &&
            d.line > 0) {
            EXPECT_NE(entity.find(marker), std::string::npos) << d.line << ": " << d.message;
            ++atEntity;
        }
    }
    // The exact count also keeps the check inside the loop from passing because no finding ever
    // reached it.
    EXPECT_EQ(atEntity, 2u);
    // A missing file's finding is at its section, before any record.
    const std::size_t section = html.find("id=\"file-CADLogicSet.xml\"");
    // Should this be the last section, find gives npos and substr below simply runs to the end of
    // the page.
    const std::size_t next = html.find("<section", section);
    const std::string logic = html.substr(section, next - section);
    EXPECT_NE(logic.find("file-missing"), std::string::npos);
    EXPECT_EQ(logic.find("class=\"rec"), std::string::npos);
}

// KZD changes its colour from 1 to 5, GONE exists only in the older version, NEW only in the
// newer, and SAME in both without a change, so each kind of mark has one record.
TEST(ReportPage, ChangesAreMarkedAtTheirRecordsAndSummed) {
    TempDir older, newer;
    older.Write("CADLayerSet.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<CADLayerSet.Root IsAttr="true">
  <Layer LayerID="KZD" LayerName="控制点" Color="1"/>
  <Layer LayerID="GONE" LayerName="removed" Color="2"/>
  <Layer LayerID="SAME" LayerName="unchanged" Color="3"/>
</CADLayerSet.Root>
)");
    newer.Write("CADLayerSet.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<CADLayerSet.Root IsAttr="true">
  <Layer LayerID="KZD" LayerName="控制点" Color="5"/>
  <Layer LayerID="SAME" LayerName="unchanged" Color="3"/>
  <Layer LayerID="NEW" LayerName="added" Color="4"/>
</CADLayerSet.Root>
)");
    cadxmlcfg::Standard before{CComString(older.path())}, now{CComString(newer.path())};
    cadxmlcfg::tools::report::Report report(now);
    // The older standard comes first in Compare. Swapped, NEW would be reported as removed and
    // GONE as added. The last argument is the name the page gives the older version.
    report.AddChanges(before, cadxmlcfg::tools::diff::Compare(before, now), "v1");
    const std::string html = report.Html({newer.path(), ""});
    ExpectLinksResolve(html);
    EXPECT_NE(html.find("id=\"changes\""), std::string::npos);
    const std::string changed = RecordElement(html, "layer-KZD");
    EXPECT_NE(changed.find("class=\"rec chg\""), std::string::npos);
    EXPECT_NE(changed.find("<b>Color</b> <del>1</del> → <ins>5</ins>"), std::string::npos);
    EXPECT_NE(RecordElement(html, "layer-NEW").find("class=\"rec add\""), std::string::npos);
    EXPECT_EQ(RecordElement(html, "layer-SAME").find("class=\"rec chg"), std::string::npos);
    EXPECT_EQ(RecordElement(html, "layer-SAME").find("class=\"rec add"), std::string::npos);
    // The removed layer is shown as the older version had it, and has no id of the new page.
    const std::size_t removed = html.find("Removed since v1");
    ASSERT_NE(removed, std::string::npos);
    // The search starts at the heading, so the layer's name has to stand in the part about removed
    // records and not somewhere before it.
    EXPECT_NE(html.find(">removed", removed), std::string::npos);
    // Ids belong to the records of the current standard; one for a removed record would offer
    // links a target that the standard no longer has.
    EXPECT_EQ(html.find("id=\"layer-GONE\""), std::string::npos);
}

TEST(ReportPage, AnAnswerThatChangedNamesWhatItsQueryAnswers) {
    TempDir older, newer;
    // Both versions share this layer file, and only the entity's LayerID moves from L1 to L2. The
    // answer of getEntityLayerByCode thus changes from Roads to Rivers although no layer changed.
    const std::string layers = R"(<CADLayerSet.Root IsAttr="true">
  <Layer LayerID="L1" LayerName="Roads"/><Layer LayerID="L2" LayerName="Rivers"/>
</CADLayerSet.Root>)";
    for (const TempDir* dir : {&older, &newer}) dir->Write("CADLayerSet.xml", layers);
    older.Write("CADEntSet.xml",
                "<CADEntSet.Root><Ent><Code>E1</Code><LayerID>L1</LayerID></Ent></CADEntSet.Root>");
    newer.Write("CADEntSet.xml",
                "<CADEntSet.Root><Ent><Code>E1</Code><LayerID>L2</LayerID></Ent></CADEntSet.Root>");
    cadxmlcfg::Standard before{CComString(older.path())}, now{CComString(newer.path())};
    cadxmlcfg::tools::report::Report report(now);
    report.AddChanges(before, cadxmlcfg::tools::diff::Compare(before, now), "v1");
    const std::string html = report.Html({newer.path(), ""});
    const std::size_t row = html.find("<code title=\"getEntityLayerByCode(code): the LayerName ");
    ASSERT_NE(row, std::string::npos) << html.substr(html.find("id=\"changes\""));
    // The row has to show the older answer too, which only the earlier standard can supply.
    EXPECT_NE(html.find("layer Roads", row), std::string::npos);
}

// Reads in binary mode, so the bytes are compared as they were written. A file that cannot be
// opened gives an empty text.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ReportFile, ReplacedWholeOrLeftAsItWas) {
    TempDir dir;
    const std::string path = dir.Write("report.html", "old");
    std::string error;
    // The file already holds "old", so this replaces an existing file and does not just create
    // one.
    ASSERT_TRUE(cadxmlcfg::tools::report::WriteReplacing(path, "new page", error)) << error;
    EXPECT_EQ(Read(path), "new page");
    // Where the file cannot be written, nothing of the attempt is left beside it.
    ::mkdir(dir.File("taken").c_str(), 0755);
    // A directory has taken the name, so the finished page cannot be put in its place.
    EXPECT_FALSE(cadxmlcfg::tools::report::WriteReplacing(dir.File("taken"), "page", error));
    // The parent directories do not exist, and the function is expected to fail instead of
    // creating them.
    EXPECT_FALSE(
        cadxmlcfg::tools::report::WriteReplacing(dir.File("no/such/dir/report.html"), "x", error));
    EXPECT_FALSE(error.empty());
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.insert(entry.path().filename().string());
    // Compared as a set because a directory is listed in no fixed order. A temporary file left by
    // a failed attempt would be an extra name here.
    EXPECT_EQ(left, (std::set<std::string>{"report.html", "taken"}));
}

}  // namespace
