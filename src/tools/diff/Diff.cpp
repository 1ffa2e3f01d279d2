#include <cadxmlcfg/tools/Diff.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include <cadxmlcfg/core/QueryDescription.h>
#include <cadxmlcfg/tools/Words.h>

#include "tools/text/Ascii.h"

namespace cadxmlcfg::tools {
namespace diff {

namespace {

using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LookupDescription;
using cadxmlcfg::Standard;
using Json = nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Keys

/// The lookup whose field keys a file's records: its first find-one lookup among the records
/// themselves. Null for a file that has none; its records are then matched by position.
const LookupDescription* KeyLookup(const FileDescription& file) {
    for (const LookupDescription& lookup : file.lookups)
        if (lookup.kind == LookupDescription::Kind::FindOne && !lookup.nested) return &lookup;
    return nullptr;
}

/// A file's key field and how its key lookup compares.
struct KeyOf {
    const FieldDescription* field = nullptr;
    cadxmlcfg::Compare compare = cadxmlcfg::Compare::Exact;

    explicit KeyOf(const FileDescription& file) : KeyOf(file, KeyLookup(file)) {}
    /// The key of another lookup among the file's records.
    KeyOf(const FileDescription& file, const LookupDescription* lookup) {
        if (lookup && !lookup->nested) {
            field = file.record->Field(lookup->field);
            compare = lookup->compare;
        }
    }
    /// The key of the record at index i as the file spells it.
    std::string Spelled(const void* record, std::size_t i) const {
        return field ? field->value(record).Spelled() : "#" + std::to_string(i + 1);
    }
    /// The same key, in the form records are matched by.
    std::string Matched(const std::string& spelled) const {
        return compare == cadxmlcfg::Compare::IgnoreCase ? LowerAscii(spelled) : spelled;
    }
};

// ---------------------------------------------------------------------------------------------
// Reading one side

/// The line of every record and nested record of a file, heard as the file is read.
class RecordLines : public cadxmlcfg::ReadListener {
  public:
    void Record(const LevelDescription&, std::size_t index, bool nested, long line) override {
        if (!nested) {
            if (index >= m_lines.size()) {
                m_lines.resize(index + 1, 0);
                m_nested.resize(index + 1);
            }
            m_lines[index] = line;
        } else if (!m_nested.empty()) {
            std::vector<long>& lines = m_nested.back();
            if (index >= lines.size()) lines.resize(index + 1, 0);
            lines[index] = line;
        }
    }
    void Refused(cadxmlcfg::LoadFailure, const std::string&, long, long) override {
        m_lines.clear();
        m_nested.clear();
    }

    /// Lines are kept only when they were heard for exactly the records that were loaded.
    void Keep(std::size_t records) {
        if (m_lines.size() != records) {
            m_lines.clear();
            m_nested.clear();
        }
    }
    long Line(std::size_t record) const { return record < m_lines.size() ? m_lines[record] : 0; }
    long NestedLine(std::size_t record, std::size_t i) const {
        if (record >= m_nested.size() || i >= m_nested[record].size()) return 0;
        return m_nested[record][i];
    }

  private:
    std::vector<long> m_lines;
    std::vector<std::vector<long>> m_nested;
};

/// A message on one line: control characters (a line break of libxml2's, say) become blanks.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

/// One definition file of one standard, loaded for the comparison.
struct Side {
    Standard& standard;
    const FileDescription& file;
    RecordLines lines;
    bool loaded = false;
    std::string message;
    std::size_t count = 0;

    Side(Standard& s, const FileDescription& f) : standard(s), file(f) {
        const Standard::LoadState state = standard.Load(file, &lines);
        loaded = state.loaded;
        if (!loaded) {
            message = state.message.empty() ? "not loaded" : OneLine(state.message);
            return;
        }
        count = standard.RecordCount(file);
        lines.Keep(count);
    }
    const void* At(std::size_t i) { return standard.RecordAt(file, i); }
};

// ---------------------------------------------------------------------------------------------
// Spelling records

/// A text as it stands, or quoted as a JSON string when it is empty, has blanks at either end or
/// holds control characters, so that what a reader sees is what the file holds.
std::string Shown(const std::string& text) {
    bool quote = text.empty() || text.front() == ' ' || text.back() == ' ';
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) quote = true;
    if (!quote) return text;
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool SameFields(const LevelDescription& level, const void* a, const void* b) {
    for (const FieldDescription& f : level.fields)
        if (f.value(a).Spelled() != f.value(b).Spelled()) return false;
    return true;
}

std::string Spelled(const FieldDescription& f, const void* record) {
    return std::string(f.name) + "=" + Shown(f.value(record).Spelled());
}

/// A nested record as "Field=value, Field=value" in description order; one of a changed pair as
/// its fields that differ from the other's, after "Id=value: " when its identifying field
/// (id, may be null) is not among them.
std::string SpellEntry(const LevelDescription& level, const FieldDescription* id,
                       const void* record, const void* other) {
    std::string out;
    for (const FieldDescription& f : level.fields) {
        if (other && f.value(record).Spelled() == f.value(other).Spelled()) continue;
        out += (out.empty() ? "" : ", ") + Spelled(f, record);
    }
    if (other && id && id->value(record).Spelled() == id->value(other).Spelled())
        out = Spelled(*id, record) + ": " + out;
    return out;
}

/// The nested records of one record on one side.
struct NestedList {
    const LevelDescription& level;  ///< the record's level
    const void* record;
    std::size_t count;
    const RecordLines& lines;
    std::size_t recordIndex;

    const void* At(std::size_t i) const { return level.nestedAt(record, i); }
    std::string Position(std::size_t i) const {
        std::string out = "#" + std::to_string(i + 1);
        if (long line = lines.NestedLine(recordIndex, i))
            out += " (line " + std::to_string(line) + ")";
        return out;
    }
};

std::string Entries(std::size_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

/// Differing entries spelled in a nested change; the rest are counted.
constexpr std::size_t kSpelledEntries = 10;

/// The nested list as a whole: before, its size and its entries that differ; after, its size,
/// how many entries changed, came or went, and its entries that differ. The lists are compared
/// position by position once their common end is set aside, so one entry put in or taken out
/// counts once rather than shifting all that follow, in time linear in the lists.
bool NestedChange(const LevelDescription& nested, const FieldDescription* id, const NestedList& a,
                  const NestedList& b, FieldChange& change) {
    std::size_t suffix = 0;
    while (suffix < a.count && suffix < b.count &&
           SameFields(nested, a.At(a.count - 1 - suffix), b.At(b.count - 1 - suffix)))
        ++suffix;
    std::size_t changed = 0, added = 0, removed = 0, spelled = 0;
    std::string before, after;
    for (std::size_t i = 0; i < a.count - suffix || i < b.count - suffix; ++i) {
        const void* older = i < a.count - suffix ? a.At(i) : nullptr;
        const void* newer = i < b.count - suffix ? b.At(i) : nullptr;
        if (older && newer && SameFields(nested, older, newer)) continue;
        ++(older && newer ? changed : older ? removed : added);
        if (++spelled > kSpelledEntries) continue;
        if (older) before += "; " + a.Position(i) + " " + SpellEntry(nested, id, older, newer);
        if (newer) after += "; " + b.Position(i) + " " + SpellEntry(nested, id, newer, older);
    }
    if (!spelled) return false;
    std::string summary = Entries(b.count);
    if (changed) summary += ", " + std::to_string(changed) + " changed";
    if (added) summary += ", " + std::to_string(added) + " added";
    if (removed) summary += ", " + std::to_string(removed) + " removed";
    const std::string more = spelled > kSpelledEntries
                                 ? "; and " + std::to_string(spelled - kSpelledEntries) + " more"
                                 : "";
    change.before = Entries(a.count) + before + more;
    change.after = summary + after + more;
    return true;
}

/// The field that tells a file's nested records apart: that of its first nested find-one
/// lookup, or null.
const FieldDescription* NestedId(const FileDescription& file, const LevelDescription& nested) {
    for (const LookupDescription& lookup : file.lookups)
        if (lookup.kind == LookupDescription::Kind::FindOne && lookup.nested)
            return nested.Field(lookup.field);
    return nullptr;
}

/// The fields of two versions of a record that differ, in description order, the nested list
/// last. Nested records are spelled by the fields of the level's `nested` description: where a
/// file's switch selects one of two layouts, both layouts fill the same record type and name the
/// same members, differing only in the keys they are read from, so the record type's fields are
/// those of either, and a standard that changed layout alone shows no change of its records.
std::vector<FieldChange> CompareRecords(Side& older, std::size_t i, Side& newer, std::size_t j) {
    const LevelDescription& level = *older.file.record;
    const void* a = older.At(i);
    const void* b = newer.At(j);
    std::vector<FieldChange> fields;
    for (const FieldDescription& f : level.fields) {
        std::string before = f.value(a).Spelled(), after = f.value(b).Spelled();
        if (before != after) fields.push_back({f.name, std::move(before), std::move(after)});
    }
    if (level.nested && level.nestedCount && level.nestedAt) {
        const NestedList listA{level, a, level.nestedCount(a), older.lines, i};
        const NestedList listB{level, b, level.nestedCount(b), newer.lines, j};
        FieldChange change;
        change.field = level.nestedField ? level.nestedField : level.nested->noun;
        if (NestedChange(*level.nested, NestedId(older.file, *level.nested), listA, listB, change))
            fields.push_back(std::move(change));
    }
    return fields;
}

// ---------------------------------------------------------------------------------------------
// Files

RecordChange Change(RecordChange::Kind kind, const std::string& key) {
    RecordChange change;
    change.kind = kind;
    change.key = key;
    return change;
}

/// Records matched by key: the k-th record of a key in the older file with the k-th of the same
/// key in the newer one.
FileDiff CompareFile(const FileDescription& file, Standard& olderStandard,
                     Standard& newerStandard) {
    Side older(olderStandard, file), newer(newerStandard, file);
    FileDiff diff;
    diff.file = &file;
    diff.oldLoaded = older.loaded;
    diff.newLoaded = newer.loaded;
    diff.oldMessage = older.message;
    diff.newMessage = newer.message;

    const KeyOf key(file);
    struct Queue {
        std::vector<std::size_t> records;
        std::size_t next = 0;
    };
    std::unordered_map<std::string, Queue> newerByKey;
    std::vector<std::string> newerKeys(newer.count);
    for (std::size_t j = 0; j < newer.count; ++j) {
        newerKeys[j] = key.Spelled(newer.At(j), j);
        newerByKey[key.Matched(newerKeys[j])].records.push_back(j);
    }
    std::vector<bool> matched(newer.count, false);
    for (std::size_t i = 0; i < older.count; ++i) {
        const std::string spelled = key.Spelled(older.At(i), i);
        auto found = newerByKey.find(key.Matched(spelled));
        if (found == newerByKey.end() || found->second.next == found->second.records.size()) {
            RecordChange removed = Change(RecordChange::Kind::Removed, spelled);
            removed.oldIndex = i;
            removed.oldLine = older.lines.Line(i);
            diff.changes.push_back(std::move(removed));
            continue;
        }
        const std::size_t j = found->second.records[found->second.next++];
        matched[j] = true;
        std::vector<FieldChange> fields = CompareRecords(older, i, newer, j);
        if (fields.empty()) continue;
        RecordChange changed = Change(RecordChange::Kind::Changed, newerKeys[j]);
        changed.oldIndex = i;
        changed.newIndex = j;
        changed.oldLine = older.lines.Line(i);
        changed.newLine = newer.lines.Line(j);
        changed.fields = std::move(fields);
        diff.changes.push_back(std::move(changed));
    }
    for (std::size_t j = 0; j < newer.count; ++j) {
        if (matched[j]) continue;
        RecordChange added = Change(RecordChange::Kind::Added, newerKeys[j]);
        added.newIndex = j;
        added.newLine = newer.lines.Line(j);
        diff.changes.push_back(std::move(added));
    }
    return diff;
}

// ---------------------------------------------------------------------------------------------
// Queries

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// How an answer reads: the records and texts of the levels that joining answers hold, each in
// the words a reader of the standard knows them by.

/// A field of a record, as the file spells it and the diff shows it.
std::string FieldWords(const LevelDescription& level, const char* name, const void* record) {
    const FieldDescription* f = level.Field(name);
    return f ? Shown(f->value(record).Spelled()) : "";
}

/// An attribute pair as "CAD attribute->GIS field", marked when the entity fills it itself.
std::string PairWords(const LevelDescription& level, const void* record) {
    const FieldDescription* nature = level.Field("IsNatrueAttr");
    return FieldWords(level, "CADAttCode", record) + "->" +
           FieldWords(level, "GISAttCode", record) +
           (nature && nature->value(record).number ? " (from the entity)" : "");
}

/// Records of any other level by their identifying field, else their first field.
std::string RecordWords(const FileDescription& file, const LevelDescription& level, bool nested,
                        const void* record) {
    const FieldDescription* id = level.fields.empty() ? nullptr : &level.fields.front();
    for (const cadxmlcfg::IdentifierDescription& i : file.identifiers)
        if (i.nested == nested && level.Field(i.field)) id = level.Field(i.field);
    return id ? Shown(id->value(record).Spelled()) : "";
}

/// What a query answered, in words; empty when it returned 0. One text is its record's noun and
/// the text ("layer Buildings"); records and parallel lists of texts are counted and listed.
std::string AnswerWords(const cadxmlcfg::QueryDescription& q, const cadxmlcfg::QueryAnswer& a) {
    using Kind = cadxmlcfg::QueryOutput::Kind;
    if (a.result != 1 || a.outputs.size() != q.outputs.size() || q.outputs.empty()) return "";
    const cadxmlcfg::QueryOutput& first = q.outputs.front();
    const FileDescription* file = first.of.File();
    const LevelDescription* level = first.of.Level();
    if (!file || !level) return "";
    if (first.kind == Kind::Text || first.kind == Kind::Record) {
        const cadxmlcfg::QueryAnswer::Value& v = a.outputs.front();
        const std::string value =
            !v.texts.empty()     ? Shown(v.texts.front())
            : !v.records.empty() ? RecordWords(*file, *level, first.of.nested, v.records.front())
                                 : "";
        return std::string(level->noun) + " " + value;
    }
    std::string one = level->noun, many = Plural(level->noun);
    std::vector<std::string> parts;
    const auto is = [&](const char* name) {
        return first.of.nested && std::strcmp(file->name, name) == 0;
    };
    if (first.kind == Kind::Records) {
        // An attribute pair by what it fills from what; a GIS attribute is a field, by its code.
        if (is("gis-attrs")) one = "field", many = "fields";
        for (const void* r : a.outputs.front().records)
            parts.push_back(is("cad-to-gis")  ? PairWords(*level, r)
                            : is("gis-attrs") ? FieldWords(*level, "AttrCode", r)
                                              : RecordWords(*file, *level, first.of.nested, r));
    } else {
        // Parallel lists of texts: an entity's code and description, side by side.
        if (std::strcmp(file->name, "entities") == 0) one = "entity type", many = "entity types";
        for (std::size_t i = 0; i < a.outputs.front().texts.size(); ++i) {
            std::string row;
            for (const cadxmlcfg::QueryAnswer::Value& v : a.outputs)
                if (i < v.texts.size()) row += (row.empty() ? "" : " ") + Shown(v.texts[i]);
            parts.push_back(row);
        }
    }
    if (parts.empty()) return "no " + many;
    return Counted(parts.size(), (one + ": ").c_str(), (many + ": ").c_str()) + Join(parts);
}

/// A query compared key by key: one of a single key whose answer reaches past the record its
/// key finds, through a link of that record's file: it follows the link itself, or the link
/// names it as the query its targets are asked by.
bool Joins(const cadxmlcfg::QueryDescription& q) {
    if (q.arguments.size() != 1 || q.outputs.empty()) return false;
    if (!q.follows.empty()) return true;
    const FileDescription* file = cadxmlcfg::FindDescription(q.arguments.front().file);
    if (!file) return false;
    for (const cadxmlcfg::LinkDescription& link : file->links)
        if (link.usedBy && std::strcmp(link.usedBy, q.name) == 0) return true;
    return false;
}

/// The GIS layer an entity code becomes, with that layer's name: a join of the mapping and the
/// GIS layers that no query makes, through the mapping's own getter.
constexpr const char* kGisLayerOfEntity = "getCADToGISLayerItem";
std::string GisLayerOfEntity(Standard& s, const CString& code) {
    CCADtoGISDef::CADToGISLayerItem mapping;
    if (!s.CADtoGISDef().getCADToGISLayerItem(CComString(code.str()), mapping)) return "";
    std::string words = "GIS layer " + Shown(mapping.GISLayerCode.str());
    CGisLayerDef::LayerItem layer;
    if (s.getGisLayerDef(CString(mapping.GISLayerCode), layer))
        return words + " (" + Shown(layer.LayerName.str()) + ")";
    return words + " (no such GIS layer)";
}

/// The distinct keys of a file on both sides, as its key lookup tells them apart: the older
/// standard's in its order, then those only the newer one has.
std::vector<std::string> KeysOf(const FileDescription& file, const LookupDescription* lookup,
                                Standard& older, Standard& newer) {
    const KeyOf key(file, lookup);
    std::vector<std::string> keys;
    std::unordered_set<std::string> seen;
    for (Standard* s : {&older, &newer}) {
        if (!s->State(file).loaded) continue;
        const std::size_t n = s->RecordCount(file);
        for (std::size_t i = 0; i < n; ++i) {
            std::string spelled = key.Spelled(s->RecordAt(file, i), i);
            if (seen.insert(key.Matched(spelled)).second) keys.push_back(std::move(spelled));
        }
    }
    return keys;
}

// ---------------------------------------------------------------------------------------------
// Output

std::string LineOf(const RecordChange& c) {
    if (c.kind == RecordChange::Kind::Added)
        return c.newLine ? " (line " + std::to_string(c.newLine) + ")" : "";
    if (c.kind == RecordChange::Kind::Removed || !c.newLine)
        return c.oldLine ? " (line " + std::to_string(c.oldLine) + ")" : "";
    if (c.oldLine && c.oldLine != c.newLine)
        return " (line " + std::to_string(c.oldLine) + " -> " + std::to_string(c.newLine) + ")";
    return " (line " + std::to_string(c.newLine) + ")";
}

std::string Answer(const std::string& words) { return words.empty() ? "(nothing)" : words; }

std::string Text(const StandardDiff& d, const std::string& oldDir, const std::string& newDir) {
    std::string out =
        "Comparing " + Shown(oldDir) + " (older) with " + Shown(newDir) + " (newer)\n";
    std::size_t records = 0, files = 0;
    for (const FileDiff& f : d.files) {
        out += std::string(f.file->fileName) + " (" + f.file->name + "): ";
        if (!f.oldLoaded && !f.newLoaded) {
            out += "loaded in neither standard (older: " + f.oldMessage +
                   "; newer: " + f.newMessage + ")\n";
            continue;
        }
        if (!f.oldLoaded) out += "not loaded in the older standard (" + f.oldMessage + "); ";
        if (!f.newLoaded) out += "not loaded in the newer standard (" + f.newMessage + "); ";
        if (f.oldLoaded != f.newLoaded || !f.changes.empty()) ++files;
        std::size_t added = 0, removed = 0, changed = 0;
        for (const RecordChange& c : f.changes)
            ++(c.kind == RecordChange::Kind::Added     ? added
               : c.kind == RecordChange::Kind::Removed ? removed
                                                       : changed);
        records += f.changes.size();
        if (f.changes.empty()) {
            out += f.oldLoaded == f.newLoaded ? "unchanged\n" : "no records\n";
            continue;
        }
        std::vector<std::string> counts;
        if (added) counts.push_back(std::to_string(added) + " added");
        if (removed) counts.push_back(std::to_string(removed) + " removed");
        if (changed) counts.push_back(std::to_string(changed) + " changed");
        out += Join(counts) + "\n";
        for (const RecordChange& c : f.changes) {
            const char* mark = c.kind == RecordChange::Kind::Added     ? "  + "
                               : c.kind == RecordChange::Kind::Removed ? "  - "
                                                                       : "  ~ ";
            out += mark + Shown(c.key) + LineOf(c) + "\n";
            for (const FieldChange& fc : c.fields)
                out +=
                    "      " + fc.field + ": " + Shown(fc.before) + " -> " + Shown(fc.after) + "\n";
        }
    }
    if (!d.queries.empty()) {
        out += "Answers that change:\n";
        for (const QueryChange& q : d.queries)
            out += "  " + q.query + " " + Shown(q.key) + ": " + Answer(q.before) + " -> " +
                   Answer(q.after) + "\n";
    }
    if (d.Equal()) {
        out += "The standards are equal.\n";
    } else {
        out += "The standards differ: " + Counted(records, "record", "records") + " in " +
               Counted(files, "file", "files") + ", " +
               Counted(d.queries.size(), "answer", "answers") + ".\n";
    }
    return out;
}

Json JsonOf(const StandardDiff& d) {
    Json files = Json::array();
    for (const FileDiff& f : d.files) {
        Json added = Json::array(), removed = Json::array(), changed = Json::array();
        for (const RecordChange& c : f.changes) {
            Json record{{"key", c.key}};
            if (c.kind == RecordChange::Kind::Added) {
                record["index"] = c.newIndex;
                if (c.newLine) record["line"] = c.newLine;
                added.push_back(std::move(record));
            } else if (c.kind == RecordChange::Kind::Removed) {
                record["index"] = c.oldIndex;
                if (c.oldLine) record["line"] = c.oldLine;
                removed.push_back(std::move(record));
            } else {
                record["oldIndex"] = c.oldIndex;
                record["newIndex"] = c.newIndex;
                if (c.oldLine) record["oldLine"] = c.oldLine;
                if (c.newLine) record["newLine"] = c.newLine;
                Json fields = Json::array();
                for (const FieldChange& fc : c.fields)
                    fields.push_back(
                        {{"field", fc.field}, {"before", fc.before}, {"after", fc.after}});
                record["fields"] = std::move(fields);
                changed.push_back(std::move(record));
            }
        }
        Json file{{"file", f.file->fileName},     {"name", f.file->name},
                  {"oldLoaded", f.oldLoaded},     {"newLoaded", f.newLoaded},
                  {"added", std::move(added)},    {"removed", std::move(removed)},
                  {"changed", std::move(changed)}};
        if (!f.oldLoaded) file["oldMessage"] = f.oldMessage;
        if (!f.newLoaded) file["newMessage"] = f.newMessage;
        files.push_back(std::move(file));
    }
    Json queries = Json::array();
    for (const QueryChange& q : d.queries)
        queries.push_back(
            {{"query", q.query}, {"key", q.key}, {"before", q.before}, {"after", q.after}});
    return Json{{"files", std::move(files)}, {"queries", std::move(queries)}, {"equal", d.Equal()}};
}

/// Why dir cannot be compared, or empty when it is a directory.
std::string DirectoryProblem(const std::string& dir, const char* which) {
    struct stat info {};
    std::string problem;
    if (dir.empty())
        problem = "no directory given";
    else if (::stat(dir.c_str(), &info) != 0)
        problem = "no such directory";
    else if (!S_ISDIR(info.st_mode))
        problem = "not a directory";
    else
        return "";
    return std::string("the ") + which + " standard " + Shown(dir) + ": " + problem +
           ". Give the directory that holds its definition files (CADLayerSet.xml and the "
           "others) in its place.";
}

}  // namespace

bool StandardDiff::Equal() const {
    for (const FileDiff& f : files)
        if (f.oldLoaded != f.newLoaded || !f.changes.empty()) return false;
    return queries.empty();
}

StandardDiff Compare(Standard& older, Standard& newer) {
    StandardDiff d;
    for (const FileDescription* file : cadxmlcfg::Descriptions())
        d.files.push_back(CompareFile(*file, older, newer));
    for (const cadxmlcfg::QueryDescription& q : cadxmlcfg::QueryDescriptions()) {
        if (!Joins(q)) continue;
        const cadxmlcfg::QueryArgument& argument = q.arguments.front();
        const FileDescription* start = cadxmlcfg::FindDescription(argument.file);
        if (!start) continue;
        for (const std::string& key : KeysOf(*start, argument.Lookup(), older, newer)) {
            std::string before = AnswerWords(q, q.Ask(older, {key}));
            std::string after = AnswerWords(q, q.Ask(newer, {key}));
            if (before != after) d.queries.push_back({q.name, key, before, after});
        }
    }
    const FileDescription& mapping = *cadxmlcfg::FindDescription("cad-to-gis");
    for (const std::string& key : KeysOf(mapping, KeyLookup(mapping), older, newer)) {
        const CString k(key);
        std::string before = GisLayerOfEntity(older, k), after = GisLayerOfEntity(newer, k);
        if (before != after) d.queries.push_back({kGisLayerOfEntity, key, before, after});
    }
    return d;
}

DirectoryDiff CompareDirectories(const std::string& oldDir, const std::string& newDir) {
    DirectoryDiff result;
    for (const std::string& problem :
         {DirectoryProblem(oldDir, "older"), DirectoryProblem(newDir, "newer")}) {
        if (!problem.empty()) {
            result.error = problem;
            return result;
        }
    }
    try {
        Standard older{CComString(oldDir)}, newer{CComString(newDir)};
        result.diff = Compare(older, newer);
        result.ran = true;
    } catch (const std::exception& e) {
        result.error = std::string("the comparison stopped: ") + e.what();
    }
    return result;
}

std::string FormatText(const StandardDiff& diff, const std::string& oldName,
                       const std::string& newName) {
    return Text(diff, oldName, newName);
}

std::string FormatJson(const StandardDiff& diff) {
    return JsonOf(diff).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

int RunDiff(const std::string& oldDir, const std::string& newDir, const std::string& format,
            std::string& out, std::string& err) {
    if (format != "text" && format != "json") {
        err = "format " + Shown(format) + ": give text or json.";
        return 2;
    }
    const DirectoryDiff compared = CompareDirectories(oldDir, newDir);
    if (!compared.ran) {
        err = compared.error;
        return 2;
    }
    out = format == "json" ? FormatJson(compared.diff) : FormatText(compared.diff, oldDir, newDir);
    return compared.diff.Equal() ? 0 : 1;
}

}  // namespace diff
}  // namespace cadxmlcfg::tools
