#pragma once

// A value written into a definition file so that the library reads it back as it is.

#include <string>
#include <string_view>

namespace cadxmlcfg::tools {

/// value with what the XML reader would take for markup written as references: in an attribute
/// quoted with " (its tabs and line ends too, which the reader would make blanks), or as an
/// element's character content.
std::string XmlEscaped(std::string_view value, bool attribute);

}  // namespace cadxmlcfg::tools
