// The list of the checker's findings, each leading to the record where it is shown.

#include <string>

#include "tools/report/Sections.h"

namespace cadxmlcfg::tools {
namespace report {

// Rows come out in the order of report.findings, numbered from 1, and the number links to the id
// of the place where the finding is shown. The function has three ways out, and each closes the
// section itself.
void FindingsSection(Page& page) {
    Report::Impl& report = page.report;
    Markup& html = page.html;
    std::size_t counts[3] = {0, 0, 0};
    // The severity serves directly as an index, so its values must stay 0 to 2 in the order error,
    // warning, note that the heading below assumes.
    for (const Placed& p : report.findings) ++counts[static_cast<int>(p.diagnostic->severity)];
    html.Raw("<section id=\"findings\"><h2>Findings <small>");
    html.Number(counts[0]);
    html.Raw(" errors · ");
    html.Number(counts[1]);
    html.Raw(" warnings · ");
    html.Number(counts[2]);
    html.Raw(" notes, each shown at its record</small></h2>\n");
    // Tested before the empty list, so that a checker that did not run is not reported as one that
    // found nothing.
    if (!report.checks.ran) {
        html.Raw("<p class=\"bad\">The checker could not run: ");
        html.Text(report.checks.error);
        html.Raw("</p></section>\n");
        return;
    }
    if (report.findings.empty()) {
        html.Raw("<p>The checker found nothing.</p></section>\n");
        return;
    }
    html.StartChunks([&html] {
        html.Raw("<thead><tr><th>#<th>Severity<th>Rule<th>Where<th>Record</thead><tbody>\n");
    });
    for (std::size_t k = 0; k < report.findings.size(); ++k) {
        // Must precede the row's markup, because it may close the current table and open the next
        // one.
        html.ChunkRow(1);
        const Placed& p = report.findings[k];
        const Diagnostic& d = *p.diagnostic;
        // Null when the finding belongs to no file of the report; the name in the diagnostic is
        // then written without a link.
        const FileView* v = p.file == kNone ? nullptr : &report.files[p.file];
        const std::string key = v && p.record != kNone ? v->Key(p.record) : std::string();
        html.Raw("<tr data-k=\"");
        html.SearchKey(d.rule + " " + (v ? v->description->fileName : d.file) + " " + key);
        html.Raw("\"><td class=\"n\">");
        html.LinkTo(p.id);
        html.Number(k + 1);
        html.Raw("</a><td class=\"sev ");
        html.Raw(SeverityName(d.severity));
        html.Raw("\">");
        html.Raw(SeverityName(d.severity));
        html.Raw("<td>");
        html.Text(d.rule);
        html.Raw("<td>");
        if (v) {
            html.LinkTo(Page::SectionId(*v));
            html.Text(v->description->fileName);
            html.Raw("</a>");
        } else {
            html.Text(d.file);
        }
        // A line of zero or less means no position, and the file name stands alone.
        if (d.line > 0) {
            html.Raw(":");
            html.Number(d.line);
        }
        html.Raw("<td>");
        if (v && p.record != kNone) {
            html.Raw("<span class=\"by\">");
            html.Text(Page::Noun(*v));
            html.Raw("</span> ");
            page.RecordLink({p.file, p.record});
        }
        html.Raw("\n");
    }
    html.EndChunks();
    html.Raw("</section>\n");
}

}  // namespace report
}  // namespace cadxmlcfg::tools
