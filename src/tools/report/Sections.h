#pragma once

// The sections of a page, in the order the page shows them; each writes itself whole.

#include <cstddef>

#include <cadxmlcfg/core/Description.h>

#include "tools/report/Page.h"

namespace cadxmlcfg::tools {
namespace report {

/// What changed since the older version: per file, and the answers of the queries.
void ChangesSection(Page& page);
/// The eleven files: their state, records, findings and changes.
void OverviewSection(Page& page);
/// Every finding of the checker, each leading to where it is shown.
void FindingsSection(Page& page);
/// A file: how it is read, then its records (grouped where a group lookup lists them) with their
/// joins, the records that link to each, findings and changes, and the records removed since the
/// older version.
void FileSection(Page& page, std::size_t file);
/// For each GIS layer, the fields of its attribute set and the CAD attribute that fills each.
void MappingSection(Page& page);

/// The cell of a join beside record i of file f, spanning span rows.
void JoinCell(Page& page, const cadxmlcfg::JoinDescription& join, std::size_t f, std::size_t i,
              std::size_t span);

}  // namespace report
}  // namespace cadxmlcfg::tools
