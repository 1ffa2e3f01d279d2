// The section of one file: how it is read, then a table of its records with the joins beside
// them, the records that link to each, their findings and changes, and the records the older
// version had that this one no longer has.

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <cadxmlcfg/tools/Words.h>

#include "tools/report/Html.h"
#include "tools/report/Sections.h"
#include "tools/text/Ascii.h"

namespace cadxmlcfg::tools {
namespace report {

namespace {

using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LinkDescription;
using cadxmlcfg::LookupDescription;

// How the file is read, from its description: for each field its key, form, conversion and
// default, for the records and for the nested records in each layout.
void Legend(Markup& html, const FileView& v) {
    const FileDescription& d = *v.description;
    const LevelDescription& top = *d.record;
    html.Raw("<details class=\"keys\"><summary>How ");
    html.Text(d.fileName);
    html.Raw(" is read</summary><p>Document element <code>");
    html.Text(d.root);
    html.Raw("</code>");
    if (d.switchKind == FileDescription::Switch::Form)
        html.Raw("; its IsAttr chooses attributes or child elements for the keys so marked");
    if (d.switchKind == FileDescription::Switch::Layout)
        html.Raw("; its IsAttr chooses the layout of the nested records");
    if (v.loaded()) html.Raw(v.switchOn ? " (here IsAttr is true)" : " (here IsAttr is not true)");
    html.Raw(
        ".</p><table><thead><tr><th>Record<th>Field<th>Key<th>Read from<th>As<th>When absent"
        "</thead><tbody>");
    const auto level = [&](const LevelDescription* l, const char* which) {
        if (!l) return;
        for (const FieldDescription& field : l->fields) {
            html.Raw("<tr><td>");
            html.Text(l->noun);
            if (which) {
                html.Raw(" <span class=\"by\">");
                html.Raw(which);
                html.Raw("</span>");
            }
            html.Raw("<td>");
            html.Text(field.name);
            html.Raw("<td><code>");
            html.Text(field.key);
            html.Raw("</code><td>");
            html.Raw(cadxmlcfg::Words(field.form));
            html.Raw("<td>");
            html.Raw(cadxmlcfg::Words(field.conversion));
            html.Raw("<td>");
            if (field.defaultText && *field.defaultText) {
                html.Raw("<code>");
                html.Text(field.defaultText);
                html.Raw("</code>");
            }
            html.Raw("\n");
        }
    };
    level(&top, nullptr);
    if (top.nestedWhenSwitched && top.nested) {
        level(top.nested, "IsAttr not true");
        level(top.nestedWhenSwitched, "IsAttr true");
    } else {
        level(top.nested ? top.nested : top.nestedWhenSwitched, nullptr);
    }
    html.Raw("</tbody></table></details>\n");
}

// The columns of a file's table beyond its fields, and those of its nested records.
struct Columns {
    std::size_t joins = 0;
    bool usedBy = false;
    bool findings = false;
    bool changes = false;
    bool nestedFindings = false;
};

/// A group of records: its name ("" for the records of no group) and its members.
struct Group {
    std::string name;
    std::vector<std::size_t> members;
};

// The table of one file's records, and that of the records removed since the older version.
class FileTable {
  public:
    FileTable(Page& page, std::size_t f)
        : m_page(page),
          m_report(page.report),
          m_html(page.html),
          m_f(f),
          m_file(m_report.files[f]) {}

    void Records();
    void Removed();

  private:
    Columns ColumnsOf() const;
    void Headings(const Columns& columns, bool current);
    std::vector<Group> Groups() const;
    void GroupRow(const Group& group, std::size_t columns, bool continued);
    void RecordRows(std::size_t i, const Columns& columns);
    void NestedCells(std::size_t i, const void* record, std::size_t k, bool findings);
    void UsedBy(std::size_t i);
    void ChangeCell(const diff::RecordChange* c);
    std::size_t NestedCount(const void* record) const {
        const LevelDescription& level = *m_file.description->record;
        return m_file.nested && level.nestedCount ? level.nestedCount(record) : 0;
    }

    Page& m_page;
    Report::Impl& m_report;
    Markup& m_html;
    const std::size_t m_f;
    const FileView& m_file;
};

Columns FileTable::ColumnsOf() const {
    Columns c;
    for (const FileView& other : m_report.files)
        for (const LinkDescription& l : other.description->links)
            c.usedBy = c.usedBy || std::strcmp(l.target, m_file.description->name) == 0;
    for (const auto& found : m_file.findings) c.findings = c.findings || !found.empty();
    for (const auto& found : m_file.nestedFindings)
        c.nestedFindings = c.nestedFindings || !found.empty();
    c.changes = m_report.compared;
    c.joins = m_file.description->joins.size();
    return c;
}

void FileTable::Headings(const Columns& columns, bool current) {
    const FileView& v = m_file;
    const LevelDescription& level = *v.description->record;
    m_html.Raw("<thead>");
    if (v.nested) {
        m_html.Raw("<tr><th colspan=\"");
        m_html.Number(
            1 + level.fields.size() +
            (current ? columns.joins + columns.usedBy + columns.findings + columns.changes : 0));
        m_html.Raw("\">");
        m_html.Text(level.noun);
        m_html.Raw("<th colspan=\"");
        m_html.Number(1 + v.nested->fields.size() + (current && columns.nestedFindings));
        m_html.Raw("\">");
        m_html.Text(v.nested->noun);
    }
    m_html.Raw("<tr><th>Line");
    m_page.FieldHeadings(level);
    if (current) {
        for (const cadxmlcfg::JoinDescription& join : v.description->joins) {
            m_html.Raw("<th>");
            m_html.Raw(join.heading);
        }
        if (columns.usedBy) m_html.Raw("<th>Used by");
        if (columns.findings) m_html.Raw("<th>Findings");
        if (columns.changes) m_html.Raw("<th>Changes");
    }
    if (v.nested) {
        m_html.Raw("<th>Line");
        m_page.FieldHeadings(*v.nested);
        if (current && columns.nestedFindings) m_html.Raw("<th>Findings");
    }
    m_html.Raw("</thead>\n");
}

// The records in the groups of the file's group lookup, in the order that the listing of the
// same field gives them, then those of no group; a file without a group lookup is one group of
// all its records, in file order.
std::vector<Group> FileTable::Groups() const {
    const FileDescription& d = *m_file.description;
    const LookupDescription* grouping = nullptr;
    const LookupDescription* listing = nullptr;
    for (const LookupDescription& l : d.lookups)
        if (l.kind == LookupDescription::Kind::Group && !l.nested && !grouping) grouping = &l;
    if (grouping)
        for (const LookupDescription& l : d.lookups)
            if (l.kind == LookupDescription::Kind::Listing && !l.nested && !listing &&
                std::strcmp(l.field, grouping->field) == 0)
                listing = &l;
    const FieldDescription* field = grouping ? d.record->Field(grouping->field) : nullptr;
    std::vector<Group> groups;
    if (!listing || !field) {
        groups.emplace_back();
        for (std::size_t i = 0; i < m_file.count(); ++i) groups.back().members.push_back(i);
        return groups;
    }
    const auto key = [&](const std::string& text) {
        return grouping->compare == cadxmlcfg::Compare::IgnoreCase ? LowerAscii(text) : text;
    };
    _StringVectorImpl<CComString> names;
    m_report.standard.List(d, *listing, CComString(), names);
    std::unordered_map<std::string, std::size_t> byName;
    for (const CComString& name : names) {
        byName.emplace(key(name.str()), groups.size());
        groups.push_back({name.str(), {}});
    }
    std::vector<std::size_t> rest;
    for (std::size_t i = 0; i < m_file.count(); ++i) {
        const auto at = byName.find(key(FieldText(*field, m_file.records[i])));
        (at == byName.end() ? rest : groups[at->second].members).push_back(i);
    }
    if (!rest.empty()) groups.push_back({"", std::move(rest)});
    return groups;
}

void FileTable::GroupRow(const Group& group, std::size_t columns, bool continued) {
    m_html.Raw("<tbody class=\"grp\"><tr data-k=\"");
    m_html.SearchKey(group.name);
    for (const std::size_t i : group.members) {
        m_html.Raw(" ");
        m_html.SearchKey(m_page.SearchText(m_file, m_file.records[i]));
    }
    m_html.Raw("\"><th colspan=\"");
    m_html.Number(columns);
    m_html.Raw("\">");
    if (group.name.empty()) {
        m_html.Raw("<span class=\"dim\">In no group</span>");
    } else {
        m_html.Raw("Group ");
        m_page.Written(group.name);
    }
    m_html.Raw(" <small>");
    m_html.Number(group.members.size());
    const char* noun = m_file.description->record->noun;
    m_html.Raw(" ");
    m_html.Text(group.members.size() == 1 ? std::string(noun) : Plural(noun));
    if (continued) m_html.Raw(", continued");
    m_html.Raw("</small>\n");
}

void FileTable::UsedBy(std::size_t i) {
    const auto& users = m_file.usedBy[i];
    std::size_t last = kNone;
    for (std::size_t u = 0; u < users.size(); ++u) {
        if (u && users[u] == users[u - 1]) continue;
        if (users[u].file != last) {
            if (last != kNone) m_html.Raw("<br>");
            m_html.Raw("<span class=\"by\">");
            m_html.Text(Page::Noun(m_report.files[users[u].file]));
            m_html.Raw("</span> ");
            last = users[u].file;
        } else {
            m_html.Raw(", ");
        }
        m_page.RecordLink(users[u]);
    }
}

void FileTable::ChangeCell(const diff::RecordChange* c) {
    if (!c) return;
    if (c->kind == diff::RecordChange::Kind::Added) {
        m_html.Raw("<span class=\"new\">added</span>");
        return;
    }
    for (const diff::FieldChange& fc : c->fields) {
        m_html.Raw("<div><b>");
        m_html.Text(fc.field);
        m_html.Raw("</b> <del>");
        m_page.Written(fc.before);
        m_html.Raw("</del> → <ins>");
        m_page.Written(fc.after);
        m_html.Raw("</ins></div>");
    }
}

// The cells of the k-th nested record of a record (i of the current standard, or kNone for one
// of the older), or empty ones when it has none.
void FileTable::NestedCells(std::size_t i, const void* record, std::size_t k, bool findings) {
    const FileView& v = m_file;
    const LevelDescription& level = *v.description->record;
    const LevelDescription& inner = *v.nested;
    const bool current = i != kNone;
    const bool has = level.nestedCount && k < level.nestedCount(record);
    m_html.Raw("<td class=\"ln\">");
    if (has && current && k < v.nestedLines[i].size() && v.nestedLines[i][k] > 0)
        m_html.Number(v.nestedLines[i][k]);
    const void* holder = has ? level.nestedAt(record, k) : nullptr;
    const std::uint64_t absent =
        has && current && k < v.nestedAbsent[i].size() ? v.nestedAbsent[i][k] : 0;
    for (std::size_t fi = 0; fi < inner.fields.size(); ++fi) {
        m_html.Raw("<td>");
        if (holder) m_page.Value(m_f, inner, fi, holder, absent, current, i);
    }
    if (findings) {
        m_html.Raw("<td class=\"w\">");
        if (has && current)
            for (const auto& [at, finding] : v.nestedFindings[i])
                if (at == k) m_page.FindingMarker(finding);
    }
}

// A record: its line, its fields, the joins, the records that link to it, its findings and its
// changes, spanning the rows of its nested records beside them.
void FileTable::RecordRows(std::size_t i, const Columns& columns) {
    const FileView& v = m_file;
    const LevelDescription& level = *v.description->record;
    const void* record = v.records[i];
    const std::size_t span = std::max<std::size_t>(NestedCount(record), 1);
    const diff::RecordChange* change = v.change[i];
    m_html.Raw(v.nested ? "<tbody" : "<tr");
    m_html.Raw(" class=\"rec");
    if (change) m_html.Raw(change->kind == diff::RecordChange::Kind::Added ? " add" : " chg");
    m_html.Raw("\" id=\"");
    m_html.Raw(v.ids[i]);
    m_html.Raw("\" data-k=\"");
    m_html.SearchKey(m_page.SearchText(v, record));
    m_html.Raw("\">");
    if (v.nested) m_html.Raw("<tr>");
    m_html.Cell(span, "ln");
    if (v.lines[i] > 0) m_html.Number(v.lines[i]);
    for (std::size_t fi = 0; fi < level.fields.size(); ++fi) {
        m_html.Cell(span);
        m_page.Value(m_f, level, fi, record, v.absent[i], true, i);
    }
    for (const cadxmlcfg::JoinDescription& join : v.description->joins)
        JoinCell(m_page, join, m_f, i, span);
    if (columns.usedBy) {
        m_html.Cell(span, "w");
        UsedBy(i);
    }
    if (columns.findings) {
        m_html.Cell(span, "w");
        for (const std::size_t k : v.findings[i]) m_page.FindingMarker(k);
    }
    if (columns.changes) {
        m_html.Cell(span, "w");
        ChangeCell(change);
    }
    if (v.nested)
        for (std::size_t k = 0; k < span; ++k) {
            if (k) m_html.Raw("<tr>");
            NestedCells(i, record, k, columns.nestedFindings);
        }
    m_html.Raw("\n");
}

void FileTable::Records() {
    const FileView& v = m_file;
    const LevelDescription& level = *v.description->record;
    const Columns columns = ColumnsOf();
    const std::size_t width = 1 + level.fields.size() + columns.joins + columns.usedBy +
                              columns.findings + columns.changes +
                              (v.nested ? 1 + v.nested->fields.size() + columns.nestedFindings : 0);
    m_html.StartChunks([this, &columns] { Headings(columns, true); });
    for (const Group& group : Groups()) {
        const bool grouped = !group.name.empty() || group.members.size() != v.count();
        bool headed = false;
        for (const std::size_t i : group.members) {
            const std::size_t rows = std::max<std::size_t>(NestedCount(v.records[i]), 1);
            const bool opened = m_html.ChunkRow(rows);
            if (grouped && (opened || !headed)) {
                GroupRow(group, width, headed);
                if (!v.nested) m_html.Raw("<tbody>");
            } else if (opened && !v.nested) {
                m_html.Raw("<tbody>");
            }
            headed = true;
            RecordRows(i, columns);
        }
    }
    m_html.EndChunks();
}

// The records of the older version that the newer one no longer has, as the older had them.
void FileTable::Removed() {
    const FileView& v = m_file;
    if (!m_report.compared || !m_report.older || v.removed.empty() || !v.changes ||
        !v.changes->oldLoaded)
        return;
    const FileDescription& d = *v.description;
    const LevelDescription& level = *d.record;
    m_html.Raw("<h3>Removed since ");
    m_html.Text(m_report.olderName);
    m_html.Raw(" <small>");
    m_html.Number(v.removed.size());
    m_html.Raw("</small></h3>\n");
    const Columns none;
    m_html.StartChunks([this, &none] { Headings(none, false); });
    for (const diff::RecordChange* c : v.removed) {
        const void* record = m_report.older->RecordAt(d, c->oldIndex);
        if (!record) continue;
        const std::size_t span = std::max<std::size_t>(NestedCount(record), 1);
        if (m_html.ChunkRow(span) && !v.nested) m_html.Raw("<tbody>");
        m_html.Raw(v.nested ? "<tbody class=\"del\"" : "<tr class=\"del\"");
        m_html.Raw(" data-k=\"");
        m_html.SearchKey(m_page.SearchText(v, record));
        m_html.Raw("\">");
        if (v.nested) m_html.Raw("<tr>");
        m_html.Cell(span, "ln");
        if (c->oldLine > 0) m_html.Number(c->oldLine);
        for (std::size_t fi = 0; fi < level.fields.size(); ++fi) {
            m_html.Cell(span);
            m_page.Value(m_f, level, fi, record, 0, false, kNone);
        }
        if (v.nested)
            for (std::size_t k = 0; k < span; ++k) {
                if (k) m_html.Raw("<tr>");
                NestedCells(kNone, record, k, false);
            }
        m_html.Raw("\n");
    }
    m_html.EndChunks();
}

}  // namespace

void FileSection(Page& page, std::size_t f) {
    Markup& html = page.html;
    const FileView& v = page.report.files[f];
    const FileDescription& d = *v.description;
    html.Raw("<section id=\"");
    html.Raw(Page::SectionId(v));
    html.Raw("\" class=\"file\"><h2>");
    html.Text(d.title);
    html.Raw(" <small>");
    html.Text(d.fileName);
    html.Raw(" · ");
    html.Text(d.name);
    html.Raw(" · ");
    html.Text(d.className);
    html.Raw("</small></h2>\n<p class=\"meta\">");
    html.Text(v.state.path.str());
    html.Raw(" · ");
    if (v.loaded()) {
        html.Number(v.count());
        html.Raw(v.count() == 1 ? " record" : " records");
    } else {
        html.Raw("<span class=\"bad\">");
        page.LoadState(v.state);
        html.Raw("</span>");
    }
    html.Raw("</p>\n");
    Legend(html, v);
    for (const std::size_t k : v.fileFindings) page.FindingMarker(k);
    FileTable table(page, f);
    if (v.count() > 0) table.Records();
    table.Removed();
    html.Raw("</section>\n");
}

}  // namespace report
}  // namespace cadxmlcfg::tools
