#pragma once

// The style sheet and the script that every drawing page carries inline.

namespace cadxmlcfg::tools::drawing::page {

/// For the screen and for print: the plan beside its layers, the tables below.
extern const char kStyle[];
/// The plan's pan (drag) and zoom (wheel), its reset, the layer toggles, the filters of the
/// findings table and a click on a finding's row that brings its entity into view. It reads
/// the page's texts as text only (attributes compared, never markup built from them).
/// Written in the head: it hides the plans until the page is read, then starts.
extern const char kScript[];

}  // namespace cadxmlcfg::tools::drawing::page
