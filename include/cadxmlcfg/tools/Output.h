#pragma once

// How the tools write what they return: for people, or as JSON for programs.

#include <cadxmlcfg/tools/Export.h>
#include <string>

namespace cadxmlcfg::tools {

/// How what is shown is written: for people, or as one JSON document (indented, ending in a
/// line feed; bytes that are not UTF-8 become U+FFFD).
enum class Output { Text, Json };

/// {"error": MESSAGE, "exit": EXIT}, as Output::Json writes it: the document of a command that
/// could not run (2), or that a signal stopped (128 + the signal).
CADXMLCFG_TOOLS_API std::string ErrorJson(const std::string& message, int exit = 2);

}  // namespace cadxmlcfg::tools
