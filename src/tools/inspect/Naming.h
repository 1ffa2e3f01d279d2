#pragma once

// The words the tools make of the descriptions' names: elements of a new standard, plurals.

#include <string>

#include <cadxmlcfg/core/Description.h>

namespace cadxmlcfg::tools {

/// The element name `cadcfg new` gives the records of a level: its noun in camel case ("GIS
/// attribute set" gives "GISAttributeSet"). The reader takes any element name.
std::string ElementName(const cadxmlcfg::LevelDescription& level);

/// A noun in the plural: "layer" gives "layers", "entity entry" gives "entity entries".
std::string Plural(const std::string& noun);

}  // namespace cadxmlcfg::tools
