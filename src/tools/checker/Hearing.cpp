#include <cstring>

#include "tools/checker/Internal.h"

namespace cadxmlcfg::tools {
namespace detail {

using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::Form;
using cadxmlcfg::LevelDescription;

const HeardKey& HeardRecord::Key(const FieldDescription& field) const {
    static const HeardKey none;
    const std::size_t i = static_cast<std::size_t>(&field - level->fields.data());
    return i < keys.size() ? keys[i] : none;
}

void Hearing::Root(const std::string& name, bool switchOn, long line) {
    m_heard.root = true;
    m_heard.rootName = name;
    m_heard.switchOn = switchOn;
    m_heard.rootLine = line;
}

void Hearing::RootAttribute(const std::string& name, const CComString& value, long, long) {
    m_heard.rootAttributes.push_back({name, value.str()});
}

void Hearing::Record(const LevelDescription& level, std::size_t, bool nested, long line) {
    HeardRecord r{&level, line, std::string(), std::vector<HeardKey>(level.fields.size()), {}, {}};
    if (nested && !m_heard.records.empty())
        m_heard.records.back().nested.push_back(std::move(r));
    else
        m_heard.records.push_back(std::move(r));
}

void Hearing::RecordElement(const LevelDescription& level, const std::string& name, long, long) {
    if (HeardRecord* r = Open(level)) r->element = name;
}

// The open record of that level: the file's last record, or its last nested record. A record's
// keys are heard at the end of their elements, so after those of its nested records.
HeardRecord* Hearing::Open(const LevelDescription& level) {
    if (m_heard.records.empty()) return nullptr;
    HeardRecord& last = m_heard.records.back();
    if (!last.nested.empty() && last.nested.back().level == &level) return &last.nested.back();
    return last.level == &level ? &last : nullptr;
}

void Hearing::Key(const LevelDescription& level, const FieldDescription& field, Form form,
                  const CComString& text, long line, long) {
    HeardRecord* r = Open(level);
    if (!r) return;
    const std::size_t i = static_cast<std::size_t>(&field - level.fields.data());
    if (i < r->keys.size()) r->keys[i] = HeardKey{true, text.str(), line, form};
}

void Hearing::Repeated(const LevelDescription& level, const FieldDescription& field, long line,
                       long) {
    if (HeardRecord* r = Open(level))
        r->passed.push_back({Passed::What::Repeated, &field, field.form, std::string(), line});
}

void Hearing::Unnamed(const LevelDescription& level, Form form, const std::string& name, long line,
                      long) {
    if (HeardRecord* r = Open(level))
        r->passed.push_back({Passed::What::Unnamed, nullptr, form, name, line});
}

void Hearing::OtherForm(const LevelDescription& level, const FieldDescription& field, Form found,
                        long line, long) {
    if (HeardRecord* r = Open(level))
        r->passed.push_back({Passed::What::OtherForm, &field, found, std::string(), line});
}

std::string Record::Text(const char* field) const {
    const FieldDescription* f = level->Field(field);
    const CComString* text = f && f->text ? f->text(data) : nullptr;
    return text ? text->str() : std::string();
}

const char* Record::KeyOf(const char* field) const {
    const FieldDescription* f = level->Field(field);
    return f ? f->key : field;
}

std::shared_ptr<const Fix> ValueFix(const HeardKey& key, const char* name, std::string to) {
    if (!key.present || key.line <= 0) return nullptr;
    Fix fix;
    fix.kind = Fix::Kind::ReplaceValue;
    fix.line = key.line;
    fix.attribute = key.form == Form::Attribute;
    fix.key = name;
    fix.text = key.text;
    fix.to = std::move(to);
    return std::make_shared<const Fix>(std::move(fix));
}

std::shared_ptr<const Fix> Record::ValueFix(const char* field, std::string to) const {
    const FieldDescription* f = level->Field(field);
    if (!heard || !f) return nullptr;
    return detail::ValueFix(heard->Key(*f), f->key, std::move(to));
}

long Record::LineOf(const char* field) const {
    const FieldDescription* f = level->Field(field);
    if (heard && f) {
        const HeardKey& key = heard->Key(*f);
        if (key.present && key.line) return key.line;
    }
    return Line();
}

bool IsIdentifier(const FileDescription& file, bool nested, const char* field) {
    for (const cadxmlcfg::IdentifierDescription& id : file.identifiers)
        if (id.nested == nested && std::strcmp(id.field, field) == 0) return true;
    return false;
}

bool IsCompared(const FileDescription& file, bool nested, const char* field) {
    if (IsIdentifier(file, nested, field)) return true;
    for (const cadxmlcfg::LookupDescription& l : file.lookups)
        if (l.nested == nested && std::strcmp(l.field, field) == 0) return true;
    for (const cadxmlcfg::LinkDescription& l : file.links)
        if (l.nested == nested && std::strcmp(l.field, field) == 0) return true;
    for (const FileDescription* other : cadxmlcfg::Descriptions()) {
        for (const cadxmlcfg::LinkDescription& l : other->links) {
            if (std::strcmp(l.target, file.name) == 0 && l.targetNested == nested &&
                std::strcmp(l.targetField, field) == 0)
                return true;
        }
    }
    return false;
}

}  // namespace detail
}  // namespace cadxmlcfg::tools
