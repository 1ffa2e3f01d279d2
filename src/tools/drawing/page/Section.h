#pragma once

// One drawing of the page: read and judged once, as the check judges it, into its section.

#include <string>

#include <cadxmlcfg/tools/DrawingPage.h>

namespace cadxmlcfg::tools::drawing::page {

/// The drawing's run, and its section (id its anchor) written to html: its counts, its layers,
/// its plan and its findings; for a drawing that did not run, why.
DrawingReport DrawSection(cadxmlcfg::Standard& standard, const PageOptions& options,
                          const std::string& drawing, const std::string& id, std::string& html);

/// The section of a drawing that did not run, for a run that ended before it could say so.
std::string NotRunSection(const DrawingReport& report, const std::string& id);

/// The drawing's file name, without its folders.
std::string FileName(const std::string& path);

}  // namespace cadxmlcfg::tools::drawing::page
