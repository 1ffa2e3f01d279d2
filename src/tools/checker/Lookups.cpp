// The rules on the records of loaded files, read from the descriptions: which record each
// find-one lookup answers with, what each listing merges, and what each link finds.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "tools/checker/Internal.h"
#include "tools/checker/Links.h"
#include "tools/text/Ascii.h"

namespace cadxmlcfg::tools {
namespace detail {

std::string Label(const cadxmlcfg::FileDescription& file, const Record& r, const char* about) {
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

namespace {

using cadxmlcfg::Compare;
using cadxmlcfg::FileDescription;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LinkDescription;
using cadxmlcfg::LookupDescription;
using cadxmlcfg::Match;
using Kind = LookupDescription::Kind;

bool Equal(const std::string& a, const std::string& b, Compare mode) {
    return mode == Compare::IgnoreCase ? SameNoCase(a, b) : a == b;
}

std::string Lines(const std::vector<long>& lines) {
    std::vector<std::string> numbers;
    for (long l : lines) numbers.push_back(std::to_string(l));
    return (lines.size() == 1 ? "line " : "lines ") + Joined(numbers);
}

// A record, with the record that holds it when it is a nested one.
struct Source {
    const Record* record;
    const Record* owner;
};

std::string Named(const FileDescription& file, const Source& s, const char* about = "") {
    std::string m = Label(file, *s.record, about);
    if (s.owner) m += " of " + Label(file, *s.owner);
    return m;
}

// The records a link reads its keys from, in file order.
std::vector<Source> Sources(const CheckedFile& from, const LinkDescription& link) {
    std::vector<Source> sources;
    for (const Record& r : from.records) {
        if (!link.nested) {
            sources.push_back({&r, nullptr});
        } else {
            for (const Record& item : r.nested) sources.push_back({&item, &r});
        }
    }
    return sources;
}

// ---------------------------------------------------------------------------------------------
// Lookups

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

std::string Getters(const Family& family, Match pick) {
    std::vector<std::string> names;
    for (const LookupDescription* g : family.getters)
        if (g->match == pick) names.push_back(g->getter);
    return Joined(names);
}

// Records whose keys are equal under the family's comparison shadow each other: a getter that
// takes the first match never answers with the later ones, one that takes the last never with
// the earlier ones. One finding a group, at the first record some getter never answers with,
// naming the others.
void CheckShadowed(const CheckedFile& file, const std::vector<Record>& records, const Record* owner,
                   const Family& family, Sink& sink) {
    const char* field = family.field;
    const std::string first = Getters(family, Match::First), last = Getters(family, Match::Last);
    for (const std::vector<std::size_t>& group : EqualKeys(records, field, family.compare)) {
        if (group.size() < 2) continue;
        const Record& front = records[group.front()];
        const Record& back = records[group.back()];
        const std::string noun = front.level->noun, key = front.KeyOf(field);
        std::vector<long> lines;
        std::vector<std::string> spellings;
        for (std::size_t i : group) {
            lines.push_back(records[i].LineOf(field));
            const std::string text = Quote(records[i].Text(field));
            if (std::find(spellings.begin(), spellings.end(), text) == spellings.end())
                spellings.push_back(text);
        }
        const std::string count = std::to_string(group.size()) + " " + Plural(noun);
        std::string m = count + (owner ? " of " + Label(*file.file, *owner) : "") +
                        " have the same " + key + " " + spellings.front() + " (" + Lines(lines);
        if (spellings.size() > 1) m += "; " + Joined(spellings) + ", letter case ignored";
        m += "): " + std::string(file.file->askedBy);
        const std::string firstLine = std::to_string(lines.front());
        const std::string lastLine = std::to_string(lines.back());
        const std::string others = group.size() > 2 ? "the others" : "the other";
        const Record* primary = &records[group[1]];
        if (last.empty()) {
            m += " always finds the first (line " + firstLine + ") and never " + others + " (" +
                 first + ").";
        } else if (first.empty()) {
            primary = &front;
            m += " always finds the last (line " + lastLine + ") and never " + others + " (" +
                 last + " takes the last match).";
        } else {
            m += " finds the first (line " + firstLine + ") in some lookups (" + first +
                 ") and the last (line " + lastLine + ") in others (" + last +
                 "), so it answers one " + key + " from two different " + Plural(noun);
            m += group.size() > 2 ? " and never from those between." : ".";
        }
        m += " Give each " + noun + " its own " + key + ", or remove the repeat.";
        std::vector<Location> related;
        for (std::size_t i : group) {
            const Record& r = records[i];
            if (&r == primary) continue;
            const std::string role = &r == &front && !first.empty() ? "the one found first"
                                     : &r == &back && !last.empty() ? "the one found last"
                                                                    : "never found";
            related.push_back({file.path, r.LineOf(field), 0,
                               std::string(noun) + " with the same " + key + ", " + role});
        }
        sink.Add("unreachable-record", file.path, primary->LineOf(field), 0, std::move(m),
                 std::move(related));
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
            consequence = std::string(", while a lookup by it tells the two apart (") + l.getter +
                          " counts letter case)";
            return true;
        }
        if (l.kind == Kind::Group && l.compare == Compare::IgnoreCase && !group) group = &l;
    }
    if (group)
        consequence = ", and asked for the " + Plural(file.record->noun) +
                      " of either spelling it gives those of both (" + group->getter + ")";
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
            const std::string key = r.KeyOf(field);
            sink.Add("merged-in-listing", file.path, r.LineOf(field), 0,
                     std::string(file.file->askedBy) + " lists the " + key + " " +
                         Quote(firstText) + " (line " + std::to_string(first.LineOf(field)) +
                         ") and leaves out " + Quote(text) + " (" + listing.getter +
                         " ignores letter case)" + consequence +
                         ". Write them in one spelling, or make the two distinct.",
                     {{file.path, first.LineOf(field), 0, "the spelling listed"}});
        }
    }
}

}  // namespace

void CheckLookups(const CheckedFile& file, Sink& sink) {
    for (const Family& family : Families(*file.file)) {
        if (RepeatIsError(*file.file, family.nested, family.field)) continue;
        if (!family.nested) {
            CheckShadowed(file, file.records, nullptr, family, sink);
        } else {
            for (const Record& r : file.records) CheckShadowed(file, r.nested, &r, family, sink);
        }
    }
    for (const LookupDescription& l : file.file->lookups)
        if (l.kind == Kind::Listing && !l.nested) CheckListing(file, l, sink);
}

namespace {

// ---------------------------------------------------------------------------------------------
// Links

// What goes wrong, said of the record that links.
std::string Effect(const LinkDescription& link, const std::string& subject) {
    std::string m = link.effect ? link.effect : "the link finds nothing for {}";
    const std::size_t at = m.find("{}");
    if (at != std::string::npos) m.replace(at, 2, subject);
    if (link.usedBy) m += std::string(" (") + link.usedBy + ")";
    return m;
}

class LinkChecker {
  public:
    LinkChecker(const std::vector<CheckedFile>& files, Sink& sink)
        : m_files(files), m_sink(sink), m_index(files) {}

    // Every link of every loaded file, then the links not checked.
    void Run() {
        std::vector<UncheckedLink> notes;
        for (const CheckedFile& from : m_files) {
            if (!from.loaded) continue;
            for (const LinkDescription& link : from.file->links) {
                UncheckedLink note = Judge(from, link);
                if (note.missing) notes.push_back(std::move(note));
            }
        }
        ReportUnchecked(m_files, notes, m_sink);
    }

    // One link of from: its findings go to the sink; when a file it needs did not load,
    // nothing is judged and the note says which.
    UncheckedLink Judge(const CheckedFile& from, const LinkDescription& link) {
        if (!from.loaded || !Linking(from, link)) return {};
        for (const char* name : Needed(*from.file, link))
            if (!Loaded(m_files, name)) return {name, Unchecked(from, link, name)};
        const CheckedFile& to = *Loaded(m_files, link.target);
        if (!link.targetNested)
            CheckFlat(from, link, to);
        else if (link.nested && link.within)
            CheckNested(from, link, to);
        return {};
    }

  private:
    const Targets& TargetsOf(const CheckedFile& file, const char* field, Compare compare) {
        return m_index.TargetsOf(file, field, compare);
    }

    LinkIndex::Path WithinPath(const std::vector<const LinkDescription*>& steps, const Record& r) {
        return m_index.WithinPath(steps, r);
    }

    // Whether a record of the file names anything through the link.
    static bool Linking(const CheckedFile& from, const LinkDescription& link) {
        for (const Source& s : Sources(from, link))
            if (!s.record->Text(link.field).empty()) return true;
        return false;
    }

    // How the finding on a file that did not load names a link into it.
    static std::string Unchecked(const CheckedFile& from, const LinkDescription& link,
                                 const char* missing) {
        std::string item = link.field;
        for (const Source& s : Sources(from, link)) {
            if (s.record->Text(link.field).empty()) continue;
            item = std::string(s.record->KeyOf(link.field)) + " of the " +
                   Plural(s.record->level->noun);
            break;
        }
        item += std::string(" in ") + from.file->fileName;
        if (std::strcmp(missing, link.target) != 0) {
            const cadxmlcfg::FileDescription* target = cadxmlcfg::FindDescription(link.target);
            item +=
                std::string(" (through it to ") + (target ? target->fileName : link.target) + ")";
        }
        return item;
    }

    // A link whose targets are the records of one file.
    void CheckFlat(const CheckedFile& from, const LinkDescription& link, const CheckedFile& to) {
        const Targets& targets = TargetsOf(to, link.targetField, link.compare);
        const std::vector<Source> sources = Sources(from, link);
        if (link.advisory) {
            CheckAdvisory(from, link, to, targets, sources);
            return;
        }
        if (!targets.Any() && Collapsed(from, link, to, sources)) return;
        const std::string toName = to.file->fileName;
        const std::string targetNoun = to.file->record->noun;
        for (const Source& s : sources) {
            const Record& r = *s.record;
            const std::string key = r.Text(link.field);
            if (key.empty()) continue;
            const Record* found = targets.Find(key);
            if (found) {
                if (link.agreement.field) CheckAgreement(from, link, to, s, *found);
                continue;
            }
            const std::string k = r.KeyOf(link.field);
            std::string meant;
            const std::string hint = targets.Hint(key, toName, &meant);
            m_sink.Add("dangling-link", from.path, r.LineOf(link.field), 0,
                       Named(*from.file, s, link.field) + " names " + targetNoun + " " +
                           Quote(key) + " in " + k + ", but " + toName + " has no such " +
                           targetNoun + ": " + Effect(link, Named(*from.file, s)) + "." + hint +
                           " Add " + targetNoun + " " + Quote(key) + " to " + toName +
                           ", or correct the " + k + ".",
                       {}, meant.empty() ? nullptr : r.ValueFix(link.field, meant));
        }
    }

    // A target file that names no record at all (its keys misread, as its own findings say) is
    // one fault, not one per link. True when that was reported.
    bool Collapsed(const CheckedFile& from, const LinkDescription& link, const CheckedFile& to,
                   const std::vector<Source>& sources) {
        std::size_t linking = 0;
        const Record* first = nullptr;
        for (const Source& s : sources) {
            if (s.record->Text(link.field).empty()) continue;
            if (!first) first = s.record;
            ++linking;
        }
        if (linking < 2) return false;
        const std::string noun = first->level->noun, targetNoun = to.file->record->noun;
        const std::string toName = to.file->fileName, k = first->KeyOf(link.field);
        const std::string targetKey = to.records.empty()
                                          ? std::string(link.targetField)
                                          : std::string(to.records.front().KeyOf(link.targetField));
        m_sink.Add("dangling-link", from.path, first->LineOf(link.field), 0,
                   std::to_string(linking) + " " + Plural(noun) + " (the first here) name " +
                       WithArticle(targetNoun) + " in " + k + ", but " + toName + " gives no " +
                       targetNoun + " a " + targetKey + ": " + from.file->askedBy +
                       " finds none of them" +
                       (link.usedBy ? std::string(" (") + link.usedBy + ")" : std::string()) +
                       ". Correct " + toName + " first; its own findings say why its " + targetKey +
                       "s are empty.");
        return true;
    }

    // The library never follows an advisory link: a key that names nothing is a note, and only
    // when other keys of the file's advisory links to the same target do name records.
    void CheckAdvisory(const CheckedFile& from, const LinkDescription& link, const CheckedFile& to,
                       const Targets& targets, const std::vector<Source>& sources) {
        bool anyFound = false;
        for (const LinkDescription& l : from.file->links) {
            if (!l.advisory || std::strcmp(l.target, link.target) != 0 || l.targetNested) continue;
            const Targets& others = TargetsOf(to, l.targetField, l.compare);
            for (const Source& s : Sources(from, l)) {
                const std::string key = s.record->Text(l.field);
                if (!key.empty() && others.Find(key)) anyFound = true;
            }
        }
        if (!anyFound) return;
        const std::string toName = to.file->fileName;
        const std::string targetNoun = to.file->record->noun;
        const std::string targetKey = to.records.front().KeyOf(link.targetField);
        for (const Source& s : sources) {
            const Record& r = *s.record;
            const std::string key = r.Text(link.field);
            if (key.empty() || targets.Find(key)) continue;
            const std::string k = r.KeyOf(link.field);
            m_sink.Add("advisory-link", from.path, r.LineOf(link.field), 0,
                       Named(*from.file, s) + " names " + Quote(key) + " in " + k + ", which is " +
                           "no " + targetNoun + " " + targetKey + " of " + toName +
                           ", while others in " + from.file->fileName + " name " +
                           Plural(targetNoun) + " there: " + Effect(link, Named(*from.file, s)) +
                           ". The library itself never reads it." + targets.Hint(key, toName) +
                           " If it is meant as " + WithArticle(targetNoun) + ", correct the " + k +
                           " or add the " + targetNoun + " to " + toName + ".");
        }
    }

    // The record a link found must name, in the agreement's field, what the linking record (or
    // the record holding it) names in its own.
    void CheckAgreement(const CheckedFile& from, const LinkDescription& link, const CheckedFile& to,
                        const Source& s, const Record& found) {
        const cadxmlcfg::AgreementDescription& a = link.agreement;
        const Record& holder = s.owner ? *s.owner : *s.record;
        const std::string theirs = found.Text(a.field), ours = holder.Text(a.with);
        if (theirs.empty() || ours.empty() || Equal(theirs, ours, a.compare)) return;
        const std::string targetNoun = to.file->record->noun;
        const std::string key = s.record->Text(link.field);
        const std::string theirKey = found.KeyOf(a.field), ourKey = holder.KeyOf(a.with);
        const std::string targetLabel = targetNoun + " " + Quote(key);
        // What both fields name, when the target's field is itself a link ("layer").
        std::string named;
        for (const LinkDescription& l : to.file->links) {
            if (l.nested || std::strcmp(l.field, a.field) != 0) continue;
            const cadxmlcfg::FileDescription* t = cadxmlcfg::FindDescription(l.target);
            if (t) named = t->record->noun;
        }
        std::string m = Named(*from.file, s, link.field) + " names " + targetLabel + " in " +
                        s.record->KeyOf(link.field) + ", whose " + theirKey + " is " +
                        Quote(theirs) + " (" + to.file->fileName + " line " +
                        std::to_string(found.LineOf(a.field)) + "), not " + Quote(ours) + ", the " +
                        ourKey + " of " + Label(*from.file, holder) + ": " +
                        (a.effect ? a.effect : "the two disagree") + ". Make them name " +
                        (named.empty() ? std::string("the same") : "one " + named) + ": ";
        if (s.owner)
            m += "move the " + std::string(s.record->level->noun) + " to the " +
                 s.owner->level->noun + " whose " + ourKey + " is " + Quote(theirs) +
                 ", or correct the " + theirKey + " of " + targetLabel + ".";
        else
            m += "correct the " + ourKey + ", or the " + theirKey + " of " + targetLabel + ".";
        m_sink.Add("link-disagrees", from.path, s.record->LineOf(link.field), 0, std::move(m),
                   {{to.path, found.LineOf(a.field), 0, "the " + theirKey + " of " + targetLabel}});
    }

    // A nested link whose targets are the nested records of one target record, the one its
    // within field leads to.
    void CheckNested(const CheckedFile& from, const LinkDescription& link, const CheckedFile& to) {
        const std::vector<const LinkDescription*> steps = WithinSteps(*from.file, link);
        if (steps.empty()) return;
        const std::string toName = to.file->fileName;
        const LevelDescription* targetLevel = NestedLevel(to);
        const std::string item = targetLevel ? targetLevel->noun : "record";
        const std::string setNoun = to.file->record->noun;
        for (const Record& r : from.records) {
            const auto path = WithinPath(steps, r);
            if (path.empty()) continue;
            const Record& set = *path.back().second;
            std::string way = " that its " + std::string(r.KeyOf(link.within)) + " " +
                              Quote(r.Text(link.within)) + " leads to";
            for (std::size_t i = 0; i + 1 < path.size(); ++i)
                way += " through " + Label(*path[i].first->file, *path[i].second) + " (" +
                       path[i].first->file->fileName + " line " +
                       std::to_string(path[i].second->Line()) + ")";
            const Targets fields(set.nested, link.targetField, link.compare);
            for (const Record& pair : r.nested) {
                const std::string code = pair.Text(link.field);
                if (code.empty() || fields.Find(code)) continue;
                const Source s{&pair, &r};
                const std::string k = pair.KeyOf(link.field);
                std::string meant;
                const std::string hint = fields.Hint(code, toName, &meant);
                m_sink.Add("dangling-link", from.path, pair.LineOf(link.field), 0,
                           Named(*from.file, s, link.field) + " names " + item + " " + Quote(code) +
                               " in " + k + ", which is not one of the " + Plural(item) + " of " +
                               Label(*to.file, set) + " (" + toName + " line " +
                               std::to_string(set.Line()) + "), the " + setNoun + way + ": " +
                               Effect(link, Named(*from.file, s)) + "." + hint + " Correct the " +
                               k + ", or add " + WithArticle(item) + " " + Quote(code) + " to " +
                               Label(*to.file, set) + ".",
                           {{to.path, set.Line(), 0, Label(*to.file, set)}},
                           meant.empty() ? nullptr : pair.ValueFix(link.field, meant));
            }
        }
    }

    const std::vector<CheckedFile>& m_files;
    Sink& m_sink;
    LinkIndex m_index;
};

}  // namespace

void CheckLinks(const std::vector<CheckedFile>& files, Sink& sink) {
    LinkChecker(files, sink).Run();
}

struct LinkJudge::Checker {
    Checker(const std::vector<CheckedFile>& files) : links(files, sink) {}
    Sink sink;
    LinkChecker links;
};

LinkJudge::LinkJudge(const std::vector<CheckedFile>& files)
    : m_checker(std::make_unique<Checker>(files)) {}

LinkJudge::~LinkJudge() = default;

UncheckedLink LinkJudge::Judge(const CheckedFile& from, const cadxmlcfg::LinkDescription& link,
                               std::vector<Diagnostic>& found) {
    UncheckedLink note = m_checker->links.Judge(from, link);
    found = std::move(m_checker->sink.diagnostics());
    m_checker->sink.diagnostics().clear();
    return note;
}

void ReportUnchecked(const std::vector<CheckedFile>& files, const std::vector<UncheckedLink>& notes,
                     Sink& sink) {
    // By the file that did not load, in order of first mention.
    std::vector<std::pair<const char*, std::vector<std::string>>> unchecked;
    for (const UncheckedLink& note : notes) {
        auto at = std::find_if(unchecked.begin(), unchecked.end(), [&](const auto& u) {
            return std::strcmp(u.first, note.missing) == 0;
        });
        if (at == unchecked.end()) at = unchecked.insert(unchecked.end(), {note.missing, {}});
        std::vector<std::string>& items = at->second;
        if (std::find(items.begin(), items.end(), note.item) == items.end())
            items.push_back(note.item);
    }
    for (const auto& [name, items] : unchecked) {
        const CheckedFile* file = Find(files, name);
        if (!file) continue;
        const std::string fileName = file->file->fileName;
        sink.Add("unchecked-links", file->path, 0, 0,
                 fileName + " did not load (" + WhyNotLoaded(*file) + "), so " +
                     (items.size() == 1 ? "the link" : "the links") + " into it from " +
                     Joined(items) + (items.size() == 1 ? " was" : " were") +
                     " not checked, and until it loads nothing is found through " +
                     (items.size() == 1 ? "it" : "them") + ". Correct " + fileName +
                     " first (`cadcfg status` shows its state), then check again.");
    }
}

}  // namespace detail
}  // namespace cadxmlcfg::tools
