#pragma once

// What `cadcfg describe` says of one key, for other tools that explain a file to its author (the
// language server's hover): in Markdown, names as code, without links to the format's page.

#include <string>
#include <vector>

#include <cadxmlcfg/core/Description.h>

namespace cadxmlcfg::tools {

struct FieldWords {
    std::string form;                 ///< "attribute", "child element"...
    std::string type;                 ///< the conversion's words
    std::string absent;               ///< the value when the key is absent
    std::vector<std::string> notes;   ///< what it is for: what it names, links, lookups, queries
    std::string valuesWhat;           ///< what one of its values is ("a GIS field type"), or ""
    std::vector<std::string> values;  ///< one line a meaning of its values
};

/// The words of field, one of level's (the records of file or their nested records).
FieldWords WordsOf(const cadxmlcfg::FileDescription& file, const cadxmlcfg::LevelDescription& level,
                   const cadxmlcfg::FieldDescription& field);

}  // namespace cadxmlcfg::tools
