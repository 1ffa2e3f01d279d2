// The page of a report: every section written from the survey, the generic tables by walking the
// descriptions, the few joins that need to know what a field means (a colour, the layer of an
// entity, the GIS layer it becomes) through the standard's records and queries.

#include <array>
#include <bitset>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include <cadxmlcfg/cad/EntDef.h>
#include <cadxmlcfg/cad/LayerDef.h>
#include <cadxmlcfg/gis/GisEntAttrDef.h>
#include <cadxmlcfg/gis/GisLayerDef.h>

#include "tools/report/Assets.h"
#include "tools/report/Html.h"
#include "tools/report/Palette.h"
#include "tools/report/Survey.h"

namespace cadxmlcfg::tools {
namespace report {

namespace {

using cadxmlcfg::Conversion;
using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::Form;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LinkDescription;
using cadxmlcfg::LoadFailure;
using cadxmlcfg::LookupDescription;
using cadxmlcfg::ValueDescription;
using Follows = cadxmlcfg::ValueTerm::Follows;
using Shown = ValueDescription::Shown;

// What a section is called for people.
const char* Title(const FileDescription& d) {
    static const std::pair<const char*, const char*> titles[] = {
        {"layers", "Layers"},
        {"entities", "Entity codes"},
        {"entity-attrs", "Entity attribute sets"},
        {"layer-entities", "Entity types of each layer"},
        {"subjects", "Subjects"},
        {"commands", "Command map"},
        {"checks", "Check items"},
        {"logic", "Logic rules"},
        {"gis-layers", "GIS layers"},
        {"gis-attrs", "GIS attribute sets"},
        {"cad-to-gis", "CAD to GIS mapping"},
    };
    for (const auto& [name, title] : titles)
        if (std::strcmp(d.name, name) == 0) return title;
    return d.name;
}

std::string FailureText(const cadxmlcfg::Standard::LoadState& s) {
    if (s.loaded) return "loaded";
    if (!s.tried) return "not read";
    switch (s.failure) {
        case LoadFailure::Missing:
            return "missing";
        case LoadFailure::NotRegularFile:
            return "not a regular file";
        case LoadFailure::Unreadable:
            return "unreadable";
        case LoadFailure::NotWellFormed:
            return "not well-formed";
        case LoadFailure::WrongRoot:
            return "wrong document element";
        case LoadFailure::OverLimit:
            return "over a limit";
        case LoadFailure::None:
            break;
    }
    return "not loaded";
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Nonce() {
    std::random_device random;
    static const char hex[] = "0123456789abcdef";
    std::string nonce;
    for (int i = 0; i < 8; ++i) {
        const unsigned v = random();
        for (int k = 0; k < 4; ++k) nonce += hex[(v >> (4 * k)) & 0xF];
    }
    return nonce;
}

class Page {
  public:
    Page(Report::Impl& m, const Report::Heading& heading) : m(m), h(heading), nonce(Nonce()) {
        for (const FileView& v : m.files) {
            extras.push_back(ExtrasOf(v));
        }
    }

    std::string Render() {
        std::size_t rows = 0;
        for (const FileView& v : m.files) rows += v.count();
        out.reserve((rows + m.findings.size()) * 640 + (1 << 16));
        Body();
        std::string body;
        body.swap(out);
        Head();
        out.reserve(out.size() + body.size());
        out += body;
        return std::move(out);
    }

  private:
    // Writing.
    void R(std::string_view raw) { out.append(raw); }
    void T(std::string_view text) { AppendEscaped(out, text); }
    // A search text: escaped, its ASCII letters in lower case (the script folds queries alike).
    void K(std::string_view text) { AppendEscaped(out, Lower(text)); }
    void N(long long n) {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
        out.append(buffer, static_cast<std::size_t>(end - buffer));
    }
    void Href(const std::string& id) {
        R("<a href=\"#");
        R(id);
        R("\">");
    }

    // The head, written last: it carries the colours the body used.
    void Head() {
        R("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
          "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
          "script-src 'nonce-");
        R(nonce);
        R("'; style-src 'nonce-");
        R(nonce);
        R("'; img-src data:; base-uri 'none'; form-action 'none'\">\n");
        R(kGeneratorMeta);
        R("\n<title>Drawing standard ");
        T(h.directory);
        R("</title>\n<style nonce=\"");
        R(nonce);
        R("\">");
        R(kStyle);
        for (long i = 1; i <= 255; ++i) {
            if (!colours[static_cast<std::size_t>(i)]) continue;
            char rule[96];
            if (i == 7)
                std::snprintf(rule, sizeof rule,
                              ".a7{background:linear-gradient(135deg,#fff 50%%,#000 50%%)}");
            else
                std::snprintf(rule, sizeof rule, ".a%ld{background:#%06lX}", i, AciRgb(i));
            R(rule);
        }
        R("</style>\n</head>\n");
    }

    void Body() {
        R("<body>\n<header><h1>Drawing standard <span class=\"dir\">");
        T(h.directory);
        R("</span></h1>\n<p class=\"meta\">");
        std::size_t loaded = 0, records = 0;
        for (const FileView& v : m.files) {
            loaded += v.loaded();
            records += v.count();
        }
        N(static_cast<long long>(loaded));
        R(" of ");
        N(static_cast<long long>(m.files.size()));
        R(" files loaded · ");
        N(static_cast<long long>(records));
        R(" records");
        if (m.checked) {
            R(" · ");
            N(static_cast<long long>(m.findings.size()));
            R(m.findings.size() == 1 ? " finding" : " findings");
        }
        if (!h.generated.empty()) {
            R(" · written ");
            T(h.generated);
        }
        R("</p>\n<nav>");
        if (m.compared) R("<a href=\"#changes\">Changes</a>");
        R("<a href=\"#overview\">Files</a>");
        if (m.checked) R("<a href=\"#findings\">Findings</a>");
        for (const FileView& v : m.files) {
            Href(SectionId(v));
            T(Title(*v.description));
            R("</a>");
        }
        R("<a href=\"#mapping\">Fields of each GIS layer</a></nav></header>\n"
          "<form id=\"search\" role=\"search\" hidden><label for=\"q\">Find</label> "
          "<input id=\"q\" type=\"search\" placeholder=\"code, name or identifier\" "
          "autocomplete=\"off\" spellcheck=\"false\"> <output id=\"hits\" for=\"q\"></output>"
          "</form>\n<main>\n");
        if (m.compared) Changes();
        Overview();
        if (m.checked) Findings();
        for (std::size_t f = 0; f < m.files.size(); ++f) FileSection(f);
        Mapping();
        R("</main>\n");
        LineSymbols();
        R("<script nonce=\"");
        R(nonce);
        R("\">");
        R(kScript);
        R("</script>\n</body>\n</html>\n");
    }

    std::string SectionId(const FileView& v) const {
        return AnchorId("file", v.description->fileName);
    }

    // Values.

    void Text(std::string_view s) {
        if (s.empty()) return;
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        if (blank(s.front()) || blank(s.back())) {
            R("<span class=\"ws\" title=\"blanks at its ends\">");
            T(s);
            R("</span>");
            return;
        }
        T(s);
    }

    // A colour number as a swatch of the palette, or what it stands for (ByLayer, none).
    void Colour(long n, bool absent, const ValueDescription& values) {
        const std::string text = std::to_string(n);
        const cadxmlcfg::ValueTerm* term = values.Term(text);
        if (absent || (term && term->follows == Follows::Nothing && AciRgb(n) < 0)) {
            R("<span class=\"dim\">");
            R(!absent && term->label ? term->label : "none");
            R("</span>");
            return;
        }
        if (term && term->follows != Follows::Nothing) {
            R(term->label ? term->label : term->value);
            return;
        }
        if (!values.Knows(text) || AciRgb(n) < 0) {
            Unknown(values, [&] { N(n); });
            return;
        }
        colours.set(static_cast<std::size_t>(n));
        R("<i class=\"sw a");
        N(n);
        R("\"></i>");
        N(n);
        if (term && term->label) {
            R(" ");
            R(term->label);
        }
    }

    // A value the drawing features do not know, marked with what they do with it.
    template <class Write>
    void Unknown(const ValueDescription& values, const Write& write) {
        R("<span class=\"miss\" title=\"not ");
        T(values.what);
        R(" the drawing features know");
        if (values.otherwise) {
            R(": ");
            T(values.otherwise);
        }
        R("\">");
        write();
        R("</span>");
    }

    void LineSample(std::string_view type, long weight) {
        const cadxmlcfg::ValueTerm* term = LineTypes().Term(std::string(type));
        if (term && term->follows != Follows::Nothing) {
            Text(type);
            return;
        }
        const char* dashes = DashArray(type);
        const std::string name = dashes ? Upper(type) : Upper(LineTypes().terms.front().value);
        lineTypes.insert(name);
        const long width = weight <= 0 ? 1 : std::min(5L, 1 + weight / 25);
        R("<svg class=\"lt w");
        N(width);
        R("\" aria-hidden=\"true\"><use href=\"#");
        R(AnchorId("lt", name));
        R("\"/></svg>");
        Text(type);
    }

    void LineSymbols() {
        R("<svg class=\"defs\" aria-hidden=\"true\">");
        for (const std::string& name : lineTypes) {
            R("<symbol id=\"");
            R(AnchorId("lt", name));
            R("\" viewBox=\"0 0 64 10\"><line x1=\"2\" y1=\"5\" x2=\"62\" y2=\"5\" "
              "stroke=\"currentColor\" stroke-linecap=\"round\"");
            const char* dashes = DashArray(name);
            if (dashes && *dashes) {
                R(" stroke-dasharray=\"");
                R(dashes);
                R("\"");
            }
            R("/></symbol>");
        }
        R("</svg>\n");
    }

    // What a record of the file is called: its noun, or the file's short name where an earlier
    // file's records have that noun.
    static std::string Noun(const FileView& v) {
        const LevelDescription& level = *v.description->record;
        return v.prefix == Slug(level.noun) ? level.noun : v.description->name;
    }

    static bool IsAbsent(std::uint64_t absent, std::size_t field) {
        return field < 64 && (absent >> field & 1);
    }

    // One field's value; a link field leads to the record it names when links is set.
    void Value(std::size_t f, const LevelDescription& level, std::size_t fi, const void* holder,
               std::uint64_t absent, bool links, std::size_t record) {
        const FileView& v = m.files[f];
        const FieldDescription& field = level.fields[fi];
        const bool top = &level == v.description->record;
        const bool missing = IsAbsent(absent, fi);
        if (missing) R("<span class=\"dim\" title=\"absent from the file: the default\">");
        const ValueDescription* values = field.values;
        const Shown shown = values ? values->shown : Shown::AsWritten;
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
            marked(std::to_string(weight), [&] { R(LineWeightText(weight)); });
        } else if (link) {
            const std::string text = FieldText(field, holder);
            const RecordRef to = text.empty() ? RecordRef{} : m.Follow(f, *link, record, holder);
            if (to.found()) {
                Href(m.files[to.file].ids[to.record]);
                Text(text);
                R("</a>");
            } else if (!text.empty()) {
                const std::size_t t = m.FileIndex(link->target);
                R("<span class=\"miss\" title=\"");
                if (t != kNone) {
                    R("no such ");
                    T(m.files[t].description->record->noun);
                    R(" in ");
                    T(m.files[t].description->fileName);
                }
                R("\">");
                Text(text);
                R("</span>");
            }
        } else {
            const cadxmlcfg::FieldValue value = field.value(holder);
            switch (field.conversion) {
                case Conversion::Text:
                    if (value.text) marked(value.text->str(), [&] { Text(value.text->str()); });
                    break;
                case Conversion::Integer:
                    marked(std::to_string(value.number), [&] { N(value.number); });
                    break;
                case Conversion::Flag:
                    R(value.number ? "true" : "false");
                    break;
                case Conversion::Double: {
                    // The shortest text that reads back as the number, in plain decimals where
                    // that is how people write it (500000, not 5e+05).
                    char buffer[64];
                    const double magnitude = std::fabs(value.real);
                    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e15);
                    const auto end =
                        plain ? std::to_chars(buffer, buffer + sizeof buffer, value.real,
                                              std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value.real);
                    out.append(buffer, static_cast<std::size_t>(end.ptr - buffer));
                    break;
                }
                case Conversion::BarList:
                    if (value.list)
                        for (const CComString& piece : *value.list) {
                            R("<span class=\"c\">");
                            marked(piece.str(), [&] { Text(piece.str()); });
                            R("</span>");
                        }
                    break;
            }
        }
        if (missing) R("</span>");
    }

    void FieldHeadings(const LevelDescription& level) {
        for (const FieldDescription& field : level.fields) {
            R("<th>");
            T(field.name);
        }
    }

    // How the file is read, from its description: for each field its key, form, conversion and
    // default, for the records and for the nested records in each layout.
    void Legend(const FileView& v) {
        const FileDescription& d = *v.description;
        const LevelDescription& top = *d.record;
        R("<details class=\"keys\"><summary>How ");
        T(d.fileName);
        R(" is read</summary><p>Document element <code>");
        T(d.root);
        R("</code>");
        if (d.switchKind == FileDescription::Switch::Form)
            R("; its IsAttr chooses attributes or child elements for the keys so marked");
        if (d.switchKind == FileDescription::Switch::Layout)
            R("; its IsAttr chooses the layout of the nested records");
        if (v.loaded()) R(v.switchOn ? " (here IsAttr is true)" : " (here IsAttr is not true)");
        R(".</p><table><thead><tr><th>Record<th>Field<th>Key<th>Read from<th>As<th>When absent"
          "</thead><tbody>");
        const auto level = [&](const LevelDescription* l, const char* which) {
            if (!l) return;
            for (const FieldDescription& field : l->fields) {
                R("<tr><td>");
                T(l->noun);
                if (which) {
                    R(" <span class=\"by\">");
                    R(which);
                    R("</span>");
                }
                R("<td>");
                T(field.name);
                R("<td><code>");
                T(field.key);
                R("</code><td>");
                R(cadxmlcfg::Words(field.form));
                R("<td>");
                R(cadxmlcfg::Words(field.conversion));
                R("<td>");
                if (field.defaultText && *field.defaultText) {
                    R("<code>");
                    T(field.defaultText);
                    R("</code>");
                }
                R("\n");
            }
        };
        level(&top, nullptr);
        if (top.nestedWhenSwitched && top.nested) {
            level(top.nested, "IsAttr not true");
            level(top.nestedWhenSwitched, "IsAttr true");
        } else {
            level(top.nested ? top.nested : top.nestedWhenSwitched, nullptr);
        }
        R("</tbody></table></details>\n");
    }

    // What the search box matches a record by: the fields that its file's lookups answer from,
    // its own and those of its nested records.
    std::string SearchText(const FileView& v, const void* record) const {
        std::string text;
        const auto add = [&](const FieldDescription* field, const void* holder) {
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

    void Marker(std::size_t index) {
        const Placed& p = m.findings[index];
        const Diagnostic& d = *p.diagnostic;
        const char* severity = SeverityName(d.severity);
        R("<div class=\"f ");
        R(severity);
        R("\" id=\"");
        R(p.id);
        R("\"><span class=\"sev\">");
        R(severity);
        R("</span> <span class=\"rule\">");
        T(d.rule);
        R("</span> ");
        if (d.line > 0) {
            R("<span class=\"at\">line ");
            N(d.line);
            if (d.column > 0) {
                R(":");
                N(d.column);
            }
            R("</span> ");
        }
        R("<span class=\"msg\">");
        T(d.message);
        R("</span></div>");
    }

    void RecordLink(RecordRef r) {
        const FileView& v = m.files[r.file];
        const std::string key = v.Key(r.record);
        Href(v.ids[r.record]);
        if (key.empty()) {
            R("#");
            N(static_cast<long long>(r.record + 1));
        } else {
            Text(key);
        }
        R("</a>");
    }

    void UsedBy(const FileView& v, std::size_t i) {
        const auto& users = v.usedBy[i];
        std::size_t last = kNone;
        for (std::size_t u = 0; u < users.size(); ++u) {
            if (u && users[u] == users[u - 1]) continue;
            if (users[u].file != last) {
                if (last != kNone) R("<br>");
                R("<span class=\"by\">");
                T(Noun(m.files[users[u].file]));
                R("</span> ");
                last = users[u].file;
            } else {
                R(", ");
            }
            RecordLink(users[u]);
        }
    }

    void ChangeCell(const diff::RecordChange* c) {
        if (!c) return;
        if (c->kind == diff::RecordChange::Kind::Added) {
            R("<span class=\"new\">added</span>");
            return;
        }
        for (const diff::FieldChange& fc : c->fields) {
            R("<div><b>");
            T(fc.field);
            R("</b> <del>");
            Text(fc.before);
            R("</del> → <ins>");
            Text(fc.after);
            R("</ins></div>");
        }
    }

    // The columns of a file's table beyond its fields, and those of its nested records.
    struct Columns {
        std::size_t extras = 0;
        bool usedBy = false;
        bool findings = false;
        bool changes = false;
        bool nestedFindings = false;
    };

    Columns ColumnsOf(std::size_t f) const {
        const FileView& v = m.files[f];
        Columns c;
        for (const FileView& other : m.files)
            for (const LinkDescription& l : other.description->links)
                c.usedBy = c.usedBy || std::strcmp(l.target, v.description->name) == 0;
        for (const auto& found : v.findings) c.findings = c.findings || !found.empty();
        for (const auto& found : v.nestedFindings)
            c.nestedFindings = c.nestedFindings || !found.empty();
        c.changes = m.compared;
        c.extras = Extras(v).size();
        return c;
    }

    // Big tables come in chunks of about kChunkRows rows, each a table with its own headings.
    // A chunk's class c0 to c9 says how many rows it has, by 64: the browser lays out one of 64
    // rows or more only when it comes into view, and sizes it by its class until then.
    static constexpr std::size_t kChunkRows = 600;
    std::size_t chunkRows = 0;
    std::size_t chunkMark = 0;
    bool chunkOpen = false;
    std::function<void()> chunkHeadings;

    void StartChunks(std::function<void()> headings) {
        chunkHeadings = std::move(headings);
        chunkRows = 0;
        chunkOpen = false;
    }
    // Before a record of rows rows; true when it begins a new chunk.
    bool ChunkRow(std::size_t rows) {
        bool opened = false;
        if (chunkOpen && chunkRows >= kChunkRows) EndChunks();
        if (!chunkOpen) {
            // Its size class, a digit written once the chunk is complete.
            R("<div class=\"chunk c");
            chunkMark = out.size();
            R("0\"><table class=\"records\">");
            chunkHeadings();
            chunkOpen = opened = true;
        }
        chunkRows += rows;
        return opened;
    }
    void EndChunks() {
        if (chunkOpen) {
            out[chunkMark] = static_cast<char>('0' + std::min<std::size_t>(9, chunkRows / 64));
            R("</table></div>\n");
        }
        chunkOpen = false;
        chunkRows = 0;
    }

    void Headings(std::size_t f, const Columns& columns, bool current) {
        const FileView& v = m.files[f];
        const LevelDescription& level = *v.description->record;
        R("<thead>");
        if (v.nested) {
            R("<tr><th colspan=\"");
            N(static_cast<long long>(
                1 + level.fields.size() +
                (current ? columns.extras + columns.usedBy + columns.findings + columns.changes
                         : 0)));
            R("\">");
            T(level.noun);
            R("<th colspan=\"");
            N(static_cast<long long>(1 + v.nested->fields.size() +
                                     (current && columns.nestedFindings)));
            R("\">");
            T(v.nested->noun);
        }
        R("<tr><th>Line");
        FieldHeadings(level);
        if (current) {
            for (const auto& extra : Extras(v)) {
                R("<th>");
                R(extra.first);
            }
            if (columns.usedBy) R("<th>Used by");
            if (columns.findings) R("<th>Findings");
            if (columns.changes) R("<th>Changes");
        }
        if (v.nested) {
            R("<th>Line");
            FieldHeadings(*v.nested);
            if (current && columns.nestedFindings) R("<th>Findings");
        }
        R("</thead>\n");
    }

    // The joins shown beside a file's own fields.
    using Extra = void (Page::*)(std::size_t f, std::size_t i);
    using ExtraList = std::vector<std::pair<const char*, Extra>>;
    const ExtraList& Extras(const FileView& v) const {
        return extras[static_cast<std::size_t>(&v - m.files.data())];
    }
    static ExtraList ExtrasOf(const FileView& v) {
        if (std::strcmp(v.description->name, "layers") == 0)
            return {{"Entity types listed", &Page::LayerEntities}};
        if (std::strcmp(v.description->name, "entities") == 0)
            return {{"Drawn as", &Page::DrawnAs}, {"GIS layer", &Page::GisTarget}};
        return {};
    }

    // The entity codes that getEntityTypeByLayer answers for a layer.
    void LayerEntities(std::size_t f, std::size_t i) {
        const std::size_t entities = m.FileIndex("entities");
        const std::size_t lists = m.FileIndex("layer-entities");
        if (entities == kNone || lists == kNone || !m.files[entities].loaded() ||
            !m.files[lists].loaded())
            return;
        const auto& layer = *static_cast<const CLayerDef::LayerItem*>(m.files[f].records[i]);
        CStringArray codes, descriptions;
        m.standard.getEntityTypeByLayer(CString(layer.LayerID), codes, descriptions);
        for (int k = 0; k < codes.GetSize(); ++k) {
            if (k) R(" ");
            const std::size_t e = m.FindByKey(entities, CComString(codes[k].str()));
            if (e != kNone) {
                R("<a href=\"#");
                R(m.files[entities].ids[e]);
                R("\" title=\"");
                T(descriptions[k].str());
                R("\">");
                Text(codes[k].str());
                R("</a>");
            } else {
                Text(codes[k].str());
            }
        }
    }

    bool AbsentField(const FileView& v, std::size_t i, const char* name) const {
        const FieldDescription* field = v.description->record->Field(name);
        return field && IsAbsent(v.absent[i], static_cast<std::size_t>(
                                                  field - v.description->record->fields.data()));
    }

    // An entity's colour, line type and line weight, those of its layer where it says ByLayer
    // (marked as the layer's).
    void DrawnAs(std::size_t f, std::size_t i) {
        const FileView& v = m.files[f];
        const auto& e = *static_cast<const CEntDef::EntItem*>(v.records[i]);
        const LinkDescription* toLayer = m.LinkTo(f, "layers");
        const RecordRef at = toLayer ? m.Follow(f, *toLayer, i, v.records[i]) : RecordRef{};
        const CLayerDef::LayerItem* layer =
            at.found()
                ? static_cast<const CLayerDef::LayerItem*>(m.files[at.file].records[at.record])
                : nullptr;
        const auto fromLayer = [&](bool on) {
            if (on) R("<span class=\"vl\" title=\"the layer's\">");
            return on;
        };

        const FileDescription& entities = *v.description;
        const ValueDescription& colours = *entities.Field("ColorIndex")->values;
        const auto followsLayer = [](const ValueDescription* values, const std::string& text) {
            const cadxmlcfg::ValueTerm* term = values ? values->Term(text) : nullptr;
            return term && term->follows == Follows::Layer;
        };
        const bool absent = AbsentField(v, i, "ColorIndex");
        if (fromLayer(!absent && followsLayer(&colours, std::to_string(e.ColorIndex)) && layer)) {
            Colour(layer->Color, AbsentField(m.files[at.file], at.record, "Color"),
                   *m.files[at.file].description->Field("Color")->values);
            R("</span>");
        } else {
            Colour(e.ColorIndex, absent, colours);
        }
        R("<br>");
        if (fromLayer(followsLayer(entities.Field("LineType")->values, e.LineType.str()) &&
                      layer)) {
            LineSample(layer->LineType.str(), layer->LineWidth);
            R("</span>");
        } else {
            LineSample(e.LineType.str(), e.LineWidth);
        }
        R(" ");
        if (fromLayer(
                followsLayer(entities.Field("LineWidth")->values, std::to_string(e.LineWidth)) &&
                layer)) {
            R(LineWeightText(layer->LineWidth));
            R("</span>");
        } else {
            R(LineWeightText(e.LineWidth));
        }
    }

    // The GIS layer of an entity: that of the first mapping record of its code.
    void GisTarget(std::size_t f, std::size_t i) {
        const std::size_t maps = m.FileIndex("cad-to-gis");
        const RecordRef mapping = maps == kNone ? RecordRef{} : m.FirstUser({f, i}, maps);
        if (!mapping.found()) {
            R("<span class=\"dim\">not converted</span>");
            return;
        }
        const LinkDescription* toGis = m.LinkTo(maps, "gis-layers");
        const void* record = m.files[maps].records[mapping.record];
        const RecordRef layer =
            toGis ? m.Follow(maps, *toGis, mapping.record, record) : RecordRef{};
        if (layer.found()) {
            RecordLink(layer);
        } else if (toGis) {
            R("<span class=\"miss\" title=\"no such GIS layer\">");
            Text(FieldText(*m.files[maps].description->record->Field(toGis->field), record));
            R("</span>");
        }
        R(" <span class=\"by\">by mapping record</span> ");
        RecordLink(mapping);
    }

    // A cell that spans the rows of a record's nested records.
    void Cell(std::size_t span, const char* cls = nullptr) {
        R("<td");
        if (cls) {
            R(" class=\"");
            R(cls);
            R("\"");
        }
        if (span > 1) {
            R(" rowspan=\"");
            N(static_cast<long long>(span));
            R("\"");
        }
        R(">");
    }

    // The cells of the k-th nested record of a record (i of the current standard, or kNone for
    // one of the older), or empty ones when it has none.
    void NestedCells(std::size_t f, std::size_t i, const void* record, std::size_t k,
                     bool findings) {
        const FileView& v = m.files[f];
        const LevelDescription& level = *v.description->record;
        const LevelDescription& inner = *v.nested;
        const bool current = i != kNone;
        const bool has = level.nestedCount && k < level.nestedCount(record);
        R("<td class=\"ln\">");
        if (has && current && k < v.nestedLines[i].size() && v.nestedLines[i][k] > 0)
            N(v.nestedLines[i][k]);
        const void* holder = has ? level.nestedAt(record, k) : nullptr;
        const std::uint64_t absent =
            has && current && k < v.nestedAbsent[i].size() ? v.nestedAbsent[i][k] : 0;
        for (std::size_t fi = 0; fi < inner.fields.size(); ++fi) {
            R("<td>");
            if (holder) Value(f, inner, fi, holder, absent, current, i);
        }
        if (findings) {
            R("<td class=\"w\">");
            if (has && current)
                for (const auto& [at, finding] : v.nestedFindings[i])
                    if (at == k) Marker(finding);
        }
    }

    std::size_t NestedCount(const FileView& v, const void* record) const {
        const LevelDescription& level = *v.description->record;
        return v.nested && level.nestedCount ? level.nestedCount(record) : 0;
    }

    // A record: its line, its fields, the joins, the records that link to it, its findings and
    // its changes, spanning the rows of its nested records beside them.
    void RecordRows(std::size_t f, std::size_t i, const Columns& columns) {
        FileView& v = m.files[f];
        const LevelDescription& level = *v.description->record;
        const void* record = v.records[i];
        const std::size_t span = std::max<std::size_t>(NestedCount(v, record), 1);
        const diff::RecordChange* change = v.change[i];
        R(v.nested ? "<tbody" : "<tr");
        R(" class=\"rec");
        if (change) R(change->kind == diff::RecordChange::Kind::Added ? " add" : " chg");
        R("\" id=\"");
        R(v.ids[i]);
        R("\" data-k=\"");
        K(SearchText(v, record));
        R("\">");
        if (v.nested) R("<tr>");
        Cell(span, "ln");
        if (v.lines[i] > 0) N(v.lines[i]);
        for (std::size_t fi = 0; fi < level.fields.size(); ++fi) {
            Cell(span);
            Value(f, level, fi, record, v.absent[i], true, i);
        }
        for (const auto& extra : Extras(v)) {
            Cell(span, extra.second == &Page::LayerEntities ? "w" : nullptr);
            (this->*extra.second)(f, i);
        }
        if (columns.usedBy) {
            Cell(span, "w");
            UsedBy(v, i);
        }
        if (columns.findings) {
            Cell(span, "w");
            for (const std::size_t k : v.findings[i]) Marker(k);
        }
        if (columns.changes) {
            Cell(span, "w");
            ChangeCell(change);
        }
        if (v.nested)
            for (std::size_t k = 0; k < span; ++k) {
                if (k) R("<tr>");
                NestedCells(f, i, record, k, columns.nestedFindings);
            }
        R("\n");
    }

    // The layers in their groups, as getAllLayerGroup lists them; the others in file order.
    std::vector<std::pair<std::string, std::vector<std::size_t>>> Groups(std::size_t f) {
        const FileView& v = m.files[f];
        std::vector<std::pair<std::string, std::vector<std::size_t>>> groups;
        if (std::strcmp(v.description->name, "layers") != 0) {
            groups.emplace_back();
            for (std::size_t i = 0; i < v.count(); ++i) groups.back().second.push_back(i);
            return groups;
        }
        CStringArray names;
        m.standard.getAllLayerGroup(names);
        std::unordered_map<std::string, std::size_t> byName;
        for (int g = 0; g < names.GetSize(); ++g) {
            byName.emplace(Lower(names[g].str()), groups.size());
            groups.emplace_back(names[g].str(), std::vector<std::size_t>());
        }
        std::vector<std::size_t> rest;
        for (std::size_t i = 0; i < v.count(); ++i) {
            const auto& layer = *static_cast<const CLayerDef::LayerItem*>(v.records[i]);
            const auto at = byName.find(Lower(layer.GroupName.str()));
            (at == byName.end() ? rest : groups[at->second].second).push_back(i);
        }
        if (!rest.empty()) groups.emplace_back("", std::move(rest));
        return groups;
    }

    void GroupRow(const FileView& v, const std::string& group,
                  const std::vector<std::size_t>& members, std::size_t columns, bool continued) {
        R("<tbody class=\"grp\"><tr data-k=\"");
        K(group);
        for (const std::size_t i : members) {
            R(" ");
            K(SearchText(v, v.records[i]));
        }
        R("\"><th colspan=\"");
        N(static_cast<long long>(columns));
        R("\">");
        if (group.empty()) {
            R("<span class=\"dim\">In no group</span>");
        } else {
            R("Group ");
            Text(group);
        }
        R(" <small>");
        N(static_cast<long long>(members.size()));
        R(members.size() == 1 ? " layer" : " layers");
        if (continued) R(", continued");
        R("</small>\n");
    }

    void FileSection(std::size_t f) {
        FileView& v = m.files[f];
        const FileDescription& d = *v.description;
        R("<section id=\"");
        R(SectionId(v));
        R("\" class=\"file\"><h2>");
        T(Title(d));
        R(" <small>");
        T(d.fileName);
        R(" · ");
        T(d.name);
        R(" · ");
        T(d.className);
        R("</small></h2>\n<p class=\"meta\">");
        T(v.state.path.str());
        R(" · ");
        if (v.loaded()) {
            N(static_cast<long long>(v.count()));
            R(v.count() == 1 ? " record" : " records");
        } else {
            R("<span class=\"bad\">");
            StateText(v.state);
            R("</span>");
        }
        R("</p>\n");
        Legend(v);
        for (const std::size_t k : v.fileFindings) Marker(k);
        if (v.count() > 0) {
            const LevelDescription& level = *d.record;
            const Columns columns = ColumnsOf(f);
            const std::size_t width =
                1 + level.fields.size() + columns.extras + columns.usedBy + columns.findings +
                columns.changes +
                (v.nested ? 1 + v.nested->fields.size() + columns.nestedFindings : 0);
            StartChunks([this, f, &columns] { Headings(f, columns, true); });
            for (const auto& [group, members] : Groups(f)) {
                const bool grouped = !group.empty() || members.size() != v.count();
                bool headed = false;
                for (const std::size_t i : members) {
                    const std::size_t rows = std::max<std::size_t>(NestedCount(v, v.records[i]), 1);
                    const bool opened = ChunkRow(rows);
                    if (grouped && (opened || !headed)) {
                        GroupRow(v, group, members, width, headed);
                        if (!v.nested) R("<tbody>");
                    } else if (opened && !v.nested) {
                        R("<tbody>");
                    }
                    headed = true;
                    RecordRows(f, i, columns);
                }
            }
            EndChunks();
        }
        Removed(f);
        R("</section>\n");
    }

    // The records of the older version that the newer one no longer has, as the older had them.
    void Removed(std::size_t f) {
        const FileView& v = m.files[f];
        if (!m.compared || !m.older || v.removed.empty() || !v.changes || !v.changes->oldLoaded)
            return;
        const FileDescription& d = *v.description;
        const LevelDescription& level = *d.record;
        R("<h3>Removed since ");
        T(m.olderName);
        R(" <small>");
        N(static_cast<long long>(v.removed.size()));
        R("</small></h3>\n");
        const Columns none;
        StartChunks([this, f, &none] { Headings(f, none, false); });
        for (const diff::RecordChange* c : v.removed) {
            const void* record = m.older->RecordAt(d, c->oldIndex);
            if (!record) continue;
            const std::size_t span = std::max<std::size_t>(NestedCount(v, record), 1);
            if (ChunkRow(span) && !v.nested) R("<tbody>");
            R(v.nested ? "<tbody class=\"del\"" : "<tr class=\"del\"");
            R(" data-k=\"");
            K(SearchText(v, record));
            R("\">");
            if (v.nested) R("<tr>");
            Cell(span, "ln");
            if (c->oldLine > 0) N(c->oldLine);
            for (std::size_t fi = 0; fi < level.fields.size(); ++fi) {
                Cell(span);
                Value(f, level, fi, record, 0, false, kNone);
            }
            if (v.nested)
                for (std::size_t k = 0; k < span; ++k) {
                    if (k) R("<tr>");
                    NestedCells(f, kNone, record, k, false);
                }
            R("\n");
        }
        EndChunks();
    }

    void StateText(const cadxmlcfg::Standard::LoadState& state) {
        T(FailureText(state));
        if (state.loaded) return;
        if (!state.message.empty()) {
            R(": ");
            T(state.message);
        }
        if (state.line > 0) {
            R(" (line ");
            N(state.line);
            if (state.column > 0) {
                R(", column ");
                N(state.column);
            }
            R(")");
        }
    }

    void Overview() {
        R("<section id=\"overview\"><h2>Files</h2>\n<table><thead><tr><th>File"
          "<th>Definition<th>State<th>Records");
        if (m.checked) R("<th>Findings");
        if (m.compared) R("<th>Changes");
        R("<th>Path</thead><tbody>\n");
        for (std::size_t f = 0; f < m.files.size(); ++f) {
            const FileView& v = m.files[f];
            R("<tr><td>");
            Href(SectionId(v));
            T(v.description->fileName);
            R("</a><td>");
            T(Title(*v.description));
            R("<td class=\"");
            R(v.loaded() ? "ok" : "bad");
            R("\">");
            StateText(v.state);
            R("<td class=\"n\">");
            N(static_cast<long long>(v.count()));
            if (m.checked) {
                std::size_t n = 0;
                for (const Placed& p : m.findings) n += p.file == f;
                R("<td class=\"n\">");
                N(static_cast<long long>(n));
            }
            if (m.compared) {
                R("<td class=\"n\">");
                N(static_cast<long long>(v.changes ? v.changes->changes.size() : 0));
            }
            R("<td>");
            T(v.state.path.str());
            R("\n");
        }
        R("</tbody></table></section>\n");
    }

    void Findings() {
        std::size_t counts[3] = {0, 0, 0};
        for (const Placed& p : m.findings) ++counts[static_cast<int>(p.diagnostic->severity)];
        R("<section id=\"findings\"><h2>Findings <small>");
        N(static_cast<long long>(counts[0]));
        R(" errors · ");
        N(static_cast<long long>(counts[1]));
        R(" warnings · ");
        N(static_cast<long long>(counts[2]));
        R(" notes, each shown at its record</small></h2>\n");
        if (!m.checks.ran) {
            R("<p class=\"bad\">The checker could not run: ");
            T(m.checks.error);
            R("</p></section>\n");
            return;
        }
        if (m.findings.empty()) {
            R("<p>The checker found nothing.</p></section>\n");
            return;
        }
        StartChunks([this] {
            R("<thead><tr><th>#<th>Severity<th>Rule<th>Where<th>Record</thead><tbody>\n");
        });
        for (std::size_t k = 0; k < m.findings.size(); ++k) {
            ChunkRow(1);
            const Placed& p = m.findings[k];
            const Diagnostic& d = *p.diagnostic;
            const FileView* v = p.file == kNone ? nullptr : &m.files[p.file];
            const std::string key = v && p.record != kNone ? v->Key(p.record) : std::string();
            R("<tr data-k=\"");
            K(d.rule + " " + (v ? v->description->fileName : d.file) + " " + key);
            R("\"><td class=\"n\">");
            Href(p.id);
            N(static_cast<long long>(k + 1));
            R("</a><td class=\"sev ");
            R(SeverityName(d.severity));
            R("\">");
            R(SeverityName(d.severity));
            R("<td>");
            T(d.rule);
            R("<td>");
            if (v) {
                Href(SectionId(*v));
                T(v->description->fileName);
                R("</a>");
            } else {
                T(d.file);
            }
            if (d.line > 0) {
                R(":");
                N(d.line);
            }
            R("<td>");
            if (v && p.record != kNone) {
                R("<span class=\"by\">");
                T(Noun(*v));
                R("</span> ");
                RecordLink({p.file, p.record});
            }
            R("\n");
        }
        EndChunks();
        R("</section>\n");
    }

    void Changes() {
        const diff::StandardDiff& c = m.changes;
        R("<section id=\"changes\"><h2>Changes since ");
        T(m.olderName);
        R("</h2>\n");
        if (c.Equal()) {
            R("<p>No record and no answer differs.</p></section>\n");
            return;
        }
        R("<table><thead><tr><th>File<th>Before<th>Now<th>Added"
          "<th>Removed<th>Changed<th>Records added or changed</thead>"
          "<tbody>\n");
        for (const FileView& v : m.files) {
            if (!v.changes) continue;
            const diff::FileDiff& fd = *v.changes;
            std::size_t counts[3] = {0, 0, 0};
            for (const diff::RecordChange& rc : fd.changes) ++counts[static_cast<int>(rc.kind)];
            if (fd.changes.empty() && fd.oldLoaded == fd.newLoaded) continue;
            R("<tr><td>");
            Href(SectionId(v));
            T(v.description->fileName);
            R("</a><td>");
            T(fd.oldLoaded ? std::string("loaded") : "not loaded: " + fd.oldMessage);
            R("<td>");
            T(fd.newLoaded ? std::string("loaded") : "not loaded: " + fd.newMessage);
            for (const std::size_t n : counts) {
                R("<td class=\"n\">");
                N(static_cast<long long>(n));
            }
            R("<td>");
            bool first = true;
            for (std::size_t i = 0; i < v.count(); ++i) {
                if (!v.change[i]) continue;
                if (!first) R(" ");
                first = false;
                RecordLink({static_cast<std::size_t>(&v - m.files.data()), i});
            }
            R("\n");
        }
        R("</tbody></table>\n");
        if (!c.queries.empty()) {
            R("<h3>Answers that changed</h3>\n<table><thead><tr><th>Query<th>Key"
              "<th>Before<th>Now</thead><tbody>\n");
            for (const diff::QueryChange& q : c.queries) {
                R("<tr data-k=\"");
                K(q.key);
                R("\"><td><code>");
                T(q.query);
                R("</code><td>");
                Text(q.key);
                R("<td>");
                if (q.before.empty())
                    R("<span class=\"dim\">nothing</span>");
                else
                    Text(q.before);
                R("<td>");
                if (q.after.empty())
                    R("<span class=\"dim\">nothing</span>");
                else
                    Text(q.after);
                R("\n");
            }
            R("</tbody></table>\n");
        }
        R("</section>\n");
    }

    // For each GIS layer, the fields of its attribute set and the CAD attribute that fills each,
    // as getCadFCodeByGisFCode answers: a band that names the layer, then its fields.
    void Mapping() {
        const std::size_t layers = m.FileIndex("gis-layers");
        const std::size_t sets = m.FileIndex("gis-attrs");
        const std::size_t maps = m.FileIndex("cad-to-gis");
        R("<section id=\"mapping\"><h2>Fields of each GIS layer <small>and the CAD attribute "
          "that fills each, from the first mapping record of the layer</small></h2>\n");
        if (layers == kNone || sets == kNone || !m.files[layers].loaded() ||
            !m.files[sets].loaded()) {
            R("<p class=\"dim\">Needs GISLayerDef.xml and GISAttDef.xml loaded.</p></section>\n");
            return;
        }
        const FileView& gv = m.files[layers];
        const LevelDescription& inner = *m.files[sets].nested;
        const bool mapped = maps != kNone && m.files[maps].loaded();
        const LinkDescription* toSet = m.LinkTo(layers, "gis-attrs");
        const LinkDescription* toEntity = mapped ? m.LinkTo(maps, "entities") : nullptr;
        StartChunks([this, &inner] {
            R("<thead><tr>");
            FieldHeadings(inner);
            R("<th>Filled from</thead>\n");
        });
        for (std::size_t g = 0; g < gv.count(); ++g) {
            const auto& layer = *static_cast<const CGisLayerDef::LayerItem*>(gv.records[g]);
            const RecordRef set = toSet ? m.Follow(layers, *toSet, g, gv.records[g]) : RecordRef{};
            std::vector<CGisEntAttrDef::AttrItem> fields;
            if (set.found()) m.standard.getGisLayerAttrDef(CString(layer.Code), fields);
            ChunkRow(1 + fields.size());
            // The id of the GIS layer's record, with the prefix of this table.
            std::string id = gv.ids[g];
            id.replace(0, gv.prefix.size(), "fields");
            R("<tbody class=\"gl\" id=\"");
            R(id);
            R("\" data-k=\"");
            K(SearchText(gv, gv.records[g]));
            R("\"><tr><th colspan=\"");
            N(static_cast<long long>(inner.fields.size() + 1));
            R("\">");
            RecordLink({layers, g});
            R(" ");
            Text(layer.LayerName.str());
            if (!layer.LayerAlias.IsEmpty()) {
                R(" <small>");
                Text(layer.LayerAlias.str());
                R("</small>");
            }
            R(" <small>· attribute set ");
            if (set.found()) {
                RecordLink(set);
            } else {
                R("<span class=\"miss\">");
                Text(layer.AttrCode.str());
                R("</span>");
            }
            const RecordRef first = mapped ? m.FirstUser({layers, g}, maps) : RecordRef{};
            if (first.found()) {
                R(" · filled by mapping record ");
                RecordLink(first);
                R(" · from entity codes");
                for (const RecordRef& user : gv.usedBy[g]) {
                    if (user.file != maps) continue;
                    R(" ");
                    const RecordRef entity = toEntity ? m.Follow(maps, *toEntity, user.record,
                                                                 m.files[maps].records[user.record])
                                                      : RecordRef{};
                    RecordLink(entity.found() ? entity : user);
                }
            } else {
                R(" · <span class=\"dim\">no mapping record converts to this layer</span>");
            }
            R("</small>\n");
            for (const CGisEntAttrDef::AttrItem& field : fields) {
                R("<tr>");
                for (std::size_t fi = 0; fi < inner.fields.size(); ++fi) {
                    R("<td>");
                    Value(sets, inner, fi, &field, 0, false, kNone);
                }
                R("<td>");
                CString cad;
                if (mapped && m.standard.getCadFCodeByGisFCode(CString(layer.Code),
                                                               CString(field.AttrCode), cad)) {
                    R("<code>");
                    Text(cad.str());
                    R("</code>");
                    if (m.standard.IsGisFieldNatrueAttr(CString(layer.Code),
                                                        CString(field.AttrCode)))
                        R(" <span class=\"by\">the entity's own</span>");
                } else {
                    R("<span class=\"dim\">nothing: keeps its default</span>");
                }
                R("\n");
            }
        }
        EndChunks();
        R("</section>\n");
    }

    Report::Impl& m;
    const Report::Heading& h;
    // Only the page's own script and style carry it: nothing the standard says can run.
    const std::string nonce;
    std::string out;
    std::vector<ExtraList> extras;  // per file
    std::bitset<256> colours;
    std::set<std::string> lineTypes;
};

}  // namespace

std::string Report::Html(const Heading& heading) { return Page(*m_impl, heading).Render(); }

}  // namespace report
}  // namespace cadxmlcfg::tools
