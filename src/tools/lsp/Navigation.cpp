// Hover, definition, references, completion and the records of a file as symbols, all from what
// the check of the folder heard of each file and from the descriptions: what a key is, what a
// link names, which records name a record. A buffer the load refused is answered from what the
// load heard before it stopped; a place nothing was heard at is answered with nothing.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <cadxmlcfg/tools/Words.h>

#include "tools/checker/Internal.h"
#include "tools/checker/Links.h"
#include "tools/describe/FieldWords.h"
#include "tools/drawing/CodePages.h"
#include "tools/lsp/Features.h"
#include "tools/lsp/Spans.h"

namespace cadxmlcfg::tools::lsp {

namespace {

using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::Form;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LinkDescription;
using detail::CheckedFile;
using detail::HeardRecord;
using detail::LinkIndex;
using detail::Record;
using Json = nlohmann::json;

// How far past the last line heard in a record its closing tag is looked for.
constexpr long kCloseLines = 64;

// Texts from a file go into the protocol's JSON, which must be UTF-8.
std::string Safe(const std::string& text) { return drawing::ReplaceInvalidUtf8(text); }

Json PositionJson(Position p) { return {{"line", p.line}, {"character", p.character}}; }
Json RangeJson(Range r) { return {{"start", PositionJson(r.start)}, {"end", PositionJson(r.end)}}; }

// The bytes [from, to) of line n (from 1) as a protocol range.
Range LineSpan(const Text& text, long n, std::size_t from, std::size_t to) {
    const std::size_t start = text.LineStart(n);
    return text.Span(start + from, start + to);
}

bool IsNested(const FileDescription& file, const LevelDescription& level) {
    return &level != file.record;
}

// The field that names records of the level, or nullptr.
const FieldDescription* IdentifierOf(const FileDescription& file, const LevelDescription& level) {
    const bool nested = IsNested(file, level);
    for (const cadxmlcfg::IdentifierDescription& id : file.identifiers)
        if (id.nested == nested) return level.Field(id.field);
    return nullptr;
}

const LinkDescription* LinkOf(const FileDescription& file, const LevelDescription& level,
                              const FieldDescription& field) {
    const bool nested = IsNested(file, level);
    for (const LinkDescription& l : file.links)
        if (l.nested == nested && std::strcmp(l.field, field.name) == 0) return &l;
    return nullptr;
}

// The field a person reads a record of the level by besides its identifier: its first text
// field that names nothing, links nowhere and holds no word of a vocabulary; or nullptr.
const FieldDescription* NameFieldOf(const FileDescription& file, const LevelDescription& level) {
    const FieldDescription* id = IdentifierOf(file, level);
    for (const FieldDescription& f : level.fields) {
        if (&f == id || f.conversion != cadxmlcfg::Conversion::Text || f.values) continue;
        if (LinkOf(file, level, f)) continue;
        if (id && std::strcmp(f.key, id->key) == 0) continue;
        return &f;
    }
    return nullptr;
}

std::string Trimmed(const std::string& text) { return detail::Trim(text); }

// The text the load heard for a field of a record, or "".
std::string HeardText(const HeardRecord& r, const FieldDescription* field) {
    if (!field || r.level->Field(field->name) != field) return std::string();
    const detail::HeardKey& k = r.Key(*field);
    return k.present ? k.text : std::string();
}

// A heard record with the lines it spans: from its start tag's first line (and the byte its
// element's name starts at, the "<") to its closing tag's line, as far as they can be found.
struct Extent {
    const HeardRecord* heard = nullptr;
    const HeardRecord* owner = nullptr;
    long first = 0;
    std::size_t column = 0;
    long last = 0;
    std::vector<Extent> nested;
};

long LastHeard(const HeardRecord& r) {
    long last = r.line;
    for (const detail::HeardKey& k : r.keys)
        if (k.present) last = std::max(last, k.line);
    for (const detail::Passed& p : r.passed) last = std::max(last, p.line);
    for (const HeardRecord& n : r.nested) last = std::max(last, LastHeard(n));
    return last;
}

// The line of the closing tag of r, looked for from its last heard line up to limit.
long CloseLine(const Text& text, const HeardRecord& r, long lastHeard, long limit) {
    if (r.element.empty()) return lastHeard;
    const std::string close = "</" + r.element;
    for (long n = lastHeard; n <= limit && n <= text.LineCount() && n < lastHeard + kCloseLines;
         ++n)
        if (text.Line(n).find(close) != std::string_view::npos) return n;
    return lastHeard;
}

std::size_t ElementColumn(const Text& text, const HeardRecord& r, long first) {
    if (r.element.empty()) return 0;
    const std::size_t at = text.Line(first).find("<" + r.element);
    return at == std::string_view::npos ? 0 : at;
}

std::vector<Extent> ExtentsOf(const Text& text, const std::vector<HeardRecord>& records,
                              const HeardRecord* owner, long limit) {
    std::vector<Extent> out;
    out.reserve(records.size());
    long before = 0;
    for (const HeardRecord& r : records) {
        Extent e;
        e.heard = &r;
        e.owner = owner;
        // In file order, whatever a record's start tag seems to be.
        e.first = before = std::max(before, StartTag(text, r).first);
        e.column = ElementColumn(text, r, e.first);
        out.push_back(std::move(e));
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const long next = i + 1 < out.size() ? out[i + 1].first - 1 : limit;
        const HeardRecord& r = *out[i].heard;
        out[i].last = std::max(out[i].first, CloseLine(text, r, LastHeard(r), next));
        out[i].nested = ExtentsOf(text, r.nested, &r, out[i].last);
    }
    return out;
}

// The innermost record whose lines hold line n, or nullptr.
const Extent* ExtentAt(const std::vector<Extent>& extents, long n) {
    const auto after = std::upper_bound(extents.begin(), extents.end(), n,
                                        [](long line, const Extent& e) { return line < e.first; });
    if (after == extents.begin()) return nullptr;
    const Extent& e = *(after - 1);
    if (n > e.last) return nullptr;
    const Extent* inner = ExtentAt(e.nested, n);
    return inner ? inner : &e;
}

// Everything about one file that a request works from.
struct FileView {
    const FileDescription* description = nullptr;
    const CheckedFile* checked = nullptr;
    const Text* text = nullptr;
    std::vector<Extent> extents;
    /// The records read from each heard record, with the record holding a nested one.
    std::unordered_map<const HeardRecord*, std::pair<const Record*, const Record*>> read;

    bool switchOn() const { return checked->heard.switchOn; }

    void Map(const Record& r, const Record* owner) {
        if (r.heard) read[r.heard] = {&r, owner};
        for (const Record& n : r.nested) Map(n, &r);
    }

    const Record* RecordOf(const HeardRecord* h) const {
        const auto it = read.find(h);
        return it == read.end() ? nullptr : it->second.first;
    }
};

FileView ViewOf(Folder& folder, const FileDescription& file) {
    FileView v;
    v.description = &file;
    v.checked = &folder.Check().File(file);
    v.text = &folder.TextOf(file);
    v.extents = ExtentsOf(*v.text, v.checked->heard.records, nullptr, v.text->LineCount());
    for (const Record& r : v.checked->records) v.Map(r, nullptr);
    return v;
}

// A key at a place: the record it is of and the field, where it stands, and whether the place
// is on its value.
struct KeyHere {
    const HeardRecord* record = nullptr;  // nullptr in a start tag the load did not hear
    const LevelDescription* level = nullptr;
    const FieldDescription* field = nullptr;
    long line = 0;
    KeySpan span;
    bool onValue = false;
};

bool Holds(std::size_t from, std::size_t to, std::size_t offset) {
    return offset >= from && offset <= to;
}

// A start tag being typed where the load stopped, so that it heard no record there: the level
// of the records whose element has its name, and where it starts.
struct Typed {
    const LevelDescription* level = nullptr;
    long line = 0;
    std::size_t column = 0;  // of its "<"
};

// The byte after the name of the element whose "<" is at column of line, when the name is one
// of names; npos otherwise.
std::size_t ElementEnd(std::string_view line, std::size_t column,
                       const std::vector<std::pair<std::string, const LevelDescription*>>& names,
                       const LevelDescription*& level) {
    for (const auto& [name, of] : names) {
        if (line.compare(column + 1, name.size(), name) != 0) continue;
        const std::size_t end = column + 1 + name.size();
        if (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '/' &&
            line[end] != '>')
            continue;
        level = of;
        return end;
    }
    return std::string_view::npos;
}

// The start tag of a record that lies open before byte offset of line n: the nearest "<" of an
// element named as the file's heard records are, with no ">" after it outside a value.
std::optional<Typed> TypedTag(const FileView& v, long n, std::size_t offset) {
    std::vector<std::pair<std::string, const LevelDescription*>> names;
    const auto add = [&](const HeardRecord& r) {
        if (r.element.empty()) return;
        for (const auto& known : names)
            if (known.first == r.element) return;
        names.push_back({r.element, r.level});
    };
    for (const HeardRecord& r : v.checked->heard.records) {
        add(r);
        if (!r.nested.empty()) add(r.nested.front());
        if (names.size() > 4) break;
    }
    if (names.empty()) return std::nullopt;
    const Text& text = *v.text;
    for (long m = n; m > 0 && m > n - kCloseLines; --m) {
        const std::string_view line = text.Line(m);
        const std::size_t limit = m == n ? std::min(offset, line.size()) : line.size();
        for (std::size_t at = line.rfind('<', limit == 0 ? 0 : limit - 1);
             at != std::string_view::npos && at < limit;
             at = at == 0 ? std::string_view::npos : line.rfind('<', at - 1)) {
            const LevelDescription* level = nullptr;
            const std::size_t end = ElementEnd(line, at, names, level);
            if (end == std::string_view::npos) continue;
            // No ">" between the name and the place, outside the values.
            char quote = 0;
            for (long k = m; k <= n; ++k) {
                const std::string_view l = text.Line(k);
                const std::size_t to = k == n ? std::min(offset, l.size()) : l.size();
                for (std::size_t i = k == m ? end : 0; i < to; ++i) {
                    if (quote) {
                        if (l[i] == quote) quote = 0;
                    } else if (l[i] == '"' || l[i] == '\'') {
                        quote = l[i];
                    } else if (l[i] == '>') {
                        return std::nullopt;
                    }
                }
            }
            return Typed{level, m, at};
        }
        if (line.substr(0, limit).find('>') != std::string_view::npos) return std::nullopt;
    }
    return std::nullopt;
}

// What lies at a place of a file: the record whose lines hold it, a start tag being typed
// there, and the key under it, heard or (in a record the load heard before a key it did not,
// or in a tag it did not hear) written on the line.
struct Spot {
    long line = 0;           // from 1
    std::size_t offset = 0;  // in the line
    const Extent* extent = nullptr;
    std::optional<Typed> typed;
    std::optional<KeyHere> key;
};

Spot SpotAt(const FileView& v, Position at) {
    Spot s;
    const Text& text = *v.text;
    if (at.line < 0 || at.line >= text.LineCount()) return s;
    s.line = at.line + 1;
    s.offset = text.Offset(at) - text.LineStart(s.line);
    s.extent = ExtentAt(v.extents, s.line);
    if (!v.checked->loaded) {
        s.typed = TypedTag(v, s.line, s.offset);
        // A tag the load heard is its record's.
        if (s.typed && s.extent && s.typed->line == s.extent->first &&
            s.typed->column == s.extent->column)
            s.typed.reset();
    }
    if (!s.typed) {
        if (const std::optional<PlacedKey> p = KeyAt(text, s.line, v.checked->heard, s.offset)) {
            s.key = KeyHere{p->record, p->record->level,
                            p->field,  p->line,
                            p->span,   Holds(p->span.valueFrom, p->span.valueTo, s.offset)};
            return s;
        }
    }
    if (!s.extent && !s.typed) return s;
    const HeardRecord* r = s.typed ? nullptr : s.extent->heard;
    const LevelDescription& level = s.typed ? *s.typed->level : *r->level;
    const std::string_view line = text.Line(s.line);
    const std::size_t from = s.typed && s.typed->line == s.line ? s.typed->column : 0;
    for (const FieldDescription& f : level.fields) {
        const std::optional<KeySpan> span =
            FindKey(line, f.key, WrittenForm(f.form, v.switchOn()), from);
        if (!span) continue;
        const bool onName = Holds(span->nameFrom, span->nameTo, s.offset);
        const bool onValue = Holds(span->valueFrom, span->valueTo, s.offset);
        if (onName || onValue) {
            s.key = KeyHere{r, &level, &f, s.line, *span, onValue};
            break;
        }
    }
    return s;
}

// The text of the key at a spot: as the load heard it, else as the line shows it.
std::string ValueAt(const FileView& v, const KeyHere& k) {
    if (k.record) {
        const detail::HeardKey& heard = k.record->Key(*k.field);
        if (heard.present && heard.line == k.line) return heard.text;
    }
    const std::string_view line = v.text->Line(k.line);
    if (k.span.valueTo > line.size() || k.span.valueFrom > k.span.valueTo) return std::string();
    return std::string(line.substr(k.span.valueFrom, k.span.valueTo - k.span.valueFrom));
}

// Where a record of a file is shown: its identifier's value where it stands, else its element's
// name, else its line.
Range PlaceOf(const FileView& v, const HeardRecord& r, const FieldDescription* field) {
    const Text& text = *v.text;
    if (field && r.level->Field(field->name) == field)
        if (const std::optional<PlacedKey> p = Place(text, r, *field, v.switchOn()))
            return LineSpan(text, p->line, p->span.valueFrom, p->span.valueTo);
    const long first = StartTag(text, r).first;
    const std::size_t column = ElementColumn(text, r, first);
    const std::size_t end = r.element.empty() ? column : column + 1 + r.element.size();
    return LineSpan(text, first, column, std::min(end, text.Line(first).size()));
}

Json LocationJson(Folder& folder, const FileView& v, Range range) {
    return {{"uri", folder.UriOf(*v.description)}, {"range", RangeJson(range)}};
}

// What a link of the record at a spot names: follows it on the records as the check read them.
struct Followed {
    const LinkDescription* link = nullptr;
    LinkIndex::Named named;
    bool followed = false;  // the linking record was read (its file loaded)
};

Followed Follow(LinkIndex& index, const FileView& v, const KeyHere& k) {
    Followed f;
    f.link = LinkOf(*v.description, *k.level, *k.field);
    if (!f.link) return f;
    const auto it = v.read.find(k.record);
    if (it == v.read.end()) return f;
    f.followed = true;
    f.named = index.Follow(*v.checked, *f.link, *it->second.first, it->second.second);
    return f;
}

// "`LayerID` `KZD`, `LayerName` `控制点`": the record's identifier and name as written.
std::string KeyFields(const FileDescription& file, const HeardRecord& r) {
    std::string out;
    for (const FieldDescription* f : {IdentifierOf(file, *r.level), NameFieldOf(file, *r.level)}) {
        if (!f) continue;
        const detail::HeardKey& k = r.Key(*f);
        if (!k.present) continue;
        out += (out.empty() ? "" : ", ") + std::string("`") + f->key + "` `" + Safe(k.text) + "`";
    }
    return out;
}

std::string Code(const std::string& text) { return "`" + Safe(text) + "`"; }

}  // namespace

Json Hover(Folder& folder, const FileDescription& file, Position at) {
    const FileView v = ViewOf(folder, file);
    const Spot s = SpotAt(v, at);
    if (!s.key) return nullptr;
    const KeyHere& k = *s.key;
    const FieldDescription& field = *k.field;
    const LevelDescription& level = *k.level;
    const FieldWords words = WordsOf(file, level, field);

    std::string md = "**" + Code(field.key) + "** of " + WithArticle(level.noun) + " in " +
                     Code(file.fileName) + "\n\n" + words.form + ", " + words.type;
    if (!words.absent.empty()) md += "; when absent: " + words.absent;
    md += "\n";
    for (const std::string& note : words.notes) md += "\n- " + note;
    if (!words.values.empty()) {
        md += "\n\nValues (" + words.valuesWhat + "):\n";
        for (const std::string& line : words.values) md += "\n- " + line;
    }
    if (k.onValue) {
        const std::string value = ValueAt(v, k);
        if (field.values && !Trimmed(value).empty())
            md += "\n\n" + Code(value) + ": " + field.values->Meaning(value);
        LinkIndex index(folder.Check().Files());
        const Followed f = Follow(index, v, k);
        if (f.link) {
            const FileDescription* target = cadxmlcfg::FindDescription(f.link->target);
            const std::string targetName = target ? target->fileName : f.link->target;
            md += "\n\n";
            if (Trimmed(value).empty()) {
                md += "Names nothing: it is empty.";
            } else if (!f.followed) {
                md += Code(file.fileName) + " did not load, so what it names is not known.";
            } else if (!f.named.file) {
                md += Code(targetName) + " did not load, so what it names is not known.";
            } else if (!f.named.record) {
                const LevelDescription* named = f.link->targetNested
                                                    ? detail::NestedLevel(*f.named.file)
                                                    : f.named.file->file->record;
                md += "Names no " + std::string(named ? named->noun : "record") + " of " +
                      Code(targetName) + ".";
            } else {
                const Record& r = *f.named.record;
                const FileDescription& tf = *f.named.file->file;
                md += "Names " + Safe(detail::Label(tf, r));
                if (f.named.owner) md += " of " + Safe(detail::Label(tf, *f.named.owner));
                const long line = r.heard ? StartTag(folder.TextOf(tf), *r.heard).first : r.Line();
                md += " in " + Code(tf.fileName) + " line " + std::to_string(line);
                if (r.heard) {
                    const std::string keys = KeyFields(tf, *r.heard);
                    if (!keys.empty()) md += ": " + keys;
                }
                md += ".";
            }
        }
    }
    const std::size_t from = k.onValue ? k.span.valueFrom : k.span.nameFrom;
    const std::size_t to = k.onValue ? k.span.valueTo : k.span.nameTo;
    return {{"contents", {{"kind", "markdown"}, {"value", md}}},
            {"range", RangeJson(LineSpan(*v.text, k.line, from, to))}};
}

Json Definition(Folder& folder, const FileDescription& file, Position at) {
    Json out = Json::array();
    const FileView v = ViewOf(folder, file);
    const Spot s = SpotAt(v, at);
    if (!s.key) return out;
    LinkIndex index(folder.Check().Files());
    const Followed f = Follow(index, v, *s.key);
    if (!f.named.record || !f.named.record->heard) return out;
    const FileView target = ViewOf(folder, *f.named.file->file);
    const LevelDescription& level = *f.named.record->level;
    out.push_back(LocationJson(
        folder, target, PlaceOf(target, *f.named.record->heard, level.Field(f.link->targetField))));
    return out;
}

Json References(Folder& folder, const FileDescription& file, Position at, bool includeDeclaration) {
    Json out = Json::array();
    const FileView v = ViewOf(folder, file);
    const Spot s = SpotAt(v, at);
    LinkIndex index(folder.Check().Files());
    // On a link's value, the references of the record it names; else of the record here.
    const CheckedFile* to = v.checked;
    const Record* target = nullptr;
    if (s.key) {
        const Followed f = Follow(index, v, *s.key);
        if (f.named.record) {
            to = f.named.file;
            target = f.named.record;
        }
    }
    if (!target && s.extent) target = v.RecordOf(s.extent->heard);
    if (!target) return out;
    std::vector<FileView> views;  // made once a file
    const auto viewOf = [&](const FileDescription& d) -> const FileView& {
        for (const FileView& w : views)
            if (w.description == &d) return w;
        views.push_back(ViewOf(folder, d));
        return views.back();
    };
    views.reserve(cadxmlcfg::Descriptions().size());
    if (includeDeclaration && target->heard) {
        const FileView& tv = viewOf(*to->file);
        out.push_back(LocationJson(
            folder, tv, PlaceOf(tv, *target->heard, IdentifierOf(*to->file, *target->level))));
    }
    for (const LinkIndex::Naming& n : index.NamesOf(*to, *target)) {
        if (!n.record->heard) continue;
        const FileView& from = viewOf(*n.file->file);
        out.push_back(LocationJson(
            folder, from, PlaceOf(from, *n.record->heard, n.record->level->Field(n.link->field))));
    }
    return out;
}

namespace {

// The word being typed before a place, and a "<" before it: where a completion goes.
std::size_t WordStart(std::string_view line, std::size_t offset, bool withOpen) {
    std::size_t at = std::min(offset, line.size());
    while (at > 0) {
        const unsigned char c = static_cast<unsigned char>(line[at - 1]);
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c >= 0x80)) break;
        --at;
    }
    if (withOpen && at > 0 && line[at - 1] == '<') --at;
    return at;
}

// Whether a place lies inside the start tag of a record: after its element's name and before
// the ">" that ends the tag (not inside a value).
bool InStartTag(const FileView& v, const Extent& e, long n, std::size_t offset) {
    const TagLines tag = StartTag(*v.text, *e.heard);
    if (n < e.first || n > tag.last) return false;
    const std::string_view line = v.text->Line(n);
    std::size_t i = n == e.first ? e.column + 1 + e.heard->element.size() : 0;
    if (n == e.first && offset < i) return false;
    char quote = 0;
    for (; i < line.size() && i < offset; ++i) {
        if (quote) {
            if (line[i] == quote) quote = 0;
        } else if (line[i] == '"' || line[i] == '\'') {
            quote = line[i];
        } else if (line[i] == '>') {
            return false;
        }
    }
    return true;
}

Json Item(const std::string& label, int kind, const std::string& detail) {
    Json item = {{"label", Safe(label)}, {"kind", kind}};
    if (!detail.empty()) item["detail"] = Safe(detail);
    return item;
}

// CompletionItemKind
constexpr int kProperty = 10, kEnumMember = 20, kReference = 18;

// The identifiers a link may name: the target field of the target's records, or for a nested
// target of the nested records of the record its within field leads to (of every record when
// that is not known), each once, with the record's name.
void LinkValues(Folder& folder, LinkIndex& index, const FileView& v, const HeardRecord* record,
                const LinkDescription& link, Json& items) {
    const CheckedFile* to = detail::Loaded(index.Files(), link.target);
    if (!to) return;
    std::vector<const Record*> candidates;
    if (!link.targetNested) {
        for (const Record& r : to->records) candidates.push_back(&r);
    } else {
        const Record* set = nullptr;
        const auto it = v.read.find(record);
        const Record* owner = it == v.read.end() ? nullptr : it->second.second;
        if (owner && link.within) {
            const LinkIndex::Path path =
                index.WithinPath(detail::WithinSteps(*v.description, link), *owner);
            if (!path.empty() && path.back().first == to) set = path.back().second;
        }
        for (const Record& r : to->records)
            if (!set || &r == set)
                for (const Record& n : r.nested) candidates.push_back(&n);
    }
    if (candidates.empty()) return;
    const Text& text = folder.TextOf(*to->file);
    const FieldDescription* name = NameFieldOf(*to->file, *candidates.front()->level);
    const std::string where = std::string(" in ") + to->file->fileName + " line ";
    std::unordered_set<std::string> seen;
    for (const Record* r : candidates) {
        std::string id = r->Text(link.targetField);
        if (Trimmed(id).empty() || !seen.insert(id).second) continue;
        Json item = Item(id, kReference, name ? r->Text(name->name) : std::string());
        const long line = r->heard ? StartTag(text, *r->heard).first : r->Line();
        item["documentation"] = Safe(r->level->noun + where + std::to_string(line));
        items.push_back(std::move(item));
    }
}

}  // namespace

Json Completion(Folder& folder, const FileDescription& file, Position at) {
    Json items = Json::array();
    const FileView v = ViewOf(folder, file);
    const Spot s = SpotAt(v, at);
    if (!s.line) return items;
    if (s.key && s.key->onValue) {
        const KeyHere& k = *s.key;
        if (const LinkDescription* link = LinkOf(file, *k.level, *k.field)) {
            LinkIndex index(folder.Check().Files());
            LinkValues(folder, index, v, k.record, *link, items);
        }
        if (const cadxmlcfg::ValueDescription* values = k.field->values) {
            for (const cadxmlcfg::ValueTerm& t : values->terms) {
                Json item = Item(t.value, kEnumMember, t.label ? t.label : "");
                item["documentation"] = Safe(t.meaning);
                items.push_back(std::move(item));
            }
        }
        return items;
    }
    if ((!s.extent && !s.typed) || s.key) return items;
    // Keys of the record not written yet, in the form the file reads them.
    const LevelDescription& level = s.typed ? *s.typed->level : *s.extent->heard->level;
    const bool inTag = s.typed || InStartTag(v, *s.extent, s.line, s.offset);
    const std::string_view line = v.text->Line(s.line);
    const std::size_t start = WordStart(line, s.offset, !inTag);
    const Range replaced = LineSpan(*v.text, s.line, start, std::min(s.offset, line.size()));
    // Whether the record has the key: as heard, or in the tag being typed.
    const auto written = [&](const FieldDescription& f, Form form) {
        if (!s.typed) return s.extent->heard->Key(f).present;
        for (long n = s.typed->line; n <= s.line; ++n)
            if (FindKey(v.text->Line(n), f.key, form, n == s.typed->line ? s.typed->column : 0))
                return true;
        return false;
    };
    std::vector<std::string> offered;
    for (const FieldDescription& f : level.fields) {
        const Form form = WrittenForm(f.form, v.switchOn());
        if ((form == Form::Attribute) != inTag || written(f, form)) continue;
        if (std::find(offered.begin(), offered.end(), f.key) != offered.end()) continue;
        offered.push_back(f.key);
        const std::string key = f.key;
        const std::string text =
            form == Form::Attribute ? key + "=\"\"" : "<" + key + "></" + key + ">";
        const FieldWords words = WordsOf(file, level, f);
        Json item = Item(key, kProperty, words.form + ", " + words.type);
        item["filterText"] = form == Form::Attribute ? key : "<" + key;
        item["textEdit"] = {{"range", RangeJson(replaced)}, {"newText", text}};
        std::string doc;
        for (const std::string& note : words.notes) doc += (doc.empty() ? "" : "\n") + note;
        if (!doc.empty()) item["documentation"] = {{"kind", "markdown"}, {"value", doc}};
        items.push_back(std::move(item));
    }
    return items;
}

namespace {

// SymbolKind
constexpr int kObject = 19, kField = 8;

Json SymbolOf(const FileView& v, const Extent& e) {
    const FileDescription& file = *v.description;
    const HeardRecord& r = *e.heard;
    const FieldDescription* id = IdentifierOf(file, *r.level);
    std::string name = Trimmed(HeardText(r, id));
    if (name.empty()) name = std::string(r.level->noun) + " at line " + std::to_string(e.first);
    std::string detail = r.level->noun;
    if (const FieldDescription* nameField = NameFieldOf(file, *r.level)) {
        const std::string text = Trimmed(HeardText(r, nameField));
        if (!text.empty()) detail += " " + text;
    }
    const Text& text = *v.text;
    Range whole{text.At(text.LineStart(e.first) + e.column),
                text.At(text.LineStart(e.last) + text.Line(e.last).size())};
    Range selection = PlaceOf(v, r, id);
    // The selection lies within the range (a key the load placed beyond the lines found).
    const auto before = [](Position a, Position b) {
        return a.line < b.line || (a.line == b.line && a.character < b.character);
    };
    if (before(selection.start, whole.start) || before(whole.end, selection.end))
        selection = {whole.start, whole.start};
    Json children = Json::array();
    for (const Extent& n : e.nested) children.push_back(SymbolOf(v, n));
    Json symbol = {{"name", Safe(name)},
                   {"detail", Safe(detail)},
                   {"kind", e.owner ? kField : kObject},
                   {"range", RangeJson(whole)},
                   {"selectionRange", RangeJson(selection)}};
    if (!children.empty()) symbol["children"] = std::move(children);
    return symbol;
}

}  // namespace

Json DocumentSymbols(Folder& folder, const FileDescription& file) {
    Json out = Json::array();
    const FileView v = ViewOf(folder, file);
    for (const Extent& e : v.extents) out.push_back(SymbolOf(v, e));
    return out;
}

}  // namespace cadxmlcfg::tools::lsp
