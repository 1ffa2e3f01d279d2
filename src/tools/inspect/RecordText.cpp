#include "tools/inspect/RecordText.h"

namespace cadxmlcfg::tools {

namespace {

bool NeedsQuotes(const std::string& text) {
    if (text.empty()) return true;
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
    if (blank(text.front()) || blank(text.back())) return true;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

std::string Scalar(const Json& value) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        return NeedsQuotes(text) ? Serialize(value, -1) : text;
    }
    return Serialize(value, -1);
}

bool IsRecordList(const Json& value) {
    return value.is_array() && !value.empty() && value.front().is_object();
}

void Append(std::string& out, const Json& value, const std::string& indent);

void AppendField(std::string& out, const std::string& key, const Json& value,
                 const std::string& indent) {
    out += indent + key + ":";
    if (IsRecordList(value) || value.is_object()) {
        out += "\n";
        Append(out, value, indent + "  ");
    } else if (value.is_array()) {
        out += " [";
        for (std::size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + Scalar(value[i]);
        out += "]\n";
    } else {
        out += " " + Scalar(value) + "\n";
    }
}

void Append(std::string& out, const Json& value, const std::string& indent) {
    if (value.is_object()) {
        for (const auto& [key, field] : value.items()) AppendField(out, key, field, indent);
    } else if (IsRecordList(value)) {
        // The first field of an item goes on its "- " line, the others below it.
        for (const Json& item : value) {
            std::string body;
            Append(body, item, indent + "  ");
            out += indent + "- " + (body.empty() ? "{}\n" : body.substr(indent.size() + 2));
        }
    } else if (value.is_array()) {
        for (const Json& item : value) out += indent + Scalar(item) + "\n";
    } else {
        out += indent + Scalar(value) + "\n";
    }
}

}  // namespace

std::string Serialize(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string ToText(const Json& value) {
    std::string out;
    Append(out, value, "");
    return out;
}

}  // namespace cadxmlcfg::tools
