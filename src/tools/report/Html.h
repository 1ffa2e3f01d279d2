#pragma once

// What every part of the report writes its markup with: escaped text and the ids of the things
// a page links to.

#include <string>
#include <string_view>

namespace cadxmlcfg::tools {
namespace report {

/// Appends text with &, <, >, " and ' written as character references, so that it reads as the
/// same text in element content and in a quoted attribute value, never as markup.
void AppendEscaped(std::string& out, std::string_view text);
std::string Escaped(std::string_view text);

/// The id of the element that stands for one thing on the page: prefix, "-", then key with every
/// byte written as "~" and two upper-case hex digits except ASCII letters and digits, "_", "."
/// and the bytes of well-formed UTF-8 characters beyond ASCII. The key part never holds "-", so
/// two ids with different prefixes never meet (the last "-" of an id ends its prefix); no id
/// holds a blank, a quote or a markup character, and "#" followed by the id links to it.
std::string AnchorId(std::string_view prefix, std::string_view key);

/// The anchor prefix of a noun: lower case, blanks as "-" ("GIS layer": "gis-layer").
std::string Slug(std::string_view noun);

}  // namespace report
}  // namespace cadxmlcfg::tools
