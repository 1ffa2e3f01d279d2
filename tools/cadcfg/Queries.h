#pragma once

#include <string>
#include <vector>

#include <cadxmlcfg/core/QueryDescription.h>
#include <cadxmlcfg/facade/Standard.h>

#include "tools/inspect/RecordJson.h"
#include "tools/inspect/RecordText.h"

namespace cadcfg {

using cadxmlcfg::tools::Json;

/// What a query answered: its return value and, when that is 1, its out-parameters by name
/// (texts as strings, lists as arrays, records by their level's description).
struct QueryAnswer {
    int result = 0;
    Json out = Json::object();
};

/// Runs a query on standard with one argument per key it takes.
QueryAnswer RunQuery(const cadxmlcfg::QueryDescription& query, cadxmlcfg::Standard& standard,
                     const std::vector<std::string>& args);

/// "getEntityLayerByCode CODE": the command line a query takes.
std::string QueryUsage(const cadxmlcfg::QueryDescription& query);

}  // namespace cadcfg
