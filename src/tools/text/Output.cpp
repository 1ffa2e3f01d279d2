#include <cadxmlcfg/tools/Output.h>

#include <nlohmann/json.hpp>

namespace cadxmlcfg::tools {

std::string ErrorJson(const std::string& message, int exit) {
    using Json = nlohmann::ordered_json;
    return Json({{"error", message}, {"exit", exit}})
               .dump(2, ' ', false, Json::error_handler_t::replace) +
           "\n";
}

}  // namespace cadxmlcfg::tools
