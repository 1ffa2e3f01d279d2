#pragma once

#include <string>

namespace cadxmlcfg::tools {
namespace detail {

/// What the bytes of a file say about its encoding.
struct EncodingCheck {
    /// The encoding the reader applies: from a byte order mark, else from the XML declaration,
    /// else UTF-8.
    std::string encoding;
    /// True when the encoding was named by a declaration or a byte order mark.
    bool declared = false;
    /// False when no converter of that name exists; the bytes were not judged then.
    bool known = true;
    /// False when the bytes are not valid in the encoding; the rest tells where.
    bool valid = true;
    /// Where the first offending byte sits (from 1); for looksUtf8, the first line that shows it.
    long line = 0, column = 0;
    /// The first offending bytes, as "0xD6 0xD0".
    std::string badBytes;
    /// Another encoding in which the whole file reads cleanly (GB18030 or UTF-8), when one does,
    /// with the text of the offending line read that way.
    std::string readsAs;
    std::string sample;
    /// The bytes are valid in the declared Chinese encoding but are UTF-8: texts arrive garbled.
    bool looksUtf8 = false;
    /// For looksUtf8: a line of text as UTF-8 and as the declared encoding gives it.
    std::string sampleUtf8, sampleDeclared;
};

EncodingCheck CheckEncoding(const std::string& bytes);

/// The encoding the XML declaration at the start of bytes names, as written; empty without one.
std::string DeclaredEncoding(const std::string& bytes);

}  // namespace detail
}  // namespace cadxmlcfg::tools
