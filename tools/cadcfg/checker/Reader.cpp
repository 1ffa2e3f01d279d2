/*
 * Turns the elements below a document element into records as a format description lays them out,
 * and reports to a sink where the text written differs from what the library will take from it.
 * ReadRecords is the entry point: it settles the file-wide IsAttr switch first, then reads the
 * elements one by one through the recursive LevelReader::Read, and ends with FinishSwitch. Within
 * one element a set of explained keys passes through the checks, so that a mistake already
 * reported does not come back as a missing identifier. Findings caused by the switch wait in
 * m_pending until all records are read, because their number decides how they are reported.
 */
#include <libxml/tree.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <set>

#include <cadxmlcfg/foundation/ComString.h>

#include "Standard.h"

namespace cadcfg {
namespace detail {

namespace {

// Goes through CComString so that names match here by the same comparison the library offers, not
// by a second one that might differ from it.
bool SameNoCase(const std::string& a, const std::string& b) {
    return CComString(a).CompareNoCase(b.c_str()) == 0;
}

// Changes only the ASCII letters, whatever the process locale is. Bytes of multi-byte UTF-8
// characters lie outside A to Z and pass through unchanged.
std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Edit distance with adjacent transpositions, letter case ignored.
std::size_t Distance(const std::string& x, const std::string& y) {
    // Works on bytes, so replacing one non-ASCII character can count as several edits.
    const std::string a = Lower(x), b = Lower(y);
    // d[i][j] is the distance between the first i bytes of a and the first j bytes of b. The extra
    // row and column stand for an empty prefix, which costs one edit per byte of the other.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two neighbours swapped cost one edit instead of two: "lenght" against "length" gives
            // 1. The guard on i and j keeps the indexes i - 2 and j - 2 from wrapping below zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// A name close enough to a key to be taken for a misspelling of it.
bool Close(const std::string& name, const std::string& key) {
    const std::size_t len = std::min(name.size(), key.size());
    // The shorter of the two names sets the tolerance: below 4 bytes none, from 4 to 7 one edit,
    // from 8 two. So "IP" is not taken for "ID", where one edit would already be half the name,
    // while "AtrLen" is taken for "AttrLen".
    const std::size_t allowed = len >= 8 ? 2 : len >= 4 ? 1 : 0;
    const std::size_t longer = std::max(name.size(), key.size());
    // The distance is never smaller than the difference in length, so this test spares the table
    // for names that cannot be close.
    return longer - len <= allowed && Distance(name, key) <= allowed;
}

// Tells whether a blank starts at byte i and sets width to its length in bytes. Width keeps its
// old value when the answer is false, so callers may use it only after true.
bool IsBlankAt(const std::string& s, std::size_t i, std::size_t& width) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
        width = 1;
        return true;
    }
    // Near the end of the text compare takes just the bytes that are left, and a shorter piece is
    // unequal, so a cut-off sequence is not taken for a blank.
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

// Strips ASCII blanks, no-break spaces and ideographic spaces from both ends and tells which end
// had some. A text of blanks alone is used up from the front: it comes back empty with leading
// true and trailing false.
std::string TrimBlanks(const std::string& s, bool& leading, bool& trailing) {
    std::size_t begin = 0, width = 0;
    while (begin < s.size() && IsBlankAt(s, begin, width)) begin += width;
    std::size_t end = s.size();
    for (;;) {
        bool found = false;
        // Going backwards the width of the last character is unknown, so each possible width is
        // tried. The test width == w makes the blank end exactly at end: in "a b" the try with w =
        // 2 lands on the space, whose width is 1, and without the test the b would be cut off.
        for (std::size_t w : {1u, 2u, 3u}) {
            // Comparing with begin + w keeps end from moving before begin and end - w from
            // wrapping around.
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

// Strips ASCII blanks only. A no-break space stays in the text, unlike in TrimBlanks, and so the
// number and boolean checks see it as a stray character.
std::string AsciiTrim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r\n\v\f");
    // Handles empty and all-blank text first; after this the search from the back is sure to find
    // a character.
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t\r\n\v\f") - b + 1);
}

std::string Tag(const std::string& name) { return "<" + name + ">"; }

// Covers the two regular English plurals: "entry" becomes "entries", but "key" becomes "keys"
// because a vowel stands before the y. The size test protects the look at the last letter but one.
std::string Plural(const char* noun) {
    std::string s = noun;
    if (s.size() > 1 && s.back() == 'y' &&
        std::string("aeiou").find(s[s.size() - 2]) == std::string::npos)
        return s.substr(0, s.size() - 1) + "ies";
    return s + "s";
}

// libxml2 keeps a namespace prefix apart from the name, so this is the local name alone. A missing
// name gives an empty string.
std::string AttributeName(const xmlAttr* a) {
    return a->name ? reinterpret_cast<const char*>(a->name) : "";
}

// Reads one file with state that spans its records: the switch and the findings held back because
// of it. ReadSwitch has to run before the first Read, since FormOf depends on its result, and
// FinishSwitch after the last.
class LevelReader {
  public:
    // Keeps references, not copies, so the format, the path and the sink must outlive the reader.
    LevelReader(const FileFormat& file, const std::string& path, Sink& sink)
        : m_file(file), m_path(path), m_sink(sink) {}

    // Fills one record from element e and recurses for its items. The steps depend on their order:
    // values first, then the checks of unread names, which add to the explained keys, and the
    // search for missing identifiers last, because it skips those keys.
    Record Read(const xmlNode* e, const LevelFormat& level) {
        Record r;
        r.line = LineOf(e);
        std::vector<const xmlAttr*> attrs;
        for (const xmlAttr* a = e->properties; a; a = a->next) attrs.push_back(a);
        const std::vector<const xmlNode*> children = ChildElements(e);
        std::set<std::string> explained;  // keys whose absence another finding explains
        // Several entries of a level may share one key name and fill different fields from it.
        // Each entry gets its value, but only the first one of that name reports findings, so no
        // finding is doubled.
        std::set<std::string> checked;

        for (const KeyFormat& key : level.keys) {
            const Form form = FormOf(key);
            Value v;
            const bool first = checked.insert(key.key).second;
            if (form == Form::Attribute) {
                for (const xmlAttr* a : attrs) {
                    // Attributes match with letter case ignored, while child elements below must
                    // match exactly. A change to either rule must also be made in FindKey's
                    // callers, or a name would be both read and reported as unread.
                    if (!SameNoCase(AttributeName(a), key.key)) continue;
                    if (!v.present) {
                        v.text = AttributeText(a);
                        v.present = true;
                        v.line = r.line;
                    } else if (first) {
                        Add("repeated-key", r.line,
                            "the " + std::string(level.noun) + " has two attributes named " +
                                key.key + " (letter case ignored): the reader takes the first, " +
                                Quote(v.text) + ", and ignores " + AttributeName(a) +
                                ". Keep one of them.");
                    }
                }
            } else {
                for (const xmlNode* c : children) {
                    if (QualifiedName(c) != key.key) continue;
                    if (!v.present) {
                        v.text = TextOf(c);
                        v.present = true;
                        v.line = LineOf(c);
                    } else if (first) {
                        Add("repeated-key", LineOf(c),
                            "the " + std::string(level.noun) + " has a second " + Tag(key.key) +
                                " element: the reader takes the first (line " +
                                std::to_string(v.line) + ", " + Quote(v.text) +
                                ") and ignores this one. Keep one of them.");
                    }
                }
            }
            // The fallback goes into the field while present stays false. Later steps can thus
            // tell a default from a written value, and defaults are not put through CheckValue.
            if (!v.present) v.text = key.fallback;
            r.fields[key.field] = v;
            if (!first) continue;
            if (v.present) {
                // Runs once the value is final, so a repeated key is checked by its first
                // occurrence, the one that is read.
                CheckValue(key, v, level);
            } else if (form == Form::Attribute && level.items != LevelFormat::Items::Children) {
                // A name that is also a child element of the other layout is left to
                // CheckChildren, which gathers such names into one finding per element.
                if (OtherLayoutKey(level, key.key, Form::ChildElement)) continue;  // see below
                for (const xmlNode* c : children) {
                    if (!SameNoCase(QualifiedName(c), key.key)) continue;
                    // Marks the key even when the finding is held back in m_pending, so that the
                    // identifier is not reported as missing as well.
                    explained.insert(key.key);
                    AddWrongForm(key.form == Form::PerSwitch, r.line, LineOf(c),
                                 AttributeWanted(key, level), level.noun);
                    break;
                }
            } else if (form == Form::ChildElement) {
                if (OtherLayoutKey(level, key.key, Form::Attribute)) continue;  // see below
                for (const xmlAttr* a : attrs) {
                    if (!SameNoCase(AttributeName(a), key.key)) continue;
                    explained.insert(key.key);
                    // An attribute is reported at the line of its element, so the same line serves
                    // as the element and as the place of the finding.
                    AddWrongForm(key.form == Form::PerSwitch, r.line, r.line,
                                 ChildWanted(key, level, AttributeName(a)), level.noun);
                    break;
                }
            }
        }

        CheckAttributes(attrs, level, r.line, explained);
        if (level.items == LevelFormat::Items::Children) {
            for (const xmlNode* c : children) {
                // Here a child is an item whatever its name is. One named like an attribute key of
                // this level is most likely a misplaced key, so it is reported with letter case
                // ignored.
                const KeyFormat* own = FindKey(level, QualifiedName(c), Form::Attribute, true);
                if (own) {
                    explained.insert(own->key);
                    Add("key-in-wrong-form", LineOf(c), ChildTakenAsItem(*own, level, r));
                    // The element is not added to the items. Reading it as one would bring further
                    // findings about its own absent keys on top of this one.
                    continue;
                }
                r.items.push_back(Read(c, *level.item));
            }
        } else {
            // Needed only when children are not items, since any name is accepted for an item.
            CheckChildren(children, level, r.line, explained);
            if (level.items == LevelFormat::Items::Container) {
                // The first child with exactly the container's name supplies the items. Later ones
                // are reported and their items are not read, so they yield no findings of their
                // own.
                const xmlNode* container = nullptr;
                for (const xmlNode* c : children) {
                    if (QualifiedName(c) != level.container) continue;
                    if (!container) {
                        container = c;
                    } else {
                        Add("repeated-key", LineOf(c),
                            "the " + std::string(level.noun) + " has a second " +
                                Tag(level.container) + " element: the reader takes the " +
                                Plural(level.item->noun) + " of the first (line " +
                                std::to_string(LineOf(container)) +
                                ") and ignores this one. Move its " + Plural(level.item->noun) +
                                " into the first.");
                    }
                }
                for (const xmlNode* c : ChildElements(container))
                    r.items.push_back(Read(c, *level.item));
            }
        }

        for (const KeyFormat& key : level.keys) {
            if (key.role != Role::Id || explained.count(key.key)) continue;
            // An identifier that is absent and one that is present but empty are both reported; a
            // present one at its own line, an absent one at the line of the element.
            const Value& v = r[key.field];
            if (v.present && !v.text.empty()) continue;
            Add("missing-id", v.present ? v.line : r.line, MissingId(key, level, v.present));
            // Stops a second entry with the same key name from reporting the same gap again.
            explained.insert(key.key);
        }
        return r;
    }

    /// Reads the document element's "IsAttr" as the library does (the first attribute of that
    /// name, letter case ignored) and checks it; true selects the switched form or layout.
    bool ReadSwitch(const xmlNode* root) {
        bool seen = false;
        for (const xmlAttr* a = root->properties; a; a = a->next) {
            const std::string name = AttributeName(a);
            if (SameNoCase(name, "IsAttr")) {
                // Later attributes of that name neither change the switch nor get checked, since
                // the first one decides.
                if (seen) continue;
                seen = true;
                const std::string text = AttributeText(a);
                // The library's own conversion decides, so a text CheckBool complains about still
                // sets the switch the way the reader would set it.
                m_switchOn = CComString(text).GetBool();
                CheckBool("IsAttr", text, "", LineOf(root), "the document element");
            } else if (Close(name, "IsAttr")) {
                Add("unknown-key", LineOf(root),
                    "attribute " + name +
                        " of the document element is not read; did you mean IsAttr? Without "
                        "it the file is read " +
                        (m_file.switchKind == FileFormat::Switch::Layout
                             ? "in the element layout."
                             : "with every key as a child element."));
            }
        }
        // Stays false when the document element has no IsAttr, which means keys as child elements
        // or the element layout.
        return m_switchOn;
    }

    /// Reports the keys that the file-wide switch made the reader miss: element by element when
    /// one element has them, else once at the document element, since one switch explains all.
    void FinishSwitch(const xmlNode* root) {
        std::set<long> elements;
        for (const Pending& p : m_pending) elements.insert(p.element);
        // Also covers a file with nothing held back: the loop then adds nothing, and front() below
        // is reached only when there is an entry.
        if (elements.size() < 2) {
            for (Pending& p : m_pending) Add("key-in-wrong-form", p.line, std::move(p.message));
            return;
        }
        const Pending& first = m_pending.front();
        const std::string count = std::to_string(elements.size()) + " " + Plural(first.noun);
        std::string m;
        if (m_file.switchKind == FileFormat::Switch::Layout) {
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
        Add("key-in-wrong-form", LineOf(root), std::move(m));
    }

  private:
    // A finding held back until FinishSwitch. The element member is the line of the record's
    // element, used for counting, and line is where the finding itself goes. The noun is borrowed
    // from the format, which must live as long as the entry.
    struct Pending {
        long element, line;
        std::string message;
        const char* noun;
    };

    // Separates faults that flipping IsAttr could cause from those it could not. The first wait
    // for FinishSwitch; a key whose form is fixed is reported at once.
    void AddWrongForm(bool bySwitch, long element, long line, std::string message,
                      const char* noun) {
        if (bySwitch)
            m_pending.push_back({element, line, std::move(message), noun});
        else
            Add("key-in-wrong-form", line, std::move(message));
    }

    std::string AttributeText(const xmlAttr* a) {
        // libxml2 lays out xmlAttr and xmlNode with the same leading members, which allows an
        // attribute to be handled as a node.
        return TextOf(reinterpret_cast<const xmlNode*>(a));
    }

    // Resolves a key that follows the switch into a real form. Code comparing forms should go
    // through here, because a raw PerSwitch equals neither Attribute nor ChildElement.
    Form FormOf(const KeyFormat& key) const {
        if (key.form != Form::PerSwitch) return key.form;
        return m_switchOn ? Form::Attribute : Form::ChildElement;
    }

    // The key of the level that a name stands for in the given form; with noCase the name may
    // differ in letter case (as attribute names may), else it must be equal.
    const KeyFormat* FindKey(const LevelFormat& level, const std::string& name, Form form,
                             bool noCase) const {
        for (const KeyFormat& k : level.keys) {
            if (FormOf(k) != form) continue;
            if (noCase ? SameNoCase(name, k.key) : name == k.key) return &k;
        }
        return nullptr;
    }

    // Gives the nearest key of that form within the tolerance of Close, or null. On a tie the key
    // listed first wins, so the order in the format decides the suggestion.
    const KeyFormat* FindClose(const LevelFormat& level, const std::string& name, Form form) const {
        const KeyFormat* best = nullptr;
        std::size_t bestDistance = 0;
        for (const KeyFormat& k : level.keys) {
            if (FormOf(k) != form || !Close(name, k.key)) continue;
            const std::size_t d = Distance(name, k.key);
            if (!best || d < bestDistance) {
                best = &k;
                bestDistance = d;
            }
        }
        return best;
    }

    // Sorts out the attributes that were not read. The tests run from the surest explanation to
    // the weakest: a key of this level, a key of the other layout, a child key written as an
    // attribute, a likely misspelling. A name that fits none of them is passed over in silence.
    void CheckAttributes(const std::vector<const xmlAttr*>& attrs, const LevelFormat& level,
                         long line, std::set<std::string>& explained) {
        std::vector<std::string> otherLayout;
        for (const xmlAttr* a : attrs) {
            const std::string name = AttributeName(a);
            if (FindKey(level, name, Form::Attribute, true)) continue;
            if (const KeyFormat* other = OtherLayoutKey(level, name, Form::Attribute)) {
                // The two layouts may name the same field differently, so the field leads back to
                // this level's key, and that key counts as explained.
                ExplainField(level, other->field, explained);
                otherLayout.push_back(name);
                continue;
            }
            if (FindKey(level, name, Form::ChildElement, true)) continue;  // reported above
            if (const KeyFormat* k = FindClose(level, name, Form::Attribute)) {
                explained.insert(k->key);
                Add("unknown-key", line,
                    "attribute " + name + " is not a key of the " + level.noun +
                        " and is not read; did you mean " + k->key + "?");
            }
        }
        // One entry for all such names of the element, however many there are.
        if (!otherLayout.empty())
            AddWrongForm(true, line, line, OtherLayout(level, otherLayout, true), level.noun);
    }

    // The counterpart of CheckAttributes for child elements, with two more cases: the container's
    // name, and an item placed directly in the record instead of inside the container.
    void CheckChildren(const std::vector<const xmlNode*>& children, const LevelFormat& level,
                       long recordLine, std::set<std::string>& explained) {
        const bool container = level.items == LevelFormat::Items::Container;
        std::vector<std::string> otherLayout;
        long otherLine = 0;
        for (const xmlNode* c : children) {
            const std::string name = QualifiedName(c);
            if (FindKey(level, name, Form::ChildElement, false)) continue;
            if (container && name == level.container) continue;
            // Exact names have been skipped already, so a match found here differs in letter case,
            // which is enough for the reader to miss the element.
            const KeyFormat* caseVariant = FindKey(level, name, Form::ChildElement, true);
            if (caseVariant || (container && SameNoCase(name, level.container))) {
                const std::string wanted = caseVariant ? caseVariant->key : level.container;
                explained.insert(wanted);
                Add("unknown-key", LineOf(c),
                    Tag(name) +
                        " is not read: child elements are found with letter case "
                        "counting; did you mean " +
                        Tag(wanted) + "?");
                continue;
            }
            if (const KeyFormat* other = OtherLayoutKey(level, name, Form::ChildElement)) {
                ExplainField(level, other->field, explained);
                // The combined finding points at the first such element, while recordLine is what
                // FinishSwitch counts by.
                if (otherLayout.empty()) otherLine = LineOf(c);
                otherLayout.push_back(name);
                continue;
            }
            if (FindKey(level, name, Form::Attribute, true)) continue;  // reported above
            // Comes before the search for misspellings, because what the element holds says more
            // about it than a chance likeness of its name.
            if (container && HoldsItemKeys(c, *level.item)) {
                Add("key-in-wrong-form", LineOf(c),
                    "this " + Tag(name) + " element holds the keys of an " + level.item->noun +
                        ", but " + Plural(level.item->noun) + " are read only inside the " +
                        Tag(level.container) + " element of the " + level.noun +
                        ": it is ignored. Move it into " + Tag(level.container) + ".");
                continue;
            }
            const KeyFormat* k = FindClose(level, name, Form::ChildElement);
            if (k || (container && Close(name, level.container))) {
                // A close key is preferred to the container when the name resembles both.
                const std::string wanted = k ? k->key : level.container;
                explained.insert(wanted);
                Add("unknown-key", LineOf(c),
                    Tag(name) + " is not a key of the " + level.noun +
                        " and is not read; did you mean " + Tag(wanted) + "?");
            }
        }
        if (!otherLayout.empty())
            AddWrongForm(true, recordLine, otherLine, OtherLayout(level, otherLayout, false),
                         level.noun);
    }

    // One child named like an item key is enough, with letter case ignored and whatever form that
    // key has.
    static bool HoldsItemKeys(const xmlNode* e, const LevelFormat& item) {
        for (const xmlNode* c : ChildElements(e))
            for (const KeyFormat& k : item.keys)
                if (SameNoCase(QualifiedName(c), k.key)) return true;
        return false;
    }

    // The key of the other layout that a name written in the given form stands for.
    static const KeyFormat* OtherLayoutKey(const LevelFormat& level, const std::string& name,
                                           Form form) {
        // Levels with a single layout stop here, so the messages of OtherLayout are built only
        // where otherLayout is set.
        if (!level.otherLayout) return nullptr;
        for (const KeyFormat& k : level.otherLayout->keys)
            if (k.form == form && SameNoCase(name, k.key)) return &k;
        return nullptr;
    }

    // Marks each key of this level that fills the field, as there may be more than one.
    static void ExplainField(const LevelFormat& level, const std::string& field,
                             std::set<std::string>& explained) {
        for (const KeyFormat& k : level.keys)
            if (field == k.field) explained.insert(k.key);
    }

    std::string SwitchState() const {
        return m_switchOn ? "the document element has IsAttr=\"true\""
                          : "the document element has no IsAttr=\"true\"";
    }

    std::string AttributeWanted(const KeyFormat& key, const LevelFormat& level) const {
        std::string m =
            key.key + std::string(" is read from an attribute of the ") + level.noun + " element";
        if (key.form == Form::PerSwitch) m += " (" + SwitchState() + ")";
        m += ", not from a child element: this " + Tag(key.key) + " element is ignored and the " +
             level.noun + " gets " + Effect(key) + ". Write " + key.key + "=\"...\" on the " +
             level.noun + " element";
        if (key.form == Form::PerSwitch)
            m += ", or remove IsAttr to read every key from child elements";
        return m + ".";
    }

    std::string ChildWanted(const KeyFormat& key, const LevelFormat& level,
                            const std::string& written) const {
        // True for a key fixed as a child element in a file whose switch is on. The user may
        // expect IsAttr to cover it too, so the message says that it does not.
        const bool always = m_file.switchKind == FileFormat::Switch::Form && m_switchOn &&
                            key.form == Form::ChildElement;
        std::string m = key.key +
                        std::string(always ? " is always read from a child element "
                                           : " is read from a child element ") +
                        Tag(key.key);
        if (key.form == Form::PerSwitch) m += " (" + SwitchState() + ")";
        m += always ? ", also when IsAttr is \"true\"" : ", not from an attribute";
        m += ": the attribute " + written + " is ignored and the " + level.noun + " gets " +
             Effect(key) + ". Write " + Tag(key.key) + "..." + Tag("/" + std::string(key.key)) +
             " inside the " + level.noun + " element";
        if (key.form == Form::PerSwitch)
            m += ", or set IsAttr=\"true\" on the document element when every key is an attribute";
        return m + ".";
    }

    std::string ChildTakenAsItem(const KeyFormat& key, const LevelFormat& level,
                                 const Record& r) const {
        // With the attribute present the stray element is only surplus and removing it is enough;
        // without it the value has to move into the attribute.
        const bool hasAttribute = r[key.field].present;
        std::string m = "the " + std::string(level.noun) + "'s " + key.key +
                        " is read from its attribute, not from a child element: this " +
                        Tag(key.key) + " element is taken as one more " + level.item->noun +
                        " with empty fields";
        if (hasAttribute) return m + ". Remove it.";
        return m + ", and the " + level.noun + " gets an empty " + key.field + ". Write " +
               key.key + "=\"...\" on the " + level.noun + " element instead.";
    }

    std::string OtherLayout(const LevelFormat& level, const std::vector<std::string>& names,
                            bool attribute) const {
        std::string list;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Joins the names as in a sentence: three give "a, b and c", two give "a and b".
            if (i) list += i + 1 == names.size() ? " and " : ", ";
            list += attribute ? names[i] : Tag(names[i]);
        }
        const bool one = names.size() == 1;
        std::string m = std::string(attribute ? (one ? "attribute " : "attributes ")
                                              : (one ? "element " : "elements ")) +
                        list + (one ? " belongs" : " belong") + " to the " +
                        level.otherLayout->layout + " of " + m_file.fileName +
                        ", but this file is read in the " + level.layout + " (" + SwitchState() +
                        "): " + (one ? "it is" : "they are") + " ignored. ";
        // The key names are written out in these texts and not taken from the format, so a change
        // to the keys of either layout has to be repeated here.
        if (m_switchOn)
            return m +
                   "Write the attribute's keys as the attributes FieldID, FieldName, DataType, "
                   "AttrLen, DefaultValue, IsRequire and IsReadOnly, or remove IsAttr.";
        return m +
               "Write the identifier as the attribute ID and the other keys as the child "
               "elements AttrEName, AttrName, AttrType, AttrLen, DefaultValue, IsMust, IsOnly "
               "and IsNull, or set IsAttr=\"true\" on the document element.";
    }

    // Words what a field ends up with when its key is missed. Only the boolean case looks at the
    // fallback, because a missing boolean may mean true.
    static std::string Effect(const KeyFormat& key) {
        switch (key.conv) {
            case Conv::Integer:
                return std::string("0 for ") + key.field;
            case Conv::Double:
                return std::string("0.0 for ") + key.field;
            case Conv::Bool:
                return std::string(CComString(key.fallback).GetBool() ? "true" : "false") +
                       " for " + key.field;
            case Conv::List:
                return std::string("an empty ") + key.field + " list";
            case Conv::Text:
                break;
        }
        return std::string("an empty ") + key.field;
    }

    std::string MissingId(const KeyFormat& key, const LevelFormat& level, bool present) const {
        // FormOf is used so that the advice names the place where this file is really read, also
        // for keys that follow the switch.
        const std::string where = FormOf(key) == Form::Attribute
                                      ? "attribute " + std::string(key.key)
                                      : "child element " + Tag(key.key);
        return std::string("the ") + level.noun + (present ? " has an empty " : " has no ") +
               where + ": it is stored with an empty " + key.field +
               ", which only an empty key finds. Give it its " + key.key + ".";
    }

    void CheckValue(const KeyFormat& key, const Value& v, const LevelFormat& level) {
        switch (key.conv) {
            case Conv::Integer:
                CheckInteger(key.key, v.text, v.line);
                break;
            case Conv::Double:
                CheckDouble(key.key, v.text, v.line);
                break;
            case Conv::Bool:
                CheckBool(key.key, v.text, key.fallback, v.line, "");
                break;
            case Conv::Text:
            case Conv::List:
                break;
        }
        // Identifiers and references are matched as text, so blanks around them matter; for plain
        // values they are not reported here. An empty text is left to the check for missing
        // identifiers.
        if (key.role != Role::Value && !v.text.empty()) CheckBlanks(key, v, level);
    }

    void CheckBlanks(const KeyFormat& key, const Value& v, const LevelFormat& level) {
        bool leading = false, trailing = false;
        const std::string trimmed = TrimBlanks(v.text, leading, trailing);
        if (!leading && !trailing) return;
        // Has to come before the general message, which would otherwise suggest an empty text as
        // the right key.
        if (trimmed.empty()) {
            Add("blank-around-id", v.line,
                key.key + std::string(" of the ") + level.noun + " holds only blanks (" +
                    Quote(v.text) + "): it matches no key but the same blanks. Write the " +
                    key.key + " or remove the blanks.");
            return;
        }
        const char* where = leading && trailing ? "at both ends"
                            : leading           ? "at its start"
                                                : "at its end";
        Add("blank-around-id", v.line,
            key.key + std::string(" ") + Quote(v.text) + " has blanks " + where +
                ": the library compares it as it stands, so " + Quote(trimmed) +
                " does not match it. Remove the blanks.");
    }

    // Finds how far the digits go, and takes the number quoted in the message from the library's
    // conversion of the untrimmed text. An empty or blank text raises no finding.
    void CheckInteger(const std::string& key, const std::string& text, long line) {
        const std::string t = AsciiTrim(text);
        if (t.empty()) return;
        std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
        const std::size_t digits = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        const int value = CComString(text).GetInteger();
        // No digit after the optional sign, as in "abc" or a lone "-".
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
            // strtoll reports overflow through errno and does not clear it on success, so an old
            // ERANGE would be mistaken for a new one. 3000000000 fits 64 bits and is caught by
            // INT_MAX instead; a number too long even for 64 bits is caught by ERANGE.
            errno = 0;
            const long long exact = std::strtoll(t.c_str(), nullptr, 10);
            if (errno == ERANGE || exact > INT_MAX || exact < INT_MIN)
                Add("not-a-number", line,
                    key + " " + Quote(text) + " is outside the 32-bit range: the reader stores " +
                        std::to_string(value) + ". Write a smaller number.");
        }
    }

    // Lets strtod measure how much of the text is a number, so exponents such as "1e3" pass. For
    // "12,5" it uses 2 characters and the message quotes ",5" as the rest.
    void CheckDouble(const std::string& key, const std::string& text, long line) {
        const std::string t = AsciiTrim(text);
        if (t.empty()) return;
        // Made once and kept for the life of the process. The C locale fixes the point as decimal
        // separator; under a process locale with a comma, "12.5" would stop at the point. Should
        // newlocale fail, plain strtod is used.
        static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
        char* end = nullptr;
        if (c != static_cast<locale_t>(nullptr))
            (void)strtod_l(t.c_str(), &end, c);
        else
            (void)std::strtod(t.c_str(), &end);
        // Counts from the start of the trimmed text, so 0 means that no number was found at all,
        // and the full length that nothing is left over.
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

    // Reports texts that read as false though the writer may have meant something else. The owner
    // is named in the message when it is not empty.
    void CheckBool(const std::string& key, const std::string& text, const char* fallback, long line,
                   const std::string& owner) {
        const CComString value(text);
        if (value.GetBool()) return;
        const std::string where = owner.empty() ? key : key + " of " + owner;
        if (text.empty()) {
            // An empty value is worth a finding only when leaving the key out would have meant
            // true, for then the two differ.
            if (CComString(fallback).GetBool())
                Add("not-a-boolean", line,
                    "an empty " + where + " is read as false, while a missing " + key +
                        " means true. Write true or false.");
            return;
        }
        if (value.CompareNoCase("false") == 0 || value.Compare("0") == 0) return;
        // Tries again without the blanks to find the cause: " true " would be true without them
        // and gets a message about blanks, while "yes" falls through to the last one.
        const CComString trimmed(AsciiTrim(text));
        if (trimmed.GetBool()) {
            Add("not-a-boolean", line,
                where + " " + Quote(text) +
                    " is read as false: only the exact text true (any letter case) or 1 counts "
                    "as true, and the blanks around it spoil it. Remove them.");
            return;
        }
        // Blanks around false or 0 change nothing, as the value is false either way.
        if (trimmed.CompareNoCase("false") == 0 || trimmed.Compare("0") == 0) return;
        Add("not-a-boolean", line,
            where + " " + Quote(text) +
                " is read as false: only true (any letter case) or 1 count as true. Write true "
                "or false.");
    }

    void Add(const std::string& rule, long line, std::string message) {
        // The column is passed as 0, because the checks here work with lines alone.
        m_sink.Add(rule, m_path, line, 0, std::move(message));
    }

    const FileFormat& m_file;
    const std::string& m_path;
    // Set by ReadSwitch. In a file without a switch it keeps this value, and keys that follow the
    // switch are read from child elements.
    bool m_switchOn = false;
    Sink& m_sink;
    std::vector<Pending> m_pending;
};

}  // namespace

// Expects file.format and its record level to be set, and adds to file.records without clearing
// it, so a second call for the same file would double the records.
void ReadRecords(const xmlNode* root, LoadedFile& file, Sink& sink) {
    const FileFormat& format = *file.format;
    LevelReader reader(format, file.path, sink);
    // A format without a switch skips ReadSwitch, so an IsAttr on its document element has no
    // effect and raises no finding.
    const bool switchOn = format.switchKind != FileFormat::Switch::None && reader.ReadSwitch(root);
    // A switched file changes to another record level only if the format has one. Otherwise the
    // level stays the same and its keys change form through FormOf.
    const LevelFormat& level =
        (switchOn && format.recordWhenSwitched) ? *format.recordWhenSwitched : *format.record;
    for (const xmlNode* e : ChildElements(root)) file.records.push_back(reader.Read(e, level));
    reader.FinishSwitch(root);
}

// Puts a value from the file into a message on one line: line breaks and tabs are shown as escapes
// and long texts are cut.
std::string Quote(const std::string& text) {
    // Long texts are cut at a character boundary: a message names a value, it does not copy it.
    constexpr std::size_t kShown = 60;
    std::string out = "'";
    std::size_t chars = 0;
    for (char c : text) {
        // Counts bytes that start a UTF-8 character and skips the continuation bytes 10xxxxxx, so
        // the cut falls before a whole character. A text of exactly 60 characters stays whole; the
        // 61st turns into the dots. Thirty characters of three bytes, 90 bytes in all, are not
        // cut.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && chars++ == kShown) {
            out += "...";
            break;
        }
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "'";
}

}  // namespace detail
}  // namespace cadcfg
