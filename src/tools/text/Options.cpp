#include <cadxmlcfg/tools/Options.h>

namespace cadxmlcfg::tools {

namespace {
// A mention: kOpen, the option's number as one character, the value, kClose. Neither character
// is in the paths and names that a mention's value holds.
constexpr char kOpen = '\x1e';
constexpr char kClose = '\x1f';
constexpr Option kLast = Option::Encoding;
}  // namespace

std::string Mention(Option option, const std::string& value) {
    return std::string(1, kOpen) + static_cast<char>('0' + static_cast<int>(option)) + value +
           kClose;
}

std::string OptionField(Option option, const std::string& value) {
    static const char* const kFields[] = {"output", "format", "srs", "overwrite", "encoding"};
    const std::string field = kFields[static_cast<int>(option)];
    return value.empty() ? field : field + " " + value;
}

std::string Spelled(const std::string& message, const OptionWords& words) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t open; (open = message.find(kOpen, from)) != std::string::npos;) {
        const std::size_t close = message.find(kClose, open);
        const int number = open + 1 < message.size() ? message[open + 1] - '0' : -1;
        if (close == std::string::npos || close < open + 2 || number < 0 ||
            number > static_cast<int>(kLast))
            break;
        out.append(message, from, open - from);
        const Option option = static_cast<Option>(number);
        const std::string value = message.substr(open + 2, close - open - 2);
        out += words ? words(option, value) : OptionField(option, value);
        from = close + 1;
    }
    return out.append(message, from, std::string::npos);
}

}  // namespace cadxmlcfg::tools
