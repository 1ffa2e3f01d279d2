#include "tools/lsp/Features.h"

namespace cadxmlcfg::tools::lsp {

nlohmann::json CodeActions(Folder&, const cadxmlcfg::FileDescription&, Range,
                           const nlohmann::json&) {
    return nlohmann::json::array();
}

}  // namespace cadxmlcfg::tools::lsp
