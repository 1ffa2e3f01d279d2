#include "tools/inspect/RecordJson.h"

#include <cstring>

namespace cadxmlcfg::tools {

using cadxmlcfg::Conversion;
using cadxmlcfg::FieldValue;
using cadxmlcfg::LevelDescription;

namespace {

// A record of this level is a text itself (a member of a list of texts).
bool IsTextLevel(const LevelDescription& level) {
    return level.fields.size() == 1 && std::strcmp(level.type, "CComString") == 0;
}

const LevelDescription* FirstLayout(const LevelDescription& level) {
    return level.nested ? level.nested : level.nestedWhenSwitched;
}

}  // namespace

Json ToJson(const FieldValue& value) {
    switch (value.conversion) {
        case Conversion::Text:
            return value.text ? value.text->str() : std::string();
        case Conversion::Integer:
        case Conversion::Flag:
            return value.number;
        case Conversion::Double:
            return value.real;
        case Conversion::BarList: {
            Json array = Json::array();
            if (value.list)
                for (const CComString& text : *value.list) array.push_back(text.str());
            return array;
        }
    }
    return Json();
}

Json RecordJson(const LevelDescription& level, const void* record, const LevelDescription* nested) {
    if (IsTextLevel(level)) return ToJson(level.fields.front().value(record));
    Json object = Json::object();
    for (const cadxmlcfg::FieldDescription& field : level.fields)
        object[field.name] = ToJson(field.value(record));
    if (level.nestedCount && level.nestedAt && nested) {
        Json items = Json::array();
        const std::size_t count = level.nestedCount(record);
        for (std::size_t i = 0; i < count; ++i)
            items.push_back(RecordJson(*nested, level.nestedAt(record, i), FirstLayout(*nested)));
        object[level.nestedField ? level.nestedField : "nested"] = std::move(items);
    }
    return object;
}

Json RecordJson(const LevelDescription& level, const void* record) {
    return RecordJson(level, record, FirstLayout(level));
}

}  // namespace cadxmlcfg::tools
