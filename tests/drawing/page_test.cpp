// The page of `cadcfg drawing report` read back by libxml2's HTML parser, no browser: the check's
// findings in its table, each placed one on the plan inside its layer, texts that look like
// markup kept as text, the overview's links, and which files the page may replace.

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <cadxmlcfg/tools/DrawingPage.h>

#include "DrawingTesting.h"

namespace {

using namespace drawing_testing;
using namespace cadxmlcfg::tools::drawing;

// A page as libxml2's HTML parser reads it.
class ParsedPage {
  public:
    // The encoding is passed in, so the result does not hang on what the page declares. The flags
    // silence messages, which this parser would give for elements it does not know, such as
    // section and svg, and keep it off the network.
    explicit ParsedPage(const std::string& html)
        : m_doc(htmlReadMemory(html.data(), static_cast<int>(html.size()), "page.html", "UTF-8",
                               HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
                xmlFreeDoc) {}
    bool Ok() const { return m_doc != nullptr; }
    xmlNode* Root() const { return xmlDocGetRootElement(m_doc.get()); }

  private:
    // Owns the whole tree. The node pointers that Root() and Find() hand out point into it and are
    // valid only while the ParsedPage lives.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> m_doc;
};

// A missing attribute and an empty one both give ""; HasAttr() tells them apart. libxml2 returns a
// copy that the caller must release with xmlFree, so the text is taken over into a string first.
std::string Attr(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return "";
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}
bool HasAttr(const xmlNode* node, const char* name) {
    return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}
std::string Tag(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }
// Pads the class list and the name with spaces so that only whole names match: "finding" is found
// in "finding error" but not in "finding-row", and "layer" not in "layer-toggle".
bool HasClass(const xmlNode* node, const std::string& cls) {
    const std::string classes = " " + Attr(node, "class") + " ";
    return classes.find(" " + cls + " ") != std::string::npos;
}
// Joins the text of everything below the node, with character references already decoded, so it
// can be compared with the plain text of a finding or layer.
std::string Text(const xmlNode* node) {
    xmlChar* text = xmlNodeGetContent(node);
    std::string out = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return out;
}

// The elements below node (node too) of that tag and class ("" any), in document order.
std::vector<xmlNode*> Find(xmlNode* node, const std::string& tag, const std::string& cls = "") {
    // walk() goes through a node's siblings as well as what is below them. It is therefore started
    // on the children, and node is tested separately; started on node itself, it would also gather
    // the elements that follow it. A null node gives an empty list.
    std::vector<xmlNode*> out;
    std::function<void(xmlNode*)> walk = [&](xmlNode* n) {
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            // An element is added before its children are visited, which is what gives document
            // order.
            if (Tag(n) == tag && (cls.empty() || HasClass(n, cls))) out.push_back(n);
            walk(n->children);
        }
    };
    if (node && node->type == XML_ELEMENT_NODE && Tag(node) == tag &&
        (cls.empty() || HasClass(node, cls)))
        out.push_back(node);
    if (node) walk(node->children);
    return out;
}

// Starts at the parent, so the node itself never counts, and returns the nearest match. Above the
// root element comes the document node, which is no element and ends the loop; the result is then
// null.
const xmlNode* Ancestor(const xmlNode* node, const std::string& tag, const std::string& cls) {
    for (const xmlNode* n = node->parent; n && n->type == XML_ELEMENT_NODE; n = n->parent)
        if (Tag(n) == tag && HasClass(n, cls)) return n;
    return nullptr;
}

// Takes td cells only, so a heading row made of th gives an empty list. The tests address the
// cells by position.
std::vector<std::string> Cells(xmlNode* row) {
    std::vector<std::string> cells;
    for (xmlNode* td : Find(row, "td")) cells.push_back(Text(td));
    return cells;
}

struct WrittenPage {
    PageWritten written;
    std::string html;
};

// Runs the page writer on a freshly loaded standard and reads the file back. A refusal is returned
// in written, not asserted here, so tests of refusals can use the same helper.
WrittenPage Write(const std::vector<std::string>& drawings, const std::string& output,
                  bool overwrite = false, const std::string& cfg = SampleStandard()) {
    cadxmlcfg::Standard standard{CComString(cfg)};
    PageOptions options;
    options.drawings = drawings;
    options.output = output;
    options.overwrite = overwrite;
    options.jobs = 2;
    WrittenPage page;
    page.written = WriteDrawingPage(standard, options);
    // After a refusal html stays empty, even where an older file stands at the output path, so
    // that file cannot be taken for the new page.
    if (page.written.written) page.html = ReadFile(output);
    return page;
}

// Runs the check on each drawing a second time, apart from the page, and compares the two row by
// row. The page is entered as a reader would enter it, from the overview's links to the sections.
TEST(DrawingPage, TheTableHoldsTheChecksFindingsAndThePlanPlacesThemInTheirLayers) {
    const testing_support::TempDir dir;
    // A second drawing named sheet.dxf, and a file that is no drawing.
    std::filesystem::create_directory(dir.File("again"));
    // Two drawings with one file name would get the same section id; the second is expected as
    // drawing-sheet.dxf:2.
    std::filesystem::copy_file(Drawings::Get().Path("sheet.dxf"), dir.File("again/sheet.dxf"));
    const std::string broken = dir.Write("broken.dxf", "this is no drawing\n");
    const std::vector<std::string> drawings = {Drawings::Get().Path("sheet.dxf"),
                                               Drawings::Get().Path("faults.dxf"),
                                               dir.File("again/sheet.dxf"), broken};
    const WrittenPage page = Write(drawings, dir.File("page.html"));
    ASSERT_TRUE(page.written.written) << page.written.error;
    ASSERT_EQ(page.written.reports.size(), drawings.size());
    // Reports come in the order of the drawings, so index 3 is the broken file. It does not stop
    // the page from being written.
    EXPECT_FALSE(page.written.reports[3].ran);
    EXPECT_EQ(page.written.bytes, page.html.size());
    EXPECT_NE(page.html.find(kPageGeneratorMeta), std::string::npos);
    ParsedPage parsed(page.html);
    ASSERT_TRUE(parsed.Ok());

    std::map<std::string, xmlNode*> sections;
    // Keyed by id, so two sections sharing an id would fall together and the count below would be
    // short.
    for (xmlNode* s : Find(parsed.Root(), "section", "drawing")) sections[Attr(s, "id")] = s;
    ASSERT_EQ(sections.size(), drawings.size());
    for (const char* id :
         {"drawing-sheet.dxf", "drawing-faults.dxf", "drawing-sheet.dxf:2", "drawing-broken.dxf"})
        EXPECT_EQ(sections.count(id), 1u) << id;

    // The overview: a row per drawing, each linking to its drawing's section.
    const std::vector<xmlNode*> overview = Find(parsed.Root(), "table");
    ASSERT_FALSE(overview.empty());
    ASSERT_EQ(Attr(overview.front(), "id"), "overview");
    std::vector<xmlNode*> rows;
    // The heading row carries no data-drawing attribute and is left out in this way.
    for (xmlNode* tr : Find(overview.front(), "tr"))
        if (HasAttr(tr, "data-drawing")) rows.push_back(tr);
    ASSERT_EQ(rows.size(), drawings.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(Attr(rows[i], "data-drawing"), drawings[i]);
        const std::vector<xmlNode*> links = Find(rows[i], "a");
        ASSERT_EQ(links.size(), 1u);
        const std::string href = Attr(links.front(), "href");
        ASSERT_EQ(href.substr(0, 1), "#");
        // Checked before the map is indexed, because operator[] would add a null entry for an id
        // that is not there.
        ASSERT_EQ(sections.count(href.substr(1)), 1u) << href;
        EXPECT_EQ(Attr(sections[href.substr(1)], "data-drawing"), drawings[i]);
    }
    EXPECT_EQ(Cells(rows[1])[1], "32");  // faults.dxf's entities, errors, warnings
    EXPECT_EQ(Cells(rows[1])[2], "12");
    EXPECT_EQ(Cells(rows[1])[3], "5");

    // Each drawing's table: the check's findings, in its order, each placed one inside its
    // layer's group as an element of its worst severity.
    for (std::size_t i = 0; i < 3; ++i) {
        xmlNode* section = sections[Attr(Find(rows[i], "a").front(), "href").substr(1)];
        const CheckedDrawing check = drawing_testing::Check(drawings[i]);
        const std::vector<xmlNode*> findings = Find(section, "tr", "finding-row");
        // Must stop the test on a difference, since the loop below uses one index for both lists.
        ASSERT_EQ(findings.size(), check.diagnostics.size()) << drawings[i];
        std::size_t placed = 0;
        for (std::size_t k = 0; k < findings.size(); ++k) {
            const DrawingDiagnostic& d = check.diagnostics[k];
            xmlNode* row = findings[k];
            EXPECT_EQ(Attr(row, "data-handle"), d.handle) << k;
            EXPECT_EQ(Attr(row, "data-rule"), d.rule) << k;
            EXPECT_EQ(Attr(row, "data-layer"), d.layer) << k;
            EXPECT_EQ(Attr(row, "data-severity"), cadxmlcfg::tools::SeverityName(d.severity));
            const std::vector<std::string> cells = Cells(row);
            ASSERT_GE(cells.size(), 5u);
            EXPECT_EQ(cells[0], d.handle);
            EXPECT_EQ(cells[1], d.layer);
            EXPECT_EQ(cells[2], cadxmlcfg::tools::SeverityName(d.severity));
            EXPECT_EQ(cells[3], d.rule);
            EXPECT_EQ(cells[4], d.message);
            // A finding without a place on the plan has only its row, so the checks of the plan do
            // not apply to it.
            if (HasClass(row, "unplaced")) continue;
            ++placed;
            std::vector<xmlNode*> elements;
            for (xmlNode* e : Find(section, "path", "finding"))
                if (Attr(e, "data-handle") == d.handle) elements.push_back(e);
            // The plan has one element per handle, not per finding: several rows about one entity
            // all lead to the same element.
            ASSERT_EQ(elements.size(), 1u) << d.handle;
            const xmlNode* layer = Ancestor(elements.front(), "g", "layer");
            ASSERT_NE(layer, nullptr) << d.handle;
            EXPECT_EQ(Attr(layer, "data-layer"), d.layer) << d.handle;
            EXPECT_NE(Ancestor(layer, "svg", "plan"), nullptr);
            const std::string severity = Attr(elements.front(), "class");
            EXPECT_TRUE(HasClass(elements.front(), "error") ||
                        HasClass(elements.front(), "warning") || HasClass(elements.front(), "note"))
                << severity;
        }
        // faults.dxf: a finding for every planted fault; those about a layer have no place.
        if (i == 1) {
            EXPECT_GE(placed, 10u);
        }
        // A toggle per layer group, each named by its layer.
        const std::vector<xmlNode*> toggles = Find(section, "input", "layer-toggle");
        const std::vector<xmlNode*> groups = Find(section, "g", "layer");
        // Toggles and groups are matched by position below, so their number and order must agree.
        ASSERT_EQ(toggles.size(), groups.size());
        EXPECT_FALSE(groups.empty());
        for (std::size_t g = 0; g < groups.size(); ++g) {
            EXPECT_EQ(Attr(toggles[g], "data-layer"), Attr(groups[g], "data-layer"));
            EXPECT_TRUE(HasAttr(toggles[g], "checked"));
            // The parent's whole text must equal the layer's name, so a label holds nothing
            // besides the checkbox and that name.
            EXPECT_EQ(Text(toggles[g]->parent), Attr(groups[g], "data-layer"));
        }
        EXPECT_EQ(Find(section, "p", "counts").size(), 1u);
        EXPECT_EQ(Find(section, "select", "rule-filter").size(), 1u);
        EXPECT_EQ(Find(section, "select", "layer-filter").size(), 1u);
        EXPECT_EQ(Find(section, "button", "reset-view").size(), 1u);
    }
    // The drawing that could not be read says so and has no plan.
    EXPECT_NE(Text(sections["drawing-broken.dxf"]).find("not read"), std::string::npos);
    EXPECT_TRUE(Find(sections["drawing-broken.dxf"], "svg").empty());

    // One drawing: no overview.
    const WrittenPage one = Write({Drawings::Get().Path("faults.dxf")}, dir.File("one.html"));
    ASSERT_TRUE(one.written.written) << one.written.error;
    EXPECT_EQ(one.html.find("id=\"overview\""), std::string::npos);
    EXPECT_NE(one.html.find("id=\"drawing-faults.dxf\""), std::string::npos);
}

// Puts such texts in the three places a drawing can bring them from: two layer names and the file
// name. Each must come back from the parser exactly as written, and none may add an element to the
// page.
TEST(DrawingPage, TextsThatLookLikeMarkupStayText) {
    const testing_support::TempDir dir;
    // The quote could end an attribute early, and the "&amp;" must come back as those five
    // characters: without escaping its own &, the parser would return a bare "&".
    const std::string layerA = "<img src=x onerror=\"alert(1)\">&amp;'";
    const std::string layerB = "</svg><script>alert(2)</script>";
    const std::string name = "m<b>&\"x'.dxf";
    const std::string drawing =
        dir.Write(name, "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2A\n8\n" + layerA +
                            "\n10\n0.0\n20\n0.0\n11\n10.0\n21\n5.0\n0\nPOINT\n5\n2B\n8\n" + layerB +
                            "\n10\n3.0\n20\n4.0\n0\nENDSEC\n0\nEOF\n");
    const WrittenPage page = Write({drawing}, dir.File("page.html"));
    ASSERT_TRUE(page.written.written) << page.written.error;
    // Searches the raw page, before a parser can repair or reinterpret anything; the counts of
    // elements below then check the parsed result.
    EXPECT_EQ(page.html.find("<img"), std::string::npos);
    EXPECT_EQ(page.html.find("alert(2)</script>"), std::string::npos);
    ParsedPage parsed(page.html);
    ASSERT_TRUE(parsed.Ok());
    EXPECT_EQ(Find(parsed.Root(), "script").size(), 1u);  // the page's own
    EXPECT_TRUE(Find(parsed.Root(), "img").empty());
    EXPECT_TRUE(Find(parsed.Root(), "b").empty());

    const std::vector<xmlNode*> sections = Find(parsed.Root(), "section", "drawing");
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(Attr(sections[0], "data-drawing"), drawing);
    EXPECT_NE(Text(Find(sections[0], "h2").front()).find(name), std::string::npos);
    std::vector<std::string> layers;
    for (xmlNode* g : Find(sections[0], "g", "layer")) layers.push_back(Attr(g, "data-layer"));
    // The groups come in the order in which the drawing first uses the layers.
    EXPECT_EQ(layers, (std::vector<std::string>{layerA, layerB}));
    std::vector<std::string> labels;
    for (xmlNode* t : Find(sections[0], "input", "layer-toggle")) labels.push_back(Text(t->parent));
    EXPECT_EQ(labels, layers);
    // Each entity has a finding (no code): an element in its layer, its row naming the layer.
    const std::vector<xmlNode*> rows = Find(sections[0], "tr", "finding-row");
    // Two rows for each layer: one for its entity, which has a place on the plan, and one without
    // a place, whose message must name the layer.
    ASSERT_EQ(rows.size(), 4u);
    std::size_t placed = 0;
    for (xmlNode* row : rows) {
        EXPECT_TRUE(Attr(row, "data-layer") == layerA || Attr(row, "data-layer") == layerB);
        EXPECT_EQ(Cells(row)[1], Attr(row, "data-layer"));
        if (HasClass(row, "unplaced")) {
            EXPECT_NE(Cells(row)[4].find(Attr(row, "data-layer")), std::string::npos);
            continue;
        }
        ++placed;
        for (xmlNode* e : Find(sections[0], "path", "finding"))
            if (Attr(e, "data-handle") == Attr(row, "data-handle")) {
                EXPECT_EQ(Attr(Ancestor(e, "g", "layer"), "data-layer"), Attr(row, "data-layer"));
            }
    }
    EXPECT_EQ(placed, 2u);
}

// Drives the scaling to its numeric limits. Each drawing also has a POINT at 0,0, so the extent
// covers the line and the origin: the "point" case, a line of no length at 5,5, still spans 5 by
// 5.
TEST(DrawingPage, FiguresOfAnyExtentAreDrawnInsideTheViewBox) {
    const testing_support::TempDir dir;
    // From -1e308 to 1e308 the width is 2e308, above the largest double of about 1.8e308, and a
    // plain subtraction gives infinity. For the tiny line the width is about 1e-310, and dividing
    // by it overflows in the same way.
    const struct {
        const char* name;
        std::string x1, y1, x2, y2;
    } cases[] = {
        {"wide", "-1e308", "-1e308", "1e308", "1e308"},  // wider than a double holds
        {"tiny", "1e-310", "0", "2e-310", "0"},          // narrower than its scale can be
        {"point", "5", "5", "5", "5"},
    };
    for (const auto& c : cases) {
        const std::string drawing =
            dir.Write(std::string(c.name) + ".dxf",
                      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2A\n8\n0\n10\n" + c.x1 + "\n20\n" +
                          c.y1 + "\n11\n" + c.x2 + "\n21\n" + c.y2 +
                          "\n0\nPOINT\n5\n2B\n8\n0\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n");
        const WrittenPage page = Write({drawing}, dir.File(std::string(c.name) + ".html"));
        ASSERT_TRUE(page.written.written) << c.name << ": " << page.written.error;
        ParsedPage parsed(page.html);
        const std::vector<xmlNode*> plans = Find(parsed.Root(), "svg", "plan");
        ASSERT_EQ(plans.size(), 1u) << c.name;
        long long view[4] = {};
        // The HTML parser spells the attribute in lower case.
        const std::string box = Attr(plans[0], "viewbox");
        // Four whole numbers must be read. A box holding "inf" or "nan" stops the scan early and
        // gives a count below 4.
        ASSERT_EQ(
            std::sscanf(box.c_str(), "%lld %lld %lld %lld", &view[0], &view[1], &view[2], &view[3]),
            4)
            << c.name << ": " << box;
        // Every absolute move of the paths lies inside the view box.
        for (xmlNode* path : Find(plans[0], "path")) {
            const std::string d = Attr(path, "d");
            // Leaves no room for a decimal point, an exponent, "inf" or "nan", so the paths hold
            // whole numbers only.
            EXPECT_EQ(d.find_first_not_of("0123456789 -Mmlhz"), std::string::npos) << d;
            long long x = 0, y = 0;
            ASSERT_EQ(std::sscanf(d.c_str(), "M%lld %lld", &x, &y), 2) << c.name << ": " << d;
            // The view box gives the left and top edges, then width and height, so the right and
            // bottom edges are sums.
            EXPECT_TRUE(x >= view[0] && x <= view[0] + view[2] && y >= view[1] &&
                        y <= view[1] + view[3])
                << c.name << ": " << d;
        }
    }
}

// Tries each kind of output path with and without leave to overwrite. Where the page is refused,
// the error must begin with the path and the file must be as it was.
TEST(DrawingPage, ReplacesOnlyItsOwnEarlierPageOrWhenTold) {
    const testing_support::TempDir dir;
    const std::string sheet = Drawings::Get().Path("sheet.dxf");
    std::filesystem::create_directory(dir.File("folder"));
    ASSERT_TRUE(Write({sheet}, dir.File("earlier.html")).written.written);
    const std::string other = dir.Write("other.html", "<p>someone's page</p>\n");
    // Serves both as one of the drawings and as an output path in the cases, so that the page is
    // asked to replace its own input.
    const std::string copy = dir.File("copy.dxf");
    std::filesystem::copy_file(sheet, copy);
    using Refusal = PageWritten::Refusal;
    // Overwriting lifts only the refusal of a file that is not such a page; a drawing, a
    // definition file and a folder are refused even with it. No CADLayerSet.xml exists in the
    // folder, so that case is decided by the name alone.
    const struct {
        std::string output;
        bool overwrite;
        Refusal refusal;
    } cases[] = {
        {dir.File("new.html"), false, Refusal::None},
        {dir.File("earlier.html"), false, Refusal::None},
        {other, false, Refusal::NotAPage},
        {dir.File("other2.html"), true, Refusal::None},
        {copy, false, Refusal::Drawing},
        {copy, true, Refusal::Drawing},
        {dir.File("CADLayerSet.xml"), true, Refusal::DefinitionFile},
        {dir.File("folder"), true, Refusal::Folder},
    };
    for (const auto& c : cases) {
        const std::string before = ReadFile(c.output);
        const WrittenPage page = Write({sheet, copy}, c.output, c.overwrite);
        EXPECT_EQ(page.written.refusal, c.refusal) << c.output << ": " << page.written.error;
        EXPECT_EQ(page.written.written, c.refusal == Refusal::None) << c.output;
        if (c.refusal != Refusal::None) {
            // rfind with position 0 looks only at the start of the text, so this asks whether the
            // error begins with the path.
            EXPECT_EQ(page.written.error.rfind(c.output + ": ", 0), 0u) << page.written.error;
            EXPECT_EQ(ReadFile(c.output), before) << c.output;
        }
    }
    // A standard that judges no drawing: no page at all.
    const testing_support::TempDir empty;
    // The folder given as the standard is empty, so there are no definitions to judge a drawing
    // by.
    const WrittenPage none = Write({sheet}, dir.File("none.html"), false, empty.path());
    EXPECT_EQ(none.written.refusal, Refusal::Standard) << none.written.error;
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.html")));
    // Told to, it replaces another file; nothing is left beside it.
    EXPECT_TRUE(Write({sheet}, other, true).written.written);
    EXPECT_NE(ReadFile(other).find(kPageGeneratorMeta), std::string::npos);
    // An interrupted or refused write must not leave a temporary file behind, and by now this
    // folder has seen both successful and refused writes.
    for (const std::string& name : Listing(dir.path()))
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

// The same run of faults.dxf gives the exit code and the totals: 12 errors and 5 warnings are the
// 17 findings, so sheet.dxf adds none, and 49 - 32 leaves it 17 entities.
TEST(DrawingPageTool, PrintsWhatItWroteAndExitsAsABatchCheck) {
    const testing_support::TempDir dir;
    const std::string page = dir.File("page.html");
    const ToolRun run = Tool({"drawing", "report", Drawings::Get().Path("sheet.dxf"),
                              Drawings::Get().Path("faults.dxf"), "-o", page, "-j", "2"});
    EXPECT_EQ(run.exit, 1) << run.err;
    EXPECT_NE(run.out.find("faults.dxf: 32 entities, 12 errors, 5 warnings"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("wrote " + page + " ("), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 drawings, 49 entities, 17 findings"), std::string::npos) << run.out;
    EXPECT_NE(ReadFile(page).find(kPageGeneratorMeta), std::string::npos);

    // Writes to the same path again without --overwrite, which is allowed because the file there
    // is an earlier page. With no findings in sheet.dxf the exit code is 0.
    const ToolRun clean =
        Tool({"drawing", "report", Drawings::Get().Path("sheet.dxf"), "-o", page});
    EXPECT_EQ(clean.exit, 0) << clean.err;

    const std::string other = dir.Write("other.html", "mine\n");
    const ToolRun refused =
        Tool({"drawing", "report", Drawings::Get().Path("sheet.dxf"), "-o", other});
    // 2 stands for a page that was not written, apart from 1 for findings in the drawings. The
    // message has to name the option that would allow it, and the file stays untouched.
    EXPECT_EQ(refused.exit, 2);
    EXPECT_NE(refused.err.find("--overwrite"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile(other), "mine\n");
}

}  // namespace
