#pragma once

#include <string>

#include <cadxmlcfg/core/Description.h>

namespace cadcfg {

/// The description named by short name, class name or file name, letter case ignored.
const cadxmlcfg::FileDescription* FindDefinition(const std::string& name);

/// "layers (CLayerDef, CADLayerSet.xml), entities (...), ...": the names a user may give.
std::string DefinitionNames();
/// "layers, entities, ...": the short names alone.
std::string ShortNames();

/// The lookup `list` answers with: the file's first listing (nullptr when it has none).
const cadxmlcfg::LookupDescription* ListingOf(const cadxmlcfg::FileDescription& file);
/// The lookup `show` answers with: the first find-one among the file's records, on the field
/// the listing lists when one does (nullptr when the file has none).
const cadxmlcfg::LookupDescription* FindOneOf(const cadxmlcfg::FileDescription& file);

/// A name as a placeholder in a usage text: "LayerID" and "layerId" give "LAYER-ID",
/// "CADEntityCode" gives "CAD-ENTITY-CODE".
std::string Placeholder(const std::string& name);

/// The element name `cadcfg new` gives the records of a level: its noun in camel case ("GIS
/// attribute set" gives "GISAttributeSet"). The reader takes any element name.
std::string ElementName(const cadxmlcfg::LevelDescription& level);

/// A noun in the plural: "layer" gives "layers", "entity entry" gives "entity entries".
std::string Plural(const std::string& noun);

}  // namespace cadcfg
