/*
 * Turns the report's data into the HTML pieces that sections put together. Value picks the form of
 * a field: a colour swatch, a line sample, a line weight, a link to the record it names, or text
 * by its conversion; the first three win over a link. What swatches and samples refer to is noted
 * in m_colours and m_lineTypes, so those sets are complete only once the body has been written.
 * Texts of fields go through Written, which escapes them.
 */
#include "tools/report/Page.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "tools/report/Html.h"
#include "tools/report/Palette.h"
#include "tools/text/Ascii.h"
#include "tools/text/LoadFailureWords.h"

namespace cadxmlcfg::tools {
namespace report {

namespace {

using cadxmlcfg::Conversion;
using cadxmlcfg::FieldDescription;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LinkDescription;
using cadxmlcfg::ValueDescription;
using Follows = cadxmlcfg::ValueTerm::Follows;
using Shown = ValueDescription::Shown;

// An untried file has no failure to put into words, so tried is asked before WordsOf.
std::string FailureText(const cadxmlcfg::Standard::LoadState& s) {
    if (s.loaded) return "loaded";
    if (!s.tried) return "not read";
    return WordsOf(s.failure).state;
}

}  // namespace

void Page::Written(std::string_view s) {
    if (s.empty()) return;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // A browser drops blanks at the ends of a cell by default; the span and its title tell the
    // reader they are there.
    if (blank(s.front()) || blank(s.back())) {
        html.Raw("<span class=\"ws\" title=\"blanks at its ends\">");
        html.Text(s);
        html.Raw("</span>");
        return;
    }
    html.Text(s);
}

void Page::Colour(long n, bool absent, const ValueDescription& values) {
    const std::string text = std::to_string(n);
    const cadxmlcfg::ValueTerm* term = values.Term(text);
    // An absent key, or a known number without an RGB, is dimmed and shown by its label or as
    // none. Testing absent first also guards term, which may be null then.
    if (absent || (term && term->follows == Follows::Nothing && AciRgb(n) < 0)) {
        html.Raw("<span class=\"dim\">");
        html.Raw(!absent && term->label ? term->label : "none");
        html.Raw("</span>");
        return;
    }
    if (term && term->follows != Follows::Nothing) {
        html.Raw(term->label ? term->label : term->value);
        return;
    }
    // A swatch needs a number that both the vocabulary and the palette know. This also leaves n
    // within 1 to 255, inside the 256 places of m_colours.
    if (!values.Knows(text) || AciRgb(n) < 0) {
        Unknown(values, [&] { html.Number(n); });
        return;
    }
    m_colours.set(static_cast<std::size_t>(n));
    html.Raw("<i class=\"sw a");
    html.Number(n);
    html.Raw("\"></i>");
    html.Number(n);
    if (term && term->label) {
        html.Raw(" ");
        html.Raw(term->label);
    }
}

// Draws by reference: the svg uses the symbol whose id comes from the upper-case name, and
// m_lineTypes notes which symbols the page has to define. Upper case lets two spellings of a name
// share one symbol.
void Page::LineSample(std::string_view type, long weight) {
    const cadxmlcfg::ValueTerm* term = LineTypes().Term(std::string(type));
    if (term && term->follows != Follows::Nothing) {
        Written(type);
        return;
    }
    const char* dashes = DashArray(type);
    // A name without dashes borrows the symbol of the vocabulary's first term, while its own name
    // is still written beside it. A solid line has an empty text, not nullptr, and keeps its own
    // symbol.
    const std::string name =
        dashes ? UpperAscii(type) : UpperAscii(LineTypes().terms.front().value);
    m_lineTypes.insert(name);
    // Widths run from 1 to 5: weight 0 gives 1, 30 gives 1 + 1 = 2, and 211 gives 1 + 8 = 9, held
    // at 5.
    const long width = weight <= 0 ? 1 : std::min(5L, 1 + weight / 25);
    html.Raw("<svg class=\"lt w");
    html.Number(width);
    html.Raw("\" aria-hidden=\"true\"><use href=\"#");
    html.Raw(AnchorId("lt", name));
    html.Raw("\"/></svg>");
    Written(type);
}

void Page::Value(std::size_t f, const LevelDescription& level, std::size_t fi, const void* holder,
                 std::uint64_t absent, bool links, std::size_t record) {
    const FileView& v = report.files[f];
    const FieldDescription& field = level.fields[fi];
    const bool top = &level == v.description->record;
    const bool missing = IsAbsent(absent, fi);
    // This span is closed at the end of the function, so no branch in between may return early.
    if (missing) html.Raw("<span class=\"dim\" title=\"absent from the file: the default\">");
    const ValueDescription* values = field.values;
    const Shown shown = values ? values->shown : Shown::AsWritten;
    // nestedLinks is sized by the fields of v.nested, so for another nested level fi could lie
    // outside it; such a field gets no link.
    const LinkDescription* link = !links               ? nullptr
                                  : top                ? v.recordLinks[fi]
                                  : &level == v.nested ? v.nestedLinks[fi]
                                                       : nullptr;
    // A value outside a closed vocabulary is marked, unless the key is absent.
    const auto marked = [&](const std::string& text, const auto& write) {
        if (values && !values->open && !missing && !text.empty() && !values->Knows(text))
            Unknown(*values, write);
        else
            write();
    };
    if (shown == Shown::Colour) {
        Colour(field.value(holder).number, missing, *values);
    } else if (shown == Shown::LineType) {
        LineSample(FieldText(field, holder), 0);
    } else if (shown == Shown::LineWeight) {
        const long weight = field.value(holder).number;
        marked(std::to_string(weight), [&] { html.Raw(LineWeightText(weight)); });
    } else if (link) {
        const std::string text = FieldText(field, holder);
        // An empty text names nothing: it is neither followed nor marked as a miss, and the cell
        // stays blank.
        const RecordRef to = text.empty() ? RecordRef{} : report.Follow(f, *link, record, holder);
        if (to.found()) {
            html.LinkTo(report.files[to.file].ids[to.record]);
            Written(text);
            html.Raw("</a>");
        } else if (!text.empty()) {
            const std::size_t t = report.FileIndex(link->target);
            html.Raw("<span class=\"miss\" title=\"");
            if (t != kNone) {
                html.Raw("no such ");
                html.Text(report.files[t].description->record->noun);
                html.Raw(" in ");
                html.Text(report.files[t].description->fileName);
            }
            html.Raw("\">");
            Written(text);
            html.Raw("</span>");
        }
    } else {
        const cadxmlcfg::FieldValue value = field.value(holder);
        switch (field.conversion) {
            case Conversion::Text:
                if (value.text) marked(value.text->str(), [&] { Written(value.text->str()); });
                break;
            case Conversion::Integer:
                marked(std::to_string(value.number), [&] { html.Number(value.number); });
                break;
            case Conversion::Flag:
                html.Raw(value.number ? "true" : "false");
                break;
            case Conversion::Double: {
                // The shortest text that reads back as the number, in plain decimals where that
                // is how people write it (500000, not 5e+05).
                char buffer[64];
                const double magnitude = std::fabs(value.real);
                // Plain decimals serve 0 and sizes from 0.0001 up to, but not including, 1e15;
                // 0.00002 becomes 2e-05. The range also bounds the length, so the fixed form fits
                // the buffer.
                const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e15);
                const auto end = plain ? std::to_chars(buffer, buffer + sizeof buffer, value.real,
                                                       std::chars_format::fixed)
                                       : std::to_chars(buffer, buffer + sizeof buffer, value.real);
                html.Raw(std::string_view(buffer, static_cast<std::size_t>(end.ptr - buffer)));
                break;
            }
            case Conversion::BarList:
                if (value.list)
                    for (const CComString& piece : *value.list) {
                        html.Raw("<span class=\"c\">");
                        // Pieces are checked one by one, so an unknown one does not mark its
                        // neighbours.
                        marked(piece.str(), [&] { Written(piece.str()); });
                        html.Raw("</span>");
                    }
                break;
        }
    }
    if (missing) html.Raw("</span>");
}

void Page::FieldHeadings(const LevelDescription& level) {
    for (const FieldDescription& field : level.fields) {
        html.Raw("<th>");
        html.Text(field.name);
    }
}

void Page::RecordLink(RecordRef r) {
    const FileView& v = report.files[r.file];
    const std::string key = v.Key(r.record);
    html.LinkTo(v.ids[r.record]);
    // Without a key the position names the record, counted from 1: index 2 reads #3.
    if (key.empty()) {
        html.Raw("#");
        html.Number(r.record + 1);
    } else {
        Written(key);
    }
    html.Raw("</a>");
}

// The element takes the id that Place gave the finding, so a link made from p.id lands here.
void Page::FindingMarker(std::size_t index) {
    const Placed& p = report.findings[index];
    const Diagnostic& d = *p.diagnostic;
    const char* severity = SeverityName(d.severity);
    html.Raw("<div class=\"f ");
    html.Raw(severity);
    html.Raw("\" id=\"");
    html.Raw(p.id);
    html.Raw("\"><span class=\"sev\">");
    html.Raw(severity);
    html.Raw("</span> <span class=\"rule\">");
    html.Text(d.rule);
    html.Raw("</span> ");
    // A column is written only after a known line, as in 12:5; a line of 0 leaves out both.
    if (d.line > 0) {
        html.Raw("<span class=\"at\">line ");
        html.Number(d.line);
        if (d.column > 0) {
            html.Raw(":");
            html.Number(d.column);
        }
        html.Raw("</span> ");
    }
    html.Raw("<span class=\"msg\">");
    html.Text(d.message);
    html.Raw("</span></div>");
}

void Page::LoadState(const cadxmlcfg::Standard::LoadState& state) {
    html.Text(FailureText(state));
    if (state.loaded) return;
    if (!state.message.empty()) {
        html.Raw(": ");
        html.Text(state.message);
    }
    if (state.line > 0) {
        html.Raw(" (line ");
        html.Number(state.line);
        if (state.column > 0) {
            html.Raw(", column ");
            html.Number(state.column);
        }
        html.Raw(")");
    }
}

std::string Page::SearchText(const FileView& v, const void* record) const {
    std::string text;
    const auto add = [&](const FieldDescription* field, const void* holder) {
        // A stored text is read in place, another value is spelled into a local. piece refers to
        // one of the two, so both must live until it is appended.
        const CComString* own = field->text ? field->text(holder) : nullptr;
        const std::string spelled = own ? std::string() : FieldText(*field, holder);
        const std::string& piece = own ? own->str() : spelled;
        if (piece.empty()) return;
        if (!text.empty()) text += ' ';
        text += piece;
    };
    for (const FieldDescription* field : v.searchFields) add(field, record);
    const LevelDescription& top = *v.description->record;
    if (!v.nestedSearchFields.empty() && top.nestedCount)
        for (std::size_t k = 0, n = top.nestedCount(record); k < n; ++k)
            for (const FieldDescription* field : v.nestedSearchFields)
                add(field, top.nestedAt(record, k));
    return text;
}

// The survey gives a file Slug(noun) as its prefix unless an earlier file has taken it, so
// comparing the prefix tells which name is in use.
std::string Page::Noun(const FileView& v) {
    const LevelDescription& level = *v.description->record;
    return v.prefix == Slug(level.noun) ? level.noun : v.description->name;
}

std::string Page::SectionId(const FileView& v) { return AnchorId("file", v.description->fileName); }

}  // namespace report
}  // namespace cadxmlcfg::tools
