/*
 * Loads the files of a standard and builds the indexes that pages are written from. The
 * constructor works in three passes whose order matters: it loads the files and numbers their
 * records, then plans how links are followed, then follows the links to fill usedBy, which needs
 * the records and plans of every file. Afterwards Place hangs a checker's findings, and Attach a
 * comparison's changes, on those records. The vectors kept per record in a FileView run parallel
 * to records, so one position serves them all.
 */
#include "tools/report/Survey.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include <cadxmlcfg/core/ReadListener.h>

#include "tools/report/Html.h"
#include "tools/text/Ascii.h"

namespace cadxmlcfg::tools {
namespace report {

using cadxmlcfg::Compare;
using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LinkDescription;
using cadxmlcfg::LookupDescription;

// A field without a text accessor is spelled from its value. A null text reads as empty, so
// callers need not tell the two apart.
std::string FieldText(const FieldDescription& field, const void* record) {
    if (field.text) {
        const CComString* text = field.text(record);
        return text ? text->str() : std::string();
    }
    return field.value(record).Spelled();
}

// Empty for a file without a key field and for a position past the end, as well as for an empty
// key; ids and RecordLink then use the position.
std::string FileView::Key(std::size_t record) const {
    return keyField && record < records.size() ? FieldText(*keyField, records[record])
                                               : std::string();
}

namespace {

// Texts equal as compare compares them (ignoring case folds ASCII letters, as the library does).
bool Same(const std::string& a, const std::string& b, Compare compare) {
    return compare == Compare::Exact ? a == b : CComString(a).CompareNoCase(b.c_str()) == 0;
}

// Hears a file's loading: the line of every record and nested record, and the keys they lack.
class Hearing : public cadxmlcfg::ReadListener {
  public:
    explicit Hearing(FileView& view) : m_view(view) {}

    void Root(const std::string&, bool switchOn, long) override { m_view.switchOn = switchOn; }
    // The position is remembered between calls: Missing books a key on the record or nested record
    // last announced here.
    void Record(const LevelDescription&, std::size_t index, bool nested, long line) override {
        if (!nested) {
            // The four vectors grow together, so an index that fits lines fits the others too.
            Fit(m_view.lines, index);
            Fit(m_view.absent, index);
            Fit(m_view.nestedLines, index);
            Fit(m_view.nestedAbsent, index);
            m_view.lines[index] = line;
            m_record = index;
            // Forgets the previous record's nested position, or a missing nested key could be
            // booked at an index this record does not have.
            m_nested = kNone;
            return;
        }
        if (m_record == kNone) return;
        Fit(m_view.nestedLines[m_record], index);
        Fit(m_view.nestedAbsent[m_record], index);
        m_view.nestedLines[m_record][index] = line;
        m_nested = index;
    }
    void Missing(const LevelDescription& level, const FieldDescription& field, long) override {
        // The bit is the field's position in its level, taken from the pointer distance, so field
        // must be an element of level.fields. The fourth field sets bit 3, which is 8 in the mask.
        const std::size_t bit = static_cast<std::size_t>(&field - level.fields.data());
        // A mask has 64 bits; a field beyond them is not tracked, and Page::IsAbsent answers false
        // for it as well.
        if (bit >= 64 || m_record == kNone) return;
        if (&level == m_view.description->record)
            m_view.absent[m_record] |= std::uint64_t(1) << bit;
        else if (m_nested != kNone)
            m_view.nestedAbsent[m_record][m_nested] |= std::uint64_t(1) << bit;
    }
    void Refused(cadxmlcfg::LoadFailure, const std::string&, long, long) override {
        // Drops what was heard before the failure, so a refused file keeps no lines of records it
        // does not have.
        m_view.lines.clear();
        m_view.nestedLines.clear();
        m_view.absent.clear();
        m_view.nestedAbsent.clear();
        m_record = m_nested = kNone;
    }

  private:
    template <class T>
    static void Fit(std::vector<T>& v, std::size_t index) {
        if (v.size() <= index) v.resize(index + 1);
    }

    FileView& m_view;
    std::size_t m_record = kNone;
    std::size_t m_nested = kNone;
};

}  // namespace

Report::Impl::Impl(cadxmlcfg::Standard& s) : standard(s) {
    const auto& descriptions = cadxmlcfg::Descriptions();
    files.resize(descriptions.size());
    std::unordered_set<std::string> prefixes;
    for (std::size_t f = 0; f < descriptions.size(); ++f) {
        FileView& v = files[f];
        const FileDescription& d = *descriptions[f];
        v.description = &d;
        Hearing hearing(v);
        // Must be asked before Load. A file that was tried earlier counts as not heard, even when
        // it is loaded, and gets zeros for its lines and absent keys below.
        const bool before = standard.State(d).tried;
        v.state = standard.Load(d, &hearing);
        v.heard = !before && v.state.loaded;
        const LevelDescription& level = *d.record;
        // Settled after loading, because the switch heard at the root has a say: with a Layout
        // switch on, nestedWhenSwitched wins; otherwise it serves only a level without a nested
        // level of its own.
        v.nested = level.nested ? level.nested : level.nestedWhenSwitched;
        if (v.switchOn && d.switchKind == FileDescription::Switch::Layout &&
            level.nestedWhenSwitched)
            v.nested = level.nestedWhenSwitched;
        for (const LookupDescription& l : d.lookups) {
            // The first direct FindOne lookup decides the key field. FindByKey picks the same
            // lookup, so both speak of one field.
            if (l.kind != LookupDescription::Kind::FindOne || l.nested) continue;
            v.keyField = level.Field(l.field);
            break;
        }
        // A noun that an earlier file's records have already is taken: its short name instead.
        v.prefix = Slug(level.noun);
        if (!prefixes.insert(v.prefix).second) v.prefix = Slug(d.name);
        // Registers the short name when the noun was taken; for a new noun the set already has it
        // and nothing changes.
        prefixes.insert(v.prefix);

        const std::size_t n = v.loaded() ? standard.RecordCount(d) : 0;
        v.records.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            v.records[i] = standard.RecordAt(d, i);
            // The library's lookups answer with a record's address; this map turns it back into a
            // position.
            v.indexOf.emplace(v.records[i], i);
        }
        if (!v.heard) {
            v.lines.assign(n, 0);
            v.absent.assign(n, 0);
            v.nestedLines.assign(n, {});
            v.nestedAbsent.assign(n, {});
        }
        // After a heard load this trims or pads to the standard's own record count, which the
        // other vectors follow.
        v.lines.resize(n);
        v.absent.resize(n);
        v.nestedLines.resize(n);
        v.nestedAbsent.resize(n);
        v.usedBy.resize(n);
        v.findings.resize(n);
        v.nestedFindings.resize(n);
        v.change.resize(n);

        // The first record of a key has the plain id; a later one with the same key, and one
        // without a key, has its position after a ":", which no key part holds.
        std::unordered_set<std::string> taken;
        v.ids.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::string key = v.Key(i);
            std::string id = AnchorId(v.prefix, key);
            // Of two records with one key at indexes 0 and 4, the first has the plain id and the
            // second ends in :5. Testing for an empty key first keeps keyless records out of
            // taken.
            if (key.empty() || !taken.insert(id).second) id += ":" + std::to_string(i + 1);
            v.ids[i] = std::move(id);
        }
    }

    // How each link is followed, which field each link leaves from, what the search matches.
    for (FileView& v : files) {
        const FileDescription& d = *v.description;
        const LevelDescription& top = *d.record;
        v.recordLinks.assign(top.fields.size(), nullptr);
        if (v.nested) v.nestedLinks.assign(v.nested->fields.size(), nullptr);
        for (const LinkDescription& link : d.links) {
            LinkPlan plan;
            const LevelDescription* level = link.nested ? v.nested : &top;
            plan.field = level ? level->Field(link.field) : nullptr;
            // A link whose field or target is unknown still gets its plan pushed below: Follow
            // finds a plan by the link's position in d.links, and skipping one would shift the
            // rest.
            if (plan.field) {
                auto& from = link.nested ? v.nestedLinks : v.recordLinks;
                const std::size_t at = static_cast<std::size_t>(plan.field - level->fields.data());
                // When several links leave from one field, the first in d.links is the one shown.
                if (!from[at]) from[at] = &link;
            }
            plan.target = FileIndex(link.target);
            if (plan.target != kNone) {
                const FileView& t = files[plan.target];
                const LevelDescription* targetLevel =
                    link.targetNested ? t.nested : t.description->record;
                plan.targetField = targetLevel ? targetLevel->Field(link.targetField) : nullptr;
                // A library lookup can answer for the link only from the same field with the same
                // comparison; the first such lookup is taken. Without one, Follow goes through
                // Find.
                for (const LookupDescription& l : t.description->lookups)
                    if (!link.targetNested && !plan.lookup &&
                        l.kind == LookupDescription::Kind::FindOne && !l.nested &&
                        l.compare == link.compare && std::strcmp(l.field, link.targetField) == 0)
                        plan.lookup = &l;
            }
            // within names a field of the file's own records. The first direct link from that
            // field to a whole record will tell Follow in which record's nested records to look.
            if (link.within)
                for (const LinkDescription& w : d.links)
                    if (!plan.within && !w.nested && !w.targetNested &&
                        std::strcmp(w.field, link.within) == 0)
                        plan.within = &w;
            v.plans.push_back(plan);
        }
        for (const LookupDescription& l : d.lookups) {
            const LevelDescription* level = l.nested ? v.nested : &top;
            const FieldDescription* field = level ? level->Field(l.field) : nullptr;
            auto& fields = l.nested ? v.nestedSearchFields : v.searchFields;
            if (field && std::find(fields.begin(), fields.end(), field) == fields.end())
                fields.push_back(field);
        }
    }

    // Which records link to each record.
    for (std::size_t f = 0; f < files.size(); ++f) {
        FileView& v = files[f];
        const LevelDescription& level = *v.description->record;
        for (const LinkDescription& link : v.description->links) {
            for (std::size_t i = 0; i < v.count(); ++i) {
                const void* record = v.records[i];
                // A nested link is followed from each nested record; a direct one has the record
                // itself as its single holder.
                const std::size_t holders =
                    link.nested ? (level.nestedCount ? level.nestedCount(record) : 0) : 1;
                for (std::size_t k = 0; k < holders; ++k) {
                    const void* holder = link.nested ? level.nestedAt(record, k) : record;
                    const RecordRef to = Follow(f, link, i, holder);
                    if (!to.found()) continue;
                    auto& users = files[to.file].usedBy[to.record];
                    const RecordRef from{f, i};
                    // The holders of one record come one after another, so comparing with the last
                    // user is enough: five nested records that name the same target add one entry.
                    if (users.empty() || !(users.back() == from)) users.push_back(from);
                }
            }
        }
    }
}

// Compares the descriptions' short names, not the file names; kNone when none fits.
std::size_t Report::Impl::FileIndex(const char* name) const {
    for (std::size_t f = 0; f < files.size(); ++f)
        if (std::strcmp(files[f].description->name, name) == 0) return f;
    return kNone;
}

// Where a lookup covers the field with the same comparison, the library's answer is final, even
// when it finds nothing. Otherwise an index kept in scans answers.
std::size_t Report::Impl::Find(std::size_t t, const char* field, Compare compare,
                               const CComString& key) const {
    if (t >= files.size() || !files[t].loaded()) return kNone;
    const FileView& v = files[t];
    for (const LookupDescription& l : v.description->lookups) {
        if (l.kind != LookupDescription::Kind::FindOne || l.nested || l.compare != compare ||
            std::strcmp(l.field, field) != 0)
            continue;
        const void* found = standard.Find(*v.description, l, key);
        if (!found) return kNone;
        const auto at = v.indexOf.find(found);
        return at == v.indexOf.end() ? kNone : at->second;
    }
    // No lookup answers from that field: the first record whose field matches.
    const FieldDescription* f = v.description->record->Field(field);
    if (!f) return kNone;
    const auto fold = [compare](const std::string& text) {
        return compare == Compare::IgnoreCase ? LowerAscii(text) : text;
    };
    // One index per file, field and comparison: file 2, field Name, ignoring case is kept as
    // 2/Name/i. It is filled at the first question and reused, so the records must not change
    // afterwards.
    auto& index = scans[std::to_string(t) + "/" + field + (compare == Compare::Exact ? "" : "/i")];
    // Runs from the last record to the first, so among equal texts the first record's position is
    // written last and stays.
    if (index.empty())
        for (std::size_t i = v.count(); i-- > 0;) index[fold(FieldText(*f, v.records[i]))] = i;
    const auto at = index.find(fold(key.str()));
    return at == index.end() ? kNone : at->second;
}

std::size_t Report::Impl::FindByKey(std::size_t t, const CComString& key) const {
    if (t >= files.size() || !files[t].keyField) return kNone;
    for (const LookupDescription& l : files[t].description->lookups)
        if (l.kind == LookupDescription::Kind::FindOne && !l.nested)
            return Find(t, l.field, l.compare, key);
    return kNone;
}

const LinkDescription* Report::Impl::LinkTo(std::size_t f, const char* target) const {
    if (f >= files.size()) return nullptr;
    for (const LinkDescription& l : files[f].description->links)
        if (!l.nested && std::strcmp(l.target, target) == 0) return &l;
    return nullptr;
}

// Leads from the link's field in holder, which is record i or one of its nested records, to the
// record it names. The result is empty when the link cannot be followed; a direct link whose key
// matches nothing keeps the target's file with kNone as record.
RecordRef Report::Impl::Follow(std::size_t f, const LinkDescription& link, std::size_t i,
                               const void* holder) const {
    const FileView& v = files[f];
    // Pointer distance again: link must be an element of this file's own links, not a copy.
    const LinkPlan& plan = v.plans[static_cast<std::size_t>(&link - v.description->links.data())];
    if (!plan.field || plan.target == kNone || !files[plan.target].loaded()) return {};
    const FileView& target = files[plan.target];
    const CComString* text = plan.field->text ? plan.field->text(holder) : nullptr;
    const CComString spelled = text ? CComString() : CComString(FieldText(*plan.field, holder));
    const CComString& key = text ? *text : spelled;
    if (key.IsEmpty()) return {};
    if (!link.targetNested) {
        if (plan.lookup) {
            const void* found = standard.Find(*target.description, *plan.lookup, key);
            const auto at = found ? target.indexOf.find(found) : target.indexOf.end();
            return {plan.target, at == target.indexOf.end() ? kNone : at->second};
        }
        return {plan.target, Find(plan.target, link.targetField, link.compare, key)};
    }

    // The record of the target among whose nested records the key is looked up: the one that
    // the within field's own link leads to, or that record's link to the target.
    if (!plan.within || !plan.targetField) return {};
    RecordRef set = Follow(f, *plan.within, i, v.records[i]);
    // The within link may lead to another file that itself links to the target; that link is then
    // followed one step on. Neither of the two has a nested target, so these inner calls end in
    // the direct branch above and go no deeper.
    if (set.found() && set.file != plan.target) {
        const LinkDescription* onward = LinkTo(set.file, link.target);
        set = onward && !onward->targetNested
                  ? Follow(set.file, *onward, set.record, files[set.file].records[set.record])
                  : RecordRef{};
    }
    if (!set.found() || set.file != plan.target) return {};
    const LevelDescription& top = *target.description->record;
    if (!top.nestedCount) return {};
    const void* record = target.records[set.record];
    // The answer is the record that owns the matching nested record, because a RecordRef holds a
    // file and a record but no nested position.
    for (std::size_t k = 0, n = top.nestedCount(record); k < n; ++k)
        if (Same(FieldText(*plan.targetField, top.nestedAt(record, k)), key.str(), link.compare))
            return set;
    return {};
}

// usedBy was filled file by file and link by link, so among the users through one link this finds
// the lowest position.
RecordRef Report::Impl::FirstUser(RecordRef r, std::size_t source) const {
    if (!r.found()) return {};
    for (const RecordRef& user : files[r.file].usedBy[r.record])
        if (user.file == source) return user;
    return {};
}

// May be called again, since earlier placements are cleared first. The diagnostics pointed to are
// those of checks, the report's own copy, so the caller's report need not live on.
void Report::Impl::Place(const CheckReport& report) {
    checked = true;
    checks = report;
    findings.clear();
    for (FileView& v : files) {
        v.fileFindings.clear();
        for (auto& f : v.findings) f.clear();
        for (auto& f : v.nestedFindings) f.clear();
    }
    findings.reserve(checks.diagnostics.size());
    for (const Diagnostic& d : checks.diagnostics) {
        Placed p;
        p.diagnostic = &d;
        p.id = AnchorId("finding", std::to_string(findings.size() + 1));
        const std::size_t slash = d.file.rfind('/');
        const std::string base = slash == std::string::npos ? d.file : d.file.substr(slash + 1);
        for (std::size_t f = 0; f < files.size(); ++f)
            if (base == files[f].description->fileName) p.file = f;
        const std::size_t index = findings.size();
        if (p.file != kNone) {
            FileView& v = files[p.file];
            // The last record that begins at or before the finding's line holds it.
            if (d.line > 0 && v.heard && !v.lines.empty()) {
                const auto after = std::upper_bound(v.lines.begin(), v.lines.end(), d.line);
                if (after != v.lines.begin()) {
                    p.record = static_cast<std::size_t>(after - v.lines.begin()) - 1;
                    const auto& inner = v.nestedLines[p.record];
                    const auto in = std::upper_bound(inner.begin(), inner.end(), d.line);
                    if (in != inner.begin())
                        p.nested = static_cast<std::size_t>(in - inner.begin()) - 1;
                }
            }
            // Books the finding once, at the innermost place known. One without a known file is
            // kept in findings alone.
            if (p.record == kNone)
                v.fileFindings.push_back(index);
            else if (p.nested == kNone)
                v.findings[p.record].push_back(index);
            else
                v.nestedFindings[p.record].emplace_back(p.nested, index);
        }
        findings.push_back(std::move(p));
    }
}

// The views point into changes, the report's own copy. Assigning to it may leave the pointers of
// an earlier comparison without a target, so they are reset before new ones are set.
void Report::Impl::Attach(const diff::StandardDiff& diff) {
    compared = true;
    changes = diff;
    for (FileView& v : files) {
        v.changes = nullptr;
        v.removed.clear();
        std::fill(v.change.begin(), v.change.end(), nullptr);
    }
    for (const diff::FileDiff& fd : changes.files) {
        if (!fd.file) continue;
        const std::size_t f = FileIndex(fd.file->name);
        if (f == kNone) continue;
        FileView& v = files[f];
        v.changes = &fd;
        for (const diff::RecordChange& c : fd.changes) {
            // A removed record has no position in the current standard and is listed apart. Other
            // changes are booked by newIndex, and one past the loaded records is left out.
            if (c.kind == diff::RecordChange::Kind::Removed)
                v.removed.push_back(&c);
            else if (c.newIndex < v.count())
                v.change[c.newIndex] = &c;
        }
    }
}

Report::Report(cadxmlcfg::Standard& standard) : m_impl(new Impl(standard)) {}
Report::~Report() = default;

void Report::AddFindings(const CheckReport& findings) { m_impl->Place(findings); }

// Keeps the address of older, not a copy, so that standard must outlive its use by the report.
void Report::AddChanges(cadxmlcfg::Standard& older, const diff::StandardDiff& changes,
                        const std::string& olderName) {
    m_impl->older = &older;
    m_impl->olderName = olderName;
    m_impl->Attach(changes);
}

std::size_t Report::RecordCount() const {
    std::size_t n = 0;
    for (const FileView& v : m_impl->files) n += v.count();
    return n;
}

// Includes the findings for which no file was found, so it can exceed the sum of the overview's
// rows.
std::size_t Report::FindingCount() const { return m_impl->findings.size(); }

}  // namespace report
}  // namespace cadxmlcfg::tools
