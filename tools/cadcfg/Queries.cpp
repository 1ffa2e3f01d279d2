/*
 * Bridges the library's query descriptions and the tool's JSON output. RunQuery asks the query,
 * then pairs each described output with the value at the same position and stores it under the
 * output's name; QueryUsage builds the matching command line from the same description.
 */
#include "cadcfg/Queries.h"

#include <cadxmlcfg/tools/Inspect.h>

namespace cadcfg {

using cadxmlcfg::tools::Placeholder;
using cadxmlcfg::tools::RecordJson;

QueryAnswer RunQuery(const cadxmlcfg::QueryDescription& query, cadxmlcfg::Standard& standard,
                     const std::vector<std::string>& args) {
    const cadxmlcfg::QueryAnswer asked = query.Ask(standard, args);
    QueryAnswer answer;
    answer.result = asked.result;
    // With any result but 1 the out object stays empty, and the caller still gets the result.
    if (answer.result != 1) return answer;
    using Kind = cadxmlcfg::QueryOutput::Kind;
    // Stops at the shorter list, so neither index runs past its end.
    for (std::size_t i = 0; i < query.outputs.size() && i < asked.outputs.size(); ++i) {
        const cadxmlcfg::QueryOutput& output = query.outputs[i];
        const cadxmlcfg::QueryAnswer::Value& value = asked.outputs[i];
        const cadxmlcfg::LevelDescription* level = output.of.Level();
        Json out = Json::array();
        for (const std::string& text : value.texts) out.push_back(text);
        // Records arrive as untyped pointers and can be read only through their level's
        // description; without one, each becomes a null that keeps its place.
        for (const void* record : value.records)
            out.push_back(level ? RecordJson(*level, record) : Json());
        // Single-valued kinds are unwrapped: ["A"] becomes "A", and an empty array becomes null.
        // Other kinds stay arrays, even with one element.
        if (output.kind == Kind::Text || output.kind == Kind::Record)
            out = out.empty() ? Json() : Json(out[0]);
        answer.out[output.name] = std::move(out);
    }
    return answer;
}

std::string QueryUsage(const cadxmlcfg::QueryDescription& query) {
    std::string text = query.name;
    for (const cadxmlcfg::QueryArgument& argument : query.arguments)
        text += " " + Placeholder(argument.name);
    return text;
}

}  // namespace cadcfg
