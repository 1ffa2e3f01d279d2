#include "tools/lsp/Features.h"

namespace cadxmlcfg::tools::lsp {

nlohmann::json Hover(Folder&, const cadxmlcfg::FileDescription&, Position) { return nullptr; }

nlohmann::json Definition(Folder&, const cadxmlcfg::FileDescription&, Position) {
    return nlohmann::json::array();
}

nlohmann::json References(Folder&, const cadxmlcfg::FileDescription&, Position, bool) {
    return nlohmann::json::array();
}

nlohmann::json Completion(Folder&, const cadxmlcfg::FileDescription&, Position) {
    return nlohmann::json::array();
}

nlohmann::json DocumentSymbols(Folder&, const cadxmlcfg::FileDescription&) {
    return nlohmann::json::array();
}

}  // namespace cadxmlcfg::tools::lsp
