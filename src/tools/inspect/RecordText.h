#pragma once

#include <string>

#include "tools/inspect/RecordJson.h"

namespace cadxmlcfg::tools {

/// The JSON document in one line or indented, never failing on bytes that are not UTF-8 (they
/// become U+FFFD).
std::string Serialize(const Json& value, int indent = 2);

/// A record, a list of records or the out-parameters of a query as text for people: one
/// "Field: value" line per field, lists of texts as [a, b], lists of records as indented items
/// that begin with "- ". Texts that are empty or have blanks at either end, or hold control
/// characters, are printed quoted so that the blanks can be seen.
std::string ToText(const Json& value);

}  // namespace cadxmlcfg::tools
