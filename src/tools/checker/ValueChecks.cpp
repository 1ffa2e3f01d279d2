// What the values of the fields mean to the tools, judged from the descriptions: a value
// outside its field's vocabulary or range, and the rules that fields of one record obey
// together (a default its field refuses, a reversed range or extent, a second nature pair, a
// list written with the wrong separator).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <cadxmlcfg/foundation/ComString.h>

#include "tools/checker/FieldValues.h"
#include "tools/checker/Internal.h"

namespace cadxmlcfg::tools {
namespace detail {

namespace {

using cadxmlcfg::Conversion;
using cadxmlcfg::FieldDescription;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::RecordRuleDescription;
using cadxmlcfg::ValueDescription;
using cadxmlcfg::ValueTerm;
using RuleKind = RecordRuleDescription::Kind;

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A whole number and nothing else, as a numeric key holds it when the reader takes it whole.
bool CleanInteger(const std::string& text) {
    const std::string t = Trim(text);
    std::size_t i = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return t.size() < 12;
}

std::string Number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

bool HasSeparator(const std::string& item) { return item.find_first_of(",;") != std::string::npos; }

// The nested records of a record, with it as their owner.
struct Place {
    const Record* record;
    const Record* owner;
};

std::vector<Place> Places(const CheckedFile& file) {
    std::vector<Place> places;
    for (const Record& r : file.records) {
        places.push_back({&r, nullptr});
        for (const Record& n : r.nested) places.push_back({&n, &r});
    }
    return places;
}

// One value of a field as written, at its line.
struct Occurrence {
    const Place* place;
    std::string text;
    long line;
};

// What a value could have been meant as: a word of the vocabulary that is a near miss, or the
// nearest number of a vocabulary of numbers without a range.
const ValueTerm* NearMiss(const ValueDescription& values, const std::string& text) {
    const ValueTerm* best = nullptr;
    const std::string t = Trim(text);
    if (CleanInteger(t)) {
        if (values.min <= values.max) return nullptr;
        const long n = std::strtol(t.c_str(), nullptr, 10);
        long bestGap = 0;
        for (const ValueTerm& term : values.terms) {
            if (!CleanInteger(term.value)) continue;
            const long gap = std::labs(std::strtol(term.value, nullptr, 10) - n);
            if (!best || gap < bestGap) best = &term, bestGap = gap;
        }
        return best;
    }
    std::size_t bestDistance = 0;
    for (const ValueTerm& term : values.terms) {
        if (!Close(t, term.value)) continue;
        const std::size_t d = Distance(t, term.value);
        if (!best || d < bestDistance) best = &term, bestDistance = d;
    }
    return best;
}

// What an author may write: "1 to 255 (a colour of the AutoCAD palette), 256 (ByLayer), ..."
std::string Choices(const ValueDescription& values) {
    std::vector<std::string> items;
    if (values.min <= values.max)
        items.push_back("a number from " + std::to_string(values.min) + " to " +
                        std::to_string(values.max));
    for (const ValueTerm& term : values.terms) {
        if (CleanInteger(term.value) && values.min <= values.max) {
            const long n = std::strtol(term.value, nullptr, 10);
            if (n >= values.min && n <= values.max) continue;
        }
        // A name says more than the number; a weight in millimetres says what the number does.
        const bool named = term.label && std::strcmp(term.label, term.value) != 0 &&
                           (term.label[0] < '0' || term.label[0] > '9');
        items.push_back(named ? std::string(term.value) + " (" + term.label + ")"
                              : std::string(term.value));
    }
    std::string out = Joined(items);
    const std::size_t last = out.rfind(" and ");
    if (last != std::string::npos) out.replace(last, 5, " or ");
    return out;
}

class ValueChecker {
  public:
    ValueChecker(const CheckedFile& file, Sink& sink)
        : m_file(file), m_places(Places(file)), m_sink(sink) {}

    void Run() {
        CheckVocabularies();
        for (const Place& p : m_places)
            for (const RecordRuleDescription& rule : p.record->level->rules) CheckRule(rule, p);
    }

  private:
    std::string Of(const Place& p) const {
        std::string m = Label(*m_file.file, *p.record);
        if (p.owner) m += " of " + Label(*m_file.file, *p.owner);
        return m;
    }

    void Add(const char* rule, long line, std::string message, std::vector<Location> related = {}) {
        m_sink.Add(rule, m_file.path, line, 0, std::move(message), std::move(related));
    }

    // ---------------------------------------------------------------------------------------
    // Vocabularies

    // The values of a field as written: the items of a list one by one, numbers only where the
    // reader takes them whole (the others are not-a-number findings).
    std::vector<Occurrence> Occurrences(const FieldDescription& f) const {
        std::vector<Occurrence> out;
        for (const Place& p : m_places) {
            if (p.record->level->Field(f.name) != &f || !p.record->heard) continue;
            const HeardKey& key = p.record->heard->Key(f);
            if (!key.present || Trim(key.text).empty()) continue;
            if (f.conversion == Conversion::BarList) {
                const cadxmlcfg::FieldValue v = f.value(p.record->data);
                if (!v.list) continue;
                for (const CComString& item : *v.list)
                    if (!Trim(item.str()).empty()) out.push_back({&p, item.str(), key.line});
            } else if (f.conversion != Conversion::Integer || CleanInteger(key.text)) {
                out.push_back({&p, key.text, key.line});
            }
        }
        return out;
    }

    // The fields of the file's levels that carry a vocabulary of the tools, each once.
    std::vector<const FieldDescription*> ValuedFields() const {
        std::vector<const FieldDescription*> fields;
        for (const Place& p : m_places)
            for (const FieldDescription& f : p.record->level->fields)
                if (f.values && std::find(fields.begin(), fields.end(), &f) == fields.end())
                    fields.push_back(&f);
        return fields;
    }

    void CheckVocabularies() {
        for (const FieldDescription* f : ValuedFields()) {
            const ValueDescription& values = *f->values;
            if (values.open) continue;
            const std::vector<Occurrence> all = Occurrences(*f);
            std::vector<const Occurrence*> unknown;
            bool follows = false;
            for (const Occurrence& o : all) {
                // An item with a separator in it is the list-separator rule's: its parts show
                // whether the file follows the vocabulary.
                if (HasSeparator(o.text)) {
                    for (const std::string& part : Parts(o.text))
                        follows = follows || values.Knows(part);
                    continue;
                }
                if (values.Knows(o.text))
                    follows = true;
                else
                    unknown.push_back(&o);
            }
            if (unknown.empty()) continue;
            if (!follows) {
                NotFollowed(*f, values, all.size(), *unknown.front());
                continue;
            }
            for (const Occurrence* o : unknown) Unknown(*f, values, *o);
        }
    }

    void Unknown(const FieldDescription& f, const ValueDescription& values, const Occurrence& o) {
        const std::string key = o.place->record->KeyOf(f.name);
        const bool item = f.conversion == Conversion::BarList;
        std::string m =
            (item ? "the item " + Quote(Trim(o.text)) + " of " + key
                  : key + " " + Quote(Trim(o.text))) +
            " of " + Of(*o.place) + " is not " + values.what +
            " the drawing features know: " + (values.otherwise ? values.otherwise : "") + ".";
        std::shared_ptr<const Fix> fix;
        if (const ValueTerm* near = NearMiss(values, o.text)) {
            m += std::string(" Did you mean ") + Quote(near->value) + " (" + near->meaning + ")?";
            const HeardKey& heard = o.place->record->heard->Key(f);
            fix = ValueFix(
                heard, f.key,
                item ? Replaced(heard.text, o.text, near->value) : std::string(near->value));
        }
        m += " Write " + ChoicesOf(values) + ".";
        m_sink.Add("unknown-value", m_file.path, o.line, 0, std::move(m), {}, std::move(fix));
    }

    // A list with each item that is word (blanks aside) written as meant, blanks kept.
    static std::string Replaced(const std::string& list, const std::string& word,
                                const std::string& meant) {
        const std::string target = Trim(word);
        std::string out;
        std::size_t start = 0;
        for (;;) {
            const std::size_t bar = list.find('|', start);
            const std::string item =
                list.substr(start, bar == std::string::npos ? bar : bar - start);
            if (Trim(item) == target) {
                const std::size_t b = item.find(target);
                out += item.substr(0, b) + meant + item.substr(b + target.size());
            } else {
                out += item;
            }
            if (bar == std::string::npos) return out;
            out += '|';
            start = bar + 1;
        }
    }

    void NotFollowed(const FieldDescription& f, const ValueDescription& values, std::size_t count,
                     const Occurrence& first) {
        const std::string key = first.place->record->KeyOf(f.name);
        const std::string noun = Plural(first.place->record->level->noun);
        Add("unused-vocabulary", first.line,
            "no " + key + " of the " + noun + " of " + m_file.file->fileName + " is " +
                values.what + " the drawing features know (" + std::to_string(count) +
                (count == 1 ? " value" : " values") + ", the first " + Quote(Trim(first.text)) +
                " here): a host may give " + key +
                " a meaning of its own, but the drawing check and the export cannot use it: " +
                (values.otherwise ? values.otherwise : "") + ". For them, write " +
                ChoicesOf(values) + ".");
    }

    // The choices of a vocabulary, spelled once for all the findings that list them.
    const std::string& ChoicesOf(const ValueDescription& values) {
        auto it = m_choices.find(&values);
        if (it == m_choices.end()) it = m_choices.emplace(&values, Choices(values)).first;
        return it->second;
    }

    static std::vector<std::string> Parts(const std::string& item) {
        std::vector<std::string> parts;
        std::string part;
        for (char c : item + ",") {
            if (c == ',' || c == ';') {
                if (!Trim(part).empty()) parts.push_back(Trim(part));
                part.clear();
            } else {
                part += c;
            }
        }
        return parts;
    }

    // ---------------------------------------------------------------------------------------
    // Rules within a record

    const FieldDescription* FieldOf(const Place& p, const char* name) const {
        return p.record->level->Field(name);
    }

    bool Present(const Place& p, const char* name) const {
        const FieldDescription* f = FieldOf(p, name);
        return f && p.record->heard && p.record->heard->Key(*f).present;
    }

    void CheckRule(const RecordRuleDescription& rule, const Place& p) {
        switch (rule.kind) {
            case RuleKind::NoSeparator:
                NoSeparator(rule, p);
                break;
            case RuleKind::Extent:
                Extent(rule, p);
                break;
            case RuleKind::AtMostOne:
                AtMostOne(rule, p);
                break;
            case RuleKind::DomainFits:
                DomainFits(rule, p);
                break;
            case RuleKind::DefaultFits:
                DefaultFits(rule, p);
                break;
        }
    }

    void NoSeparator(const RecordRuleDescription& rule, const Place& p) {
        const FieldDescription* f = FieldOf(p, rule.fields[0]);
        if (!f || f->conversion != Conversion::BarList) return;
        const cadxmlcfg::FieldValue v = f->value(p.record->data);
        if (!v.list) return;
        std::vector<std::string> items;
        bool wrong = false;
        std::string first;
        for (const CComString& item : *v.list) {
            const std::string text = item.str();
            if (HasSeparator(text)) {
                if (!wrong) first = text;
                wrong = true;
                for (const std::string& part : Parts(text)) items.push_back(part);
            } else if (!Trim(text).empty()) {
                items.push_back(Trim(text));
            }
        }
        if (!wrong) return;
        std::string fixed;
        for (const std::string& i : items) fixed += (fixed.empty() ? "" : "|") + i;
        const std::string key = p.record->KeyOf(f->name);
        Add("list-separator", p.record->LineOf(f->name),
            key + " " + Quote(v.Spelled()) + " of " + Of(p) + " holds the item " + Quote(first) +
                ", which is read as one name: the items of " + key +
                " are separated by \"|\", and " + rule.effect + ". Write " + Quote(fixed) + ".");
    }

    double Real(const Place& p, const char* name) const {
        const FieldDescription* f = FieldOf(p, name);
        return f ? f->value(p.record->data).real : 0.0;
    }

    void Extent(const RecordRuleDescription& rule, const Place& p) {
        if (rule.fields.size() != 4) return;
        std::vector<std::string> faults;
        long line = 0;
        // An axis is judged where the file gives both its keys, not both 0.
        for (int axis = 0; axis < 2; ++axis) {
            const char* low = rule.fields[axis];
            const char* high = rule.fields[axis + 2];
            const double min = Real(p, low), max = Real(p, high);
            if (!Present(p, low) || !Present(p, high) || (min == 0.0 && max == 0.0) || min < max)
                continue;
            faults.push_back(std::string(p.record->KeyOf(low)) + " " + Number(min) +
                             (min == max ? " is not below " : " is above ") +
                             p.record->KeyOf(high) + " " + Number(max));
            if (!line) line = p.record->LineOf(low);
        }
        if (faults.empty()) return;
        Add("reversed-extent", line,
            "the extent of " + Of(p) + " is empty: " + Joined(faults) + ", so " + rule.effect +
                ". Give the smaller coordinate to the Min key and the larger to the Max key, or "
                "set all four to 0 for no extent.");
    }

    void AtMostOne(const RecordRuleDescription& rule, const Place& p) {
        if (p.owner) return;
        const Record* first = nullptr;
        for (const Record& n : p.record->nested) {
            const FieldDescription* f = n.level->Field(rule.fields[0]);
            if (!f || f->value(n.data).number == 0) continue;
            if (!first) {
                first = &n;
                continue;
            }
            const std::string key = n.KeyOf(f->name);
            Add("repeated-nature-pair", n.LineOf(f->name),
                Label(*m_file.file, n) + " of " + Label(*m_file.file, *p.record) +
                    " is marked as the nature attribute (" + key + " " +
                    std::to_string(f->value(n.data).number) + "), and so is " +
                    Label(*m_file.file, *first) + " (line " +
                    std::to_string(first->LineOf(f->name)) + "): " + rule.effect +
                    ". Mark only the pair whose GIS field holds the entity code, and set " + key +
                    " to 0 on the others.",
                {{m_file.path, first->LineOf(f->name), 0, "the first pair marked so"}});
        }
    }

    // The DataType of a GIS field as the tools take it, in words for a message.
    struct TypeOf {
        ValueKind kind = ValueKind::Text;
        std::string words;  // "its DataType 'Long' (a whole number of 32 bits)"
    };
    TypeOf Type(const Place& p, const char* field) const {
        TypeOf t;
        const std::string text = p.record->Text(field);
        const std::string key = p.record->KeyOf(field);
        if (const ValueTerm* term = FieldTypeTerm(text)) {
            t.kind = KindOfTerm(*term);
            t.words = "its " + key + " " + Quote(Trim(text)) + " (" + term->meaning + ")";
        } else {
            t.words = Trim(text).empty()
                          ? "no " + key + ", so text,"
                          : "its " + key + " " + Quote(Trim(text)) + ", read as text,";
        }
        return t;
    }

    void DomainFits(const RecordRuleDescription& rule, const Place& p) {
        if (rule.fields.size() != 2) return;
        const char* field = rule.fields[0];
        const std::string text = p.record->Text(field);
        if (Trim(text).empty()) return;
        const TypeOf type = Type(p, rule.fields[1]);
        const FieldDomain domain = ReadDomain(type.kind, text);
        const std::string key = p.record->KeyOf(field);
        const long line = p.record->LineOf(field);
        if (domain.range && domain.min > domain.max) {
            Add("reversed-range", line,
                key + " " + Quote(text) + " of " + Of(p) + " is a range, as " + type.words +
                    " makes two numbers, but its minimum " + domain.values[0] +
                    " is above its maximum " + domain.values[1] +
                    ": no value lies inside it, and " + rule.effect + ". Write " +
                    Quote(domain.values[1] + "|" + domain.values[0]) + ".");
            return;
        }
        for (const std::string& value : domain.values) {
            std::string why;
            if (OfKind(type.kind, value, why)) continue;
            Add("domain-not-of-type", line,
                key + " " + Quote(text) + " of " + Of(p) + " lists " + Quote(value) + ", " + why +
                    " as " + type.words + " asks: " + rule.effect +
                    ". List values of the DataType, or correct the DataType.");
            return;
        }
    }

    void DefaultFits(const RecordRuleDescription& rule, const Place& p) {
        if (rule.fields.size() != 4) return;
        const char* field = rule.fields[0];
        const std::string value = p.record->Text(field);
        if (Trim(value).empty()) return;
        const TypeOf type = Type(p, rule.fields[1]);
        const std::string key = p.record->KeyOf(field);
        const std::string subject = key + " " + Quote(value) + " of " + Of(p);
        const long line = p.record->LineOf(field);
        std::string why;
        if (!OfKind(type.kind, value, why)) {
            Add("default-refused", line,
                subject + " is " + why + ", as " + type.words + " asks: " + rule.effect +
                    ". Write a " + key + " of the DataType, or remove it.");
            return;
        }
        const FieldDescription* lengthField = FieldOf(p, rule.fields[2]);
        const long length = lengthField ? lengthField->value(p.record->data).number : 0;
        const std::size_t chars = Characters(type.kind == ValueKind::Text ? value : Trim(value));
        if (length > 0 && chars > static_cast<std::size_t>(length)) {
            Add("default-refused", line,
                subject + " is " + std::to_string(chars) + " characters long, more than its " +
                    p.record->KeyOf(rule.fields[2]) + " " + std::to_string(length) + ": " +
                    rule.effect + ". Shorten the " + key + ", or raise the " +
                    p.record->KeyOf(rule.fields[2]) + ".");
            return;
        }
        const std::string domainText = p.record->Text(rule.fields[3]);
        const FieldDomain domain = ReadDomain(type.kind, domainText);
        // A reversed range is its own finding, and no value is inside it.
        if (domain.range && domain.min > domain.max) return;
        if (InDomain(type.kind, domain, value)) return;
        const std::string domainKey = p.record->KeyOf(rule.fields[3]);
        Add("default-refused", line,
            subject + " is outside its " + domainKey + " " + Quote(domainText) +
                (domain.range ? " (a range, as " + type.words + " makes two numbers)" : "") + ": " +
                rule.effect + ". Write a " + key + " inside the " + domainKey +
                ", or add it to the " + domainKey + ".",
            {{m_file.path, p.record->LineOf(rule.fields[3]), 0, "the " + domainKey}});
    }

    const CheckedFile& m_file;
    std::vector<Place> m_places;
    Sink& m_sink;
    std::map<const ValueDescription*, std::string> m_choices;
};

}  // namespace

void CheckValues(const CheckedFile& file, Sink& sink) { ValueChecker(file, sink).Run(); }

}  // namespace detail
}  // namespace cadxmlcfg::tools
