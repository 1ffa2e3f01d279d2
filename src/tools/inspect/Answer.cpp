/*
 * Writes the answer to a query as text or JSON, and spells the query's usage line. The
 * out-parameters are first gathered into one JSON object keyed by name, and both forms are made
 * from it. Text shows the result and that object, while JSON also repeats the query and its
 * arguments.
 */
#include <cadxmlcfg/tools/Inspect.h>

#include "tools/inspect/RecordJson.h"
#include "tools/inspect/RecordText.h"

namespace cadxmlcfg::tools {

namespace {

// The out-parameters by name: texts as strings, lists as arrays, records by their level's
// description.
Json OutputsOf(const cadxmlcfg::QueryDescription& query, const cadxmlcfg::QueryAnswer& asked) {
    Json outputs = Json::object();
    using Kind = cadxmlcfg::QueryOutput::Kind;
    // Descriptions and values are paired by position; an output without a value at its place is
    // left out.
    for (std::size_t i = 0; i < query.outputs.size() && i < asked.outputs.size(); ++i) {
        const cadxmlcfg::QueryOutput& output = query.outputs[i];
        const cadxmlcfg::QueryAnswer::Value& value = asked.outputs[i];
        // A record is an untyped pointer that only its level's description can read; without one
        // it becomes null.
        const cadxmlcfg::LevelDescription* level = output.of.Level();
        Json out = Json::array();
        for (const std::string& text : value.texts) out.push_back(text);
        for (const void* record : value.records)
            out.push_back(level ? RecordJson(*level, record) : Json());
        // Kinds with a single value lose their array: one text gives that text, none gives null.
        if (output.kind == Kind::Text || output.kind == Kind::Record)
            out = out.empty() ? Json() : Json(out[0]);
        outputs[output.name] = std::move(out);
    }
    return outputs;
}

}  // namespace

std::string QueryUsage(const cadxmlcfg::QueryDescription& query) {
    std::string text = query.name;
    for (const cadxmlcfg::QueryArgument& argument : query.arguments)
        text += " " + Placeholder(argument.name);
    return text;
}

std::string FormatAnswer(const cadxmlcfg::QueryDescription& query,
                         const std::vector<std::string>& args, const cadxmlcfg::QueryAnswer& answer,
                         Output output) {
    // Any result but 1 leaves the outputs an empty object, whatever the answer holds.
    const Json outputs = answer.result == 1 ? OutputsOf(query, answer) : Json::object();
    if (output == Output::Text)
        return "result: " + std::to_string(answer.result) + "\n" + ToText(outputs);
    Json arguments = Json::object();
    for (std::size_t i = 0; i < query.arguments.size() && i < args.size(); ++i)
        arguments[query.arguments[i].name] = args[i];
    return Serialize(Json::object({{"query", query.name},
                                   {"arguments", arguments},
                                   {"result", answer.result},
                                   {"out", outputs}})) +
           "\n";
}

}  // namespace cadxmlcfg::tools
