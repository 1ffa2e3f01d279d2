/*
 * Produces the HTML page that shows one or more drawings judged against a standard.
 * WriteDrawingPage first refuses what it cannot or may not do, then gives each drawing an anchor,
 * has the batch draw each section into a slot of its own and gather the reports, and joins
 * everything into one text that is written at the end. Anchors, sections and reports are matched
 * by position, so the reports have to be gathered in the order of the drawings.
 */
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/tools/DrawingBatch.h>
#include <cadxmlcfg/tools/DrawingPage.h>
#include <cadxmlcfg/tools/Inspect.h>
#include <cadxmlcfg/tools/Report.h>

#include "tools/drawing/page/Assets.h"
#include "tools/drawing/page/Section.h"
#include "tools/report/Html.h"
#include "tools/report/Markup.h"
#include "tools/report/PageFile.h"
#include "tools/text/Ascii.h"

namespace cadxmlcfg::tools::drawing {

namespace {

using Refusal = PageWritten::Refusal;
using report::Markup;

// Whether the page may be written as path: never as one of its drawings, nor where no page of
// the tool may be written (PageFile.h).
Refusal MayWrite(const std::string& path, const std::vector<std::string>& drawings, bool overwrite,
                 std::string& error) {
    // Files are compared by device and inode, not by name, so a drawing reached by another
    // spelling, a hard link or a symbolic link is still recognised, and overwrite does not lift
    // this refusal. Where nothing exists at path yet the loop is skipped: a new file cannot be one
    // of the drawings.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        for (const std::string& drawing : drawings) {
            struct stat other {};
            if (::stat(drawing.c_str(), &other) == 0 && other.st_dev == info.st_dev &&
                other.st_ino == info.st_ino) {
                error = path + ": that is the drawing " + drawing + "; name the page otherwise";
                return Refusal::Drawing;
            }
        }
    switch (
        report::MayWritePage(path, kPageGeneratorMeta, "cadcfg drawing report", overwrite, error)) {
        case report::PagePathRefusal::None:
            return Refusal::None;
        case report::PagePathRefusal::DefinitionFile:
            return Refusal::DefinitionFile;
        case report::PagePathRefusal::Folder:
            return Refusal::Folder;
        case report::PagePathRefusal::NotAPage:
            break;
    }
    // NotAPage leaves the switch to end here, so that a value outside the cases also ends in a
    // refusal, not in a permission.
    return Refusal::NotAPage;
}

// Each drawing's anchor: by its file name, a second drawing of the same name numbered as the
// report numbers a second record of the same key.
std::vector<std::string> SectionIds(const std::vector<std::string>& drawings) {
    std::vector<std::string> ids;
    std::map<std::string, std::size_t> seen;
    for (const std::string& drawing : drawings) {
        std::string id = report::AnchorId("drawing", page::FileName(drawing));
        // Counted by the anchor before its number is added: for a/plan.dxf and b/plan.dxf the
        // first keeps the plain anchor, the second gets ":2" and a third would get ":3".
        const std::size_t n = ++seen[id];
        if (n > 1) id += ":" + std::to_string(n);
        ids.push_back(id);
    }
    return ids;
}

// Row i links to ids[i], so ids must be as long as reports and in the same order.
void Overview(Markup& html, const std::vector<DrawingReport>& reports,
              const std::vector<std::string>& ids) {
    html.Raw(
        "<h2>Drawings</h2>\n<table id=\"overview\"><thead><tr><th>Drawing</th>"
        "<th>Entities</th><th>Errors</th><th>Warnings</th><th>Notes</th></tr></thead>\n"
        "<tbody>\n");
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const DrawingReport& r = reports[i];
        html.Raw("<tr data-drawing=\"");
        html.Text(r.drawing);
        html.Raw("\"><td>");
        // This leaves the link element open; its end tag is written by hand after the file name.
        html.LinkTo(ids[i]);
        html.Text(page::FileName(r.drawing));
        html.Raw("</a> <small>");
        html.Text(r.drawing);
        html.Raw("</small></td>");
        // A drawing that did not run has no counts to show: its error spans the four number
        // columns, which keeps the row as wide as the head.
        if (!r.ran) {
            html.Raw("<td colspan=\"4\" class=\"not-run\">not read: ");
            html.Text(r.error);
            html.Raw("</td></tr>\n");
            continue;
        }
        for (const std::size_t n :
             {r.summary.entities, r.summary.errors, r.summary.warnings, r.summary.notes}) {
            html.Raw("<td class=\"n\">");
            html.Number(n);
            html.Raw("</td>");
        }
        html.Raw("</tr>\n");
    }
    html.Raw("</tbody></table>\n");
}

std::string Page(const std::string& directory, const std::vector<DrawingReport>& reports,
                 const std::vector<std::string>& ids, const std::vector<std::string>& sections) {
    // One nonce serves the whole page: the policy names it, and the style and script elements must
    // repeat it or the browser ignores them. Styles that the script sets through an element's
    // style object are not held back by the policy, which the plan's zoom and the layer toggles
    // depend on.
    const std::string nonce = report::Nonce();
    // An estimate to spare copying while a large page grows: the sections' sizes plus 65536 bytes
    // for the head, the script and the overview.
    std::size_t size = 1 << 16;
    for (const std::string& s : sections) size += s.size();
    Markup html;
    html.Reserve(size);
    html.Raw("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
    html.Raw(kPageGeneratorMeta);
    html.Raw(
        "\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "script-src 'nonce-");
    html.Raw(nonce);
    html.Raw("'; style-src 'nonce-");
    html.Raw(nonce);
    html.Raw("'; img-src data:; base-uri 'none'; form-action 'none'\">\n<title>");
    // A single drawing is named by its file; three give the title "3 drawings against the
    // standard".
    html.Text(reports.size() == 1 ? page::FileName(reports.front().drawing)
                                  : std::to_string(reports.size()) + " drawings");
    html.Raw(" against the standard</title>\n<style nonce=\"");
    html.Raw(nonce);
    html.Raw("\">");
    html.Raw(page::kStyle);
    // The script in the head, so that it hides the plans while the page is read (see kScript).
    html.Raw("</style>\n<script nonce=\"");
    html.Raw(nonce);
    html.Raw("\">");
    html.Raw(page::kScript);
    html.Raw(
        "</script>\n</head>\n<body>\n<header><h1>Drawings against the standard <span "
        "class=\"dir\">");
    html.Text(directory);
    html.Raw("</span></h1>\n<p class=\"meta\">");
    std::size_t entities = 0, findings = 0;
    for (const DrawingReport& r : reports) {
        entities += r.summary.entities;
        findings += r.summary.Findings();
    }
    html.Number(reports.size());
    html.Raw(reports.size() == 1 ? " drawing · " : " drawings · ");
    html.Number(entities);
    html.Raw(" entities · ");
    html.Number(findings);
    html.Raw(findings == 1 ? " finding · written " : " findings · written ");
    html.Text(report::Now());
    html.Raw("</p></header>\n<main>\n");
    // For a single drawing the table would have one row leading to the only section, so it is left
    // out.
    if (reports.size() > 1) Overview(html, reports, ids);
    for (const std::string& s : sections) html.Raw(s);
    html.Raw("</main>\n</body>\n</html>\n");
    return html.Take();
}

}  // namespace

PageWritten WriteDrawingPage(cadxmlcfg::Standard& standard, const PageOptions& options) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    PageWritten written;
    // Returns a copy of the result as it stands, so a refusal after the batch still carries the
    // reports gathered by then.
    const auto refused = [&written](Refusal refusal, const std::string& why) {
        written.refusal = refusal;
        written.error = why;
        return written;
    };
    if (options.drawings.empty()) return refused(Refusal::NoDrawing, "no drawing to show");
    std::string error;
    if (!JudgesDrawings(standard, error)) return refused(Refusal::Standard, error);
    const Refusal refusal = MayWrite(options.output, options.drawings, options.overwrite, error);
    if (refusal != Refusal::None) return refused(refusal, error);

    const std::vector<std::string> ids = SectionIds(options.drawings);
    // Sized before the batch and not resized while it runs: each drawing's job writes to its own
    // element, whatever the number of jobs.
    std::vector<std::string> sections(options.drawings.size());
    BatchOptions batch;
    batch.jobs = options.jobs;
    RunBatch(
        options.drawings, batch,
        [&](std::size_t i, FindingSink&) {
            return page::DrawSection(standard, options, options.drawings[i], ids[i], sections[i]);
        },
        [&](DrawingRun& run) {
            // A failed run may come back without a drawing name or a section. Both are filled in
            // here so that the page still accounts for the drawing; a section that was already
            // drawn is kept.
            if (run.report.drawing.empty()) run.report.drawing = options.drawings[run.index];
            if (!run.report.ran && sections[run.index].empty())
                sections[run.index] = page::NotRunSection(run.report, ids[run.index]);
            // Must come before the report is moved into the list, after which run.report no longer
            // holds its contents.
            if (options.progress) options.progress(run.report);
            written.reports.push_back(std::move(run.report));
        });

    const std::string page = Page(StandardDirectory(standard), written.reports, ids, sections);
    // The page text has its own copy of the sections, so their memory is let go before the
    // writing.
    sections.clear();
    // The output is handed over as one complete text, after every drawing has been dealt with.
    if (!report::WriteReplacing(options.output, page, error))
        return refused(Refusal::Unwritable, error);
    written.written = true;
    written.bytes = page.size();
    written.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return written;
}

}  // namespace cadxmlcfg::tools::drawing
