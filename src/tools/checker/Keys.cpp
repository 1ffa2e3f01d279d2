// What the reader misread in each record, judged from what its load heard and from the file's
// description: the reader itself decides what a key is, the checker says why it was not read.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include <cadxmlcfg/foundation/ComString.h>

#include "tools/checker/Internal.h"
#include "tools/text/Ascii.h"

namespace cadxmlcfg::tools {
namespace detail {

namespace {}  // namespace

std::size_t Distance(const std::string& x, const std::string& y) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    // Three rows of the table (the two before and this one), kept from call to call: the
    // checker measures many names against many keys.
    thread_local std::vector<std::size_t> rows;
    const std::size_t width = y.size() + 1;
    rows.assign(3 * width, 0);
    std::size_t* before = rows.data();
    std::size_t* last = before + width;
    std::size_t* row = last + width;
    for (std::size_t j = 0; j < width; ++j) last[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        row[0] = i;
        const char a = fold(x[i - 1]);
        for (std::size_t j = 1; j < width; ++j) {
            const char b = fold(y[j - 1]);
            const std::size_t cost = a == b ? 0 : 1;
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + cost});
            if (i > 1 && j > 1 && a == fold(y[j - 2]) && fold(x[i - 2]) == b)
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        std::swap(before, last);
        std::swap(last, row);
    }
    return last[y.size()];
}

bool Close(const std::string& name, const std::string& key) {
    const std::size_t len = std::min(name.size(), key.size());
    const std::size_t allowed = len >= 8 ? 2 : len >= 4 ? 1 : 0;
    const std::size_t longer = std::max(name.size(), key.size());
    return longer - len <= allowed && Distance(name, key) <= allowed;
}

namespace {

using cadxmlcfg::Conversion;
using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::Form;
using cadxmlcfg::LevelDescription;

// The document element's attribute that switches the form of the keys or the layout.
const char* const kSwitch = "IsAttr";

bool IsBlankAt(const std::string& s, std::size_t i, std::size_t& width) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
        width = 1;
        return true;
    }
    if (s.compare(i, 2, "\xC2\xA0") == 0) {  // no-break space
        width = 2;
        return true;
    }
    if (s.compare(i, 3, "\xE3\x80\x80") == 0) {  // ideographic space
        width = 3;
        return true;
    }
    return false;
}

std::string TrimBlanks(const std::string& s, bool& leading, bool& trailing) {
    std::size_t begin = 0, width = 0;
    while (begin < s.size() && IsBlankAt(s, begin, width)) begin += width;
    std::size_t end = s.size();
    for (;;) {
        bool found = false;
        for (std::size_t w : {1u, 2u, 3u}) {
            if (end >= begin + w && IsBlankAt(s, end - w, width) && width == w) {
                end -= w;
                found = true;
                break;
            }
        }
        if (!found) break;
    }
    leading = begin > 0;
    trailing = end < s.size();
    return s.substr(begin, end - begin);
}

std::string AsciiTrim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r\n\v\f");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t\r\n\v\f") - b + 1);
}

std::string Tag(const std::string& name) { return "<" + name + ">"; }

std::string Listed(const std::vector<std::string>& names, bool attribute) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) list += i + 1 == names.size() ? " and " : ", ";
        list += attribute ? names[i] : Tag(names[i]);
    }
    return list;
}

class KeyChecker {
  public:
    KeyChecker(const CheckedFile& file, Sink& sink)
        : m_file(*file.file), m_path(file.path), m_switchOn(file.heard.switchOn), m_sink(sink) {}

    void Run(const CheckedFile& file) {
        if (m_file.switchKind != FileDescription::Switch::None) CheckSwitch(file.heard);
        CountElements(file.heard);
        for (const HeardRecord& r : file.heard.records) Check(r);
        FinishSwitch(file.heard.rootLine);
    }

  private:
    // A finding that the file-wide switch may explain for all elements at once.
    struct Pending {
        long element, line;
        std::string message;
        const char* noun;
        std::shared_ptr<const Fix> fix;
    };

    bool Nested(const LevelDescription& level) const { return &level != m_file.record; }

    // What a field is to the lookups, worked out once a field.
    struct FieldRole {
        bool identifier, compared;
    };
    const FieldRole& Role(const FieldDescription& f, bool nested) {
        const auto known = m_roles.find(&f);
        if (known != m_roles.end()) return known->second;
        const FieldRole role{IsIdentifier(m_file, nested, f.name),
                             IsCompared(m_file, nested, f.name)};
        return m_roles.emplace(&f, role).first->second;
    }

    Form FormOf(const FieldDescription& f) const {
        if (f.form != Form::BySwitch) return f.form;
        return m_switchOn ? Form::Attribute : Form::ChildElement;
    }

    // The other layout of a nested level of a file whose switch selects the layout.
    const LevelDescription* OtherLayout(const LevelDescription& level) const {
        if (m_file.switchKind != FileDescription::Switch::Layout) return nullptr;
        const LevelDescription& record = *m_file.record;
        if (&level == record.nested) return record.nestedWhenSwitched;
        if (&level == record.nestedWhenSwitched) return record.nested;
        return nullptr;
    }

    // The field of the other layout whose key a name written in the given form stands for.
    const FieldDescription* OtherLayoutKey(const LevelDescription& level, const std::string& name,
                                           Form form) const {
        const LevelDescription* other = OtherLayout(level);
        if (!other) return nullptr;
        for (const FieldDescription& f : other->fields)
            if (f.form == form && SameNoCase(name, f.key)) return &f;
        return nullptr;
    }

    const FieldDescription* FindClose(const LevelDescription& level, const std::string& name,
                                      Form form) const {
        const FieldDescription* best = nullptr;
        std::size_t bestDistance = 0;
        for (const FieldDescription& f : level.fields) {
            if (FormOf(f) != form || !Close(name, f.key)) continue;
            const std::size_t d = Distance(name, f.key);
            if (!best || d < bestDistance) {
                best = &f;
                bestDistance = d;
            }
        }
        return best;
    }

    // The fields of the level that a field of the other layout fills.
    static void Explain(const LevelDescription& level, const char* field,
                        std::set<std::string>& explained) {
        for (const FieldDescription& f : level.fields)
            if (std::strcmp(field, f.name) == 0) explained.insert(f.name);
    }

    // A record element in which the reader found none of the level's keys, in any form.
    static bool HoldsNoKeys(const HeardRecord& r) {
        for (const Passed& p : r.passed)
            if (p.what != Passed::What::Unnamed) return false;
        for (const HeardKey& k : r.keys)
            if (k.present) return false;
        return true;
    }

    // The container of the level written in other letter case, or misspelt.
    static bool ContainerMisspelt(const HeardRecord& r) {
        const LevelDescription& level = *r.level;
        for (const Passed& p : r.passed)
            if (p.what == Passed::What::Unnamed && p.form == Form::ChildElement &&
                p.name != level.container && Close(p.name, level.container))
                return true;
        return false;
    }

    void Check(const HeardRecord& r) {
        const LevelDescription& level = *r.level;
        const bool nested = Nested(level);
        std::set<std::string> explained;  // fields whose absence another finding explains
        std::set<std::string> checked;    // keys whose text was judged
        for (const FieldDescription& f : level.fields) {
            const HeardKey& key = r.Key(f);
            if (key.present && checked.insert(f.key).second) CheckValue(f, key, level, nested);
        }

        std::vector<std::string> otherAttributes, otherChildren;
        long otherChildLine = 0;
        std::set<std::pair<std::string, Form>> otherForms;
        std::set<std::string> repeated;
        for (const Passed& p : r.passed) {
            switch (p.what) {
                case Passed::What::OtherForm: {
                    const FieldDescription& f = *p.field;
                    // One key that fills several fields is one finding.
                    if (!otherForms.insert({f.key, p.form}).second) break;
                    if (p.form == Form::ChildElement && FormOf(f) == Form::ChildElement) {
                        Add("unknown-key", p.line,
                            "a child element " + Tag(f.key) +
                                " in other letter case is not read: child elements are found "
                                "with letter case counting; write it as " +
                                Tag(f.key) + ".",
                            r.Key(f).present ? nullptr : Rename(p.line, false, f.key, f.key));
                        explained.insert(f.name);
                        break;
                    }
                    if (r.Key(f).present) break;  // read in its own form as well
                    if (const FieldDescription* other = OtherLayoutKey(level, f.key, p.form)) {
                        Explain(level, other->name, explained);
                        if (p.form == Form::Attribute) {
                            otherAttributes.push_back(other->key);
                        } else {
                            if (otherChildren.empty()) otherChildLine = p.line;
                            otherChildren.push_back(other->key);
                        }
                        break;
                    }
                    explained.insert(f.name);
                    const bool attribute = p.form == Form::Attribute;
                    AddWrongForm(f.form == Form::BySwitch, r.line, p.line,
                                 attribute ? ChildWanted(f, level) : AttributeWanted(f, level),
                                 level.noun, Move(p.line, attribute, f.key, r));
                    break;
                }
                case Passed::What::Unnamed:
                    if (p.form == Form::Attribute)
                        UnnamedAttribute(r, p, otherAttributes, explained);
                    else
                        UnnamedChild(r, p, otherChildren, otherChildLine, explained);
                    break;
                case Passed::What::Repeated: {
                    // One key that fills several fields is one finding.
                    if (!repeated.insert(p.field->key).second) break;
                    const HeardKey& first = r.Key(*p.field);
                    const std::string noun = level.noun;
                    if (FormOf(*p.field) == Form::Attribute) {
                        Add("repeated-key", p.line,
                            "the " + noun + " gives the attribute " + p.field->key +
                                " twice, in two letter cases: attribute names are compared "
                                "ignoring letter case, so the reader takes the first (" +
                                Quote(first.text) + ") and ignores the other. Keep one of them.");
                    } else {
                        Add("repeated-key", p.line,
                            "the " + noun + " has a second " + Tag(p.field->key) +
                                " element: the reader takes the first (line " +
                                std::to_string(first.line) + ", " + Quote(first.text) +
                                ") and ignores this one. Keep one of them.");
                    }
                    break;
                }
            }
        }
        if (!otherAttributes.empty())
            AddWrongForm(true, r.line, r.line, OtherLayoutText(level, otherAttributes, true),
                         level.noun, nullptr);
        if (!otherChildren.empty())
            AddWrongForm(true, r.line, otherChildLine, OtherLayoutText(level, otherChildren, false),
                         level.noun, nullptr);

        const HeardRecord* taken = TakenAsNested(r, explained);
        for (const HeardRecord& n : r.nested)
            if (&n != taken) Check(n);

        for (const FieldDescription& f : level.fields) {
            if (!Role(f, nested).identifier || explained.count(f.name)) continue;
            const HeardKey& key = r.Key(f);
            if (key.present && !key.text.empty()) continue;
            Add("missing-id", key.present ? key.line : r.line, MissingId(f, r, key.present));
            explained.insert(f.name);
        }
    }

    void UnnamedAttribute(const HeardRecord& r, const Passed& p,
                          std::vector<std::string>& otherLayout, std::set<std::string>& explained) {
        const LevelDescription& level = *r.level;
        if (const FieldDescription* other = OtherLayoutKey(level, p.name, Form::Attribute)) {
            Explain(level, other->name, explained);
            otherLayout.push_back(p.name);
            return;
        }
        if (const FieldDescription* k = FindClose(level, p.name, Form::Attribute)) {
            explained.insert(k->name);
            Add("unknown-key", p.line,
                "attribute " + p.name + " is not a key of the " + level.noun +
                    " and is not read; did you mean " + k->key + "?",
                r.Key(*k).present ? nullptr : Rename(p.line, true, p.name, k->key));
        }
    }

    void UnnamedChild(const HeardRecord& r, const Passed& p, std::vector<std::string>& otherLayout,
                      long& otherLine, std::set<std::string>& explained) {
        const LevelDescription& level = *r.level;
        const bool container = level.nesting == LevelDescription::Nesting::Container;
        if (container && p.name == level.container) {
            const std::string items = Plural(level.nested->noun);
            Add("repeated-key", p.line,
                "the " + std::string(level.noun) + " has a second " + Tag(level.container) +
                    " element: the reader takes the " + items +
                    " of the first and ignores this one. Move its " + items + " into the first.");
            return;
        }
        if (container && SameNoCase(p.name, level.container)) {
            Add("unknown-key", p.line,
                Tag(p.name) +
                    " is not read: child elements are found with letter case counting; did you "
                    "mean " +
                    Tag(level.container) + "?",
                r.nested.empty() ? Rename(p.line, false, p.name, level.container) : nullptr);
            return;
        }
        if (const FieldDescription* other = OtherLayoutKey(level, p.name, Form::ChildElement)) {
            Explain(level, other->name, explained);
            if (otherLayout.empty()) otherLine = p.line;
            otherLayout.push_back(p.name);
            return;
        }
        const FieldDescription* k = FindClose(level, p.name, Form::ChildElement);
        if (k || (container && Close(p.name, level.container))) {
            if (k) explained.insert(k->name);
            // Renamed, the element must not be a second one of its key.
            const bool taken = k ? r.Key(*k).present : !r.nested.empty();
            Add("unknown-key", p.line,
                Tag(p.name) + " is not a key of the " + level.noun +
                    " and is not read; did you mean " + Tag(k ? k->key : level.container) + "?",
                taken ? nullptr : Rename(p.line, false, p.name, k ? k->key : level.container));
            return;
        }
        // A record that reads no nested records while an element beside its keys is not read:
        // its nested records written outside their container.
        if (container && r.nested.empty() && !ContainerMisspelt(r)) {
            const std::string items = Plural(level.nested->noun);
            Add("key-in-wrong-form", p.line,
                Tag(p.name) + " is not read: the " + items + " of " + WithArticle(level.noun) +
                    " are read only inside its " + Tag(level.container) +
                    " element, and this one has none. If " + Tag(p.name) + " holds " +
                    WithArticle(level.nested->noun) + ", move it into " + Tag(level.container) +
                    ".");
        }
    }

    // A record that lacks an identifier read from its attribute, and a nested element named
    // like that identifier that holds none of the nested level's keys: the identifier written as
    // a child element, which the reader takes for one more nested record. That record is not
    // judged on its own.
    const HeardRecord* TakenAsNested(const HeardRecord& r, std::set<std::string>& explained) {
        const LevelDescription& level = *r.level;
        if (level.nesting != LevelDescription::Nesting::Children) return nullptr;
        const FieldDescription* lacking = nullptr;
        for (const FieldDescription& f : level.fields) {
            if (FormOf(f) == Form::Attribute && Role(f, Nested(level)).identifier &&
                !r.Key(f).present && !explained.count(f.name)) {
                lacking = &f;
                break;
            }
        }
        if (!lacking) return nullptr;
        for (const HeardRecord& n : r.nested) {
            if (!SameNoCase(n.element, lacking->key) || !HoldsNoKeys(n)) continue;
            explained.insert(lacking->name);
            const std::string noun = level.noun, item = n.level->noun;
            Add("key-in-wrong-form", n.line,
                "the " + noun + "'s " + lacking->key + " is written as a child element " +
                    Tag(n.element) + ", but it is read from an attribute of the " + noun +
                    " element: the reader takes " + Tag(n.element) + " for one more " + item +
                    ", with empty fields, and the " + noun + " gets an empty " + lacking->key +
                    ". Write " + lacking->key + "=\"...\" on the " + noun + " element instead.",
                Move(n.line, false, lacking->key, r));
            return &n;
        }
        return nullptr;
    }

    // The document element's switch as written: a text the flag reads as false although it is
    // not false, and misspellings of its name.
    void CheckSwitch(const HeardFile& heard) {
        if (!heard.root) return;
        // The reader takes the first attribute of the switch's name, letter case ignored.
        const HeardAttribute* given = nullptr;
        for (const HeardAttribute& a : heard.rootAttributes) {
            if (!SameNoCase(a.name, kSwitch)) continue;
            if (!given) {
                given = &a;
                continue;
            }
            Add("repeated-key", heard.rootLine,
                "the document element gives " + std::string(kSwitch) + " twice, as " + given->name +
                    " and " + a.name +
                    ": attribute names are compared ignoring letter case, so the reader takes "
                    "the first (" +
                    Quote(given->value) + ") and ignores the other. Keep one of them.");
        }
        if (given) {
            CheckBool(kSwitch, given->value, "", heard.rootLine, "the document element");
            return;
        }
        for (const HeardAttribute& a : heard.rootAttributes) {
            if (!Close(a.name, kSwitch)) continue;
            Add("unknown-key", heard.rootLine,
                "attribute " + a.name + " of the document element is not read; did you mean " +
                    kSwitch + "? Without it the file is read " +
                    (m_file.switchKind == FileDescription::Switch::Layout
                         ? "in the element layout."
                         : "with every key as a child element."),
                Rename(heard.rootLine, true, a.name, kSwitch));
        }
    }

    void AddWrongForm(bool bySwitch, long element, long line, std::string message, const char* noun,
                      std::shared_ptr<const Fix> fix) {
        if (bySwitch)
            m_pending.push_back({element, line, std::move(message), noun, std::move(fix)});
        else
            Add("key-in-wrong-form", line, std::move(message), std::move(fix));
    }

    /// Reports the keys that the file-wide switch made the reader miss: element by element when
    /// one element has them, else once at the document element, since one switch explains all.
    void FinishSwitch(long rootLine) {
        std::set<long> elements;
        for (const Pending& p : m_pending) elements.insert(p.element);
        if (elements.size() < 2) {
            for (Pending& p : m_pending)
                Add("key-in-wrong-form", p.line, std::move(p.message), std::move(p.fix));
            return;
        }
        const Pending& first = m_pending.front();
        const std::string count = std::to_string(elements.size()) + " " + Plural(first.noun);
        std::string m;
        if (m_file.switchKind == FileDescription::Switch::Layout) {
            m = count + " (the first at line " + std::to_string(first.element) +
                ") are written in the " + (m_switchOn ? "element" : "attribute") +
                " layout, but this file is read in the " + (m_switchOn ? "attribute" : "element") +
                " layout (" + SwitchState() + "): their keys are ignored. " +
                (m_switchOn ? "Remove IsAttr from the document element"
                            : "Set IsAttr=\"true\" on the document element") +
                ", or rewrite them in the " + (m_switchOn ? "attribute" : "element") + " layout.";
        } else {
            m = count + " (the first at line " + std::to_string(first.element) +
                ") give their keys as " + (m_switchOn ? "child elements" : "attributes") +
                ", but " + SwitchState() + ", so the reader takes them from " +
                (m_switchOn ? "attributes" : "child elements") + " and ignores these. " +
                (m_switchOn ? "Remove IsAttr from the document element"
                            : "Set IsAttr=\"true\" on the document element") +
                ", or write the keys as " + (m_switchOn ? "attributes." : "child elements.");
        }
        Add("key-in-wrong-form", rootLine, std::move(m));
    }

    std::string SwitchState() const {
        return m_switchOn ? "the document element has IsAttr=\"true\""
                          : "the document element has no IsAttr=\"true\"";
    }

    std::string AttributeWanted(const FieldDescription& f, const LevelDescription& level) const {
        const std::string noun = level.noun;
        std::string m =
            f.key + std::string(" is read from an attribute of the ") + noun + " element";
        if (f.form == Form::BySwitch) m += " (" + SwitchState() + ")";
        m += ", not from a child element: this " + Tag(f.key) + " element is ignored and the " +
             noun + " gets " + Effect(f) + ". Write " + f.key + "=\"...\" on the " + noun +
             " element";
        if (f.form == Form::BySwitch)
            m += ", or remove IsAttr to read every key from child elements";
        return m + ".";
    }

    std::string ChildWanted(const FieldDescription& f, const LevelDescription& level) const {
        const std::string noun = level.noun;
        const bool always = m_file.switchKind == FileDescription::Switch::Form && m_switchOn &&
                            f.form == Form::ChildElement;
        std::string m = f.key +
                        std::string(always ? " is always read from a child element "
                                           : " is read from a child element ") +
                        Tag(f.key);
        if (f.form == Form::BySwitch) m += " (" + SwitchState() + ")";
        m += always ? ", also when IsAttr is \"true\"" : ", not from an attribute";
        m += ": the attribute " + std::string(f.key) + " is ignored and the " + noun + " gets " +
             Effect(f) + ". Write " + Tag(f.key) + "..." + Tag("/" + std::string(f.key)) +
             " inside the " + noun + " element";
        if (f.form == Form::BySwitch)
            m += ", or set IsAttr=\"true\" on the document element when every key is an attribute";
        return m + ".";
    }

    // How the keys of the other layout are written: identifiers as attributes, the rest in the
    // layout's own form.
    static std::string LayoutKeys(const LevelDescription& level) {
        std::vector<std::string> attributes, children;
        for (const FieldDescription& f : level.fields) {
            std::vector<std::string>& list = f.form == Form::Attribute ? attributes : children;
            if (std::find(list.begin(), list.end(), f.key) == list.end()) list.push_back(f.key);
        }
        std::string m;
        if (!attributes.empty())
            m += (attributes.size() == 1 ? "the attribute " : "the attributes ") +
                 Listed(attributes, true);
        if (!children.empty())
            m += std::string(m.empty() ? "" : " and ") +
                 (children.size() == 1 ? "the child element " : "the child elements ") +
                 Listed(children, true);
        return m;
    }

    std::string OtherLayoutText(const LevelDescription& level,
                                const std::vector<std::string>& names, bool attribute) const {
        const bool one = names.size() == 1;
        const char* const readLayout = m_switchOn ? "attribute layout" : "element layout";
        const char* const otherLayout = m_switchOn ? "element layout" : "attribute layout";
        const std::string m = std::string(attribute ? (one ? "attribute " : "attributes ")
                                                    : (one ? "element " : "elements ")) +
                              Listed(names, attribute) + (one ? " belongs" : " belong") +
                              " to the " + otherLayout + " of " + m_file.fileName +
                              ", but this file is read in the " + readLayout + " (" +
                              SwitchState() + "): " + (one ? "it is" : "they are") + " ignored. ";
        return m + "Write the keys of each " + level.noun + " as " + LayoutKeys(level) +
               (m_switchOn ? ", or remove IsAttr."
                           : ", or set IsAttr=\"true\" on the document element.");
    }

    static std::string Effect(const FieldDescription& f) {
        switch (f.conversion) {
            case Conversion::Integer:
                return std::string("0 for ") + f.key;
            case Conversion::Double:
                return std::string("0.0 for ") + f.key;
            case Conversion::Flag:
                return std::string(CComString(f.defaultText).GetBool() ? "true" : "false") +
                       " for " + f.key;
            case Conversion::BarList:
                return std::string("an empty ") + f.key + " list";
            case Conversion::Text:
                break;
        }
        return std::string("an empty ") + f.key;
    }

    std::string MissingId(const FieldDescription& f, const HeardRecord& r, bool present) const {
        const LevelDescription& level = *r.level;
        const std::string where = FormOf(f) == Form::Attribute ? "attribute " + std::string(f.key)
                                                               : "child element " + Tag(f.key);
        std::string m = std::string("the ") + level.noun +
                        (present ? " has an empty " : " has no ") + where + ": " + m_file.askedBy +
                        " never finds it by its " + f.key +
                        " (it is stored with an empty one). Give it its " + f.key + ".";
        // An element named unlike its siblings, with nothing of a record in it, may not be meant
        // as one: every element in its place is read as a record.
        const auto usual = m_usualElement.find(&level);
        if (usual != m_usualElement.end() && !r.element.empty() && r.element != usual->second &&
            HoldsNoKeys(r)) {
            m += " Its element " + Tag(r.element) + " is not named like the other " +
                 Plural(level.noun) + " (" + Tag(usual->second) + "), but every element in its " +
                 "place is read as " + WithArticle(level.noun) + ": if it is not one, remove it.";
        }
        return m;
    }

    // The name most records of each level are written with, where at least two share it.
    void CountElements(const HeardFile& heard) {
        std::map<const LevelDescription*, std::map<std::string, std::size_t>> counts;
        for (const HeardRecord& r : heard.records) {
            ++counts[r.level][r.element];
            for (const HeardRecord& n : r.nested) ++counts[n.level][n.element];
        }
        for (const auto& [level, names] : counts) {
            const auto most =
                std::max_element(names.begin(), names.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
            if (most->second >= 2 && !most->first.empty()) m_usualElement[level] = most->first;
        }
    }

    void CheckValue(const FieldDescription& f, const HeardKey& key, const LevelDescription& level,
                    bool nested) {
        switch (f.conversion) {
            case Conversion::Integer:
                CheckInteger(f.key, key.text, key.line);
                break;
            case Conversion::Double:
                CheckDouble(f.key, key.text, key.line);
                break;
            case Conversion::Flag:
                CheckBool(f.key, key.text, f.defaultText, key.line, "");
                break;
            case Conversion::Text:
            case Conversion::BarList:
                break;
        }
        if (!key.text.empty() && Role(f, nested).compared) CheckBlanks(f, key, level);
    }

    void CheckBlanks(const FieldDescription& f, const HeardKey& key,
                     const LevelDescription& level) {
        bool leading = false, trailing = false;
        const std::string trimmed = TrimBlanks(key.text, leading, trailing);
        if (!leading && !trailing) return;
        if (trimmed.empty()) {
            Add("blank-around-id", key.line,
                f.key + std::string(" of the ") + level.noun + " holds only blanks (" +
                    Quote(key.text) + "): it matches no key but the same blanks. Write the " +
                    f.key + " or remove the blanks.");
            return;
        }
        const char* where = leading && trailing ? "at both ends"
                            : leading           ? "at its start"
                                                : "at its end";
        Add("blank-around-id", key.line,
            f.key + std::string(" ") + Quote(key.text) + " has blanks " + where +
                ": the library compares it as it stands, so " + Quote(trimmed) +
                " does not match it. Remove the blanks.",
            ValueFix(key, f.key, trimmed));
    }

    void CheckInteger(const std::string& key, const std::string& text, long line) {
        const std::string t = AsciiTrim(text);
        if (t.empty()) return;
        std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
        const std::size_t digits = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        const int value = CComString(text).GetInteger();
        if (i == digits) {
            Add("not-a-number", line,
                key + " " + Quote(text) +
                    " is not a number: the reader stores 0. Write a whole number.");
        } else if (i < t.size()) {
            Add("not-a-number", line,
                key + " " + Quote(text) + " is not a whole number: the reader stops at " +
                    Quote(t.substr(i)) + " and stores " + std::to_string(value) +
                    ". Write a whole number.");
        } else {
            errno = 0;
            const long long exact = std::strtoll(t.c_str(), nullptr, 10);
            if (errno == ERANGE || exact > INT_MAX || exact < INT_MIN)
                Add("not-a-number", line,
                    key + " " + Quote(text) + " is outside the 32-bit range: the reader stores " +
                        std::to_string(value) + ". Write a smaller number.");
        }
    }

    void CheckDouble(const std::string& key, const std::string& text, long line) {
        const std::string t = AsciiTrim(text);
        if (t.empty()) return;
        static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
        char* end = nullptr;
        if (c != static_cast<locale_t>(nullptr))
            (void)strtod_l(t.c_str(), &end, c);
        else
            (void)std::strtod(t.c_str(), &end);
        const std::size_t used = static_cast<std::size_t>(end - t.c_str());
        if (used == t.size()) return;
        const double value = CComString(text).GetDouble();
        char shown[64];
        std::snprintf(shown, sizeof shown, "%g", value);
        if (used == 0)
            Add("not-a-number", line,
                key + " " + Quote(text) +
                    " is not a number: the reader stores 0. Write a decimal number with a point, "
                    "such as 12.5.");
        else
            Add("not-a-number", line,
                key + " " + Quote(text) + " is not read whole: the reader stops at " +
                    Quote(t.substr(used)) + " and stores " + shown +
                    ". Write a decimal number with a point, such as 12.5.");
    }

    void CheckBool(const std::string& key, const std::string& text, const char* fallback, long line,
                   const std::string& owner) {
        const CComString value(text);
        if (value.GetBool()) return;
        const std::string where = owner.empty() ? key : key + " of " + owner;
        if (text.empty()) {
            if (CComString(fallback).GetBool())
                Add("not-a-boolean", line,
                    "an empty " + where + " is read as false, while a missing " + key +
                        " means true. Write true or false.");
            return;
        }
        if (value.CompareNoCase("false") == 0 || value.Compare("0") == 0) return;
        const CComString trimmed(AsciiTrim(text));
        if (trimmed.GetBool()) {
            Add("not-a-boolean", line,
                where + " " + Quote(text) +
                    " is read as false: only the exact text true (any letter case) or 1 counts "
                    "as true, and the blanks around it spoil it. Remove them.");
            return;
        }
        if (trimmed.CompareNoCase("false") == 0 || trimmed.Compare("0") == 0) return;
        Add("not-a-boolean", line,
            where + " " + Quote(text) +
                " is read as false: only true (any letter case) or 1 count as true. Write true "
                "or false.");
    }

    void Add(const std::string& rule, long line, std::string message,
             std::shared_ptr<const Fix> fix = nullptr) {
        m_sink.Add(rule, m_path, line, 0, std::move(message), {}, std::move(fix));
    }

    // The key (found ignoring letter case) renamed to the one meant.
    static std::shared_ptr<const Fix> Rename(long line, bool attribute, const std::string& key,
                                             const std::string& to) {
        if (line <= 0) return nullptr;
        Fix fix;
        fix.kind = Fix::Kind::RenameKey;
        fix.line = line;
        fix.attribute = attribute;
        fix.key = key;
        fix.to = to;
        return std::make_shared<const Fix>(std::move(fix));
    }

    // The key of record r written in the other form, moved to the form it is read from.
    static std::shared_ptr<const Fix> Move(long line, bool attribute, const std::string& key,
                                           const HeardRecord& r) {
        if (line <= 0 || r.line <= 0 || r.element.empty()) return nullptr;
        Fix fix;
        fix.kind = Fix::Kind::MoveKey;
        fix.line = line;
        fix.attribute = attribute;
        fix.key = key;
        fix.record = r.element;
        fix.recordLine = r.line;
        return std::make_shared<const Fix>(std::move(fix));
    }

    const FileDescription& m_file;
    const std::string& m_path;
    bool m_switchOn;
    Sink& m_sink;
    std::vector<Pending> m_pending;
    std::unordered_map<const FieldDescription*, FieldRole> m_roles;
    std::map<const LevelDescription*, std::string> m_usualElement;
};

}  // namespace

void CheckKeys(const CheckedFile& file, Sink& sink) { KeyChecker(file, sink).Run(file); }

}  // namespace detail
}  // namespace cadxmlcfg::tools
