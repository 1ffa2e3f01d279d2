#include <cadxmlcfg/tools/Describe.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <cadxmlcfg/tools/Inspect.h>
#include <cadxmlcfg/tools/Wrap.h>
#include "tools/describe/FieldWords.h"
#include "tools/inspect/Naming.h"
#include "tools/inspect/RecordJson.h"
#include "tools/inspect/RecordText.h"

namespace cadxmlcfg::tools {

namespace {

using cadxmlcfg::Compare;
using cadxmlcfg::Conversion;
using cadxmlcfg::FieldDescription;
using cadxmlcfg::FileDescription;
using cadxmlcfg::Form;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LinkDescription;
using cadxmlcfg::LookupDescription;
using cadxmlcfg::Match;
using Nesting = LevelDescription::Nesting;
using Switch = FileDescription::Switch;

// How names are shown: plain in a terminal, as code in Markdown, the format's page with links
// to its places and another document (Inline) without them.
enum class Style { Text, Markdown, Inline };

std::string Name(Style style, const std::string& name) {
    return style != Style::Text ? "`" + name + "`" : name;
}
std::string Tag(Style style, const std::string& name) { return Name(style, "<" + name + ">"); }

std::string Capital(std::string text) {
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

std::string Anchor(const std::string& heading) {
    std::string anchor;
    for (const char c : heading) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (c == ' ' || c == '-')
            anchor += '-';
    }
    return anchor;
}

// One level of records as a file holds it: the records, or one layout of the nested records
// with the switch's setting that selects it.
struct Layout {
    const LevelDescription* level;
    bool nested;
    std::string when;  // empty when the level does not depend on the switch
};

std::vector<Layout> LayoutsOf(const FileDescription& file) {
    std::vector<Layout> layouts{{file.record, false, ""}};
    const LevelDescription& record = *file.record;
    if (record.nesting == Nesting::None) return layouts;
    if (file.switchKind == Switch::Layout && record.nestedWhenSwitched) {
        if (record.nested) layouts.push_back({record.nested, true, "IsAttr off or absent"});
        layouts.push_back({record.nestedWhenSwitched, true, "IsAttr on"});
    } else if (record.nested) {
        layouts.push_back({record.nested, true, ""});
    }
    return layouts;
}

// The first layout of a file's nested records: the one the file's switch selects by default.
const LevelDescription* NestedLevel(const FileDescription& file) {
    return file.record->nested ? file.record->nested : file.record->nestedWhenSwitched;
}

// The keys of a level, each with the fields it fills: a key that fills several fields in the
// same form and of the same type is one key.
struct Key {
    const FieldDescription* first;
    std::vector<const FieldDescription*> fields;
};

std::vector<Key> KeysOf(const LevelDescription& level) {
    std::vector<Key> keys;
    for (const FieldDescription& f : level.fields) {
        bool joined = false;
        for (Key& k : keys) {
            const FieldDescription& g = *k.first;
            if (std::strcmp(g.key, f.key) == 0 && g.form == f.form &&
                g.conversion == f.conversion) {
                k.fields.push_back(&f);
                joined = true;
                break;
            }
        }
        if (!joined) keys.push_back({&f, {&f}});
    }
    return keys;
}

const char* FormToken(Form form) {
    switch (form) {
        case Form::Attribute:
            return "attribute";
        case Form::ChildElement:
            return "child-element";
        case Form::BySwitch:
            return "by-switch";
    }
    return "";
}

std::string FormWords(Form form) { return cadxmlcfg::Words(form); }

const char* NameCase(Form form) {
    switch (form) {
        case Form::Attribute:
            return "ignored";
        case Form::ChildElement:
            return "counted";
        case Form::BySwitch:
            return "ignored as an attribute, counted as a child element";
    }
    return "";
}

const char* TypeToken(Conversion conversion) {
    switch (conversion) {
        case Conversion::Text:
            return "text";
        case Conversion::Integer:
            return "integer";
        case Conversion::Double:
            return "decimal";
        case Conversion::Flag:
            return "flag";
        case Conversion::BarList:
            return "list";
    }
    return "";
}

std::string TypeWords(Conversion conversion) { return cadxmlcfg::Words(conversion); }

const char* CompareToken(Compare compare) {
    return compare == Compare::IgnoreCase ? "ignore-case" : "exact";
}
const char* CompareWords(Compare compare) {
    return compare == Compare::IgnoreCase ? "letter case ignored" : "letter case counted";
}

// The value a field takes when its key is absent, made by the field's own conversion.
Json DefaultOf(const LevelDescription& level, const FieldDescription& field) {
    if (!level.create || !level.destroy) return Json(field.defaultText);
    void* record = level.create();
    field.assign(record, CComString(field.defaultText));
    Json value = ToJson(field.value(record));
    level.destroy(record);
    return value;
}

std::string Shown(const Json& value) {
    if (value.is_string()) return value.get<std::string>().empty() ? "empty" : Serialize(value, -1);
    if (value.is_array()) return value.empty() ? "empty" : Serialize(value, -1);
    return Serialize(value, -1);
}

// The default of a key's fields: one value, or each field's when they differ.
std::string DefaultWords(Style style, const LevelDescription& level, const Key& key) {
    const Json first = DefaultOf(level, *key.first);
    bool same = true;
    for (const FieldDescription* f : key.fields) same = same && DefaultOf(level, *f) == first;
    if (same) return Shown(first);
    std::string text;
    for (const FieldDescription* f : key.fields)
        text += (text.empty() ? "" : ", ") + Shown(DefaultOf(level, *f)) + " for " +
                Name(style, f->name);
    return text;
}

bool Identifies(const FileDescription& file, bool nested, const FieldDescription& field) {
    for (const cadxmlcfg::IdentifierDescription& id : file.identifiers)
        if (id.nested == nested && std::strcmp(id.field, field.name) == 0) return true;
    return false;
}

std::vector<const LinkDescription*> LinksOf(const FileDescription& file, bool nested,
                                            const FieldDescription& field) {
    std::vector<const LinkDescription*> links;
    for (const LinkDescription& l : file.links)
        if (l.nested == nested && std::strcmp(l.field, field.name) == 0) links.push_back(&l);
    return links;
}

// The links of every file that name records of this file by this field.
struct Incoming {
    const FileDescription* from;
    const LinkDescription* link;
};
std::vector<Incoming> LinkedFrom(const FileDescription& file, bool nested,
                                 const FieldDescription& field) {
    std::vector<Incoming> incoming;
    for (const FileDescription* from : cadxmlcfg::Descriptions())
        for (const LinkDescription& l : from->links)
            if (std::strcmp(l.target, file.name) == 0 && l.targetNested == nested &&
                std::strcmp(l.targetField, field.name) == 0)
                incoming.push_back({from, &l});
    return incoming;
}

std::vector<const LookupDescription*> LookupsOn(const FileDescription& file, bool nested,
                                                const FieldDescription& field) {
    std::vector<const LookupDescription*> lookups;
    for (const LookupDescription& l : file.lookups)
        if (l.nested == nested && std::strcmp(l.field, field.name) == 0) lookups.push_back(&l);
    return lookups;
}

const LevelDescription& LevelOf(const FileDescription& file, bool nested) {
    const LevelDescription* level = nested ? NestedLevel(file) : file.record;
    return level ? *level : *file.record;
}

// The key a field of a file is read from, in the file's first layout.
std::string KeyOf(const FileDescription& file, bool nested, const char* field) {
    const FieldDescription* f = LevelOf(file, nested).Field(field);
    return f ? f->key : field;
}

// What goes wrong when a link finds nothing, said of "the" linking record where the effect
// has a place for it ("{}").
std::string Effect(const char* effect, const LevelDescription& from) {
    std::string text = effect;
    const std::size_t at = text.find("{}");
    if (at != std::string::npos) text.replace(at, 2, std::string("the ") + from.noun);
    return text;
}

std::string LinkWords(Style style, const FileDescription& holder, const LinkDescription& link,
                      const LevelDescription& from) {
    const FileDescription* target = cadxmlcfg::FindDescription(link.target);
    if (!target) return std::string("names a record of ") + link.target;
    const LevelDescription& level = LevelOf(*target, link.targetNested);
    std::string text =
        "links to " + Name(style, target->fileName) + ": names " +
        (link.targetNested ? "one of the " + Plural(level.noun) : WithArticle(level.noun)) +
        " by its " + Name(style, KeyOf(*target, link.targetNested, link.targetField));
    if (link.targetNested) {
        text += link.within ? " in the " + std::string(target->record->noun) + " that " +
                                  Name(style, link.within) + " leads to"
                            : " of any " + std::string(target->record->noun);
    }
    text += std::string(", ") + CompareWords(link.compare);
    if (link.advisory) text += "; the library never follows it, though a host may";
    if (link.usedBy) text += "; " + Name(style, link.usedBy) + " follows it";
    if (link.effect) text += "; when it names none, " + Effect(link.effect, from);
    const cadxmlcfg::AgreementDescription& agreement = link.agreement;
    if (agreement.field && agreement.with) {
        // The field to agree with is the linking record's, or for a nested record its holder's.
        const LevelDescription& owner = link.nested ? *holder.record : from;
        text += "; the " + Name(style, KeyOf(*target, link.targetNested, agreement.field)) +
                " of that " + level.noun + " must name what the " +
                Name(style, KeyOf(holder, false, agreement.with)) + " of the " + owner.noun +
                " names, " + CompareWords(agreement.compare);
        if (agreement.effect) text += std::string(", else ") + agreement.effect;
    }
    return text;
}

std::string LinkedFromWords(Style style, const Incoming& in) {
    const LevelDescription& level = LevelOf(*in.from, in.link->nested);
    return "named by the " + Name(style, KeyOf(*in.from, in.link->nested, in.link->field)) +
           " of " + Plural(level.noun) + " in " + Name(style, in.from->fileName);
}

std::string LookupWords(Style style, const FileDescription& file, const LookupDescription& l,
                        const std::string& key) {
    const LevelDescription& level = LevelOf(file, l.nested);
    std::string text = Name(style, l.getter) + ": ";
    switch (l.kind) {
        case LookupDescription::Kind::FindOne:
            text += std::string("the ") + (l.match == Match::Last ? "last " : "first ") +
                    level.noun + " with this " + Name(style, key) +
                    (l.nested ? " among those of one " + std::string(file.record->noun) : "") +
                    ", " + CompareWords(l.compare);
            if (l.shared)
                text += " (" + Plural(level.noun) +
                        " may share it by design; the others are no "
                        "fault)";
            break;
        case LookupDescription::Kind::Listing:
            text += "lists the distinct " + Name(style, key) + " values in file order, " +
                    CompareWords(Compare::IgnoreCase);
            break;
        case LookupDescription::Kind::Group:
            text += "the " + Name(style, KeyOf(file, l.nested, l.valueField)) + " of every " +
                    level.noun + " with this " + Name(style, key) + ", in file order, " +
                    CompareWords(l.compare);
            break;
    }
    return text;
}

// What a key is for, sentence by sentence: the record it names, the links it makes and is the
// target of, the lookups that key on it.
// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

// A query by its name: in Markdown a link to its place on the page.
std::string QueryName(Style style, const cadxmlcfg::QueryDescription& q) {
    return style == Style::Markdown ? "[`" + std::string(q.name) + "`](#" + Anchor(q.name) + ")"
                                    : Name(style, q.name);
}

// The queries with an argument compared with that field.
std::vector<std::string> QueriesOn(Style style, const FileDescription& file, bool nested,
                                   const FieldDescription& field) {
    std::vector<std::string> names;
    for (const cadxmlcfg::QueryDescription& q : cadxmlcfg::QueryDescriptions()) {
        for (const cadxmlcfg::QueryArgument& a : q.arguments) {
            const cadxmlcfg::FieldRef on = a.Field();
            if (std::strcmp(on.file, file.name) == 0 && on.nested == nested && on.field &&
                std::strcmp(on.field, field.name) == 0) {
                names.push_back(QueryName(style, q));
                break;
            }
        }
    }
    return names;
}

std::vector<std::string> Notes(Style style, const FileDescription& file, const Layout& layout,
                               const Key& key) {
    std::vector<std::string> notes;
    const LevelDescription& level = *layout.level;
    std::string fields;
    if (key.fields.size() > 1 || std::strcmp(key.first->name, key.first->key) != 0) {
        for (const FieldDescription* f : key.fields)
            fields += (fields.empty() ? "" : " and ") + Name(style, f->name);
        notes.push_back("fills " + fields);
    }
    for (const FieldDescription* f : key.fields) {
        if (Identifies(file, layout.nested, *f))
            notes.push_back(std::string("names the ") + level.noun);
        for (const LinkDescription* link : LinksOf(file, layout.nested, *f))
            notes.push_back(LinkWords(style, file, *link, level));
        for (const Incoming& in : LinkedFrom(file, layout.nested, *f))
            notes.push_back(LinkedFromWords(style, in));
        for (const LookupDescription* l : LookupsOn(file, layout.nested, *f))
            notes.push_back(LookupWords(style, file, *l, key.first->key));
        const std::vector<std::string> queries = QueriesOn(style, file, layout.nested, *f);
        if (!queries.empty())
            notes.push_back(std::string("taken by the ") +
                            (queries.size() == 1 ? "query " : "queries ") + Listed(queries));
    }
    if (const cadxmlcfg::ValueDescription* values = key.first->values) {
        const std::string what = values->what;
        notes.push_back(std::string("each value ") +
                        (key.first->conversion == Conversion::BarList ? "of the list " : "") +
                        "is " +
                        (style == Style::Markdown ? "[" + what + "](#" + Anchor(Capital(what)) + ")"
                         : style == Style::Inline ? what
                                                  : what + " (see its values below)"));
    }
    return notes;
}

std::string SwitchWords(Style style, const FileDescription& file) {
    switch (file.switchKind) {
        case Switch::None:
            return Name(style, "IsAttr") + " selects nothing in this file.";
        case Switch::Form:
            return Name(style, "IsAttr") + " on " + Tag(style, file.root) +
                   " selects the form of the keys read \"by the switch\": attributes when it is "
                   "on, child elements when it is off or absent.";
        case Switch::Layout: {
            const LevelDescription* nested = NestedLevel(file);
            return Name(style, "IsAttr") + " on " + Tag(style, file.root) +
                   " selects the layout of the " + Plural(nested ? nested->noun : "nested record") +
                   ": the one marked \"IsAttr on\" when it is on, the one marked \"IsAttr off or "
                   "absent\" when it is off or absent.";
        }
    }
    return "";
}

std::string RecordsWords(Style style, const FileDescription& file) {
    return "Records: each element child of " + Tag(style, file.root) + " is one " +
           file.record->noun + ", whatever its name (" + Name(style, "cadcfg new") + " writes " +
           Tag(style, ElementName(*file.record)) + ").";
}

std::string NestedWords(Style style, const FileDescription& file) {
    const LevelDescription& record = *file.record;
    const LevelDescription* nested = NestedLevel(file);
    if (record.nesting == Nesting::None || !nested) return "";
    const std::string noun = nested->noun;
    std::string text = "Nested records: each element child of ";
    if (record.nesting == Nesting::Container)
        text += "the first " + Tag(style, record.container) + " child element of ";
    text += WithArticle(record.noun) + "'s element is one " + noun + ", whatever its name (" +
            Name(style, "cadcfg new") + " writes " + Tag(style, ElementName(*nested)) + ")";
    if (record.nestedField)
        text +=
            "; they are the " + std::string(record.noun) + "'s " + Name(style, record.nestedField);
    return text + ".";
}

std::string KeysHeading(const Layout& layout) {
    std::string text = "Keys of " + WithArticle(layout.level->noun);
    if (!layout.when.empty()) text += " (" + layout.when + ")";
    return text;
}

// The facts every file shares, said once before the files.
std::vector<std::string> Reading(Style style) {
    return {
        "Each file is one XML document; its document element must have the name given, else "
        "nothing of the file is read.",
        "The switch is the attribute " + Name(style, "IsAttr") +
            " of the document element, its name in any letter case; it is on when its value is "
            "true in any letter case or 1, off when it is anything else or absent.",
        "Records are the element children of the document element, and nested records the "
        "element children of a record's element (or of its first child element of the "
        "container's name). The reader does not look at their element names.",
        "A key is an attribute of the record's element (its name in any letter case; the first "
        "of that name answers) or the whole text of the record's first child element of that "
        "name (its name in this letter case), with the text of the elements inside it.",
        "Types: text as written; integer: the leading whole number, 0 when there is none; "
        "decimal number: the leading number with a full stop as decimal point, 0 when there is "
        "none; flag: 1 for true in any letter case and for 1, else 0; list separated by \"|\": "
        "the pieces between the bars, not split inside double quotes.",
        "A key that is absent gives its field the default shown. A record without a key that "
        "names it, or with that key empty, is kept with an empty one, which only an empty key "
        "finds.",
        "A lookup compares its key with letter case counted or ignored, and answers with the "
        "first or the last record that matches, in file order.",
    };
}

// Markdown: "|" and line breaks would end a table cell.
std::string Cell(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '|')
            out += "\\|";
        else if (c == '\n')
            out += "<br>";
        else
            out += c;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// What values mean to the tools, and the rules of a record

using cadxmlcfg::RecordRuleDescription;
using cadxmlcfg::ValueDescription;
using cadxmlcfg::ValueTerm;

// A field that carries a vocabulary, with the file and level it is read in.
struct Valued {
    const FileDescription* file;
    const LevelDescription* level;
    const FieldDescription* field;
};

// The vocabularies of the files, each once, in the order the files first use them, with the
// keys that use each.
std::vector<std::pair<const ValueDescription*, std::vector<Valued>>> Vocabularies(
    const Files& files) {
    std::vector<std::pair<const ValueDescription*, std::vector<Valued>>> out;
    for (const FileDescription* file : files)
        for (const Layout& layout : LayoutsOf(*file))
            for (const Key& key : KeysOf(*layout.level)) {
                const ValueDescription* values = key.first->values;
                if (!values) continue;
                auto at = std::find_if(out.begin(), out.end(),
                                       [&](const auto& v) { return v.first == values; });
                if (at == out.end()) at = out.insert(out.end(), {values, {}});
                at->second.push_back({file, layout.level, key.first});
            }
    return out;
}

// "A GIS field type" and the keys that hold one.
std::string VocabularyHeading(const ValueDescription& values) { return Capital(values.what); }

std::string UsedBy(Style style, const std::vector<Valued>& users) {
    std::vector<std::string> items;
    for (const Valued& u : users)
        items.push_back(Name(style, u.field->key) + " of " + Plural(u.level->noun) + " in " +
                        Name(style, u.file->fileName));
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i ? (i + 1 == items.size() ? " and " : ", ") : "") + items[i];
    return text;
}

// One line a meaning: the values that share it, what the tools take them for, and what GDAL
// makes of them; then the range, then any other value.
std::vector<std::string> ValueLines(Style style, const ValueDescription& values) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < values.terms.size();) {
        const ValueTerm& t = values.terms[i];
        std::string names;
        std::size_t j = i;
        for (; j < values.terms.size(); ++j) {
            const ValueTerm& u = values.terms[j];
            const auto same = [](const char* a, const char* b) {
                return a && b ? std::strcmp(a, b) == 0 : a == b;
            };
            if (std::strcmp(u.meaning, t.meaning) != 0 || !same(u.gdal, t.gdal) ||
                !same(u.gdalSubtype, t.gdalSubtype))
                break;
            names += (names.empty() ? "" : ", ") + Name(style, u.value);
        }
        std::string line = names + ": " + t.meaning;
        if (t.gdal)
            line += std::string(" (GDAL: ") + t.gdal +
                    (t.gdalSubtype ? std::string(", ") + t.gdalSubtype : "") + ")";
        lines.push_back(line);
        i = j;
    }
    if (values.min <= values.max) {
        std::string meaning = values.rangeMeaning ? values.rangeMeaning : "{}";
        const std::size_t at = meaning.find("{}");
        if (at != std::string::npos) meaning.replace(at, 2, "N");
        lines.push_back("any other number N from " + Name(style, std::to_string(values.min)) +
                        " to " + Name(style, std::to_string(values.max)) + ": " + meaning);
    }
    if (values.otherwise)
        lines.push_back(std::string(values.open ? "any other value, in use and no fault: "
                                                : "any other value is a mistake: ") +
                        values.otherwise);
    return lines;
}

std::string RuleWords(const RecordRuleDescription& rule) {
    return Capital(rule.statement) + "; else " + rule.effect + ".";
}

Json ValuesJson(const ValueDescription& values) {
    static const char* const follows[] = {"nothing", "layer", "block"};
    Json terms = Json::array();
    for (const ValueTerm& t : values.terms) {
        Json term = Json::object({{"value", t.value}, {"meaning", t.meaning}});
        if (t.label) term["label"] = t.label;
        if (t.follows != ValueTerm::Follows::Nothing)
            term["follows"] = follows[static_cast<int>(t.follows)];
        if (t.gdal) term["gdal"] = t.gdal;
        if (t.gdalSubtype) term["gdalSubtype"] = t.gdalSubtype;
        if (t.dashes) term["dashes"] = t.dashes;
        terms.push_back(std::move(term));
    }
    Json json = Json::object({{"what", values.what}, {"terms", terms}, {"open", values.open}});
    if (values.min <= values.max)
        json["range"] = Json::object({{"min", values.min},
                                      {"max", values.max},
                                      {"meaning", values.rangeMeaning ? values.rangeMeaning : ""}});
    json["otherwise"] = values.otherwise ? Json(values.otherwise) : Json();
    return json;
}

Json RulesJson(const LevelDescription& level) {
    static const char* const kinds[] = {"default-fits", "domain-fits", "extent", "at-most-one",
                                        "no-separator"};
    Json rules = Json::array();
    for (const RecordRuleDescription& r : level.rules) {
        Json fields = Json::array();
        for (const char* f : r.fields) fields.push_back(f);
        rules.push_back(Json::object({{"kind", kinds[static_cast<int>(r.kind)]},
                                      {"fields", fields},
                                      {"statement", r.statement},
                                      {"effect", r.effect}}));
    }
    return rules;
}

Json LevelJson(const FileDescription& file, const Layout& layout) {
    const LevelDescription& level = *layout.level;
    Json keys = Json::array();
    for (const Key& key : KeysOf(level)) {
        const FieldDescription& f = *key.first;
        Json fields = Json::array(), links = Json::array(), from = Json::array(),
             lookups = Json::array();
        bool identifies = false;
        for (const FieldDescription* each : key.fields) {
            fields.push_back(
                Json::object({{"field", each->name}, {"default", DefaultOf(level, *each)}}));
            identifies = identifies || Identifies(file, layout.nested, *each);
            for (const LinkDescription* l : LinksOf(file, layout.nested, *each)) {
                const FileDescription* target = cadxmlcfg::FindDescription(l->target);
                Json link =
                    Json::object({{"file", l->target},
                                  {"fileName", target ? target->fileName : ""},
                                  {"nested", l->targetNested},
                                  {"field", l->targetField},
                                  {"compare", CompareToken(l->compare)},
                                  {"within", l->within ? Json(l->within) : Json()},
                                  {"usedBy", l->usedBy ? Json(l->usedBy) : Json()},
                                  {"effect", l->effect ? Json(Effect(l->effect, level)) : Json()},
                                  {"advisory", l->advisory}});
                const cadxmlcfg::AgreementDescription& a = l->agreement;
                if (a.field && a.with)
                    link["agreement"] =
                        Json::object({{"field", a.field},
                                      {"with", a.with},
                                      {"compare", CompareToken(a.compare)},
                                      {"effect", a.effect ? Json(a.effect) : Json()}});
                links.push_back(std::move(link));
            }
            for (const Incoming& in : LinkedFrom(file, layout.nested, *each))
                from.push_back(Json::object({{"file", in.from->name},
                                             {"fileName", in.from->fileName},
                                             {"nested", in.link->nested},
                                             {"field", in.link->field}}));
            for (const LookupDescription* l : LookupsOn(file, layout.nested, *each)) {
                static const char* const kinds[] = {"find-one", "listing", "group"};
                Json lookup = Json::object({{"getter", l->getter},
                                            {"kind", kinds[static_cast<int>(l->kind)]},
                                            {"compare", CompareToken(l->compare)},
                                            {"match", l->match == Match::Last ? "last" : "first"}});
                if (l->valueField) lookup["valueField"] = l->valueField;
                if (l->shared) lookup["shared"] = true;
                lookups.push_back(std::move(lookup));
            }
        }
        keys.push_back(Json::object({{"key", f.key},
                                     {"fields", fields},
                                     {"form", FormToken(f.form)},
                                     {"nameLetterCase", NameCase(f.form)},
                                     {"type", TypeToken(f.conversion)},
                                     {"identifies", identifies},
                                     {"linksTo", links},
                                     {"linkedFrom", from},
                                     {"lookups", lookups}}));
        if (f.values) keys.back()["values"] = ValuesJson(*f.values);
    }
    Json json = Json::object({{"noun", level.noun},
                              {"type", level.type},
                              {"element", ElementName(level)},
                              {"keys", keys}});
    if (!level.rules.empty()) json["rules"] = RulesJson(level);
    if (!layout.when.empty()) json["when"] = layout.when;
    return json;
}

std::string ArgumentWords(Style style, const cadxmlcfg::QueryArgument& argument) {
    const FileDescription* file = cadxmlcfg::FindDescription(argument.file);
    const LookupDescription* lookup = argument.Lookup();
    if (!file || !lookup) return argument.what;
    const LevelDescription& level = LevelOf(*file, lookup->nested);
    return std::string(argument.what) + ": the " +
           Name(style, KeyOf(*file, lookup->nested, lookup->field)) + " of " +
           WithArticle(level.noun) + " in " + Name(style, file->fileName) + ", " +
           CompareWords(lookup->compare);
}

Json FieldRefJson(const cadxmlcfg::FieldRef& ref) {
    return Json::object({{"file", ref.file},
                         {"nested", ref.nested},
                         {"field", ref.field ? Json(ref.field) : Json()}});
}

// A query: its arguments with the lookup each keys, its out-parameters with what they hold,
// its answer, when it misses, and the links it follows.
Json QueryJson(const cadxmlcfg::QueryDescription& q) {
    static const char* const kinds[] = {"text", "texts", "record", "records"};
    Json arguments = Json::array();
    for (const cadxmlcfg::QueryArgument& a : q.arguments) {
        const LookupDescription* lookup = a.Lookup();
        Json field = FieldRefJson(a.Field());
        field["lookup"] = a.lookup;
        field["compare"] = lookup ? CompareToken(lookup->compare) : "exact";
        arguments.push_back(Json::object({{"name", a.name}, {"what", a.what}, {"keys", field}}));
    }
    Json outputs = Json::array();
    for (const cadxmlcfg::QueryOutput& o : q.outputs) {
        const LevelDescription* level = o.of.Level();
        outputs.push_back(Json::object({{"name", o.name},
                                        {"holds", kinds[static_cast<int>(o.kind)]},
                                        {"of", FieldRefJson(o.of)},
                                        {"type", level && !o.of.field ? Json(level->type) : Json()},
                                        {"appends", o.appends}}));
    }
    Json follows = Json::array();
    for (const cadxmlcfg::FieldRef& link : q.follows) follows.push_back(FieldRefJson(link));
    return Json::object(
        {{"name", q.name},
         {"snakeName", q.snakeName},
         {"arguments", arguments},
         {"outputs", outputs},
         {"answer", q.answer},
         {"miss", q.miss ? Json(q.miss) : Json()},
         {"onMiss",
          q.onMiss == cadxmlcfg::QueryDescription::OnMiss::Emptied ? "emptied" : "untouched"},
         {"follows", follows}});
}

}  // namespace

std::string ArgumentWords(const cadxmlcfg::QueryArgument& argument) {
    return ArgumentWords(Style::Text, argument);
}

namespace {

// The queries that take a key of one of the files or answer from one.
std::vector<const cadxmlcfg::QueryDescription*> QueriesOf(const Files& files) {
    const auto described = [&](const char* name) {
        for (const FileDescription* f : files)
            if (std::strcmp(f->name, name) == 0) return true;
        return false;
    };
    std::vector<const cadxmlcfg::QueryDescription*> queries;
    for (const cadxmlcfg::QueryDescription& q : cadxmlcfg::QueryDescriptions()) {
        bool touches = false;
        for (const cadxmlcfg::QueryArgument& a : q.arguments)
            touches = touches || described(a.file);
        for (const cadxmlcfg::QueryOutput& o : q.outputs) touches = touches || described(o.of.file);
        if (touches) queries.push_back(&q);
    }
    return queries;
}

// What an out-parameter holds, in words.
std::string OutputWords(Style style, const cadxmlcfg::QueryOutput& o) {
    using Kind = cadxmlcfg::QueryOutput::Kind;
    const FileDescription* file = o.of.File();
    const LevelDescription* level = o.of.Level();
    if (!file || !level) return o.of.file;
    const std::string in = " in " + Name(style, file->fileName);
    const std::string key = o.of.field ? Name(style, KeyOf(*file, o.of.nested, o.of.field)) : "";
    std::string text;
    switch (o.kind) {
        case Kind::Text:
            text = "the " + key + " of " + WithArticle(level->noun) + in;
            break;
        case Kind::Texts:
            text = "the " + key + " values of " + Plural(level->noun) + in + ", in order";
            break;
        case Kind::Record:
            text = WithArticle(level->noun) + in;
            break;
        case Kind::Records:
            text = Plural(level->noun) + in + ", in order";
            break;
    }
    return text + (o.appends ? ", appended to what it holds" : "");
}

// A query: its call, what it returns, its arguments, its out-parameters and the links it
// follows, one line each.
std::vector<std::string> QueryLines(Style style, const cadxmlcfg::QueryDescription& q) {
    std::vector<std::string> lines;
    std::string returns;
    if (q.outputs.empty()) {
        returns = std::string("Returns 1 or 0: ") + q.answer;
    } else {
        returns = std::string(q.miss ? "Returns 1 with " : "Returns 1 always, with ") + q.answer;
        if (q.miss) {
            returns += std::string("; 0 when ") + q.miss + ", with the out-parameters " +
                       (q.onMiss == cadxmlcfg::QueryDescription::OnMiss::Emptied ? "emptied"
                                                                                 : "untouched");
        }
    }
    lines.push_back(returns + ".");
    if (q.outputs.empty() && q.miss) lines.back() += std::string(" 0 when ") + q.miss + ".";
    for (const cadxmlcfg::QueryArgument& a : q.arguments)
        lines.push_back(Name(style, a.name) + ": " + ArgumentWords(style, a));
    for (const cadxmlcfg::QueryOutput& o : q.outputs)
        lines.push_back(Name(style, o.name) + " (out): " + OutputWords(style, o));
    for (const cadxmlcfg::FieldRef& ref : q.follows) {
        const FileDescription* file = ref.File();
        const LinkDescription* link = ref.Link();
        const LevelDescription* level = ref.Level();
        const FileDescription* target = link ? cadxmlcfg::FindDescription(link->target) : nullptr;
        if (!file || !link || !level || !target) continue;
        lines.push_back("follows the link from the " +
                        Name(style, KeyOf(*file, ref.nested, ref.field)) + " of " +
                        Plural(level->noun) + " in " + Name(style, file->fileName) + " to " +
                        Name(style, target->fileName));
    }
    lines.push_back("in Python: " + Name(style, q.snakeName));
    return lines;
}

std::string QueryCall(Style style, const cadxmlcfg::QueryDescription& q) {
    std::string call = std::string(q.name) + "(";
    std::string params;
    for (const cadxmlcfg::QueryArgument& a : q.arguments)
        params += (params.empty() ? "" : ", ") + std::string(a.name);
    for (const cadxmlcfg::QueryOutput& o : q.outputs)
        params += (params.empty() ? "" : ", ") + std::string("&") + o.name;
    return Name(style, call + params + ")");
}

}  // namespace

std::string DescribeText(const Files& files, std::size_t width) {
    std::string out;
    const auto line = [&](const std::string& text, std::size_t hang) {
        out += WrapHanging(text, width, hang) + "\n";
    };
    if (files.size() > 1) {
        line("How a file is read:", 2);
        for (const std::string& fact : Reading(Style::Text)) line("  " + fact, 4);
    }
    for (const FileDescription* file : files) {
        if (!out.empty()) out += "\n";
        line(std::string(file->fileName) + "  " + file->name + " (" + file->className + ")", 2);
        line(std::string("  Document element: <") + file->root + ">", 4);
        line("  " + SwitchWords(Style::Text, *file), 4);
        line("  " + RecordsWords(Style::Text, *file), 4);
        const std::string nested = NestedWords(Style::Text, *file);
        if (!nested.empty()) line("  " + nested, 4);
        for (const Layout& layout : LayoutsOf(*file)) {
            line("  " + KeysHeading(layout) + ":", 4);
            for (const Key& key : KeysOf(*layout.level)) {
                const FieldDescription& f = *key.first;
                line(std::string("    ") + f.key + "  " + FormWords(f.form),
                     6 + std::strlen(f.key));
                line("      " + TypeWords(f.conversion) +
                         "; absent: " + DefaultWords(Style::Text, *layout.level, key),
                     8);
                for (const std::string& note : Notes(Style::Text, *file, layout, key))
                    line("      " + note, 8);
            }
            if (!layout.level->rules.empty()) {
                line("  Rules of " + WithArticle(layout.level->noun) + ", for the tools:", 4);
                for (const RecordRuleDescription& rule : layout.level->rules)
                    line("    " + RuleWords(rule), 6);
            }
        }
        for (const auto& [values, users] : Vocabularies({file})) {
            line("  Values of " + UsedBy(Style::Text, users) + ", to the drawing features (" +
                     values->what + "):",
                 4);
            for (const std::string& text : ValueLines(Style::Text, *values)) line("    " + text, 6);
        }
    }
    const std::vector<const cadxmlcfg::QueryDescription*> queries = QueriesOf(files);
    if (!queries.empty()) {
        out += "\n";
        line("The queries of the library that read " +
                 std::string(files.size() > 1 ? "these files" : "this file") + ":",
             2);
    }
    for (const cadxmlcfg::QueryDescription* q : queries) {
        line("  " + QueryCall(Style::Text, *q), 4);
        for (const std::string& text : QueryLines(Style::Text, *q)) line("    " + text, 6);
    }
    return out;
}

std::string DescribeMarkdown(const Files& files) {
    std::string out =
        "<!-- Written by `cadcfg describe --format markdown`: edit the descriptions, not this "
        "page. -->\n"
        "# The format of the definition files\n\n"
        "This page is written from the library's descriptions of its eleven files and of its "
        "queries. After a "
        "change to a description, write it again from the build tree:\n\n"
        "    build/dev/bin/cadcfg describe --format markdown > docs/format.md\n\n"
        "A test of the tool fails while the committed page differs from what the tool writes. "
        "`cadcfg describe [FILE]` shows the same in a terminal, and with `--format json` as one "
        "JSON document; `cadcfg new DIR` writes a standard to start from.\n\n"
        "## How a file is read\n\n";
    for (const std::string& fact : Reading(Style::Markdown)) out += "- " + fact + "\n";
    out +=
        "\n## The files\n\n| File | Definition | Document element | Records |\n|---|---|---|---|\n";
    for (const FileDescription* file : files) {
        out += "| [" + std::string(file->fileName) + "](#" + Anchor(file->fileName) + ") | " +
               file->name + " (`" + file->className + "`) | `<" + file->root + ">` | " +
               Plural(file->record->noun);
        if (const LevelDescription* nested = NestedLevel(*file);
            nested && file->record->nesting != Nesting::None)
            out += ", each with its " + Plural(nested->noun);
        out += " |\n";
    }
    for (const FileDescription* file : files) {
        out += "\n## " + std::string(file->fileName) + "\n\n";
        out += "**" + std::string(file->name) + "** (`" + file->className +
               "`), document element `<" + file->root + ">`. " +
               SwitchWords(Style::Markdown, *file) + "\n\n";
        out += RecordsWords(Style::Markdown, *file) + "\n";
        const std::string nested = NestedWords(Style::Markdown, *file);
        if (!nested.empty()) out += "\n" + nested + "\n";
        for (const Layout& layout : LayoutsOf(*file)) {
            out += "\n" + KeysHeading(layout) + ":\n\n";
            out += "| Key | Form | Type | When absent | What it is for |\n|---|---|---|---|---|\n";
            for (const Key& key : KeysOf(*layout.level)) {
                const FieldDescription& f = *key.first;
                std::string notes;
                for (const std::string& note : Notes(Style::Markdown, *file, layout, key))
                    notes += (notes.empty() ? "" : "<br>") + Cell(note);
                out += "| `" + std::string(f.key) + "` | " + Cell(FormWords(f.form)) + " | " +
                       Cell(TypeWords(f.conversion)) + " | " +
                       Cell(DefaultWords(Style::Markdown, *layout.level, key)) + " | " + notes +
                       " |\n";
            }
            if (!layout.level->rules.empty()) {
                out += "\nRules of " + WithArticle(layout.level->noun) + ", for the tools:\n\n";
                for (const RecordRuleDescription& rule : layout.level->rules)
                    out += "- " + RuleWords(rule) + "\n";
            }
        }
    }
    const std::vector<const cadxmlcfg::QueryDescription*> queries = QueriesOf(files);
    if (!queries.empty())
        out +=
            "\n## The queries\n\n"
            "The queries of `cadxmlcfg::Standard` and of `CADXmlCfg`, which answers through the "
            "process-wide standard. Each takes its keys as `CString`, fills its out-parameters and "
            "returns 1, or returns 0. `cadcfg query NAME ARGS...` runs one; the Python module has "
            "each as a method that returns its out-parameters, or `None` for 0.\n";
    for (const cadxmlcfg::QueryDescription* q : queries) {
        out += "\n### " + std::string(q->name) + "\n\n" + QueryCall(Style::Markdown, *q) + "\n\n";
        for (const std::string& text : QueryLines(Style::Markdown, *q)) out += "- " + text + "\n";
    }
    const auto vocabularies = Vocabularies(files);
    if (vocabularies.empty()) return out;
    out +=
        "\n## Values\n\n"
        "What the values of some keys mean to the drawing check, the export, the report and the "
        "checker. The library stores them as the key's type says and gives them no meaning of its "
        "own; `cadcfg check` warns of a value outside a closed list where the file's other values "
        "follow it, and notes once a file whose values follow none of it. Words compare with "
        "letter case ignored.\n";
    for (const auto& [values, users] : vocabularies) {
        out += "\n### " + VocabularyHeading(*values) + "\n\n";
        out += "Values of " + UsedBy(Style::Markdown, users) + ".\n\n";
        for (const std::string& text : ValueLines(Style::Markdown, *values))
            out += "- " + text + "\n";
    }
    return out;
}

std::string DescribeJson(const Files& files) {
    Json all = Json::array();
    for (const FileDescription* file : files) {
        static const char* const selects[] = {"nothing", "form", "layout"};
        Json json = Json::object(
            {{"name", file->name},
             {"fileName", file->fileName},
             {"class", file->className},
             {"root", file->root},
             {"switch", Json::object({{"attribute", "IsAttr"},
                                      {"selects", selects[static_cast<int>(file->switchKind)]}})}});
        const std::vector<Layout> layouts = LayoutsOf(*file);
        Json records = LevelJson(*file, layouts.front());
        const LevelDescription& record = *file->record;
        if (layouts.size() > 1) {
            Json nested =
                Json::object({{"field", record.nestedField ? record.nestedField : ""},
                              {"container", record.container ? Json(record.container) : Json()}});
            Json each = Json::array();
            for (std::size_t i = 1; i < layouts.size(); ++i)
                each.push_back(LevelJson(*file, layouts[i]));
            nested["layouts"] = std::move(each);
            records["nested"] = std::move(nested);
        }
        json["records"] = std::move(records);
        all.push_back(std::move(json));
    }
    Json queries = Json::array();
    for (const cadxmlcfg::QueryDescription* q : QueriesOf(files)) queries.push_back(QueryJson(*q));
    return Serialize(Json::object({{"files", all}, {"queries", queries}})) + "\n";
}

FieldWords WordsOf(const FileDescription& file, const LevelDescription& level,
                   const FieldDescription& field) {
    FieldWords words;
    words.form = FormWords(field.form);
    words.type = TypeWords(field.conversion);
    for (const Layout& layout : LayoutsOf(file)) {
        if (layout.level != &level) continue;
        for (const Key& key : KeysOf(level)) {
            if (std::find(key.fields.begin(), key.fields.end(), &field) == key.fields.end())
                continue;
            words.absent = DefaultWords(Style::Inline, level, key);
            words.notes = Notes(Style::Inline, file, layout, key);
        }
        break;
    }
    if (field.values) {
        words.valuesWhat = field.values->what;
        words.values = ValueLines(Style::Inline, *field.values);
    }
    return words;
}

}  // namespace cadxmlcfg::tools
