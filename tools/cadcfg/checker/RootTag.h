#pragma once

#include <string>
#include <vector>

namespace cadcfg {
namespace detail {

/// One attribute of a start tag as written.
struct WrittenAttribute {
    std::string name;
    /// The value as the parser hands it over: line breaks and tabs made spaces, the predefined
    /// and character references replaced.
    std::string value;
    /// False when a reference to a declared entity leaves the value unknown.
    bool known = true;
};

/// The document element's start tag in the bytes of a file, for what a load does not tell of
/// it: the attributes besides the switch's state.
struct WrittenRoot {
    bool found = false;
    std::string name;
    std::vector<WrittenAttribute> attributes;
};

/// Finds the first start tag after the prolog (declaration, comments, processing instructions
/// and document type), in bytes whose encoding writes markup in ASCII; not found in UTF-16 or
/// UTF-32 bytes, or when the prolog does not end in a start tag.
WrittenRoot FindWrittenRoot(const std::string& bytes);

}  // namespace detail
}  // namespace cadcfg
