// The table of the eleven files: where each is read from, whether it loaded, and how many
// records, findings and changes it has.

#include "tools/report/Sections.h"

namespace cadxmlcfg::tools {
namespace report {

// Writes one row per entry of report.files, in that order, front to back. The tr, th and td tags
// are left open, which HTML allows.
void OverviewSection(Page& page) {
    Report::Impl& report = page.report;
    Markup& html = page.html;
    html.Raw(
        "<section id=\"overview\"><h2>Files</h2>\n<table><thead><tr><th>File"
        "<th>Definition<th>State<th>Records");
    // These optional headings hang on the same flags, in the same order, as their cells in the row
    // loop; changing one place alone would shift the columns.
    if (report.checked) html.Raw("<th>Findings");
    if (report.compared) html.Raw("<th>Changes");
    html.Raw("<th>Path</thead><tbody>\n");
    for (std::size_t f = 0; f < report.files.size(); ++f) {
        const FileView& v = report.files[f];
        html.Raw("<tr><td>");
        html.LinkTo(Page::SectionId(v));
        html.Text(v.description->fileName);
        html.Raw("</a><td>");
        html.Text(v.description->title);
        html.Raw("<td class=\"");
        html.Raw(v.loaded() ? "ok" : "bad");
        html.Raw("\">");
        page.LoadState(v.state);
        html.Raw("<td class=\"n\">");
        html.Number(v.count());
        if (report.checked) {
            std::size_t n = 0;
            // The comparison adds 1 or 0. A finding placed in no file has kNone here, equals no f
            // and is counted in no row.
            for (const Placed& p : report.findings) n += p.file == f;
            html.Raw("<td class=\"n\">");
            html.Number(n);
        }
        if (report.compared) {
            html.Raw("<td class=\"n\">");
            // In a comparison, a file without a diff of its own shows 0.
            html.Number(v.changes ? v.changes->changes.size() : 0);
        }
        html.Raw("<td>");
        html.Text(v.state.path.str());
        html.Raw("\n");
    }
    html.Raw("</tbody></table></section>\n");
}

}  // namespace report
}  // namespace cadxmlcfg::tools
