#pragma once

#include <nlohmann/json.hpp>

#include <cadxmlcfg/cadxmlcfg.h>
#include <cadxmlcfg/core/Description.h>

namespace cadxmlcfg::tools {

/// Objects keep their keys in the order written, so a record reads in field order.
using Json = nlohmann::ordered_json;

/// A field's value as JSON, by its conversion: texts as strings, integers and flags as integers,
/// reals as numbers, bar lists as arrays of strings.
Json ToJson(const cadxmlcfg::FieldValue& value);

/// A record of level as an object: its fields by name in description order, then, for a level
/// with nested records, the array of them under the level's nestedField, each read as nested
/// (the layout the file was read with). A level whose records are texts gives strings.
Json RecordJson(const cadxmlcfg::LevelDescription& level, const void* record,
                const cadxmlcfg::LevelDescription* nested);
/// The same, with the nested records read as the level's first layout.
Json RecordJson(const cadxmlcfg::LevelDescription& level, const void* record);

}  // namespace cadxmlcfg::tools
