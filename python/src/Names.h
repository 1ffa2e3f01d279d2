#pragma once

// The Python names the module derives from the descriptions.

#include <string>

#include <cadxmlcfg/core/Description.h>

namespace cadpy {

/// "LayerID" -> "layer_id", "CADEntityCode" -> "cad_entity_code", "getLayerItem" ->
/// "get_layer_item".
std::string Snake(const std::string& name);
/// "entity-attrs" -> "entity_attrs": the attribute of a Standard that holds the definition.
std::string AttributeName(const char* shortName);
/// "entity-attrs" -> "EntityAttrs": the class of the definition; "member" -> "Member".
std::string ClassName(const char* words);

/// The method name of a lookup, from what it does:
///  - find-one: "by_" + the field, "_nocase" when letter case is ignored, "last_" in front when
///    the last match answers: by_code, by_layer_id_nocase, last_by_id_nocase;
///  - listing: "distinct_" + the field in the plural: distinct_layer_ids (letter case is always
///    ignored in telling values apart);
///  - group: the member field in the plural + "_by_" + the field (+ "_nocase"):
///    layer_ids_by_group_name_nocase.
std::string LookupMethodName(const cadxmlcfg::LookupDescription& lookup);

/// A docstring for a lookup method: its signature line, then what it answers in words.
std::string LookupDoc(const std::string& method, const cadxmlcfg::LookupDescription& lookup,
                      const char* noun, const std::string& recordClass, const char* container);

}  // namespace cadpy
