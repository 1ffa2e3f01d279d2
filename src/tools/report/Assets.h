#pragma once

// The style sheet and the script that every page carries inline.

namespace cadxmlcfg::tools {
namespace report {

/// For the screen, for print, and with the system's fonts for Chinese texts.
extern const char kStyle[];
/// The search box: shown only where scripts run, it hides every row whose code, name or
/// identifier (its data-k) does not hold what is typed.
extern const char kScript[];

}  // namespace report
}  // namespace cadxmlcfg::tools
