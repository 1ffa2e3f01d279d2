#include <cadxmlcfg/core/Description.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <cadxmlcfg/core/ReadListener.h>

#include "core/Descriptions.h"
#include "foundation/AsciiCase.h"

namespace cadxmlcfg {

namespace {

std::string Trimmed(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::string();
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// A whole number written as one: a sign, then digits, nothing else (within the range of long).
bool WholeNumber(const std::string& text, long& value) {
    std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i == text.size() || text.size() > 18) return false;
    for (std::size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

}  // namespace

const std::vector<const FileDescription*>& Descriptions() {
    static const std::vector<const FileDescription*> files{
        &describe::Layers(),        &describe::Entities(), &describe::EntityAttrs(),
        &describe::LayerEntities(), &describe::Subjects(), &describe::Commands(),
        &describe::Checks(),        &describe::Logic(),    &describe::GisLayers(),
        &describe::GisAttrs(),      &describe::CadToGis()};
    return files;
}

const FileDescription* FindDescription(const char* name) {
    if (!name) return nullptr;
    for (const FileDescription* f : Descriptions())
        if (EqualNoCase(f->name, name) || EqualNoCase(f->fileName, name)) return f;
    return nullptr;
}

namespace {

const LevelDescription* LevelWithin(const LevelDescription* level, const std::type_info& type) {
    if (!level) return nullptr;
    if (level->recordClass && *level->recordClass == type) return level;
    if (const LevelDescription* nested = LevelWithin(level->nested, type)) return nested;
    return LevelWithin(level->nestedWhenSwitched, type);
}

}  // namespace

const LevelDescription* LevelOf(const std::type_info& recordClass) {
    for (const FileDescription* f : Descriptions())
        if (const LevelDescription* level = LevelWithin(f->record, recordClass)) return level;
    return nullptr;
}

const FieldDescription* LevelDescription::Field(const char* name) const {
    for (const FieldDescription& f : fields)
        if (std::strcmp(f.name, name) == 0) return &f;
    return nullptr;
}

const LookupDescription* FileDescription::Lookup(const char* getter) const {
    for (const LookupDescription& l : lookups)
        if (std::strcmp(l.getter, getter) == 0) return &l;
    return nullptr;
}

const FieldDescription* FileDescription::Field(const char* name) const {
    for (const LevelDescription* level : {record, record->nested, record->nestedWhenSwitched})
        if (const FieldDescription* f = level ? level->Field(name) : nullptr) return f;
    return nullptr;
}

const ValueTerm* ValueDescription::Term(const std::string& text) const {
    const std::string t = Trimmed(text);
    long number = 0, termNumber = 0;
    const bool isNumber = WholeNumber(t, number);
    for (const ValueTerm& term : terms) {
        if (isNumber ? WholeNumber(term.value, termNumber) && termNumber == number
                     : EqualNoCase(term.value, t))
            return &term;
    }
    return nullptr;
}

bool ValueDescription::Knows(const std::string& text) const {
    if (Term(text)) return true;
    long number = 0;
    return min <= max && WholeNumber(Trimmed(text), number) && number >= min && number <= max;
}

std::string ValueDescription::Meaning(const std::string& text) const {
    if (const ValueTerm* term = Term(text)) return term->meaning;
    if (!Knows(text)) return otherwise ? otherwise : "";
    std::string m = rangeMeaning ? rangeMeaning : "{}";
    const std::size_t at = m.find("{}");
    if (at != std::string::npos) m.replace(at, 2, Trimmed(text));
    return m;
}

const char* Words(Form form) {
    switch (form) {
        case Form::Attribute:
            return "attribute (its name in any letter case)";
        case Form::ChildElement:
            return "child element";
        case Form::BySwitch:
            return "by the switch: attribute (its name in any letter case) when IsAttr is on, else "
                   "child element";
    }
    return "";
}

const char* Words(Conversion conversion) {
    switch (conversion) {
        case Conversion::Text:
            return "text";
        case Conversion::Integer:
            return "integer";
        case Conversion::Double:
            return "decimal number";
        case Conversion::Flag:
            return "flag (true or 1)";
        case Conversion::BarList:
            return "list separated by \"|\"";
    }
    return "";
}

std::string FieldValue::Spelled() const {
    switch (conversion) {
        case Conversion::Text:
            return text ? text->str() : std::string();
        case Conversion::Integer:
        case Conversion::Flag:
            return std::to_string(number);
        case Conversion::Double: {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.17g", real);
            return buffer;
        }
        case Conversion::BarList: {
            std::string out;
            if (list)
                for (std::size_t i = 0; i < list->size(); ++i) {
                    if (i) out += '|';
                    out += (*list)[i].str();
                }
            return out;
        }
    }
    return std::string();
}

ReadListener::~ReadListener() = default;
void ReadListener::Root(const std::string&, bool, long) {}
void ReadListener::RootAttribute(const std::string&, const CComString&, long, long) {}
void ReadListener::Record(const LevelDescription&, std::size_t, bool, long) {}
void ReadListener::RecordElement(const LevelDescription&, const std::string&, long, long) {}
void ReadListener::Key(const LevelDescription&, const FieldDescription&, Form, const CComString&,
                       long, long) {}
void ReadListener::Missing(const LevelDescription&, const FieldDescription&, long) {}
void ReadListener::Repeated(const LevelDescription&, const FieldDescription&, long, long) {}
void ReadListener::Unnamed(const LevelDescription&, Form, const std::string&, long, long) {}
void ReadListener::OtherForm(const LevelDescription&, const FieldDescription&, Form, long, long) {}
void ReadListener::Refused(LoadFailure, const std::string&, long, long) {}

}  // namespace cadxmlcfg
