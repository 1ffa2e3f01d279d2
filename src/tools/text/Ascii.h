#pragma once

// Letter case of ASCII letters, as the core library's reader and lookups fold it (the same
// fold, foundation/AsciiCase.h): other bytes, and so every byte of a character beyond ASCII, are
// left as they are.

#include <string>
#include <string_view>

namespace cadxmlcfg::tools {

/// text with its ASCII letters in lower case.
std::string LowerAscii(std::string_view text);
/// text with its ASCII letters in upper case.
std::string UpperAscii(std::string_view text);

}  // namespace cadxmlcfg::tools
