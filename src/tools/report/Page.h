#pragma once

// One page being written: the report it shows, its markup, and the pieces that every section
// shows alike (a field's value, a link to a record, a finding, the state of a file).

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/facade/Standard.h>

#include "tools/report/Markup.h"
#include "tools/report/Survey.h"

namespace cadxmlcfg::tools {
namespace report {

class Page {
  public:
    explicit Page(Report::Impl& report) : report(report) {}

    Report::Impl& report;
    Markup html;

    /// A text of the standard as written, marked when it has blanks at its ends.
    void Written(std::string_view text);
    /// One field's value; a link field leads to the record it names when links is set (record
    /// is the index of the record that holds it, in the current standard).
    void Value(std::size_t file, const cadxmlcfg::LevelDescription& level, std::size_t field,
               const void* holder, std::uint64_t absent, bool links, std::size_t record);
    /// A colour number as a swatch of the palette, or what it stands for (ByLayer, none).
    void Colour(long number, bool absent, const cadxmlcfg::ValueDescription& values);
    /// A line type drawn as a sample line of that weight, with its name.
    void LineSample(std::string_view type, long weight);
    /// A value the drawing features do not know, marked with what they do with it.
    template <class Write>
    void Unknown(const cadxmlcfg::ValueDescription& values, const Write& write) {
        html.Raw("<span class=\"miss\" title=\"not ");
        html.Text(values.what);
        html.Raw(" the drawing features know");
        if (values.otherwise) {
            html.Raw(": ");
            html.Text(values.otherwise);
        }
        html.Raw("\">");
        write();
        html.Raw("</span>");
    }
    /// The headings of a level's fields.
    void FieldHeadings(const cadxmlcfg::LevelDescription& level);

    /// A link to a record, named by its key (or its position).
    void RecordLink(RecordRef record);
    /// A finding where it is shown, with its id.
    void FindingMarker(std::size_t finding);
    /// Whether a file loaded, and why not with where.
    void LoadState(const cadxmlcfg::Standard::LoadState& state);

    /// What the search box matches a record by: the fields that its file's lookups answer
    /// from, its own and those of its nested records.
    std::string SearchText(const FileView& file, const void* record) const;
    /// What a record of the file is called: its noun, or the file's short name where an
    /// earlier file's records have that noun.
    static std::string Noun(const FileView& file);
    /// The id of a file's section.
    static std::string SectionId(const FileView& file);
    /// Whether bit field of absent is set: the record's element lacks that field's key.
    static bool IsAbsent(std::uint64_t absent, std::size_t field) {
        return field < 64 && (absent >> field & 1);
    }

    /// The colours and line types the page shows, which its head and its symbols draw.
    const std::bitset<256>& ColoursShown() const { return m_colours; }
    const std::set<std::string>& LineTypesShown() const { return m_lineTypes; }

  private:
    std::bitset<256> m_colours;
    std::set<std::string> m_lineTypes;
};

}  // namespace report
}  // namespace cadxmlcfg::tools
