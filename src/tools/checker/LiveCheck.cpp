#include "tools/checker/LiveCheck.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <tuple>

#include "tools/checker/Links.h"

namespace cadxmlcfg::tools::detail {

namespace {

bool Same(const Location& a, const Location& b) {
    return a.line == b.line && a.column == b.column && a.file == b.file && a.message == b.message;
}

bool Same(const std::shared_ptr<const Fix>& a, const std::shared_ptr<const Fix>& b) {
    if (!a || !b) return !a && !b;
    return a->kind == b->kind && a->line == b->line && a->attribute == b->attribute &&
           a->key == b->key && a->text == b->text && a->to == b->to && a->record == b->record &&
           a->recordLine == b->recordLine;
}

bool Same(const Diagnostic& a, const Diagnostic& b) {
    return Same(a.fix, b.fix) && a.line == b.line && a.column == b.column &&
           a.severity == b.severity && a.rule == b.rule && a.file == b.file &&
           a.message == b.message &&
           std::equal(a.related.begin(), a.related.end(), b.related.begin(), b.related.end(),
                      [](const Location& x, const Location& y) { return Same(x, y); });
}

bool Same(const std::vector<Diagnostic>& a, const std::vector<Diagnostic>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Diagnostic& x, const Diagnostic& y) { return Same(x, y); });
}

}  // namespace

LiveCheck::LiveCheck(CheckOptions options)
    : m_options(std::move(options)),
      m_slots(cadxmlcfg::Descriptions().size()),
      m_files(cadxmlcfg::Descriptions().size()),
      m_unchecked(cadxmlcfg::Descriptions().size()),
      m_findings(cadxmlcfg::Descriptions().size()),
      m_failing(cadxmlcfg::Descriptions().size(), false),
      m_stale(cadxmlcfg::Descriptions().size(), false) {
    const auto& all = cadxmlcfg::Descriptions();
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (const cadxmlcfg::LinkDescription& link : all[i]->links) {
            Link l{i, &link, {i}, false, {}, {}};
            for (const char* name : Needed(*all[i], link))
                if (const cadxmlcfg::FileDescription* needed = cadxmlcfg::FindDescription(name))
                    l.reads.push_back(IndexOf(*needed));
            m_links.push_back(std::move(l));
        }
    }
}

LiveCheck::~LiveCheck() = default;

std::size_t LiveCheck::IndexOf(const cadxmlcfg::FileDescription& file) const {
    const auto& all = cadxmlcfg::Descriptions();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == &file || std::strcmp(all[i]->name, file.name) == 0) return i;
    return 0;  // every description is one of the eleven
}

void LiveCheck::Read(const cadxmlcfg::FileDescription& file, const std::string_view* bytes) {
    const std::size_t i = IndexOf(file);
    std::vector<std::string> entries;
    std::string error;
    ListEntries(m_options.cfgDir, entries, error);  // only hints depend on them
    // A standard of its own for each file, so that one file is read again alone.
    Slot fresh;
    fresh.standard = std::make_unique<cadxmlcfg::Standard>(
        CComString(m_options.cfgDir.empty() ? "." : m_options.cfgDir));
    CheckedFile checked;
    Sink sink;
    CheckFile(*fresh.standard, *cadxmlcfg::Descriptions()[i], m_options.cfgDir, entries, bytes,
              checked, sink);
    fresh.found = std::move(sink.diagnostics());
    Sink names;
    CheckGisNames(checked, names);
    fresh.names = std::move(names.diagnostics());
    fresh.read = true;
    // The old records are dropped only with their standard, once nothing points into them.
    m_files[i] = std::move(checked);
    m_slots[i] = std::move(fresh);
    m_findings[i].clear();
    m_stale[i] = true;
    for (Link& l : m_links)
        if (std::find(l.reads.begin(), l.reads.end(), i) != l.reads.end()) l.judged = false;
}

void LiveCheck::ReadAll() {
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (!m_slots[i].read) Read(*cadxmlcfg::Descriptions()[i]);
}

const std::vector<CheckedFile>& LiveCheck::Files() {
    ReadAll();
    return m_files;
}

const CheckedFile& LiveCheck::File(const cadxmlcfg::FileDescription& file) {
    const std::size_t i = IndexOf(file);
    if (!m_slots[i].read) Read(file);
    return m_files[i];
}

cadxmlcfg::Standard& LiveCheck::StandardOf(const cadxmlcfg::FileDescription& file) {
    const std::size_t i = IndexOf(file);
    if (!m_slots[i].read) Read(file);
    return *m_slots[i].standard;
}

std::vector<const cadxmlcfg::FileDescription*> LiveCheck::Refresh() {
    ReadAll();
    // The links that read a file read again; what one finds as before is kept as it was, so
    // that what FindingsOf points to stays.
    std::unique_ptr<LinkJudge> judge;
    for (Link& l : m_links) {
        if (l.judged) continue;
        if (!judge) judge = std::make_unique<LinkJudge>(m_files);
        std::vector<Diagnostic> found;
        UncheckedLink note = judge->Judge(m_files[l.from], *l.link, found);
        l.judged = true;
        l.note = std::move(note);
        if (Same(found, l.found)) continue;
        l.found = std::move(found);
        m_stale[l.from] = true;
    }
    judge.reset();

    std::vector<UncheckedLink> notes;
    for (const Link& l : m_links)
        if (l.note.missing) notes.push_back(l.note);
    Sink sink;
    ReportUnchecked(m_files, notes, sink);
    std::vector<std::vector<Diagnostic>> unchecked(m_files.size());
    for (Diagnostic& d : sink.diagnostics())
        for (std::size_t i = 0; i < m_files.size(); ++i)
            if (m_files[i].path == d.file) {
                unchecked[i].push_back(std::move(d));
                break;
            }
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        if (Same(unchecked[i], m_unchecked[i])) continue;
        m_unchecked[i] = std::move(unchecked[i]);
        m_stale[i] = true;
    }

    std::vector<const cadxmlcfg::FileDescription*> changed;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        if (!m_stale[i]) continue;
        Collect(i);
        m_stale[i] = false;
        changed.push_back(cadxmlcfg::Descriptions()[i]);
    }
    return changed;
}

// The findings in a file come from its own reading, the links from it, the links into it when
// it did not load, and its names; alike ones in that order, as the whole check gives them.
void LiveCheck::Collect(std::size_t file) {
    std::vector<const Diagnostic*> list;
    bool failing = false;
    const auto add = [&](const std::vector<Diagnostic>& found) {
        for (const Diagnostic& d : found) {
            if (!m_options.ignored.empty() && m_options.ignored.count(d.rule)) continue;
            failing = failing || d.severity == Severity::Error ||
                      (m_options.strict && d.severity == Severity::Warning);
            list.push_back(&d);
        }
    };
    add(m_slots[file].found);
    for (const Link& l : m_links)
        if (l.from == file) add(l.found);
    add(m_unchecked[file]);
    add(m_slots[file].names);
    std::stable_sort(list.begin(), list.end(), [](const Diagnostic* a, const Diagnostic* b) {
        return std::tie(a->line, a->column, a->rule) < std::tie(b->line, b->column, b->rule);
    });
    m_findings[file] = std::move(list);
    m_failing[file] = failing;
}

const std::vector<const Diagnostic*>& LiveCheck::FindingsOf(
    const cadxmlcfg::FileDescription& file) const {
    return m_findings[IndexOf(file)];
}

bool LiveCheck::Failed() const {
    return std::find(m_failing.begin(), m_failing.end(), true) != m_failing.end();
}

CheckReport LiveCheck::Report() {
    ReadAll();
    std::vector<std::string> entries;
    CheckReport report;
    if (!ListEntries(m_options.cfgDir, entries, report.error)) {
        report.ran = false;
        report.failed = true;
        return report;
    }
    Refresh();
    // The files in the order of their paths, as the findings of a report are.
    std::vector<std::size_t> order(m_files.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return m_files[a].path < m_files[b].path; });
    std::size_t count = 0;
    for (const auto& found : m_findings) count += found.size();
    report.diagnostics.reserve(count);
    for (std::size_t i : order)
        for (const Diagnostic* d : m_findings[i]) report.diagnostics.push_back(*d);
    for (const CheckedFile& f : m_files) report.filesRead += f.loaded ? 1 : 0;
    report.failed = Failed();
    return report;
}

}  // namespace cadxmlcfg::tools::detail
