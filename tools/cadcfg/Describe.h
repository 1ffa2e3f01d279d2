#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <cadxmlcfg/core/Description.h>

#include "Records.h"

namespace cadcfg {

/// The format of definition files, written from their descriptions: for each file its name,
/// document element and "IsAttr" switch, the elements of its records and nested records (both
/// layouts where the switch selects one), and for each key its form, type, default, the links
/// it makes and is the target of, and the lookups that key on it.
using Files = std::vector<const cadxmlcfg::FileDescription*>;

/// For people, wrapped at width.
std::string DescribeText(const Files& files, std::size_t width);
/// docs/format.md: a page of its own, with how to write it again at its top.
std::string DescribeMarkdown(const Files& files);
/// One document: {"files": [...]}, each key with tokens for its form, type and comparisons.
Json DescribeJson(const Files& files);

}  // namespace cadcfg
