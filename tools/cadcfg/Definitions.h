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

}  // namespace cadcfg
