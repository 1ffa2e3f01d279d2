#include "tools/text/Ascii.h"

#include <cadxmlcfg/foundation/ComString.h>

namespace cadxmlcfg::tools {

std::string LowerAscii(std::string_view text) {
    return CComString(std::string(text)).MakeLower().str();
}

std::string UpperAscii(std::string_view text) {
    return CComString(std::string(text)).MakeUpper().str();
}

}  // namespace cadxmlcfg::tools
