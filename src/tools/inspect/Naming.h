#pragma once

// The words the tools make of the descriptions' names: the elements of a new standard.

#include <string>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/tools/Words.h>

namespace cadxmlcfg::tools {

/// The element name `cadcfg new` gives the records of a level: its noun in camel case ("GIS
/// attribute set" gives "GISAttributeSet"). The reader takes any element name.
std::string ElementName(const cadxmlcfg::LevelDescription& level);

}  // namespace cadxmlcfg::tools
