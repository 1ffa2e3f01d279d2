// The page as one HTML document: its head with the colours the body shows, its header with the
// navigation, the sections in order, the line symbols and the search script.

#include <cstdio>
#include <random>
#include <string>

#include "tools/report/Assets.h"
#include "tools/report/Html.h"
#include "tools/report/PageFile.h"
#include "tools/report/Palette.h"
#include "tools/report/Sections.h"

namespace cadxmlcfg::tools {
namespace report {

namespace {

// The head, written last: it carries the colours the body shows. Only the page's own script
// and style carry the nonce: nothing the standard says can run.
void Head(Page& page, const Report::Heading& heading, const std::string& nonce) {
    Markup& html = page.html;
    html.Raw(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "script-src 'nonce-");
    html.Raw(nonce);
    html.Raw("'; style-src 'nonce-");
    html.Raw(nonce);
    html.Raw("'; img-src data:; base-uri 'none'; form-action 'none'\">\n");
    html.Raw(kGeneratorMeta);
    html.Raw("\n<title>Drawing standard ");
    html.Text(heading.directory);
    html.Raw("</title>\n<style nonce=\"");
    html.Raw(nonce);
    html.Raw("\">");
    html.Raw(kStyle);
    for (long i = 1; i <= 255; ++i) {
        if (!page.ColoursShown()[static_cast<std::size_t>(i)]) continue;
        char rule[96];
        if (i == 7)
            std::snprintf(rule, sizeof rule,
                          ".a7{background:linear-gradient(135deg,#fff 50%%,#000 50%%)}");
        else
            std::snprintf(rule, sizeof rule, ".a%ld{background:#%06lX}", i, AciRgb(i));
        html.Raw(rule);
    }
    html.Raw("</style>\n</head>\n");
}

// The line types the page shows, each as a symbol its samples use.
void LineSymbols(Page& page) {
    Markup& html = page.html;
    html.Raw("<svg class=\"defs\" aria-hidden=\"true\">");
    for (const std::string& name : page.LineTypesShown()) {
        html.Raw("<symbol id=\"");
        html.Raw(AnchorId("lt", name));
        html.Raw(
            "\" viewBox=\"0 0 64 10\"><line x1=\"2\" y1=\"5\" x2=\"62\" y2=\"5\" "
            "stroke=\"currentColor\" stroke-linecap=\"round\"");
        const char* dashes = DashArray(name);
        if (dashes && *dashes) {
            html.Raw(" stroke-dasharray=\"");
            html.Raw(dashes);
            html.Raw("\"");
        }
        html.Raw("/></symbol>");
    }
    html.Raw("</svg>\n");
}

void Body(Page& page, const Report::Heading& heading, const std::string& nonce) {
    const Report::Impl& report = page.report;
    Markup& html = page.html;
    html.Raw("<body>\n<header><h1>Drawing standard <span class=\"dir\">");
    html.Text(heading.directory);
    html.Raw("</span></h1>\n<p class=\"meta\">");
    std::size_t loaded = 0, records = 0;
    for (const FileView& v : report.files) {
        loaded += v.loaded();
        records += v.count();
    }
    html.Number(loaded);
    html.Raw(" of ");
    html.Number(report.files.size());
    html.Raw(" files loaded · ");
    html.Number(records);
    html.Raw(" records");
    if (report.checked) {
        html.Raw(" · ");
        html.Number(report.findings.size());
        html.Raw(report.findings.size() == 1 ? " finding" : " findings");
    }
    if (!heading.generated.empty()) {
        html.Raw(" · written ");
        html.Text(heading.generated);
    }
    html.Raw("</p>\n<nav>");
    if (report.compared) html.Raw("<a href=\"#changes\">Changes</a>");
    html.Raw("<a href=\"#overview\">Files</a>");
    if (report.checked) html.Raw("<a href=\"#findings\">Findings</a>");
    for (const FileView& v : report.files) {
        html.LinkTo(Page::SectionId(v));
        html.Text(v.description->title);
        html.Raw("</a>");
    }
    html.Raw(
        "<a href=\"#mapping\">Fields of each GIS layer</a></nav></header>\n"
        "<form id=\"search\" role=\"search\" hidden><label for=\"q\">Find</label> "
        "<input id=\"q\" type=\"search\" placeholder=\"code, name or identifier\" "
        "autocomplete=\"off\" spellcheck=\"false\"> <output id=\"hits\" for=\"q\"></output>"
        "</form>\n<main>\n");
    if (report.compared) ChangesSection(page);
    OverviewSection(page);
    if (report.checked) FindingsSection(page);
    for (std::size_t f = 0; f < report.files.size(); ++f) FileSection(page, f);
    MappingSection(page);
    html.Raw("</main>\n");
    LineSymbols(page);
    html.Raw("<script nonce=\"");
    html.Raw(nonce);
    html.Raw("\">");
    html.Raw(kScript);
    html.Raw("</script>\n</body>\n</html>\n");
}

}  // namespace

std::string Report::Html(const Heading& heading) {
    Page page(*m_impl);
    const std::string nonce = Nonce();
    std::size_t rows = 0;
    for (const FileView& v : m_impl->files) rows += v.count();
    page.html.Reserve((rows + m_impl->findings.size()) * 640 + (1 << 16));
    Body(page, heading, nonce);
    const std::string body = page.html.Take();
    Head(page, heading, nonce);
    page.html.Reserve(page.html.Size() + body.size());
    page.html.Raw(body);
    return page.html.Take();
}

}  // namespace report
}  // namespace cadxmlcfg::tools
