#include <cadxmlcfg/tools/NewStandard.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <cadxmlcfg/tools/Inspect.h>
#include <cadxmlcfg/tools/Wrap.h>
#include "tools/checker/FieldValues.h"
#include "tools/inspect/Naming.h"
#include "tools/text/XmlText.h"

namespace cadxmlcfg::tools {

namespace {

using cadxmlcfg::Conversion;
using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::Form;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LinkDescription;
using Nesting = LevelDescription::Nesting;
using Switch = FileDescription::Switch;

constexpr std::size_t kRecords = 2;
constexpr std::size_t kNestedAtMost = 2;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Links lead from file to file; a chain longer than the files are many is a cycle.
constexpr int kDeepest = 16;

// The layout of the nested records with the switch absent (off).
const LevelDescription* NestedLevel(const FileDescription& file) {
    return file.record->nesting == Nesting::None ? nullptr : file.record->nested;
}

// The form a key is written in with the switch off.
Form Written(Form form) { return form == Form::BySwitch ? Form::ChildElement : form; }

// How many nested records each example record has: two, but one when a nested record names a
// record of another file (each example names the example of its own number, so a second would
// repeat the first), and no more than the nested records it names have.
std::size_t NestedCount(const FileDescription& file, int depth = 0) {
    if (!NestedLevel(file)) return 0;
    std::size_t count = kNestedAtMost;
    for (const LinkDescription& link : file.links) {
        if (!link.nested) continue;
        const FileDescription* target = cadxmlcfg::FindDescription(link.target);
        if (!target) continue;
        if (!link.targetNested)
            count = 1;
        else if (depth < kDeepest)
            count = std::min(count, std::max<std::size_t>(1, NestedCount(*target, depth + 1)));
    }
    return count;
}

// "ID" of an attribute set gives "ATTRIBUTE-SET-ID"; a key of several words speaks for itself
// ("LayerID" gives "LAYER-ID").
std::string Word(const LevelDescription& level, const FieldDescription& field) {
    const std::string key = Placeholder(field.key);
    if (key.find('-') != std::string::npos) return key;
    std::string noun;
    for (const char* p = level.noun; *p; ++p)
        noun += *p == ' ' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return noun + "-" + key;
}

// The text of a field in example record i (nested record j of it, unless kNone).
std::string Value(const FileDescription& file, const LevelDescription& level,
                  const FieldDescription& field, std::size_t i, std::size_t j, int depth = 0) {
    const bool nested = j != kNone;
    for (const LinkDescription& link : file.links) {
        if (link.nested != nested || std::strcmp(link.field, field.name) != 0) continue;
        const FileDescription* target = cadxmlcfg::FindDescription(link.target);
        const LevelDescription* to = !target             ? nullptr
                                     : link.targetNested ? NestedLevel(*target)
                                                         : target->record;
        const FieldDescription* named = to ? to->Field(link.targetField) : nullptr;
        if (!named || depth >= kDeepest) continue;
        return Value(*target, *to, *named, i, link.targetNested ? (nested ? j : 0) : kNone,
                     depth + 1);
    }
    const std::size_t n = (nested ? j : i) + 1;
    if (field.values) {
        // Values the tools know, one of each meaning, other than those that stand for
        // another's (ByLayer).
        std::vector<const char*> known, meanings;
        for (const cadxmlcfg::ValueTerm& t : field.values->terms) {
            if (t.follows != cadxmlcfg::ValueTerm::Follows::Nothing ||
                std::any_of(meanings.begin(), meanings.end(),
                            [&](const char* m) { return std::strcmp(m, t.meaning) == 0; }))
                continue;
            known.push_back(t.value);
            meanings.push_back(t.meaning);
        }
        if (!known.empty()) {
            const std::size_t at = nested ? j : i;
            if (field.conversion != Conversion::BarList) return known[at % known.size()];
            return std::string(known[2 * at % known.size()]) + "|" +
                   known[(2 * at + 1) % known.size()];
        }
    }
    const std::string number =
        std::to_string(i + 1) + (nested ? "-" + std::to_string(j + 1) : std::string());
    switch (field.conversion) {
        case Conversion::Text:
            return Word(level, field) + "-" + number;
        case Conversion::Integer:
            return std::to_string(n);
        case Conversion::Double:
            return std::to_string(n) + ".5";
        case Conversion::Flag:
            return n == 1 ? "true" : "false";
        case Conversion::BarList:
            return Word(level, field) + "-" + number + "A|" + Word(level, field) + "-" + number +
                   "B";
    }
    return std::string();
}

constexpr std::size_t kWidth = 100;

// A comment at indent, wrapped within the width. A comment may not hold "--".
std::string Comment(std::string text, std::size_t indent) {
    for (std::size_t at; (at = text.find("--")) != std::string::npos;) text.replace(at, 2, "- -");
    return WrapHanging(std::string(indent, ' ') + "<!-- " + text + " -->", kWidth, indent + 5) +
           "\n";
}

// As the reader compares attribute names: ASCII letter case ignored.
bool SameAttribute(const char* a, const char* b) { return CComString(a).CompareNoCase(b) == 0; }

std::size_t IndexOf(const LevelDescription& level, const char* name) {
    const FieldDescription* f = level.Field(name);
    return f ? static_cast<std::size_t>(f - level.fields.data()) : kNone;
}

// An example value of a GIS field of that kind, and a domain that holds it.
std::pair<std::string, std::string> Example(ValueKind kind, const std::string& text) {
    switch (kind) {
        case ValueKind::Text:
            break;
        case ValueKind::Date:
            return {"2024-01-01", "2024-01-01|2024-12-31"};
        case ValueKind::DateTime:
            return {"2024-01-01 08:00", "2024-01-01 08:00|2024-01-01 18:00"};
        case ValueKind::Boolean:
            return {"true", "true|false"};
        default:
            return {"1", "1|100"};
    }
    return {text, text + "|" + text + "-OTHER"};
}

// The examples' values made to obey the rules the descriptions give their fields together.
void Obey(const LevelDescription& level, const LevelDescription* owner, std::size_t j,
          std::vector<std::string>& values) {
    using Kind = cadxmlcfg::RecordRuleDescription::Kind;
    for (const cadxmlcfg::RecordRuleDescription& rule : level.rules) {
        std::vector<std::size_t> at;
        for (const char* name : rule.fields) at.push_back(IndexOf(level, name));
        if (std::find(at.begin(), at.end(), kNone) != at.end()) continue;
        if (rule.kind == Kind::DefaultFits) {
            const auto example = Example(KindOfType(values[at[1]]), values[at[0]]);
            values[at[0]] = example.first;
            values[at[3]] = example.second;
            const std::size_t length = Characters(example.first);
            if (std::strtoul(values[at[2]].c_str(), nullptr, 10) < length)
                values[at[2]] = std::to_string(length);
        } else if (rule.kind == Kind::Extent) {
            for (std::size_t axis = 0; axis < 2; ++axis)
                values[at[axis + 2]] =
                    std::to_string(std::strtol(values[at[axis]].c_str(), nullptr, 10) + 1000) +
                    ".5";
        }
    }
    // One nested record of each marked: the first.
    if (!owner) return;
    for (const cadxmlcfg::RecordRuleDescription& rule : owner->rules) {
        const std::size_t at = rule.fields.empty() ? kNone : IndexOf(level, rule.fields[0]);
        if (rule.kind == Kind::AtMostOne && at != kNone) values[at] = j == 0 ? "1" : "0";
    }
}

void WriteRecord(std::string& out, const FileDescription& file, const LevelDescription& level,
                 std::size_t i, std::size_t j, int indent) {
    const std::string pad(static_cast<std::size_t>(indent), ' ');
    const std::string element = ElementName(level);
    out += pad + "<" + element;
    std::vector<std::string> values;
    for (const FieldDescription& f : level.fields) values.push_back(Value(file, level, f, i, j));
    Obey(level, j == kNone ? nullptr : file.record, j, values);
    // Each key once: fields that share a key take the first one's text.
    std::vector<const char*> attributes, children;
    std::string inner;
    for (const FieldDescription& f : level.fields) {
        const Form form = Written(f.form);
        std::vector<const char*>& seen = form == Form::Attribute ? attributes : children;
        const bool again = std::any_of(seen.begin(), seen.end(), [&](const char* k) {
            return form == Form::Attribute ? SameAttribute(k, f.key) : std::strcmp(k, f.key) == 0;
        });
        if (again) continue;
        seen.push_back(f.key);
        const std::string value = XmlEscaped(
            values[static_cast<std::size_t>(&f - level.fields.data())], form == Form::Attribute);
        if (form == Form::Attribute)
            out += std::string(" ") + f.key + "=\"" + value + "\"";
        else
            inner += pad + "  <" + f.key + ">" + value + "</" + f.key + ">\n";
    }
    const LevelDescription* nested = j == kNone ? NestedLevel(file) : nullptr;
    if (nested) {
        const std::size_t count = NestedCount(file);
        int depth = indent + 2;
        if (level.nesting == Nesting::Container) {
            inner += pad + "  <" + level.container + ">\n";
            depth += 2;
        }
        for (std::size_t k = 0; k < count; ++k) WriteRecord(inner, file, *nested, i, k, depth);
        if (level.nesting == Nesting::Container)
            inner += pad + "  </" + std::string(level.container) + ">\n";
    }
    if (inner.empty()) {
        out += "/>\n";
        return;
    }
    out += ">\n" + inner + pad + "</" + element + ">\n";
}

// What the file holds, and where to read the rest.
std::string Explanation(const FileDescription& file) {
    const LevelDescription* nested = NestedLevel(file);
    std::string first = std::string(file.fileName) + ": the " + Plural(file.record->noun) + " (" +
                        file.className + "), ";
    first += nested ? "each with its " + Plural(nested->noun) : std::string("one element each");
    first += ".";
    std::string second = "`cadcfg describe " + std::string(file.name) + "` tells every key";
    if (file.switchKind == Switch::Form)
        second += "; IsAttr=\"true\" reads those marked \"by the switch\" as attributes";
    else if (file.switchKind == Switch::Layout && file.record->nestedWhenSwitched)
        second += "; IsAttr=\"true\" selects the other layout of the " +
                  Plural(file.record->nestedWhenSwitched->noun);
    return Comment(first + " " + second + ".", 0);
}

}  // namespace

std::vector<SkeletonFile> Skeleton() {
    std::vector<SkeletonFile> files;
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + Explanation(*file) +
                           "<" + file->root + ">\n";
        text += Comment(
            {"Examples, to be replaced by the standard's own " + Plural(file->record->noun) +
             (file->links.empty() ? std::string(".")
                                  : "; what they name is the example of the same "
                                    "number in the file they link to.")},
            2);
        for (std::size_t i = 0; i < kRecords; ++i)
            WriteRecord(text, *file, *file->record, i, kNone, 2);
        text += "</" + std::string(file->root) + ">\n";
        files.push_back({file, std::move(text)});
    }
    return files;
}

}  // namespace cadxmlcfg::tools
