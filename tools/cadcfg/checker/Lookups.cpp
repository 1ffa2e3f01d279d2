/*
 * Judges the records of the loaded files by comparing keys as the library's getters and joins do.
 * CheckLookups works within one file: it finds records that a getter cannot reach because another
 * has an equal key, and spellings that a listing merges. CheckLinks works across files, and so
 * needs them all read first; it finds keys that name nothing in their target. Tables of rules
 * drive both, and their file and field names must match those of the formats. KeyMap supplies the
 * comparison throughout, and the results go to the caller's Sink.
 */
#include <algorithm>
#include <string>
#include <unordered_map>

#include <cadxmlcfg/foundation/ComString.h>

#include "Standard.h"

namespace cadcfg {
namespace detail {

namespace {

// How a getter compares its key, and which of several matches it answers with.
enum class Case { Exact, IgnoreAscii };
enum class Pick { First, Last };

// Keys under one comparison: with IgnoreAscii, keys equal once their ASCII letters are folded
// are one key.
class KeyMap {
  public:
    // The bucket count only spares rehashing while the map fills; callers pass the number of
    // records, and more keys than that would still fit.
    KeyMap(Case mode, std::size_t buckets) : m_mode(mode), m_map(buckets) {}

    // The first value given for a key stays: a repeat changes nothing and returns the existing
    // entry with false. Both EqualKeys and Targets rely on this.
    std::pair<std::unordered_map<std::string, std::size_t>::iterator, bool> emplace(
        const std::string& key, std::size_t value) {
        return m_map.emplace(Normal(key), value);
    }
    std::unordered_map<std::string, std::size_t>::const_iterator find(
        const std::string& key) const {
        return m_map.find(Normal(key));
    }
    std::unordered_map<std::string, std::size_t>::const_iterator end() const { return m_map.end(); }

  private:
    // Works on its own copy, so the caller's text keeps its spelling for the messages. Only A to Z
    // are folded and bytes beyond ASCII stay as they are: "Road_A" becomes "road_a".
    std::string Normal(std::string key) const {
        if (m_mode == Case::IgnoreAscii) {
            for (char& c : key)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return key;
    }

    Case m_mode;
    std::unordered_map<std::string, std::size_t> m_map;
};

struct Getter {
    const char* name;
    Pick pick;
};

// A find-one getter family over one field: records whose key equals an earlier one's (a later
// one's, for a getter that takes the last match) under the getter's comparison are never found.
struct LookupRule {
    // Compared with the format's shortName, not with the name of the file on disk.
    const char* file;
    bool items;  // the nested records, each list on its own
    const char* field;
    Case mode;
    // Getters that share the field and the comparison stand in one rule even if they pick
    // differently; CheckUnreachable then handles each pick by itself.
    std::vector<Getter> getters;
};

// A file may have several rows, one for each field that a getter searches. Some fields are
// compared exactly and others without letter case, so a row's mode must follow its getter or the
// findings will be wrong.
const std::vector<LookupRule>& LookupRules() {
    static const std::vector<LookupRule> rules{
        {"layers",
         false,
         "LayerID",
         Case::IgnoreAscii,
         {{"getLayerItem", Pick::First}, {"getLayerName", Pick::Last}}},
        {"layers", false, "LayerName", Case::IgnoreAscii, {{"getLayerItemByName", Pick::First}}},
        {"entities", false, "Code", Case::Exact, {{"getEntItemByCode", Pick::First}}},
        {"entities", false, "Des", Case::Exact, {{"getEntItemByName", Pick::First}}},
        {"entity-attrs", false, "ID", Case::Exact, {{"getAttrEnt", Pick::First}}},
        {"entity-attrs", true, "ID", Case::IgnoreAscii, {{"getFieldAttrDef", Pick::Last}}},
        {"layer-entities", false, "LayerID", Case::Exact, {{"getLayerItem", Pick::First}}},
        {"subjects", false, "ID", Case::Exact, {{"getSubject", Pick::First}}},
        {"commands", false, "Command", Case::IgnoreAscii, {{"GetItemByCmdName", Pick::First}}},
        {"commands", false, "EntId", Case::Exact, {{"getCmdItemByEntId", Pick::First}}},
        {"checks", false, "Title", Case::Exact, {{"getCheckType", Pick::First}}},
        {"logic", false, "ID", Case::Exact, {{"getLogicItem", Pick::First}}},
        {"gis-layers", false, "Code", Case::Exact, {{"getLayerItem", Pick::First}}},
        {"gis-attrs", false, "ID", Case::Exact, {{"getAttrEntItem", Pick::First}}},
        {"gis-attrs",
         true,
         "AttrName",
         Case::IgnoreAscii,
         {{"getGisFieldCodeByName", Pick::First}}},
        {"gis-attrs",
         true,
         "AttrCode",
         Case::IgnoreAscii,
         {{"getGisFieldNameByCode", Pick::First}}},
        {"cad-to-gis",
         false,
         "CADEntityCode",
         Case::Exact,
         {{"getCADToGISLayerItem", Pick::First}}},
        {"cad-to-gis",
         true,
         "GISAttCode",
         Case::IgnoreAscii,
         {{"getCadFCodeByGisFCode and IsGisFieldNatrueAttr", Pick::First}}},
    };
    return rules;
}

// A list-all getter over a field whose lookup counts letter case: identifiers that differ only in
// case are both found but listed once.
struct ListingRule {
    const char* file;
    const char* field;
    const char* listing;
    // Completes the sentence "the listing ignores letter case, ...", so it has to be a clause that
    // reads on from there.
    const char* consequence;
};

const std::vector<ListingRule>& ListingRules() {
    static const std::vector<ListingRule> rules{
        {"layers", "GroupName", "getAllLayerGroup",
         "and getLayerByGroup, which ignores letter case too, puts the layers of both spellings "
         "in one group"},
        {"entities", "Code", "getAllEntCode", "while getEntItemByCode counts letter case"},
        {"entity-attrs", "ID", "getAllAttrEntID", "while getAttrEnt counts letter case"},
        {"layer-entities", "LayerID", "getAllLayerID", "while getLayerItem counts letter case"},
        {"subjects", "ID", "getAllCadSubject", "while getSubject counts letter case"},
        {"checks", "Title", "getAllCheckType", "while getCheckType counts letter case"},
        {"logic", "ID", "getAllLogicID", "while getLogicItem counts letter case"},
        {"gis-layers", "Code", "getAllLayerID", "while getLayerItem counts letter case"},
        {"gis-attrs", "ID", "getAllAttrID", "while getAttrEntItem counts letter case"},
        {"cad-to-gis", "CADEntityCode", "getAllCADEntityCode",
         "while getCADToGISLayerItem counts letter case"},
    };
    return rules;
}

// With items set, the format must have a nested level, because its pointer is followed without a
// test; the tables set the flag only for files whose records hold lists.
const LevelFormat& LevelOf(const LoadedFile& file, bool items) {
    const LevelFormat* level = file.format->record;
    return items ? *level->item : *level;
}

// Points at the value itself where its line is known, which helps in records that span several
// lines, and otherwise at the start of the record.
long LineOfValue(const Record& r, const std::string& field) {
    const Value& v = r[field];
    return v.present && v.line ? v.line : r.line;
}

// A "y" after a consonant turns into "ies" and anything else gets an "s": "entity" gives
// "entities", while "key" gives "keys" because of the vowel before the "y".
std::string Plural(const char* noun) {
    std::string s = noun;
    if (s.size() > 1 && s.back() == 'y' &&
        std::string("aeiou").find(s[s.size() - 2]) == std::string::npos)
        return s.substr(0, s.size() - 1) + "ies";
    return s + "s";
}

std::string Joined(const std::vector<const char*>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with "and", those before it with commas: "a", "a and b", "a, b
        // and c".
        if (i) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

// The groups of records with equal non-empty keys under the comparison, in order of first
// appearance, each group's members in file order.
std::vector<std::vector<std::size_t>> EqualKeys(const std::vector<Record>& records,
                                                const std::string& field, Case mode) {
    // Maps each key to the number of its group. With letter case ignored, the keys "A", "b", "a"
    // give the groups {0, 2} and {1}.
    KeyMap index(mode, records.size());
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string& key = records[i][field].text;
        // Records without a key have nothing in common; counted as equal, they would all be
        // reported as repeats of one another.
        if (key.empty()) continue;
        // Offers the next free group number, which is kept only if the key is new; a known key
        // returns the number it already has. The new group must therefore be added right after
        // this and before it is used.
        const auto placed = index.emplace(key, groups.size());
        if (placed.second) groups.emplace_back();
        groups[placed.first->second].push_back(i);
    }
    return groups;
}

// Take three layers with the IDs "A1", "a1", "A1", compared without letter case. getLayerItem
// answers with the first, so the second and third are reported; getLayerName answers with the
// last, so the first and second are. The middle one gets two findings, one for each getter.
void CheckUnreachable(const LoadedFile& file, const std::vector<Record>& records,
                      const LevelFormat& level, const LookupRule& rule, Sink& sink) {
    const std::string field = rule.field;
    for (const std::vector<std::size_t>& group : EqualKeys(records, field, rule.mode)) {
        if (group.size() < 2) continue;
        for (Pick pick : {Pick::First, Pick::Last}) {
            std::vector<const char*> names;
            for (const Getter& g : rule.getters)
                if (g.pick == pick) names.push_back(g.name);
            // Most rules have getters of one pick only, and the other pass has nothing to say.
            if (names.empty()) continue;
            const std::size_t answering = pick == Pick::First ? group.front() : group.back();
            const Record& winner = records[answering];
            for (std::size_t i : group) {
                if (i == answering) continue;
                const Record& r = records[i];
                const std::string& text = r[field].text;
                const std::string& other = winner[field].text;
                std::string m = std::string(level.noun) + " " + Quote(text) + " has the " + field +
                                " of the " + level.noun + " at line " +
                                std::to_string(LineOfValue(winner, field));
                // The texts can differ only under the comparison that ignores letter case; the
                // other spelling is then quoted, so that the reader sees why the two count as
                // equal.
                if (text != other) m += " (" + Quote(other) + ", letter case ignored)";
                m +=
                    ": " + Joined(names) + (names.size() > 1 ? " answer" : " answers") + " with " +
                    (pick == Pick::First ? "that earlier one" : "that later one (the last match)") +
                    " and never with this one. Give each " + level.noun + " its own " + field +
                    " or remove the repeat.";
                sink.Add("unreachable-record", file.path, LineOfValue(r, field), 0, std::move(m));
            }
        }
    }
}

// Groups without letter case, but reports only spellings that differ from the first. For "Road",
// "road", "Road" there is one finding, for the second; the third is already in the listing under
// its own spelling.
void CheckListing(const LoadedFile& file, const ListingRule& rule, Sink& sink) {
    const std::string field = rule.field;
    const std::vector<Record>& records = file.records;
    for (const std::vector<std::size_t>& group : EqualKeys(records, field, Case::IgnoreAscii)) {
        const Record& first = records[group.front()];
        for (std::size_t i : group) {
            const Record& r = records[i];
            if (r[field].text == first[field].text) continue;
            sink.Add(
                "merged-in-listing", file.path, LineOfValue(r, field), 0,
                std::string(rule.listing) + " lists " + field + " " + Quote(first[field].text) +
                    " (line " + std::to_string(LineOfValue(first, field)) + ") and leaves out " +
                    Quote(r[field].text) + ": the listing ignores letter case, " +
                    rule.consequence + ". Write it in one spelling, or make the two distinct.");
        }
    }
}

}  // namespace

// Expects a file that loaded, with its format set and its records read. Both tables are searched
// in full, since a file can have several rows in each.
void CheckLookups(const LoadedFile& file, Sink& sink) {
    const std::string name = file.format->shortName;
    for (const LookupRule& rule : LookupRules()) {
        if (name != rule.file) continue;
        const LevelFormat& level = LevelOf(file, rule.items);
        if (!rule.items) {
            CheckUnreachable(file, file.records, level, rule, sink);
        } else {
            // Each record's list is checked by itself, because the getters search within one
            // record: the same field code in two attribute sets is no repeat.
            for (const Record& r : file.records) CheckUnreachable(file, r.items, level, rule, sink);
        }
    }
    for (const ListingRule& rule : ListingRules())
        if (name == rule.file) CheckListing(file, rule, sink);
}

namespace {

// The records of a target file by one field, for one comparison, with the letter-case and
// blank variants that make the hints.
class Targets {
  public:
    // Keeps a reference to the records, not a copy, so they must outlive this object and must not
    // change meanwhile.
    Targets(const std::vector<Record>& records, const std::string& field, Case mode)
        : m_records(records),
          m_field(field),
          m_mode(mode),
          m_exact(KeyMap(mode, records.size())),
          m_folded(KeyMap(Case::IgnoreAscii, records.size())) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            // Where several records share a key the first one stays in the map, so Find answers
            // like a getter that takes the first match.
            m_exact.emplace(records[i][field].text, i);
            // Trimmed and folded whatever the mode, so that a near miss can be found here after
            // the exact map has failed.
            m_folded.emplace(Trim(records[i][field].text), i);
        }
    }

    // The pointer leads into the caller's records; null means that no record has this key under
    // the join's comparison.
    const Record* Find(const std::string& key) const {
        const auto it = m_exact.find(key);
        return it == m_exact.end() ? nullptr : &m_records[it->second];
    }

    /// Why a key that finds nothing might have been meant for a record: letter case or blanks.
    std::string Hint(const std::string& key, const std::string& fileName) const {
        // Meant for a key that Find did not find. No entry here means that neither blanks nor
        // letter case explain the miss, and the message goes without a hint.
        const auto it = m_folded.find(Trim(key));
        if (it == m_folded.end()) return std::string();
        const Record& r = m_records[it->second];
        const std::string& text = r[m_field].text;
        const std::string where = fileName + " line " + std::to_string(LineOfValue(r, m_field));
        // What is left to differ is the blanks: the trimmed texts are equal, or the join ignores
        // letter case anyway. A key "A1 " for the record "A1" gets this hint; under an exact join,
        // "a1" gets the one on letter case below.
        if (Trim(text) == Trim(key) || m_mode == Case::IgnoreAscii) {
            if (Trim(text) != text || Trim(key) != key)
                return " It matches " + Quote(text) + " (" + where +
                       ") once the blanks are removed.";
            // With no blanks on either side the two are equal under the join, so Find would have
            // matched them and there is nothing to explain.
            return std::string();
        }
        return " " + Quote(text) + " (" + where +
               ") differs only in letter case, and this join counts letter case.";
    }

  private:
    // Strips the four characters that XML counts as white space; a text made up of them alone
    // becomes empty. For " A1" and a tab at the end, the first kept position is 1 and the last 2,
    // so 2 - 1 + 1 = 2 characters remain.
    static std::string Trim(const std::string& s) {
        const std::size_t b = s.find_first_not_of(" \t\r\n");
        if (b == std::string::npos) return std::string();
        return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
    }

    const std::vector<Record>& m_records;
    std::string m_field;
    Case m_mode;
    KeyMap m_exact;
    KeyMap m_folded;
};

// How a message names a record: by its identifier, unless that is the text the message is
// about (then the message quotes it anyway), else by its line.
std::string Label(const LevelFormat& level, const Record& r, const std::string& about = "") {
    for (const KeyFormat& k : level.keys) {
        // Only the first key with the identifier role counts. If its text is empty, the break
        // leads to the label by line, so a record without an identifier can still be found.
        if (k.role != Role::Id) continue;
        if (about == k.field) return "the " + std::string(level.noun);
        const std::string& text = r[k.field].text;
        if (!text.empty()) return std::string(level.noun) + " " + Quote(text);
        break;
    }
    return "the " + std::string(level.noun) + " at line " + std::to_string(r.line);
}

// One join from a field of one file to a key of another. The mode is the comparison that the join
// itself makes, which may differ from that of other getters over the same field.
struct Link {
    const char* from;
    bool items;
    const char* field;
    const char* to;
    const char* toField;
    Case mode;
    const char* targetNoun;
    const char* consequence;
    // Used instead of consequence when the target file defines no key at all and a single finding
    // speaks for all the links.
    const char* consequenceForAll;
};

// Only the link from entities to layers ignores letter case, so "a1" finds the layer "A1" there
// but would dangle in any other row.
const std::vector<Link>& Links() {
    static const std::vector<Link> links{
        {"entities", false, "LayerID", "layers", "LayerID", Case::IgnoreAscii, "layer",
         "getEntityLayerByCode answers 0 for this entity",
         "getEntityLayerByCode answers 0 for every entity"},
        {"layer-entities", true, "EntId", "entities", "Code", Case::Exact, "entity code",
         "getEntityTypeByLayer leaves this entry out",
         "getEntityTypeByLayer finds no entity for any layer"},
        {"entities", false, "AttributeID", "entity-attrs", "ID", Case::Exact, "attribute set",
         "getEntityAttrDefByCode answers 0 for this entity's AttributeID",
         "getEntityAttrDefByCode answers 0 for every AttributeID"},
        {"cad-to-gis", false, "CADEntityCode", "entities", "Code", Case::Exact, "entity code",
         "no entity of the drawing standard has this code, so the mapping serves none",
         "the mappings serve no entity"},
        {"cad-to-gis", false, "GISLayerCode", "gis-layers", "Code", Case::Exact, "GIS layer",
         "getGisLayerDef and getGisLayerAttrDef answer 0 for the layer this mapping targets",
         "getGisLayerDef and getGisLayerAttrDef answer 0 for every layer the mappings target"},
        {"gis-layers", false, "AttrCode", "gis-attrs", "ID", Case::Exact, "GIS attribute set",
         "getGisLayerAttrDef answers 0 for this GIS layer",
         "getGisLayerAttrDef answers 0 for every GIS layer"},
    };
    return links;
}

// Null both for a name that is not in the map and for a file that did not load. The cause has a
// finding of its own, and links into such a file would otherwise all be reported as dangling.
const LoadedFile* Loaded(const std::map<std::string, LoadedFile>& files, const char* name) {
    const auto it = files.find(name);
    return it != files.end() && it->second.loaded ? &it->second : nullptr;
}

// Runs in two stages: first it asks whether the target has any keys at all, and only if it has, or
// if there is just one link, does it judge the links one by one.
void CheckLink(const Link& link, const LoadedFile& from, const LoadedFile& to, Sink& sink) {
    const Targets targets(to.records, link.toField, link.mode);
    const LevelFormat& level = LevelOf(from, link.items);
    const std::string field = link.field;
    auto check = [&](const Record& r, const std::string& owner) {
        const std::string& key = r[field].text;
        // An empty field names nothing and is therefore no dangling link.
        if (key.empty() || targets.Find(key)) return;
        sink.Add("dangling-link", from.path, LineOfValue(r, field), 0,
                 Label(level, r, field) + owner + " names " + link.targetNoun + " " + Quote(key) +
                     " in " + field + ", which " + to.format->fileName +
                     " does not define: " + link.consequence + "." +
                     targets.Hint(key, to.format->fileName) + " Add the " + link.targetNoun +
                     " to " + to.format->fileName + " or correct the " + field + ".");
    };
    const LevelFormat& parent = *from.format->record;
    // Flattens the nested records into one list, so that counting them is the same for both kinds
    // of link. The pointers lead into from.records, which is not changed here.
    std::vector<const Record*> sources;
    for (const Record& r : from.records) {
        if (!link.items) {
            sources.push_back(&r);
        } else {
            for (const Record& item : r.items) sources.push_back(&item);
        }
    }
    // A target file that names no record at all (its keys misread, as its own findings say) is
    // one fault, not one per link.
    const bool noTargets = std::none_of(to.records.begin(), to.records.end(), [&](const Record& t) {
        return !t[link.toField].text.empty();
    });
    std::size_t linking = 0;
    const Record* firstLinking = nullptr;
    // Only records that name a target count. The first of them gives the position for the joint
    // finding.
    for (const Record* r : sources) {
        if ((*r)[field].text.empty()) continue;
        if (!firstLinking) firstLinking = r;
        ++linking;
    }
    // With 40 entities naming layers and no layer that has a key, this gives one finding at the
    // first entity instead of 40. A single link falls through to the ordinary message, as it has
    // nothing to be joined with.
    if (noTargets && linking > 1) {
        sink.Add("dangling-link", from.path, LineOfValue(*firstLinking, field), 0,
                 std::to_string(linking) + " " + Plural(level.noun) + " (the first here) name a " +
                     link.targetNoun + " in " + field + ", but " + to.format->fileName +
                     " defines no " + link.targetNoun + " with a " + link.toField + ": " +
                     link.consequenceForAll + ". Correct " + to.format->fileName +
                     " first; its own findings say why its " + link.toField + "s are empty.");
        return;
    }
    // Walks the records again instead of using sources, because a nested record's message also
    // names the record that holds it, which the flat list does not tell.
    for (const Record& r : from.records) {
        if (!link.items) {
            check(r, "");
        } else {
            for (const Record& item : r.items) check(item, " of " + Label(parent, r));
        }
    }
}

// A mapping pair's GIS field is looked up in the attribute set of the pair's GIS layer: the
// first GIS layer with the mapping's code, the first set with that layer's AttrCode, and in it a
// field whose AttrCode equals the pair's GISAttCode, letter case ignored.
void CheckPairFields(const LoadedFile& mapping, const LoadedFile& layers, const LoadedFile& sets,
                     Sink& sink) {
    const Targets layerByCode(layers.records, "Code", Case::Exact);
    const Targets setByID(sets.records, "ID", Case::Exact);
    const LevelFormat& recordLevel = *mapping.format->record;
    const LevelFormat& pairLevel = *recordLevel.item;
    for (const Record& r : mapping.records) {
        const Record* layer = layerByCode.Find(r["GISLayerCode"].text);
        // A layer code that finds no layer has been reported by CheckLink already, and a layer
        // without an AttrCode names no set to search. In both cases the pairs cannot be judged.
        if (!layer || (*layer)["AttrCode"].text.empty()) continue;
        const Record* set = setByID.Find((*layer)["AttrCode"].text);
        // The missing set is a fault of the GIS layer's own link and is reported there, not again
        // for each pair.
        if (!set) continue;
        // Built anew for each mapping, since a field code counts only within its own set. It
        // refers to the set's list, which lives in sets and so outlasts it.
        const Targets fields(set->items, "AttrCode", Case::IgnoreAscii);
        for (const Record& pair : r.items) {
            const std::string& code = pair["GISAttCode"].text;
            if (code.empty() || fields.Find(code)) continue;
            sink.Add("dangling-link", mapping.path, LineOfValue(pair, "GISAttCode"), 0,
                     Label(pairLevel, pair, "GISAttCode") + " of " + Label(recordLevel, r) +
                         " names GIS field " + Quote(code) +
                         ", which is not a field of attribute set " + Quote((*set)["ID"].text) +
                         " (" + sets.format->fileName + " line " + std::to_string(set->line) +
                         "), the set of GIS layer " + Quote(r["GISLayerCode"].text) +
                         ": getCadFCodeByGisFCode and IsGisFieldNatrueAttr, asked with the set's "
                         "field codes, never reach this pair." +
                         fields.Hint(code, sets.format->fileName) +
                         " Correct the GISAttCode or add the field to the set.");
        }
    }
}

}  // namespace

// Expects the map to be keyed by short names and to hold the files after reading. A link is judged
// only if both its ends loaded.
void CheckLinks(const std::map<std::string, LoadedFile>& files, Sink& sink) {
    for (const Link& link : Links()) {
        const LoadedFile* from = Loaded(files, link.from);
        const LoadedFile* to = Loaded(files, link.to);
        if (from && to) CheckLink(link, *from, *to, sink);
    }
    const LoadedFile* mapping = Loaded(files, "cad-to-gis");
    const LoadedFile* layers = Loaded(files, "gis-layers");
    const LoadedFile* sets = Loaded(files, "gis-attrs");
    // A pair reaches its field by way of the GIS layer and that layer's attribute set, so this
    // needs all three files; with one of them missing, the simple links above are still checked.
    if (mapping && layers && sets) CheckPairFields(*mapping, *layers, *sets, sink);
}

}  // namespace detail
}  // namespace cadcfg
