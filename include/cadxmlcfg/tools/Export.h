#pragma once

/// Marks what the tools library exports: the checker, the comparison of two standards, the report
/// and the drawing check and export, as a host calls them. The library is built with hidden
/// visibility, so everything else stays inside it.
#define CADXMLCFG_TOOLS_API __attribute__((visibility("default")))
