// The rules on the records of loaded files, read from the descriptions: which record each
// find-one lookup answers with, what each listing merges, and what each link finds.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "Internal.h"

namespace cadcfg {
namespace detail {

namespace {

using cadxmlcfg::Compare;
using cadxmlcfg::FileDescription;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LinkDescription;
using cadxmlcfg::LookupDescription;
using cadxmlcfg::Match;
using Kind = LookupDescription::Kind;

// Keys under one comparison: ignoring letter case, keys equal once their ASCII letters are
// folded are one key.
class KeyMap {
  public:
    using Map = std::unordered_map<std::string, std::size_t>;

    KeyMap(Compare mode, std::size_t buckets) : m_mode(mode), m_map(buckets) {}

    std::pair<Map::iterator, bool> emplace(const std::string& key, std::size_t value) {
        return m_map.emplace(Normal(key), value);
    }
    Map::const_iterator find(const std::string& key) const { return m_map.find(Normal(key)); }
    Map::const_iterator end() const { return m_map.end(); }

  private:
    std::string Normal(std::string key) const {
        if (m_mode == Compare::IgnoreCase) {
            for (char& c : key)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return key;
    }

    Compare m_mode;
    Map m_map;
};

std::string Joined(const std::vector<const char*>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

// The groups of records with equal non-empty keys under the comparison, in order of first
// appearance, each group's members in file order.
std::vector<std::vector<std::size_t>> EqualKeys(const std::vector<Record>& records,
                                                const char* field, Compare mode) {
    KeyMap index(mode, records.size());
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string key = records[i].Text(field);
        if (key.empty()) continue;
        const auto placed = index.emplace(key, groups.size());
        if (placed.second) groups.emplace_back();
        groups[placed.first->second].push_back(i);
    }
    return groups;
}

// The find-one lookups over one field under one comparison.
struct Family {
    bool nested;
    const char* field;
    Compare compare;
    std::vector<const LookupDescription*> getters;
};

std::vector<Family> Families(const FileDescription& file) {
    std::vector<Family> families;
    for (const LookupDescription& l : file.lookups) {
        if (l.kind != Kind::FindOne || l.shared) continue;
        auto same = std::find_if(families.begin(), families.end(), [&](const Family& f) {
            return f.nested == l.nested && f.compare == l.compare &&
                   std::strcmp(f.field, l.field) == 0;
        });
        if (same == families.end())
            families.push_back({l.nested, l.field, l.compare, {&l}});
        else
            same->getters.push_back(&l);
    }
    return families;
}

// Records whose key equals another's under the family's comparison are never the answer of a
// getter that takes the other (the earlier one, or for the last match the later one).
void CheckUnreachable(const CheckedFile& file, const std::vector<Record>& records,
                      const Family& family, Sink& sink) {
    const char* field = family.field;
    for (const std::vector<std::size_t>& group : EqualKeys(records, field, family.compare)) {
        if (group.size() < 2) continue;
        for (Match pick : {Match::First, Match::Last}) {
            std::vector<const char*> names;
            for (const LookupDescription* g : family.getters)
                if (g->match == pick) names.push_back(g->getter);
            if (names.empty()) continue;
            const std::size_t answering = pick == Match::First ? group.front() : group.back();
            const Record& winner = records[answering];
            for (std::size_t i : group) {
                if (i == answering) continue;
                const Record& r = records[i];
                const std::string noun = r.level->noun;
                const std::string text = r.Text(field), other = winner.Text(field);
                std::string m = noun + " " + Quote(text) + " has the " + field + " of the " + noun +
                                " at line " + std::to_string(winner.LineOf(field));
                if (text != other) m += " (" + Quote(other) + ", letter case ignored)";
                m += ": " + Joined(names) + (names.size() > 1 ? " answer" : " answers") + " with " +
                     (pick == Match::First ? "that earlier one"
                                           : "that later one (the last match)") +
                     " and never with this one. Give each " + noun + " its own " + field +
                     " or remove the repeat.";
                sink.Add("unreachable-record", file.path, r.LineOf(field), 0, std::move(m));
            }
        }
    }
}

// What else a listing's merge of two spellings means, from the file's other lookups of the
// field; false when a find-one lookup ignores letter case too, so that the records shadow each
// other (reported as unreachable).
bool ListingConsequence(const FileDescription& file, const LookupDescription& listing,
                        std::string& consequence) {
    const LookupDescription* group = nullptr;
    for (const LookupDescription& l : file.lookups) {
        if (l.nested || std::strcmp(l.field, listing.field) != 0) continue;
        if (l.kind == Kind::FindOne && !l.shared) {
            if (l.compare == Compare::IgnoreCase) return false;
            consequence = std::string(", while ") + l.getter + " counts letter case";
            return true;
        }
        if (l.kind == Kind::Group && l.compare == Compare::IgnoreCase && !group) group = &l;
    }
    if (group)
        consequence = std::string(", and ") + group->getter +
                      ", which ignores letter case too, puts the " + Plural(file.record->noun) +
                      " of both spellings in one group";
    return true;
}

void CheckListing(const CheckedFile& file, const LookupDescription& listing, Sink& sink) {
    std::string consequence;
    if (!ListingConsequence(*file.file, listing, consequence)) return;
    const char* field = listing.field;
    const std::vector<Record>& records = file.records;
    for (const std::vector<std::size_t>& group : EqualKeys(records, field, Compare::IgnoreCase)) {
        const Record& first = records[group.front()];
        const std::string firstText = first.Text(field);
        for (std::size_t i : group) {
            const Record& r = records[i];
            const std::string text = r.Text(field);
            if (text == firstText) continue;
            sink.Add("merged-in-listing", file.path, r.LineOf(field), 0,
                     std::string(listing.getter) + " lists " + field + " " + Quote(firstText) +
                         " (line " + std::to_string(first.LineOf(field)) + ") and leaves out " +
                         Quote(text) + ": the listing ignores letter case" + consequence +
                         ". Write it in one spelling, or make the two distinct.");
        }
    }
}

}  // namespace

void CheckLookups(const CheckedFile& file, Sink& sink) {
    for (const Family& family : Families(*file.file)) {
        if (!family.nested) {
            CheckUnreachable(file, file.records, family, sink);
        } else {
            for (const Record& r : file.records) CheckUnreachable(file, r.nested, family, sink);
        }
    }
    for (const LookupDescription& l : file.file->lookups)
        if (l.kind == Kind::Listing && !l.nested) CheckListing(file, l, sink);
}

namespace {

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The records of a target by one field, under the link's comparison, with the letter-case and
// blank variants that make the hints.
class Targets {
  public:
    Targets(const std::vector<Record>& records, const char* field, Compare mode)
        : m_records(records),
          m_field(field),
          m_mode(mode),
          m_exact(mode, records.size()),
          m_folded(Compare::IgnoreCase, records.size()) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::string text = records[i].Text(field);
            m_exact.emplace(text, i);
            m_folded.emplace(Trim(text), i);
        }
    }

    /// The first record whose field equals the key.
    const Record* Find(const std::string& key) const {
        const auto it = m_exact.find(key);
        return it == m_exact.end() ? nullptr : &m_records[it->second];
    }

    /// Why a key that finds nothing might have been meant for a record: letter case or blanks.
    std::string Hint(const std::string& key, const std::string& fileName) const {
        const auto it = m_folded.find(Trim(key));
        if (it == m_folded.end()) return std::string();
        const Record& r = m_records[it->second];
        const std::string text = r.Text(m_field);
        const std::string where = fileName + " line " + std::to_string(r.LineOf(m_field));
        if (Trim(text) == Trim(key) || m_mode == Compare::IgnoreCase) {
            if (Trim(text) != text || Trim(key) != key)
                return " It matches " + Quote(text) + " (" + where +
                       ") once the blanks are removed.";
            return std::string();
        }
        return " " + Quote(text) + " (" + where +
               ") differs only in letter case, and this join counts letter case.";
    }

  private:
    const std::vector<Record>& m_records;
    const char* m_field;
    Compare m_mode;
    KeyMap m_exact;
    KeyMap m_folded;
};

// How a message names a record: by its identifier, unless that is the text the message is
// about (then the message quotes it anyway), else by its line.
std::string Label(const FileDescription& file, const Record& r, const char* about = "") {
    const bool nested = r.level != file.record;
    for (const cadxmlcfg::IdentifierDescription& id : file.identifiers) {
        if (id.nested != nested) continue;
        if (std::strcmp(about, id.field) == 0) return "the " + std::string(r.level->noun);
        const std::string text = r.Text(id.field);
        if (!text.empty()) return std::string(r.level->noun) + " " + Quote(text);
        break;
    }
    return "the " + std::string(r.level->noun) + " at line " + std::to_string(r.Line());
}

std::string Consequence(const LinkDescription& link) {
    std::string m = link.effect ? link.effect : "the link finds nothing";
    if (link.usedBy) m += std::string(" (") + link.usedBy + ")";
    return m;
}

const CheckedFile* Loaded(const std::vector<CheckedFile>& files, const char* name) {
    for (const CheckedFile& f : files)
        if (std::strcmp(f.file->name, name) == 0) return f.loaded ? &f : nullptr;
    return nullptr;
}

// The level of a file's nested records, as they were read.
const LevelDescription* NestedLevel(const CheckedFile& file) {
    for (const Record& r : file.records)
        if (!r.nested.empty()) return r.nested.front().level;
    return file.file->record->nested;
}

void CheckLink(const CheckedFile& from, const LinkDescription& link, const CheckedFile& to,
               Sink& sink) {
    const Targets targets(to.records, link.targetField, link.compare);
    const char* field = link.field;
    const std::string toName = to.file->fileName;
    const std::string targetNoun = to.file->record->noun;
    auto check = [&](const Record& r, const std::string& owner) {
        const std::string key = r.Text(field);
        if (key.empty() || targets.Find(key)) return;
        sink.Add("dangling-link", from.path, r.LineOf(field), 0,
                 Label(*from.file, r, field) + owner + " names " + targetNoun + " " + Quote(key) +
                     " in " + field + ", which " + toName +
                     " does not define: " + Consequence(link) + "." + targets.Hint(key, toName) +
                     " Add the " + targetNoun + " to " + toName + " or correct the " + field + ".");
    };
    std::vector<const Record*> sources;
    for (const Record& r : from.records) {
        if (!link.nested) {
            sources.push_back(&r);
        } else {
            for (const Record& item : r.nested) sources.push_back(&item);
        }
    }
    // A target file that names no record at all (its keys misread, as its own findings say) is
    // one fault, not one per link.
    const bool noTargets = std::none_of(to.records.begin(), to.records.end(), [&](const Record& t) {
        return !t.Text(link.targetField).empty();
    });
    std::size_t linking = 0;
    const Record* firstLinking = nullptr;
    for (const Record* r : sources) {
        if (r->Text(field).empty()) continue;
        if (!firstLinking) firstLinking = r;
        ++linking;
    }
    if (noTargets && linking > 1) {
        const std::string noun = firstLinking->level->noun;
        sink.Add("dangling-link", from.path, firstLinking->LineOf(field), 0,
                 std::to_string(linking) + " " + Plural(noun) + " (the first here) name a " +
                     targetNoun + " in " + field + ", but " + toName + " defines no " + targetNoun +
                     " with a " + link.targetField + ": " +
                     (link.usedBy ? link.usedBy : std::string("the link")) +
                     " finds none of them. Correct " + toName +
                     " first; its own findings say why its " + link.targetField + "s are empty.");
        return;
    }
    for (const Record& r : from.records) {
        if (!link.nested) {
            check(r, "");
        } else {
            for (const Record& item : r.nested) check(item, " of " + Label(*from.file, r));
        }
    }
}

// The first record of a file whose field equals the key under the comparison.
const Record* FirstMatch(const CheckedFile& file, const char* field, Compare compare,
                         const std::string& key) {
    return Targets(file.records, field, compare).Find(key);
}

// The record among whose nested records a nested link looks its key up: the record of the
// link's target that the within field leads to, following the links of the files on the way.
const Record* WithinTarget(const std::vector<CheckedFile>& files, const CheckedFile& from,
                           const Record& r, const LinkDescription& link) {
    const FileDescription* file = from.file;
    const Record* at = &r;
    const char* field = link.within;
    for (std::size_t hop = 0; hop < files.size(); ++hop) {
        const LinkDescription* step = nullptr;
        for (const LinkDescription& l : file->links) {
            if (l.nested || l.targetNested) continue;
            const bool wanted =
                field ? std::strcmp(l.field, field) == 0 : std::strcmp(l.target, link.target) == 0;
            if (wanted) {
                step = &l;
                break;
            }
        }
        if (!step) return nullptr;
        const CheckedFile* next = Loaded(files, step->target);
        const std::string key = at->Text(step->field);
        if (!next || key.empty()) return nullptr;
        at = FirstMatch(*next, step->targetField, step->compare, key);
        if (!at) return nullptr;  // the step's own link says so
        if (std::strcmp(step->target, link.target) == 0) return at;
        file = next->file;
        field = nullptr;  // on from here: the link of that file toward the target
    }
    return nullptr;
}

// A nested link whose targets are the nested records of one target record, the one its within
// field leads to.
void CheckNestedLink(const std::vector<CheckedFile>& files, const CheckedFile& from,
                     const LinkDescription& link, const CheckedFile& to, Sink& sink) {
    const std::string toName = to.file->fileName;
    const LevelDescription* targetLevel = NestedLevel(to);
    const std::string item = targetLevel ? targetLevel->noun : "record";
    const std::string setNoun = to.file->record->noun;
    for (const Record& r : from.records) {
        const Record* set = WithinTarget(files, from, r, link);
        if (!set) continue;
        const Targets fields(set->nested, link.targetField, link.compare);
        for (const Record& pair : r.nested) {
            const std::string code = pair.Text(link.field);
            if (code.empty() || fields.Find(code)) continue;
            sink.Add(
                "dangling-link", from.path, pair.LineOf(link.field), 0,
                Label(*from.file, pair, link.field) + " of " + Label(*from.file, r) + " names " +
                    item + " " + Quote(code) + " in " + link.field + ", which is not one of the " +
                    Plural(item) + " of " + Label(*to.file, *set) + " (" + toName + " line " +
                    std::to_string(set->Line()) + "), the " + setNoun + " that its " + link.within +
                    " " + Quote(r.Text(link.within)) + " leads to: " + Consequence(link) + "." +
                    fields.Hint(code, toName) + " Correct the " + link.field + " or add the " +
                    item + " to the " + setNoun + ".");
        }
    }
}

}  // namespace

void CheckLinks(const std::vector<CheckedFile>& files, Sink& sink) {
    for (const CheckedFile& from : files) {
        if (!from.loaded) continue;
        for (const LinkDescription& link : from.file->links) {
            const CheckedFile* to = Loaded(files, link.target);
            if (!to) continue;
            if (!link.targetNested)
                CheckLink(from, link, *to, sink);
            else if (link.nested && link.within)
                CheckNestedLink(files, from, link, *to, sink);
        }
    }
}

}  // namespace detail
}  // namespace cadcfg
