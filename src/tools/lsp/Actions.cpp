// The code actions of the language server: the mechanical mends the checker found with its
// findings, turned into edits of the text the editor shows. The mend says what stands at a line
// (a key's name, or its value as the library heard it); the text is searched for it there, and
// where the text no longer shows it (the line changed since), no edit is offered.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cadxmlcfg/tools/Checker.h>

#include "foundation/Utf8.h"
#include "tools/lsp/Features.h"
#include "tools/lsp/Spans.h"
#include "tools/text/XmlText.h"

namespace cadxmlcfg::tools::lsp {

namespace {

using cadxmlcfg::Form;
using nlohmann::json;

// Bytes [from, to) of the text replaced by text.
struct Edit {
    std::size_t from, to;
    std::string text;
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A byte of an XML name: ASCII name characters, and every byte of a non-ASCII character.
bool InName(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ':';
}

std::size_t NameEnd(std::string_view t, std::size_t i) {
    while (i < t.size() && InName(t[i])) ++i;
    return i;
}

// What the parser makes of raw text (an attribute's value or an element's character content):
// line ends made one, the predefined entities and character references resolved, and in an
// attribute every blank made a space. Nothing for another entity.
std::optional<std::string> Decode(std::string_view raw, bool attribute) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\r') {
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            c = '\n';
        }
        if (c != '&') {
            out += attribute && IsBlank(c) ? ' ' : c;
            continue;
        }
        const std::size_t semi = raw.find(';', i);
        if (semi == std::string_view::npos || semi - i > 12) return std::nullopt;
        const std::string_view name = raw.substr(i + 1, semi - i - 1);
        if (name == "lt") {
            out += '<';
        } else if (name == "gt") {
            out += '>';
        } else if (name == "amp") {
            out += '&';
        } else if (name == "quot") {
            out += '"';
        } else if (name == "apos") {
            out += '\'';
        } else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            unsigned long code = 0;
            const std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty()) return std::nullopt;
            for (char d : digits) {
                int v = -1;
                if (d >= '0' && d <= '9') v = d - '0';
                if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
                if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
                if (v < 0) return std::nullopt;
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
            }
            if (code == 0 || code > 0x10FFFF) return std::nullopt;
            cadxmlcfg::AppendUtf8(out, code);
        } else {
            return std::nullopt;
        }
        i = semi;
    }
    return out;
}

// A tag's end: the offset of its ">" from inside it, quotes respected; npos when it has none.
std::size_t TagEnd(std::string_view t, std::size_t i) {
    char quote = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '<') {
            return std::string_view::npos;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

// An attribute of a start tag: its name [name, nameEnd), its value inside the quotes
// [value, valueEnd), the closing quote at valueEnd.
struct AttributeAt {
    std::size_t name, nameEnd, value, valueEnd;
};

// The first attribute named key (ignoring letter case, as the reader compares attribute names)
// whose name starts at or after byte from and before byte to; line by line, as a value stands on
// the line of its name.
std::optional<AttributeAt> FindAttribute(const Text& text, std::size_t from, std::size_t to,
                                         std::string_view key) {
    for (long n = text.At(from).line + 1; n <= text.LineCount() && text.LineStart(n) < to; ++n) {
        const std::size_t start = text.LineStart(n);
        const std::string_view line = text.Line(n);
        const auto span = FindKey(line, key, Form::Attribute, from > start ? from - start : 0);
        if (!span) continue;
        if (start + span->nameFrom >= to || span->valueTo >= line.size()) return std::nullopt;
        return AttributeAt{start + span->nameFrom, start + span->nameTo, start + span->valueFrom,
                           start + span->valueTo};
    }
    return std::nullopt;
}

// An element: its start tag's name [name, nameEnd), the start tag's ">" at tagEnd, and unless
// it is empty (<Key/>), its end tag's name [endName, endNameEnd) and that tag's ">" at end.
struct ElementAt {
    std::size_t open, name, nameEnd, tagEnd;
    bool empty;
    std::size_t endName = 0, endNameEnd = 0, end = 0;
    // Its character content, when the element holds nothing else: [tagEnd + 1, endName - 2).
    bool leaf = false;
};

// Past a comment, a CDATA section or a processing instruction that starts at i; npos when
// none starts there or it does not end.
std::size_t PastSpecial(std::string_view t, std::size_t i) {
    for (const auto& [open, close] :
         {std::pair{"<!--", "-->"}, std::pair{"<![CDATA[", "]]>"}, std::pair{"<?", "?>"}}) {
        const std::string_view o = open, c = close;
        if (t.compare(i, o.size(), o) != 0) continue;
        const std::size_t end = t.find(c, i + o.size());
        return end == std::string_view::npos ? end : end + c.size();
    }
    return std::string_view::npos;
}

// The end tag of the element named name whose start tag ends at tagEnd, nested elements of the
// same name counted.
bool FindEndTag(std::string_view t, std::string_view name, ElementAt& e) {
    std::size_t depth = 1;
    bool leaf = true;
    for (std::size_t i = t.find('<', e.tagEnd + 1); i != std::string_view::npos;
         i = t.find('<', i)) {
        if (const std::size_t past = PastSpecial(t, i); past != std::string_view::npos) {
            leaf = false;
            i = past;
            continue;
        }
        const bool closing = i + 1 < t.size() && t[i + 1] == '/';
        const std::size_t n = i + (closing ? 2 : 1);
        const std::size_t nEnd = NameEnd(t, n);
        const std::size_t gt = TagEnd(t, nEnd);
        if (gt == std::string_view::npos) return false;
        if (t.substr(n, nEnd - n) == name) {
            if (closing && --depth == 0) {
                e.endName = n;
                e.endNameEnd = nEnd;
                e.end = gt;
                e.leaf = leaf;
                return true;
            }
            if (!closing && t[gt - 1] != '/') ++depth;
        }
        leaf = false;
        i = gt + 1;
    }
    return false;
}

// The first element whose start tag begins at or after from and before to, named key
// (ignoring letter case) and not named avoid.
std::optional<ElementAt> FindElement(std::string_view t, std::size_t from, std::size_t to,
                                     std::string_view key, std::string_view avoid = {}) {
    for (std::size_t i = t.find('<', from); i != std::string_view::npos && i < to;
         i = t.find('<', i + 1)) {
        const std::size_t end = NameEnd(t, i + 1);
        const std::string_view name = t.substr(i + 1, end - i - 1);
        if (!SameNoCase(name, key) || name == avoid) continue;
        if (end < t.size() && !IsBlank(t[end]) && t[end] != '>' && t[end] != '/') continue;
        ElementAt e{i, i + 1, end, TagEnd(t, end), false};
        if (e.tagEnd == std::string_view::npos) return std::nullopt;
        e.empty = t[e.tagEnd - 1] == '/';
        if (!e.empty && !FindEndTag(t, name, e)) return std::nullopt;
        return e;
    }
    return std::nullopt;
}

// The start tag of a record's element, which ends on or before the line the load heard it at
// and may begin some lines earlier.
std::optional<ElementAt> FindRecord(const Text& text, const Fix& fix) {
    const std::string_view t = text.Utf8();
    for (long line = fix.recordLine; line > 0 && line > fix.recordLine - 20; --line) {
        if (auto e = FindElement(t, text.LineStart(line), text.LineStart(line + 1), fix.record))
            return e;
    }
    return std::nullopt;
}

// The whole lines [from, to) span when only blanks stand around it on them, with the last line
// end: a key removed leaves no empty line behind.
std::pair<std::size_t, std::size_t> WithLines(std::string_view t, std::size_t from,
                                              std::size_t to) {
    std::size_t b = from, e = to;
    while (b > 0 && (t[b - 1] == ' ' || t[b - 1] == '\t')) --b;
    while (e < t.size() && (t[e] == ' ' || t[e] == '\t')) ++e;
    const bool lineStart = b == 0 || t[b - 1] == '\n' || t[b - 1] == '\r';
    const bool lineEnd = e == t.size() || t[e] == '\n' || t[e] == '\r';
    if (!lineStart || !lineEnd) return {from, to};
    if (e < t.size() && t[e] == '\r') ++e;
    if (e < t.size() && t[e] == '\n') ++e;
    return {b, e};
}

std::string IndentOf(std::string_view t, std::size_t at) {
    std::size_t b = at;
    while (b > 0 && t[b - 1] != '\n' && t[b - 1] != '\r') --b;
    std::size_t e = b;
    while (e < t.size() && (t[e] == ' ' || t[e] == '\t')) ++e;
    return std::string(t.substr(b, e - b));
}

std::vector<Edit> RenameEdits(const Text& text, const Fix& fix) {
    const std::string_view t = text.Utf8();
    const std::size_t from = text.LineStart(fix.line), to = text.LineStart(fix.line + 1);
    if (fix.attribute) {
        const auto a = FindAttribute(text, from, to, fix.key);
        if (!a) return {};
        return {{a->name, a->nameEnd, fix.to}};
    }
    const auto e = FindElement(t, from, to, fix.key, fix.to);
    if (!e) return {};
    std::vector<Edit> edits{{e->name, e->nameEnd, fix.to}};
    if (!e->empty) edits.push_back({e->endName, e->endNameEnd, fix.to});
    return edits;
}

std::vector<Edit> ValueEdits(const Text& text, const Fix& fix) {
    const std::string_view t = text.Utf8();
    const std::size_t from = text.LineStart(fix.line), to = text.LineStart(fix.line + 1);
    // The first place on the line where the key holds the value heard.
    for (std::size_t at = from; at < to;) {
        std::size_t b = 0, e = 0, next = 0;
        if (fix.attribute) {
            const auto a = FindAttribute(text, at, to, fix.key);
            if (!a) return {};
            b = a->value, e = a->valueEnd, next = a->valueEnd + 1;
        } else {
            const auto el = FindElement(t, at, to, fix.key);
            if (!el) return {};
            next = el->nameEnd;
            // A child element is read with letter case counting.
            if (el->empty || !el->leaf || t.substr(el->name, el->nameEnd - el->name) != fix.key) {
                at = next;
                continue;
            }
            b = el->tagEnd + 1, e = el->endName - 2;
        }
        const auto heard = Decode(t.substr(b, e - b), fix.attribute);
        if (heard && *heard == fix.text) return {{b, e, XmlEscaped(fix.to, fix.attribute)}};
        at = next;
    }
    return {};
}

std::vector<Edit> MoveEdits(const Text& text, const Fix& fix) {
    const std::string_view t = text.Utf8();
    const auto record = FindRecord(text, fix);
    if (!record) return {};
    const std::size_t from = text.LineStart(fix.line), to = text.LineStart(fix.line + 1);
    if (fix.attribute) {
        // From an attribute of the record's start tag (anywhere on it: the load hears an
        // attribute at the line of its value) to its first child element.
        const auto a = FindAttribute(text, record->nameEnd, record->tagEnd, fix.key);
        if (!a) return {};
        const auto value = Decode(t.substr(a->value, a->valueEnd - a->value), true);
        if (!value) return {};
        std::size_t cut = a->name;
        while (cut > record->nameEnd && IsBlank(t[cut - 1])) --cut;
        const std::string child =
            "<" + fix.key + ">" + XmlEscaped(*value, false) + "</" + fix.key + ">";
        // The rest of the tag stays as it was; the child goes after it, on a line of its own
        // when the tag ends its line.
        std::string rest(t.substr(a->valueEnd + 1, record->tagEnd - a->valueEnd - 1));
        std::string replacement;
        if (record->empty) {
            rest.pop_back();  // the "/" of "/>"
            while (!rest.empty() && IsBlank(rest.back())) rest.pop_back();
            replacement = rest + ">" + child + "</" + fix.record + ">";
        } else {
            const std::size_t lineEnd = t.find_first_of("\r\n", record->tagEnd);
            const std::string_view after = t.substr(
                record->tagEnd + 1,
                (lineEnd == std::string_view::npos ? t.size() : lineEnd) - record->tagEnd - 1);
            const bool alone = std::all_of(after.begin(), after.end(), IsBlank);
            replacement = rest + ">" +
                          (alone ? "\n" + IndentOf(t, record->open) + "  " : std::string()) + child;
        }
        return {{cut, record->tagEnd + 1, replacement}};
    }
    // From a child element to an attribute of the record's start tag.
    const auto e = FindElement(t, std::max(from, record->tagEnd + 1), to, fix.key);
    if (!e || e->empty || !e->leaf) return {};
    const auto value = Decode(t.substr(e->tagEnd + 1, e->endName - 2 - e->tagEnd - 1), false);
    if (!value || value->empty()) return {};
    const auto [cutFrom, cutTo] = WithLines(t, e->open, e->end + 1);
    return {
        {record->tagEnd, record->tagEnd, " " + fix.key + "=\"" + XmlEscaped(*value, true) + "\""},
        {cutFrom, cutTo, std::string()}};
}

std::vector<Edit> EditsOf(const Text& text, const Fix& fix) {
    if (fix.line < 1 || fix.line > text.LineCount()) return {};
    switch (fix.kind) {
        case Fix::Kind::RenameKey:
            return RenameEdits(text, fix);
        case Fix::Kind::ReplaceValue:
            return ValueEdits(text, fix);
        case Fix::Kind::MoveKey:
            return MoveEdits(text, fix);
    }
    return {};
}

std::string Shown(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (out.size() >= 40) return "'" + out + "...'";
        out += c == '\n' ? ' ' : c;
    }
    return "'" + out + "'";
}

// What the action does, in the author's words; a key renamed by its name as written.
std::string TitleOf(const Fix& fix, const std::string& rule, const Text& text, const Edit& first) {
    switch (fix.kind) {
        case Fix::Kind::RenameKey:
            return "Rename '" + text.Utf8().substr(first.from, first.to - first.from) + "' to '" +
                   fix.to + "'";
        case Fix::Kind::ReplaceValue:
            if (rule == "blank-around-id") return "Remove the blanks around " + Shown(fix.to);
            return "Change " + Shown(fix.text) + " to " + Shown(fix.to);
        case Fix::Kind::MoveKey:
            return fix.attribute ? "Write " + fix.key + " as a child element <" + fix.key + ">"
                                 : "Write " + fix.key + " as an attribute of <" + fix.record + ">";
    }
    return std::string();
}

json RangeJson(const Text& text, std::size_t from, std::size_t to) {
    const Range r = text.Span(from, to);
    return {{"start", {{"line", r.start.line}, {"character", r.start.character}}},
            {"end", {{"line", r.end.line}, {"character", r.end.character}}}};
}

long LineOf(const json& diagnostic) {
    const json* range =
        diagnostic.is_object() && diagnostic.contains("range") ? &diagnostic["range"] : nullptr;
    if (!range || !range->is_object() || !range->contains("start")) return -1;
    const json& start = (*range)["start"];
    if (!start.is_object() || !start.contains("line") || !start["line"].is_number_integer())
        return -1;
    return start["line"].get<long>() + 1;
}

std::string StringOf(const json& diagnostic, const char* member) {
    if (!diagnostic.is_object() || !diagnostic.contains(member)) return std::string();
    const json& v = diagnostic[member];
    return v.is_string() ? v.get<std::string>() : std::string();
}

bool WantsQuickFix(const json& context) {
    if (!context.is_object() || !context.contains("only")) return true;
    const json& only = context["only"];
    if (!only.is_array()) return true;
    for (const json& kind : only)
        if (kind.is_string() && (kind == "quickfix" || kind == "")) return true;
    return false;
}

}  // namespace

nlohmann::json CodeActions(Folder& folder, const cadxmlcfg::FileDescription& file, Range range,
                           const nlohmann::json& context) {
    json actions = json::array();
    if (!WantsQuickFix(context)) return actions;
    const std::string path = folder.PathOf(file);
    std::vector<Diagnostic> findings;
    bool anyFix = false;
    for (Diagnostic& d : folder.Check().Report().diagnostics) {
        if (d.file != path) continue;
        anyFix = anyFix || d.fix;
        findings.push_back(std::move(d));
    }
    if (!anyFix) return actions;
    const Text& text = folder.TextOf(file);
    const std::string uri = folder.UriOf(file);
    const json version = folder.IsOpen(file) ? json(folder.Version(file)) : json(nullptr);

    auto add = [&](const Diagnostic& d, const json* told) {
        if (!d.fix) return;
        const std::vector<Edit> edits = EditsOf(text, *d.fix);
        if (edits.empty()) return;
        json changes = json::array();
        for (const Edit& e : edits)
            changes.push_back({{"range", RangeJson(text, e.from, e.to)}, {"newText", e.text}});
        json action = {{"title", TitleOf(*d.fix, d.rule, text, edits.front())},
                       {"kind", "quickfix"},
                       {"isPreferred", true},
                       {"edit",
                        {{"changes", {{uri, changes}}},
                         {"documentChanges",
                          json::array({{{"textDocument", {{"uri", uri}, {"version", version}}},
                                        {"edits", changes}}})}}}};
        if (told) action["diagnostics"] = json::array({*told});
        actions.push_back(std::move(action));
    };

    const json* told =
        context.is_object() && context.contains("diagnostics") && context["diagnostics"].is_array()
            ? &context["diagnostics"]
            : nullptr;
    if (told && !told->empty()) {
        // The findings the editor shows, found again among the current ones by line and rule;
        // of several there, the one it shows the message of.
        for (const json& diagnostic : *told) {
            const long line = LineOf(diagnostic);
            const std::string code = StringOf(diagnostic, "code");
            const std::string message = StringOf(diagnostic, "message");
            // The report holds a file's findings in line order.
            const auto first =
                std::partition_point(findings.begin(), findings.end(),
                                     [&](const Diagnostic& d) { return d.line < line; });
            std::vector<const Diagnostic*> at;
            for (auto it = first; it != findings.end() && it->line == line; ++it)
                if (it->rule == code) at.push_back(&*it);
            const bool said = std::any_of(
                at.begin(), at.end(), [&](const Diagnostic* d) { return d->message == message; });
            for (const Diagnostic* d : at)
                if (!said || d->message == message) add(*d, &diagnostic);
        }
        return actions;
    }
    for (const Diagnostic& d : findings)
        if (d.line - 1 >= range.start.line && d.line - 1 <= range.end.line) add(d, nullptr);
    return actions;
}

}  // namespace cadxmlcfg::tools::lsp
