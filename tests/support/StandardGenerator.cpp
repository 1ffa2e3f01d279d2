#include "support/StandardGenerator.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace testing_support {

namespace {

using cadxmlcfg::Compare;
using cadxmlcfg::Conversion;
using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::Form;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LinkDescription;
using cadxmlcfg::LookupDescription;

std::uint64_t Mix(std::uint64_t x) {
    // splitmix64: every input bit moves every output bit, the same on every platform.
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// FNV-1a: a salt from a name, so that each field draws its own values whatever the fields
// around it.
std::uint64_t Hash(const std::string& s) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return h;
}

std::string Pad(std::size_t n, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*zu", width, n);
    return buffer;
}

std::string SwapCase(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// What a record's key is: its own, an earlier record's, an earlier record's in other letter
// case, or absent.
enum class Twin { Own, Same, OtherCase, Missing };

// Deterministic choices for one field of one file: the salt keeps fields independent.
class Dice {
  public:
    Dice(std::uint32_t seed, std::uint64_t salt, bool faults)
        : m_base(Mix(seed * 0x100000001b3ull + salt)), m_faults(faults) {}

    bool Faults() const { return m_faults; }

    std::uint64_t Roll(std::size_t i, std::uint64_t what = 0) const {
        return Mix(m_base ^ Mix(i * 0x9e3779b97f4a7c15ull + what));
    }
    bool OneIn(std::size_t i, std::uint64_t what, unsigned n) const {
        return Roll(i, what) % n == 0;
    }
    std::size_t Below(std::size_t i, std::uint64_t what, std::size_t n) const {
        return n == 0 ? 0 : static_cast<std::size_t>(Roll(i, what) % n);
    }
    Twin TwinOf(std::size_t i) const {
        if (i == 0 || !m_faults) return Twin::Own;
        const unsigned r = static_cast<unsigned>(Roll(i, 1) % 1000);
        if (r < 33) return Twin::Same;
        if (r < 66) return Twin::OtherCase;
        if (r < 69) return Twin::Missing;
        return Twin::Own;
    }
    std::size_t Earlier(std::size_t i) const { return Below(i, 2, i); }

  private:
    std::uint64_t m_base;
    bool m_faults;
};

const char* const kPrefixes[] = {"JMD", "DLSS", "JTSS",  "GXYZ",  "SXSS",  "DMTZ",  "ZBTZ", "KZD",
                                 "GCD", "JJ",   "RESPY", "ROADL", "HYDAL", "TERLK", "VEGPY"};
const char* const kNamesZh[] = {"居民地",   "独立地物", "交通设施", "管线设施", "水系设施",
                                "地貌土质", "植被土质", "控制点",   "高程点",   "境界",
                                "一般房屋", "简单房屋", "围墙",     "道路中线", "等高线"};
const char* const kNamesEn[] = {"Buildings", "Features",     "Roads",  "Pipelines",
                                "Water",     "Relief",       "Plants", "Control",
                                "Heights",   "Boundaries",   "Shed",   "Enclosing wall",
                                "Fence",     "Contour line", "River",  "Ordinary house"};
const char* const kWords[] = {"Continuous", "DASHED",   "DASHDOT",   "HIDDEN",  "Contain",
                              "Intersect",  "Disjoint", "Touch",     "String",  "Integer",
                              "Double",     "Date",     "CHECK_GAP", "SetAttr", "CHECK_OVERLAP",
                              "Draw",       "Place",    "Trace",     "Insert",  "tolerance=0.01"};
const char* const kPieces[] = {"LWPOLYLINE", "HATCH", "TEXT", "INSERT",
                               "POINT",      "LINE",  "ARC",  "CIRCLE"};

template <std::size_t N>
const char* Pick(const char* const (&names)[N], std::uint64_t i) {
    return names[i % N];
}

// Whether a field holds words (a name, a description, a title, an alias, a message) rather than
// a code.
bool Worded(const FieldDescription& f) {
    const std::string key = Lower(f.key);
    for (const char* w : {"name", "des", "title", "alias", "message"})
        if (key.find(w) != std::string::npos) return true;
    return false;
}

// The form a key is written in, in a file whose switch is as given.
Form FormOf(const FieldDescription& f, bool switchOn) {
    if (f.form != Form::BySwitch) return f.form;
    return switchOn ? Form::Attribute : Form::ChildElement;
}

// The element of a record: its level's noun in camel case ("attribute set": "AttributeSet").
std::string ElementOf(const LevelDescription& level) {
    std::string name;
    bool start = true;
    for (const char* p = level.noun; *p; ++p) {
        if (*p == ' ') {
            start = true;
            continue;
        }
        name += start && *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p;
        start = false;
    }
    return name;
}

// A document of nested elements, pretty-printed with two blanks per level, written out to its
// file as it grows.
class Doc {
  public:
    explicit Doc(const std::string& path)
        : m_path(path), m_file(path, std::ios::binary | std::ios::trunc) {
        if (!m_file) throw std::runtime_error("cannot write " + m_path);
        m_out.reserve(kChunk + 4096);
    }

    void Start(int depth, const std::string& name) {
        Indent(depth);
        m_out += '<';
        m_out += name;
        m_inTag = true;
    }
    void Attr(const char* name, const std::string& value) {
        m_out += ' ';
        m_out += name;
        m_out += "=\"";
        Escape(value);
        m_out += '"';
    }
    // Ends the start tag; its children follow on their own lines.
    void Open() {
        m_out += ">\n";
        m_inTag = false;
    }
    void Close(int depth, const std::string& name) {
        if (m_inTag) {
            m_out += "/>\n";
            m_inTag = false;
        } else {
            Indent(depth);
            m_out += "</";
            m_out += name;
            m_out += ">\n";
        }
        if (m_out.size() >= kChunk) Flush();
    }
    void Text(int depth, const char* name, const std::string& text) {
        Indent(depth);
        m_out += '<';
        m_out += name;
        m_out += '>';
        Escape(text);
        m_out += "</";
        m_out += name;
        m_out += ">\n";
    }
    void Raw(const std::string& text) { m_out += text; }

    // Writes what is left and returns the size of the file.
    std::uintmax_t Finish() {
        Flush();
        m_file.close();
        if (!m_file) throw std::runtime_error("cannot write " + m_path);
        return m_written;
    }

  private:
    static constexpr std::size_t kChunk = 1 << 20;

    void Flush() {
        m_file.write(m_out.data(), static_cast<std::streamsize>(m_out.size()));
        m_written += m_out.size();
        m_out.clear();
    }
    void Indent(int depth) { m_out.append(static_cast<std::size_t>(depth) * 2, ' '); }
    void Escape(const std::string& s) {
        for (const char c : s) {
            switch (c) {
                case '&':
                    m_out += "&amp;";
                    break;
                case '<':
                    m_out += "&lt;";
                    break;
                case '"':
                    m_out += "&quot;";
                    break;
                default:
                    m_out += c;
            }
        }
    }

    std::string m_path;
    std::ofstream m_file;
    std::string m_out;
    std::uintmax_t m_written = 0;
    bool m_inTag = false;
};

// The values one field took, kept for the fields that links name: one a record, or for a nested
// field each record's list.
struct Values {
    std::vector<std::string> records;
    std::vector<std::vector<std::string>> nested;
};

std::string StoreName(const char* file, bool nested, const char* field) {
    return std::string(file) + (nested ? "/nested/" : "/") + field;
}

// What the generator writes in one field of one level.
struct FieldPlan {
    const FieldDescription* field;
    std::uint64_t salt;
    bool worded;
    Form form;           // as written, the switch applied
    std::size_t writer;  // the field that writes its key: itself, or an earlier one of that key
    bool key = false;    // a lookup keys on it, or it names its record
    // A group lookup, or a lookup whose key records share by design, keys on it: two records in
    // a row share each key.
    bool group = false;
    const LinkDescription* link = nullptr;
    const Values* target = nullptr;  // the values of the linked field
    Values* store = nullptr;         // where its own values go, when a link names it
    // A nested key that a link names: the target's key at each nested position.
    std::vector<std::string> linkedAt;

    // A field a rule between the fields of a record judges (a default, a domain, an extent, a
    // nature flag), which a standard without faults leaves out.
    bool ruled = false;

    bool Written(std::size_t self) const { return writer == self; }
};

// Everything the writers share: the shape, and the values of the fields that links name.
class Generator {
  public:
    explicit Generator(const StandardShape& shape) : m_shape(shape), m_n(shape.records) {
        for (const FileDescription* f : cadxmlcfg::Descriptions()) {
            for (const LinkDescription& l : f->links) {
                m_values[StoreName(l.target, l.targetNested, l.targetField)];
                if (l.agreement.field)
                    m_values[StoreName(l.target, l.targetNested, l.agreement.field)];
            }
        }
    }

    // Writes every file, each after the targets of its links (a circle of links is broken at
    // the first file left); returns their total size.
    std::uintmax_t WriteAll(const std::string& dir) {
        std::vector<const FileDescription*> left(cadxmlcfg::Descriptions());
        std::set<std::string> written;
        std::uintmax_t bytes = 0;
        while (!left.empty()) {
            std::size_t next = 0;
            for (std::size_t i = 0; i < left.size(); ++i) {
                bool ready = true;
                for (const LinkDescription& l : left[i]->links)
                    ready = ready &&
                            (written.count(l.target) || std::strcmp(l.target, left[i]->name) == 0);
                if (ready) {
                    next = i;
                    break;
                }
            }
            bytes += Write(*left[next], dir);
            written.insert(left[next]->name);
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(next));
        }
        return bytes;
    }

  private:
    std::vector<FieldPlan> Plan(const FileDescription& file, const LevelDescription& level,
                                bool nested, bool switchOn) {
        std::vector<FieldPlan> plans;
        for (const FieldDescription& f : level.fields) {
            FieldPlan p;
            p.field = &f;
            p.salt = Hash(StoreName(file.name, nested, f.name));
            p.worded = Worded(f);
            p.form = FormOf(f, switchOn);
            p.writer = plans.size();
            for (std::size_t e = plans.size(); e-- > 0;) {
                const FieldPlan& earlier = plans[e];
                if (earlier.form != p.form) continue;
                if (p.form == Form::Attribute ? Lower(earlier.field->key) == Lower(f.key)
                                              : std::strcmp(earlier.field->key, f.key) == 0)
                    p.writer = earlier.writer;
            }
            for (const LookupDescription& l : file.lookups) {
                if (l.nested != nested || std::strcmp(l.field, f.name) != 0) continue;
                p.key = true;
                p.group = p.group || l.kind == LookupDescription::Kind::Group || l.shared;
            }
            for (const cadxmlcfg::IdentifierDescription& id : file.identifiers)
                p.key = p.key || (id.nested == nested && std::strcmp(id.field, f.name) == 0);
            for (const LinkDescription& l : file.links) {
                if (l.nested != nested || std::strcmp(l.field, f.name) != 0) continue;
                p.link = &l;
                // Empty when the target is written later (links in a circle) or is this file.
                p.target = &m_values.at(StoreName(l.target, l.targetNested, l.targetField));
                if (!nested || !p.key || !l.targetNested) continue;
                for (std::size_t k = 0; k < m_shape.nested; ++k) {
                    for (const auto& list : p.target->nested) {
                        if (list.size() <= k) continue;
                        p.linkedAt.push_back(list[k]);
                        break;
                    }
                }
            }
            for (const LevelDescription* l : {&level, nested ? file.record : nullptr}) {
                if (!l) continue;
                for (const cadxmlcfg::RecordRuleDescription& rule : l->rules) {
                    using RuleKind = cadxmlcfg::RecordRuleDescription::Kind;
                    if (rule.kind == RuleKind::NoSeparator) continue;
                    for (std::size_t r = 0; r < rule.fields.size(); ++r)
                        if ((r == 0 || rule.kind == RuleKind::Extent) &&
                            std::strcmp(rule.fields[r], f.name) == 0)
                            p.ruled = true;
                }
            }
            const auto s = m_values.find(StoreName(file.name, nested, f.name));
            if (s != m_values.end()) p.store = &s->second;
            plans.push_back(p);
        }
        return plans;
    }

    // A text in the field's style: a code or words, its number n padded to width.
    static std::string Styled(const FieldPlan& p, std::size_t n, int width) {
        const std::uint64_t s = p.salt;
        if (p.worded) {
            if (n % 2 == 0) return Pick(kNamesZh, s + n / 2) + Pad(n, width);
            return std::string(Pick(kNamesEn, s + n / 2)) + " " + Pad(n, width);
        }
        switch (s % 3) {
            case 0:
                return std::string(Pick(kPrefixes, s / 3 + n)) + "_" + Pad(n, width);
            case 1:
                return std::string(1, static_cast<char>('A' + s / 3 % 26)) +
                       Pad(n + (width > 2 ? 3100000 : 0), width + 1);
            default:
                return Pick(kPrefixes, s / 3) + Pad(n, width);
        }
    }

    // A value of the field's conversion that no lookup or link reads; x numbers the record (or
    // the nested record) in the file.
    static std::string Plain(const FieldPlan& p, const Dice& dice, std::size_t x) {
        char number[64];
        switch (p.field->conversion) {
            case Conversion::Integer:
                return dice.OneIn(x, 10, 4) ? "0" : std::to_string(1 + dice.Below(x, 11, 255));
            case Conversion::Double:
                std::snprintf(number, sizeof number, "%.3f",
                              500000.0 + static_cast<double>(dice.Below(x, 12, 100000000)) / 1e3);
                return number;
            case Conversion::Flag: {
                const char* const spellings[] = {"TRUE", "1", "0", "False"};
                const std::size_t r = dice.Below(x, 13, 20);
                return r < 4 ? spellings[r] : r % 2 ? "true" : "false";
            }
            case Conversion::BarList: {
                std::string list;
                for (std::size_t k = 0, count = 1 + dice.Below(x, 14, 3); k < count; ++k) {
                    if (k) list += '|';
                    // Now and then a piece in double quotes, whose bar does not split it.
                    list += dice.Faults() && dice.OneIn(x, 15 + k, 40)
                                ? "\"TEXT|MTEXT\""
                                : Pick(kPieces, dice.Roll(x, 18 + k));
                }
                return list;
            }
            case Conversion::Text:
                break;
        }
        if (dice.OneIn(x, 20, 10)) return "";
        if (p.worded) {
            std::string words = dice.OneIn(x, 21, 2) ? Pick(kNamesZh, dice.Roll(x, 22))
                                                     : Pick(kNamesEn, dice.Roll(x, 22));
            if (dice.OneIn(x, 23, 20)) words += " & <" + std::string(Pick(kNamesZh, x)) + ">";
            // Names repeat now and then, unless the standard has no faults: each its own then.
            return words + " " + (dice.Faults() ? Pad(x % 1000, 3) : Pad(x, 6));
        }
        std::string code = Pick(kWords, dice.Roll(x, 24));
        if (dice.OneIn(x, 25, 2)) code += Pad(dice.Below(x, 26, 1000), 3);
        return code;
    }

    // A value of the field's vocabulary, for a standard without faults; nullopt for a field
    // without one (or whose values are lists, whose items the plain values take from it).
    static std::optional<std::string> Known(const FieldPlan& p, const Dice& dice, std::size_t x) {
        const cadxmlcfg::ValueDescription* values = p.field->values;
        if (!values || values->open || p.field->conversion == Conversion::BarList)
            return std::nullopt;
        if (values->min <= values->max)
            return std::to_string(
                values->min + static_cast<long>(dice.Below(
                                  x, 27, static_cast<std::size_t>(values->max - values->min + 1))));
        if (values->terms.empty()) return std::nullopt;
        return std::string(values->terms[dice.Below(x, 27, values->terms.size())].value);
    }

    // A value that names a record of the link's target: usually one of the target's as
    // written, now and then in other letter case, now and then one that no record has. k is
    // the position of a nested record, whose link names the nested record at the same position.
    std::string Ref(const FieldPlan& p, const Dice& dice, std::size_t x, std::size_t k) const {
        const std::string unknown = "UNKNOWN_" + Pad(x, 6);
        if (dice.Faults() && dice.OneIn(x, 30, 50)) return unknown;
        std::string value;
        if (p.link->targetNested) {
            const auto& lists = p.target->nested;
            if (lists.empty()) return unknown;
            const auto& list = lists[dice.Below(x, 31, lists.size())];
            if (list.empty()) return unknown;
            value = list[k % list.size()];
        } else {
            const auto& records = p.target->records;
            if (records.empty()) return unknown;
            // Without faults, the records of the file name the target's in turn, so that each
            // target record is named (each layer has entities to list).
            value = records[dice.Faults() ? dice.Below(x, 31, records.size()) : x % records.size()];
        }
        if (dice.Faults() && dice.OneIn(x, 32, 20)) value = SwapCase(value);
        return value;
    }

    // The keys of a record-level key field, one a record (nullopt: absent), with the repeats
    // sprinkled in; a group's key the same for two records in a row. A linked key takes the
    // target's value at the same position.
    std::vector<std::optional<std::string>> Keys(const FieldPlan& p) const {
        const Dice dice(m_shape.seed, p.salt, m_shape.faults);
        std::vector<std::optional<std::string>> keys;
        keys.reserve(m_n);
        for (std::size_t i = 0; i < m_n; ++i) {
            if (p.group && i % 2) {
                keys.push_back(keys.back());
                continue;
            }
            const std::size_t j = p.group ? i / 2 : i;
            switch (dice.TwinOf(i)) {
                case Twin::Same:
                    keys.push_back(keys[dice.Earlier(i)]);
                    break;
                case Twin::OtherCase: {
                    const auto& earlier = keys[dice.Earlier(i)];
                    keys.push_back(earlier ? std::optional(SwapCase(*earlier)) : std::nullopt);
                    break;
                }
                case Twin::Missing:
                    keys.emplace_back();
                    break;
                case Twin::Own:
                    if (p.link && !p.link->targetNested && !p.target->records.empty())
                        keys.push_back(p.target->records[j % p.target->records.size()]);
                    else
                        keys.push_back(Styled(p, j, 6));
                    break;
            }
        }
        return keys;
    }

    // The key of nested record k of record i: the same in every record (a linked one the
    // target's at that position), now and then the record's first in other letter case, and
    // rarely absent.
    std::optional<std::string> NestedKey(const FieldPlan& p, const Dice& dice, std::size_t i,
                                         std::size_t k, const std::string& first) const {
        const std::size_t x = i * 16 + k;
        if (dice.Faults() && dice.OneIn(x, 40, 100)) return std::nullopt;
        if (dice.Faults() && k > 0 && dice.OneIn(x, 41, 6)) return SwapCase(first);
        if (p.link && !p.link->targetNested) return Ref(p, dice, x, k);
        if (k < p.linkedAt.size()) return p.linkedAt[k];
        return Styled(p, k, 2);
    }

    // The text of every field of a record of level, in the field's order (nullopt: absent).
    // A nested record's holder is the record it belongs to: its plans and values.
    std::vector<std::optional<std::string>> Record(
        const std::vector<FieldPlan>& plans, const std::vector<Dice>& dice,
        const std::vector<std::vector<std::optional<std::string>>>& keys, std::size_t i,
        std::optional<std::size_t> k, std::vector<std::optional<std::string>>* firsts,
        const std::vector<FieldPlan>* holderPlans = nullptr,
        const std::vector<std::optional<std::string>>* holder = nullptr) {
        std::vector<std::optional<std::string>> values(plans.size());
        const std::size_t x = k ? i * 16 + *k : i;
        for (std::size_t f = 0; f < plans.size(); ++f) {
            const FieldPlan& p = plans[f];
            if (!p.Written(f)) {
                values[f] = values[p.writer];
            } else if (p.key && k) {
                const std::optional<std::string>& first = (*firsts)[f];
                values[f] = NestedKey(p, dice[f], i, *k, first ? *first : std::string());
                if (*k == 0) (*firsts)[f] = values[f];
            } else if (p.key) {
                values[f] = keys[f][i];
            } else if (p.link) {
                values[f] = Ref(p, dice[f], x, k ? *k : 0);
            } else if (!m_shape.faults && p.ruled) {
                continue;
            } else if (!m_shape.faults && Known(p, dice[f], x)) {
                values[f] = Known(p, dice[f], x);
            } else if (!dice[f].OneIn(x, 50, 200)) {
                values[f] = Plain(p, dice[f], x);
            }
        }
        if (!m_shape.faults) {
            for (std::size_t f = 0; f < plans.size(); ++f)
                if (plans[f].Written(f) && values[f])
                    Agree(plans[f], dice[f], x, k ? *holderPlans : plans, k ? *holder : values,
                          values[f]);
        }
        return values;
    }

    // A standard without faults names, through a link whose record must agree with the one
    // that links (an entity listed under a layer is drawn on that layer), a record that does:
    // one of those whose agreeing field holds the linking record's text, when there is one.
    void Agree(const FieldPlan& p, const Dice& dice, std::size_t x,
               const std::vector<FieldPlan>& holderPlans,
               const std::vector<std::optional<std::string>>& holder,
               std::optional<std::string>& value) {
        if (!p.link || !p.link->agreement.field || p.link->targetNested) return;
        std::optional<std::string> with;
        for (std::size_t h = 0; h < holderPlans.size(); ++h)
            if (std::strcmp(holderPlans[h].field->name, p.link->agreement.with) == 0)
                with = holder[holderPlans[h].writer];
        if (!with) return;
        const std::vector<std::size_t>& agreeing = AgreeingRecords(*p.link)[Lower(*with)];
        if (agreeing.empty()) return;
        // Nested records of one record name records in turn, each its own while there are enough.
        const std::size_t first = dice.Below(x / 16 * 16, 33, agreeing.size());
        value = p.target->records[agreeing[(first + x % 16) % agreeing.size()]];
    }

    // The records of a link's target by the text of the field they must agree in, lower case.
    std::map<std::string, std::vector<std::size_t>>& AgreeingRecords(const LinkDescription& l) {
        auto& index = m_agreeing[&l];
        const Values& by = m_values.at(StoreName(l.target, false, l.agreement.field));
        if (index.empty())
            for (std::size_t r = 0; r < by.records.size(); ++r)
                index[Lower(by.records[r])].push_back(r);
        return index;
    }

    // Writes the start tag, attributes and child elements of one record; the caller closes it.
    static void Element(Doc& doc, int depth, const std::string& name,
                        const std::vector<FieldPlan>& plans,
                        const std::vector<std::optional<std::string>>& values, bool more) {
        doc.Start(depth, name);
        for (std::size_t f = 0; f < plans.size(); ++f)
            if (values[f] && plans[f].Written(f) && plans[f].form == Form::Attribute)
                doc.Attr(plans[f].field->key, *values[f]);
        bool open = false;
        for (std::size_t f = 0; f < plans.size(); ++f) {
            if (!values[f] || !plans[f].Written(f) || plans[f].form != Form::ChildElement) continue;
            if (!open) doc.Open();
            open = true;
            doc.Text(depth + 1, plans[f].field->key, *values[f]);
        }
        if (!open && more) doc.Open();
    }

    static void Keep(const std::vector<FieldPlan>& plans,
                     const std::vector<std::optional<std::string>>& values) {
        for (std::size_t f = 0; f < plans.size(); ++f)
            if (plans[f].store) plans[f].store->records.push_back(values[f] ? *values[f] : "");
    }

    std::uintmax_t Write(const FileDescription& file, const std::string& dir) {
        const bool switchOn =
            file.switchKind == FileDescription::Switch::Form     ? m_shape.layerAttributeForm
            : file.switchKind == FileDescription::Switch::Layout ? m_shape.entAttrAttributeLayout
                                                                 : false;
        const LevelDescription& level = *file.record;
        const LevelDescription* nested =
            switchOn && file.switchKind == FileDescription::Switch::Layout
                ? level.nestedWhenSwitched
                : level.nested;
        if (level.nesting == LevelDescription::Nesting::None) nested = nullptr;

        const std::vector<FieldPlan> plans = Plan(file, level, false, switchOn);
        const std::vector<FieldPlan> nestedPlans =
            nested ? Plan(file, *nested, true, switchOn) : std::vector<FieldPlan>();
        std::vector<Dice> dice, nestedDice;
        std::vector<std::vector<std::optional<std::string>>> keys(plans.size());
        for (std::size_t f = 0; f < plans.size(); ++f) {
            dice.emplace_back(m_shape.seed, plans[f].salt, m_shape.faults);
            if (plans[f].key) keys[f] = Keys(plans[f]);
        }
        for (const FieldPlan& p : nestedPlans)
            nestedDice.emplace_back(m_shape.seed, p.salt, m_shape.faults);
        const Dice lists(m_shape.seed, Hash(std::string(file.name) + "/nested"), m_shape.faults);
        const std::string recordName = ElementOf(level);
        const std::string nestedName = nested ? ElementOf(*nested) : std::string();
        const bool container = level.nesting == LevelDescription::Nesting::Container;

        Doc doc(dir + "/" + file.fileName);
        doc.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        doc.Raw(std::string("<") + file.root + (switchOn ? " IsAttr=\"true\"" : "") + ">\n");
        doc.Raw("  <!-- synthetic standard, " + std::to_string(m_n) + " records -->\n");
        for (std::size_t i = 0; i < m_n; ++i) {
            const auto values = Record(plans, dice, keys, i, std::nullopt, nullptr);
            Keep(plans, values);
            Element(doc, 1, recordName, plans, values, nested != nullptr);
            if (nested) {
                const int depth = container ? 3 : 2;
                if (container) {
                    doc.Start(2, level.container);
                    doc.Open();
                }
                // Without faults no list is empty: a pair may name any set's attribute.
                const std::size_t count =
                    lists.Faults() && lists.OneIn(i, 0, 40) ? 0 : m_shape.nested;
                std::vector<std::optional<std::string>> firsts(nestedPlans.size());
                std::vector<std::vector<std::optional<std::string>>> kept(nestedPlans.size());
                for (std::size_t k = 0; k < count; ++k) {
                    const auto item =
                        Record(nestedPlans, nestedDice, {}, i, k, &firsts, &plans, &values);
                    for (std::size_t f = 0; f < nestedPlans.size(); ++f) kept[f].push_back(item[f]);
                    Element(doc, depth, nestedName, nestedPlans, item, false);
                    doc.Close(depth, nestedName);
                }
                for (std::size_t f = 0; f < nestedPlans.size(); ++f) {
                    if (!nestedPlans[f].store) continue;
                    std::vector<std::string> list;
                    for (const auto& v : kept[f]) list.push_back(v ? *v : std::string());
                    nestedPlans[f].store->nested.push_back(std::move(list));
                }
                if (container) doc.Close(2, level.container);
            }
            doc.Close(1, recordName);
        }
        doc.Raw(std::string("</") + file.root + ">\n");
        return doc.Finish();
    }

    const StandardShape& m_shape;
    std::size_t m_n;
    std::map<std::string, Values> m_values;
    std::map<const LinkDescription*, std::map<std::string, std::vector<std::size_t>>> m_agreeing;
};

template <class Def>
int LoadFrom(Def& def, const std::string& dir) {
    return def.Load((dir + "/" + DescriptionOf<Def>().fileName).c_str());
}

}  // namespace

const std::vector<std::string>& StandardFileNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const FileDescription* f : cadxmlcfg::Descriptions()) all.emplace_back(f->fileName);
        return all;
    }();
    return names;
}

std::uintmax_t WriteStandard(const std::string& dir, const StandardShape& shape) {
    std::filesystem::create_directories(dir);
    return Generator(shape).WriteAll(dir);
}

bool LoadedStandard::Load(const std::string& dir) {
    // Every file is tried, so that one that fails does not hide another.
    const int loaded[] = {
        LoadFrom(layers, dir),    LoadFrom(checks, dir),   LoadFrom(logic, dir),
        LoadFrom(entAttrs, dir),  LoadFrom(ents, dir),     LoadFrom(layerToEnts, dir),
        LoadFrom(commands, dir),  LoadFrom(cadToGis, dir), LoadFrom(gisAttrs, dir),
        LoadFrom(gisLayers, dir), LoadFrom(subjects, dir)};
    for (const int ok : loaded)
        if (!ok) return false;
    return true;
}

}  // namespace testing_support
