/*
 * Reads and judges one drawing in a single walk and turns the result into an HTML section. During
 * the walk an entity is added to the plan, and its findings are gathered with the number of its
 * element there. The plan gives out that number, the sink puts it on the findings, and a table row
 * carries it as data-mark, which ties row and figure together. The markup is written after the
 * walk, because the counts, the layer toggles and the table need its totals. A drawing that can't
 * be read takes a shorter path, with a heading and the reason.
 */
#include "tools/drawing/page/Section.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <utility>
#include <vector>

#include "tools/drawing/Walk.h"
#include "tools/drawing/page/Plan.h"
#include "tools/report/Markup.h"

namespace cadxmlcfg::tools::drawing::page {

namespace {

using report::Markup;

// The findings as the run makes them, each with the element of its entity on the plan: the
// findings that follow an entity drawn as its own element, as many as it has and with its
// handle, are placed there.
class PlacedFindings : public FindingSink {
  public:
    // mark stays npos for a finding without an element on the plan; the table then marks the row
    // as unplaced and gives it no data-mark.
    struct Item {
        DrawingDiagnostic finding;
        std::size_t mark = Plan::npos;
    };
    // Has to be called before the entity's findings arrive, since Add can only compare them with
    // what was set here. An npos mark makes the count 0, so those findings stay unplaced.
    void Expect(std::size_t mark, const std::string& handle, std::size_t count) {
        m_mark = mark;
        m_handle = handle;
        m_left = mark == Plan::npos ? 0 : count;
    }
    void Add(const DrawingDiagnostic& finding) override {
        // What the table shows: the drawing's name is the section's.
        Item item;
        item.finding.line = finding.line;
        item.finding.severity = finding.severity;
        item.finding.rule = finding.rule;
        item.finding.message = finding.message;
        item.finding.handle = finding.handle;
        item.finding.layer = finding.layer;
        // With a count of 2 and handle 1F, the next two findings of 1F take the mark and a third
        // does not. A finding with another handle ends the run at once, so a later one of 1F can't
        // pick up the mark either.
        if (m_left > 0 && finding.handle == m_handle) {
            item.mark = m_mark;
            --m_left;
        } else {
            m_left = 0;
        }
        items.push_back(std::move(item));
    }
    std::vector<Item> items;

  private:
    std::size_t m_mark = Plan::npos;
    std::string m_handle;
    std::size_t m_left = 0;
};

// Leaves the section element open: the caller writes the closing tag. The id is written as it
// stands, so it must already fit inside a quoted attribute.
void Heading(Markup& html, const DrawingReport& report, const std::string& id) {
    html.Raw("<section class=\"drawing\" id=\"");
    html.Raw(id);
    html.Raw("\" data-drawing=\"");
    html.Text(report.drawing);
    html.Raw("\">\n<h2>");
    html.Text(FileName(report.drawing));
    html.Raw(" <small>");
    html.Text(report.drawing);
    html.Raw("</small></h2>\n");
}

// cls is the whole opening span tag, not just a class name, and one and many start with the space
// that parts them from the number. An n of 1 gives "1 error", while 0 and 2 give "0 errors" and "2
// errors".
void Count(Markup& html, std::size_t n, const char* one, const char* many, const char* cls) {
    html.Raw(cls);
    html.Number(n);
    html.Raw(n == 1 ? one : many);
    html.Raw("</span>");
}

// Errors and warnings get the extra class e or w only when their count is above zero, so a zero
// can look different from a real count.
void Counts(Markup& html, const DrawingReport& report) {
    const DrawingSummary& s = report.summary;
    html.Raw("<p class=\"counts\">");
    Count(html, s.entities, " entity", " entities", "<span class=\"entities\">");
    html.Raw(", ");
    Count(html, s.coded, " coded", " coded", "<span class=\"coded\">");
    html.Raw(", ");
    Count(html, s.clean, " clean", " clean", "<span class=\"clean\">");
    html.Raw(" · ");
    Count(html, s.errors, " error", " errors",
          s.errors ? "<span class=\"errors e\">" : "<span class=\"errors\">");
    html.Raw(", ");
    Count(html, s.warnings, " warning", " warnings",
          s.warnings ? "<span class=\"warnings w\">" : "<span class=\"warnings\">");
    html.Raw(", ");
    Count(html, s.notes, " note", " notes", "<span class=\"notes\">");
    html.Raw("</p>\n");
}

void FindingsTable(Markup& html, const std::vector<PlacedFindings::Item>& items) {
    // The filters offer the rules in the order of the rules, the layers as they come.
    std::set<std::string> rulesMet;
    // The vector keeps the order of first appearance, which the set would lose by sorting; the set
    // only tells whether a layer is new. Findings on layers B, A, B offer B, then A, and an empty
    // layer name offers nothing.
    std::vector<std::string> layers;
    std::set<std::string> layersMet;
    for (const auto& item : items) {
        rulesMet.insert(item.finding.rule);
        if (!item.finding.layer.empty() && layersMet.insert(item.finding.layer).second)
            layers.push_back(item.finding.layer);
    }
    html.Raw(
        "<h3>Findings</h3>\n<div class=\"filters script-only\"><label>Rule <select "
        "class=\"rule-filter\"><option value=\"\">every rule</option>");
    // A rule without findings here is skipped, so the filter has no choice that would empty the
    // table. A finding whose rule is not in this list still gets its row, but no option.
    for (const RuleInfo& rule : DrawingRules()) {
        if (!rulesMet.count(rule.id)) continue;
        html.Raw("<option value=\"");
        html.Text(rule.id);
        html.Raw("\">");
        html.Text(rule.id);
        html.Raw("</option>");
    }
    html.Raw(
        "</select></label><label>Layer <select class=\"layer-filter\"><option "
        "value=\"\">every layer</option>");
    for (const std::string& layer : layers) {
        html.Raw("<option value=\"");
        html.Text(layer);
        html.Raw("\">");
        html.Text(layer);
        html.Raw("</option>");
    }
    html.Raw(
        "</select></label><output class=\"shown\"></output></div>\n<table "
        "class=\"findings\">");
    if (items.empty()) html.Raw("<caption>No findings.</caption>");
    html.Raw(
        "<thead><tr><th>Handle</th><th>Layer</th><th>Severity</th><th>Rule</th>"
        "<th>Message</th><th>Line</th></tr></thead>\n<tbody>\n");
    // The rows laid out as blocks (the style), in bodies of kChunk rows that the browser lays
    // out only when they come into view: tens of thousands of rows of one table took it seconds.
    constexpr std::size_t kChunk = 200;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PlacedFindings::Item& item = items[i];
        const DrawingDiagnostic& d = item.finding;
        // The test on i keeps the first row from closing a body that is still empty. With 450
        // findings, new bodies start at i = 200 and i = 400, which gives bodies of 200, 200 and 50
        // rows.
        if (i > 0 && i % kChunk == 0) html.Raw("</tbody><tbody>");
        const char* severity = SeverityName(d.severity);
        html.Raw(item.mark == Plan::npos ? "<tr class=\"finding-row unplaced\""
                                         : "<tr class=\"finding-row\"");
        html.Raw(" data-handle=\"");
        html.Text(d.handle);
        html.Raw("\" data-rule=\"");
        html.Text(d.rule);
        html.Raw("\" data-layer=\"");
        html.Text(d.layer);
        html.Raw("\" data-severity=\"");
        html.Raw(severity);
        // The data-severity attribute is still open here. Its closing quote comes with data-mark
        // or, without a mark, with the end of the tag below, so both cases must leave exactly one
        // attribute open.
        if (item.mark != Plan::npos) {
            html.Raw("\" data-mark=\"");
            html.Number(item.mark);
        }
        // The cells without classes: the style tells the columns apart.
        html.Raw("\"><td>");
        html.Text(d.handle);
        html.Raw("</td><td>");
        html.Text(d.layer);
        html.Raw("</td><td>");
        html.Raw(severity);
        html.Raw("</td><td>");
        html.Text(d.rule);
        html.Raw("</td><td>");
        html.Text(d.message);
        html.Raw("</td><td>");
        // Without a line above 0 the cell stays empty but is still written, so the row keeps its
        // six columns.
        if (d.line > 0) html.Number(d.line);
        // No text between the rows: a node fewer each, where a page may hold tens of thousands.
        html.Raw("</td></tr>");
    }
    html.Raw("\n</tbody></table>\n");
}

}  // namespace

// "plans/a.dxf" gives "a.dxf"; a path without a slash comes back whole, and one ending in a slash
// gives an empty name.
std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Needs report.drawing and report.error filled in beforehand; unlike Heading, it returns a closed
// section.
std::string NotRunSection(const DrawingReport& report, const std::string& id) {
    Markup html;
    Heading(html, report, id);
    html.Raw("<p class=\"counts\"><span class=\"not-run\">not read: ");
    html.Text(report.error);
    html.Raw("</span></p>\n</section>\n");
    return html.Take();
}

DrawingReport DrawSection(cadxmlcfg::Standard& standard, const PageOptions& options,
                          const std::string& drawing, const std::string& id, std::string& out) {
    DrawingReport report;
    report.drawing = drawing;
    StandardView view(standard);
    DrawingReader reader;
    // The standard is asked first, and if it is not ready the drawing is not opened, so
    // report.error speaks of the first thing that failed.
    if (!view.Ready(report.error) ||
        !reader.Open(drawing, options.convention, options.encoding, report.error)) {
        report.ran = false;
        SpellOptions(report, options.words);
        out = NotRunSection(report, id);
        return report;
    }
    PlacedFindings placed;
    Findings findings(report.summary, options.ignored, &placed, options.words);
    Judgement judgement(view, options.convention, drawing);
    // The layers come from the header, so the plan can be made only after the reader has opened
    // the drawing. The plan holds references to the layers and the view, which must outlive it.
    Plan plan(reader.Header().layers, view);
    Walk(judgement, reader, findings, report, [&](DrawingEntity& entity, Verdict& verdict) {
        std::size_t kept = 0;
        Severity worst = Severity::Note;
        for (const DrawingDiagnostic& d : verdict.findings) {
            // Ignored rules count neither towards kept nor towards worst. The number given to
            // Expect must match the findings that reach the sink: one too many would leave a mark
            // waiting for a later finding with the same handle.
            if (findings.Ignored(d.rule)) continue;
            ++kept;
            worst = std::min(worst, d.severity);  // Error comes first
        }
        // The plan is asked first, as its element number is what Expect needs. A null severity
        // draws the entity with the others and gives npos; an entity with findings but no figure
        // gets npos too, and its rows stay unplaced.
        placed.Expect(plan.Add(entity, kept ? &worst : nullptr), entity.handle, kept);
        return true;
    });
    SpellOptions(report, options.words);

    Markup html;
    // Room for the plan and the table at once, where a large drawing would grow it many times.
    std::size_t bytes = plan.Points() * 8 + (1 << 14);
    // An estimate that needs the finished walk: 1000 points and 10 findings with messages of 80
    // bytes give 8000 + 16384 + 4000 = 28384 bytes.
    for (const auto& item : placed.items) bytes += 320 + item.finding.message.size();
    html.Reserve(bytes);
    Heading(html, report, id);
    Counts(html, report);
    html.Raw("<div class=\"view\"><fieldset class=\"layers\"><legend>Layers</legend>");
    plan.WriteToggles(html);
    html.Raw(
        "</fieldset>\n<div class=\"plan-box\"><div class=\"tools script-only\"><button "
        "type=\"button\" class=\"reset-view\">Whole plan</button><span>Drag to pan, the "
        "wheel zooms; a finding's row shows its entity.</span></div>\n"
        "<div class=\"plan-frame\">");
    plan.WriteSvg(html);
    html.Raw("</div></div></div>\n");
    FindingsTable(html, placed.items);
    html.Raw("</section>\n");
    out = html.Take();
    return report;
}

}  // namespace cadxmlcfg::tools::drawing::page
