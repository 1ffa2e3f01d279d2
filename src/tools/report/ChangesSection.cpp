// The changes since an older version: what each file gained, lost and changed, and the answers
// of the queries that differ.

#include <string>

#include <cadxmlcfg/core/QueryDescription.h>

#include "tools/report/Sections.h"

namespace cadxmlcfg::tools {
namespace report {

namespace {

// "getEntityLayerByCode(code): the LayerName of the layer ..."
std::string QueryTitle(const cadxmlcfg::QueryDescription& q) {
    std::string call = std::string(q.name) + "(";
    for (std::size_t i = 0; i < q.arguments.size(); ++i)
        call += std::string(i ? ", " : "") + q.arguments[i].name;
    return call + "): " + q.answer;
}

}  // namespace

void ChangesSection(Page& page) {
    Report::Impl& report = page.report;
    Markup& html = page.html;
    const diff::StandardDiff& c = report.changes;
    html.Raw("<section id=\"changes\"><h2>Changes since ");
    html.Text(report.olderName);
    html.Raw("</h2>\n");
    if (c.Equal()) {
        html.Raw("<p>No record and no answer differs.</p></section>\n");
        return;
    }
    html.Raw(
        "<table><thead><tr><th>File<th>Before<th>Now<th>Added"
        "<th>Removed<th>Changed<th>Records added or changed</thead>"
        "<tbody>\n");
    for (const FileView& v : report.files) {
        if (!v.changes) continue;
        const diff::FileDiff& fd = *v.changes;
        std::size_t counts[3] = {0, 0, 0};
        for (const diff::RecordChange& rc : fd.changes) ++counts[static_cast<int>(rc.kind)];
        if (fd.changes.empty() && fd.oldLoaded == fd.newLoaded) continue;
        html.Raw("<tr><td>");
        html.LinkTo(Page::SectionId(v));
        html.Text(v.description->fileName);
        html.Raw("</a><td>");
        html.Text(fd.oldLoaded ? std::string("loaded") : "not loaded: " + fd.oldMessage);
        html.Raw("<td>");
        html.Text(fd.newLoaded ? std::string("loaded") : "not loaded: " + fd.newMessage);
        for (const std::size_t n : counts) {
            html.Raw("<td class=\"n\">");
            html.Number(n);
        }
        html.Raw("<td>");
        bool first = true;
        for (std::size_t i = 0; i < v.count(); ++i) {
            if (!v.change[i]) continue;
            if (!first) html.Raw(" ");
            first = false;
            page.RecordLink({static_cast<std::size_t>(&v - report.files.data()), i});
        }
        html.Raw("\n");
    }
    html.Raw("</tbody></table>\n");
    if (!c.queries.empty()) {
        html.Raw(
            "<h3>Answers that changed</h3>\n<table><thead><tr><th>Query<th>Key"
            "<th>Before<th>Now</thead><tbody>\n");
        for (const diff::QueryChange& q : c.queries) {
            html.Raw("<tr data-k=\"");
            html.SearchKey(q.key);
            html.Raw("\"><td><code");
            // A described query says what it answers when the pointer rests on its name.
            if (const cadxmlcfg::QueryDescription* d = cadxmlcfg::FindQuery(q.query.c_str())) {
                html.Raw(" title=\"");
                html.Text(QueryTitle(*d));
                html.Raw("\"");
            }
            html.Raw(">");
            html.Text(q.query);
            html.Raw("</code><td>");
            page.Written(q.key);
            html.Raw("<td>");
            if (q.before.empty())
                html.Raw("<span class=\"dim\">nothing</span>");
            else
                page.Written(q.before);
            html.Raw("<td>");
            if (q.after.empty())
                html.Raw("<span class=\"dim\">nothing</span>");
            else
                page.Written(q.after);
            html.Raw("\n");
        }
        html.Raw("</tbody></table>\n");
    }
    html.Raw("</section>\n");
}

}  // namespace report
}  // namespace cadxmlcfg::tools
