#include "tools/text/Ascii.h"

#include "foundation/AsciiCase.h"

namespace cadxmlcfg::tools {

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
    return out;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(RaiseAscii(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace cadxmlcfg::tools
