#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <cadxmlcfg/facade/Standard.h>

#include "Records.h"

namespace cadcfg {

/// What a query answered: its return value and, when that is 1, its out-parameters by name.
struct QueryAnswer {
    int result = 0;
    Json out = Json::object();
};

/// One query of a standard, by its own name.
struct Query {
    std::string name;
    /// Parameter names in declaration order; the first `inputs` are the keys it takes.
    std::vector<std::string> params;
    std::size_t inputs = 0;
    /// Runs the query on standard with exactly `inputs` arguments; names are `params`, to label
    /// the answer.
    QueryAnswer (*run)(cadxmlcfg::Standard& standard, const std::vector<std::string>& args,
                       const std::vector<std::string>& names);

    QueryAnswer Run(cadxmlcfg::Standard& standard, const std::vector<std::string>& args) const {
        return run(standard, args, params);
    }
};

/// Every query of a standard: layer, entity and attribute, and GIS conversion queries.
const std::vector<Query>& Queries();

/// The query of that name; an exact match first, else one that differs only in letter case.
const Query* FindQuery(const std::string& name);

/// "getEntityLayerByCode CODE": the command line a query takes.
std::string QueryUsage(const Query& query);

}  // namespace cadcfg
