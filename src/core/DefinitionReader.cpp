#include "core/DefinitionReader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/AsciiCase.h"
#include "foundation/XmlStream.h"

namespace cadxmlcfg {
namespace core {

namespace {

// The name of an element or attribute as written, prefix included.
const char* QualifiedName(const char* prefix, const char* local, std::string& buffer) {
    if (!prefix) return local;
    buffer.assign(prefix).append(1, ':').append(local);
    return buffer.c_str();
}

// A record being read: its level, where it is, and which of its fields were read so far.
struct Open {
    const LevelDescription* level;
    void* record;
    std::uint64_t read = 0;  // one bit a field
    long line;
};

// An element whose text a field takes, with its descendants' text: open until its end tag.
struct Capture {
    int depth;
    std::size_t open;  // the record in the stack of open records
    const char* key;
    std::string text;
    long line;
    long column;
};

class Reader : public xml::Events {
  public:
    Reader(const FileDescription& file, RecordSink sink, ReadListener* listener)
        : m_file(file), m_sink(sink), m_listener(listener) {}

    LoadFailure failure = LoadFailure::None;
    std::string message;
    std::string root;

    bool Start(const char* prefix, const char* local, const xml::Attribute* attributes, int count,
               long line, long column) override {
        ++m_depth;
        m_role.push_back(Role::Other);
        const char* name = QualifiedName(prefix, local, m_name);
        if (m_depth == 1) return Root(name, attributes, count, line, column);
        const Role parent = m_role[m_role.size() - 2];
        if (m_depth == 2) {
            OpenRecord(*m_file.record, m_sink.append(m_sink.records), m_records++, false, name,
                       attributes, count, line, column);
            return true;
        }
        if (parent == Role::Record || parent == Role::Nested) {
            Open& owner = m_open.back();
            const bool claimed = ChildOf(m_open.size() - 1, name, line, column);
            const LevelDescription& level = *owner.level;
            if (parent == Role::Record && level.nesting == LevelDescription::Nesting::Children) {
                OpenNested(name, attributes, count, line, column);
            } else if (parent == Role::Record &&
                       level.nesting == LevelDescription::Nesting::Container && !m_container &&
                       std::strcmp(name, level.container) == 0) {
                m_container = true;
                m_role.back() = Role::Container;
            } else if (!claimed) {
                Unclaimed(level, name, line, column);
            }
        } else if (parent == Role::Container) {
            OpenNested(name, attributes, count, line, column);
        }
        return true;
    }

    void End() override {
        for (std::size_t i = m_captures.size(); i-- > 0;) {
            if (m_captures[i].depth != m_depth) continue;
            Close(m_captures[i]);
            m_captures.erase(m_captures.begin() + static_cast<std::ptrdiff_t>(i));
        }
        const Role role = m_role.back();
        if (role == Role::Record || role == Role::Nested) CloseRecord();
        m_role.pop_back();
        --m_depth;
    }

    void Text(const char* text, int length) override {
        for (Capture& c : m_captures) c.text.append(text, static_cast<std::size_t>(length));
    }

  private:
    enum class Role { Other, Root, Record, Nested, Container };

    bool Root(const char* qualified, const xml::Attribute* attributes, int count, long line,
              long column) {
        const std::string name = qualified;  // m_name is reused for the attributes' names
        m_role.back() = Role::Root;
        if (name != m_file.root) {
            failure = LoadFailure::WrongRoot;
            root = name;
            message =
                std::string("the document element is <") + name + ">, not <" + m_file.root + ">";
            return false;
        }
        for (int i = 0; i < count; ++i) {
            const char* attr = QualifiedName(attributes[i].prefix, attributes[i].local, m_name);
            if (EqualNoCase(attr, "IsAttr")) {
                m_switch =
                    CComString(std::string(attributes[i].value, attributes[i].valueEnd)).GetBool();
                break;
            }
        }
        m_nested = m_file.record->nested;
        if (m_switch && m_file.switchKind == FileDescription::Switch::Layout)
            m_nested = m_file.record->nestedWhenSwitched;
        if (m_listener) {
            m_listener->Root(name, m_switch, line);
            for (int i = 0; i < count; ++i)
                m_listener->RootAttribute(
                    QualifiedName(attributes[i].prefix, attributes[i].local, m_name),
                    CComString(std::string(attributes[i].value, attributes[i].valueEnd)), line,
                    column);
        }
        return true;
    }

    Form FormOf(const FieldDescription& f) const {
        if (f.form != Form::BySwitch) return f.form;
        return m_switch ? Form::Attribute : Form::ChildElement;
    }

    void OpenNested(const char* element, const xml::Attribute* attributes, int count, long line,
                    long column) {
        Open& owner = m_open.back();
        m_role.back() = Role::Nested;
        OpenRecord(*m_nested, owner.level->nestedAppend(owner.record), m_nestedCount++, true,
                   element, attributes, count, line, column);
    }

    void OpenRecord(const LevelDescription& level, void* record, std::size_t index, bool nested,
                    const char* element, const xml::Attribute* attributes, int count, long line,
                    long column) {
        if (!nested) {
            m_role.back() = Role::Record;
            m_container = false;
            m_nestedCount = 0;
        }
        m_open.push_back(Open{&level, record, 0, line});
        Open& open = m_open.back();
        if (m_listener) {
            m_listener->Record(level, index, nested, line);
            m_listener->RecordElement(level, element, line, column);
        }
        for (int i = 0; i < count; ++i) {
            const char* name = QualifiedName(attributes[i].prefix, attributes[i].local, m_name);
            // Each finding about an attribute is at its own line; the column only where that is
            // the line the tag ends on, the one column known.
            const long at = attributes[i].line;
            const long atColumn = at == line ? column : 0;
            bool named = false;
            const CComString* text = nullptr;
            CComString value;
            for (std::size_t k = 0; k < level.fields.size(); ++k) {
                const FieldDescription& f = level.fields[k];
                if (!EqualNoCase(f.key, name)) continue;
                named = true;
                if (FormOf(f) != Form::Attribute) {
                    if (m_listener) m_listener->OtherForm(level, f, Form::Attribute, at, atColumn);
                    continue;
                }
                const std::uint64_t bit = std::uint64_t{1} << k;
                if (open.read & bit) {  // the first attribute of that name answers
                    if (m_listener) m_listener->Repeated(level, f, at, atColumn);
                    continue;
                }
                if (!text) {
                    value = CComString(std::string(attributes[i].value, attributes[i].valueEnd));
                    text = &value;
                }
                open.read |= bit;
                f.assign(record, *text);
                if (m_listener) m_listener->Key(level, f, Form::Attribute, *text, at, atColumn);
            }
            if (!named && m_listener)
                m_listener->Unnamed(level, Form::Attribute, name, at, atColumn);
        }
    }

    // A child element of an open record: the text of the fields it holds. True when a key of
    // the record's level names it.
    bool ChildOf(std::size_t open, const char* name, long line, long column) {
        Open& owner = m_open[open];
        const LevelDescription& level = *owner.level;
        bool named = false;
        bool capturing = false;
        for (std::size_t k = 0; k < level.fields.size(); ++k) {
            const FieldDescription& f = level.fields[k];
            if (FormOf(f) != Form::ChildElement || std::strcmp(f.key, name) != 0) continue;
            named = true;
            if (owner.read & (std::uint64_t{1} << k)) {
                if (m_listener) m_listener->Repeated(level, f, line, column);
                break;
            }
            if (!capturing) {
                m_captures.push_back(Capture{m_depth, open, f.key, std::string(), line, column});
                capturing = true;
            }
        }
        return named;
    }

    void Unclaimed(const LevelDescription& level, const char* name, long line, long column) {
        if (!m_listener) return;
        for (const FieldDescription& f : level.fields) {
            if (EqualNoCase(f.key, name)) {
                m_listener->OtherForm(level, f, Form::ChildElement, line, column);
                return;
            }
        }
        m_listener->Unnamed(level, Form::ChildElement, name, line, column);
    }

    void Close(Capture& c) {
        Open& owner = m_open[c.open];
        const LevelDescription& level = *owner.level;
        const CComString text(std::move(c.text));
        for (std::size_t k = 0; k < level.fields.size(); ++k) {
            const FieldDescription& f = level.fields[k];
            if (FormOf(f) != Form::ChildElement || std::strcmp(f.key, c.key) != 0) continue;
            owner.read |= std::uint64_t{1} << k;
            f.assign(owner.record, text);
            if (m_listener) m_listener->Key(level, f, Form::ChildElement, text, c.line, c.column);
        }
    }

    void CloseRecord() {
        const Open& open = m_open.back();
        const LevelDescription& level = *open.level;
        for (std::size_t k = 0; k < level.fields.size(); ++k) {
            if (open.read & (std::uint64_t{1} << k)) continue;
            const FieldDescription& f = level.fields[k];
            // A record starts with empty texts and lists; a number or flag takes its default's
            // conversion, which may differ from the record's initial value.
            const bool empty = !*f.defaultText;
            if (!empty || (f.conversion != Conversion::Text && f.conversion != Conversion::BarList))
                f.assign(open.record, CComString(f.defaultText));
            if (m_listener) m_listener->Missing(level, f, open.line);
        }
        m_open.pop_back();
    }

    const FileDescription& m_file;
    RecordSink m_sink;
    ReadListener* m_listener;
    const LevelDescription* m_nested = nullptr;
    bool m_switch = false;
    int m_depth = 0;
    std::vector<Role> m_role;
    std::vector<Open> m_open;
    std::vector<Capture> m_captures;
    std::size_t m_records = 0;
    std::size_t m_nestedCount = 0;
    bool m_container = false;
    std::string m_name;
};

LoadFailure FailureOf(xml::Refusal refusal) {
    switch (refusal) {
        case xml::Refusal::None:
            return LoadFailure::None;
        case xml::Refusal::Missing:
            return LoadFailure::Missing;
        case xml::Refusal::NotRegular:
            return LoadFailure::NotRegularFile;
        case xml::Refusal::Unreadable:
            return LoadFailure::Unreadable;
        case xml::Refusal::NotWellFormed:
            return LoadFailure::NotWellFormed;
        case xml::Refusal::OverLimit:
            return LoadFailure::OverLimit;
        case xml::Refusal::Stopped:
            return LoadFailure::WrongRoot;
    }
    return LoadFailure::NotWellFormed;
}

}  // namespace

namespace {

// Reads through reader what stream streams into it; the outcome as ReadDefinition gives it.
template <class Streaming>
bool Read(const FileDescription& file, RecordSink sink, ReadListener* listener, ReadOutcome& result,
          Streaming stream) {
    Reader reader(file, sink, listener);
    const xml::Outcome outcome = stream(reader);
    result.failure = FailureOf(outcome.refusal);
    result.message = outcome.reason;
    result.line = outcome.line;
    result.column = outcome.column;
    if (outcome.refusal == xml::Refusal::Stopped) {
        result.failure = reader.failure;
        result.message = reader.message;
        result.root = reader.root;
    }
    if (result.failure == LoadFailure::None) return true;
    if (listener) listener->Refused(result.failure, result.message, result.line, result.column);
    return false;
}

}  // namespace

bool ReadDefinition(const FileDescription& file, const CComString& path, RecordSink sink,
                    ReadListener* listener, ReadOutcome& result) {
    return Read(file, sink, listener, result,
                [&](Reader& reader) { return xml::Stream(path, reader, nullptr); });
}

bool ReadDefinition(const FileDescription& file, std::string_view bytes, const CComString& name,
                    RecordSink sink, ReadListener* listener, ReadOutcome& result) {
    return Read(file, sink, listener, result, [&](Reader& reader) {
        return xml::Stream(bytes.data(), bytes.size(), name, reader, nullptr);
    });
}

}  // namespace core
}  // namespace cadxmlcfg
