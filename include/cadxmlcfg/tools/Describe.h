#pragma once

// `cadcfg describe`: the format of the definition files, written from their descriptions.

#include <cadxmlcfg/tools/Export.h>
#include <cstddef>
#include <string>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/core/QueryDescription.h>

namespace cadxmlcfg::tools {

/// The format of definition files, written from their descriptions: for each file its name,
/// document element and "IsAttr" switch, the elements of its records and nested records (both
/// layouts where the switch selects one), and for each key its form, type, default, the links
/// it makes and is the target of, and the lookups that key on it.
using Files = std::vector<const cadxmlcfg::FileDescription*>;

/// What an argument of a query is, in words: "an entity code: the Code of an entity in
/// CADEntSet.xml, letter case counted".
CADXMLCFG_TOOLS_API std::string ArgumentWords(const cadxmlcfg::QueryArgument& argument);

/// For people, wrapped at width.
CADXMLCFG_TOOLS_API std::string DescribeText(const Files& files, std::size_t width);
/// docs/format.md: a page of its own, with how to write it again at its top.
CADXMLCFG_TOOLS_API std::string DescribeMarkdown(const Files& files);
/// One document, {"files": [...], "queries": [...]}, each key with tokens for its form, type and
/// comparisons; indented, ending in a line feed.
CADXMLCFG_TOOLS_API std::string DescribeJson(const Files& files);

}  // namespace cadxmlcfg::tools
