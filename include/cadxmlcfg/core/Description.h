#pragma once

#include <cstddef>
#include <string>
#include <typeinfo>
#include <vector>

#include <cadxmlcfg/core/Export.h>
#include <cadxmlcfg/foundation/StringVector.h>

namespace cadxmlcfg {

/// Where a key is read from in its element.
enum class Form {
    Attribute,     ///< an attribute of the element, its name compared ignoring ASCII letter case
    ChildElement,  ///< the whole text of the first child element of that name, letter case counting
    BySwitch,  ///< an attribute when the document element's "IsAttr" reads as true, else a child
};

/// How the text of a key becomes the value of its field.
enum class Conversion {
    Text,     ///< the text as it stands
    Integer,  ///< the leading decimal integer, 0 when there is none
    Double,   ///< the leading decimal number, 0.0 when there is none
    Flag,     ///< 1 for "true" in any letter case and for "1", else 0
    BarList,  ///< the pieces between "|", never split inside double quotes
};

/// How a lookup compares its key with a field.
enum class Compare { Exact, IgnoreCase };
/// Which of several matching records, in file order, a lookup answers with.
enum class Match { First, Last };

/// A field's value, read from a record of any definition.
struct CADXMLCFG_API FieldValue {
    Conversion conversion = Conversion::Text;
    const CComString* text = nullptr;                     ///< Text
    long number = 0;                                      ///< Integer and Flag
    double real = 0.0;                                    ///< Double
    const _StringVectorImpl<CComString>* list = nullptr;  ///< BarList

    /// The value as the file would spell it: lists joined with "|", numbers in the "C" locale.
    std::string Spelled() const;
};

/// A value that means something of its own to the tools that use a field.
struct ValueTerm {
    const char* value;    ///< as written: a word (ASCII letter case ignored) or a whole number
    const char* meaning;  ///< what the tools take it for, in the author's words
    /// How a drawing program shows it ("ByLayer", "0.13 mm", "red"), or nullptr.
    const char* label = nullptr;
    /// For a colour, a line type or a line weight: whose it takes instead of one of its own.
    enum class Follows { Nothing, Layer, Block } follows = Follows::Nothing;
    /// What GDAL makes of it, by GDAL's own names: for a GIS field type the field type and
    /// subtype the export creates ("Integer", "Int16"); for a GIS layer type the geometry type
    /// ("POINT"); for an entity type the subclass markers GDAL lists for it ("AcDbPolyline").
    const char* gdal = nullptr;
    const char* gdalSubtype = nullptr;
    /// For a line type: the lengths of its dashes and gaps in turn, as a sample line 64 units
    /// long draws them ("12 6"); "" for a solid line.
    const char* dashes = nullptr;
};

/// What the values of one field mean to the tools that read a standard (the drawing check, the
/// export, the report, the checker). The library stores the field as its conversion says and
/// gives its value no meaning of its own.
struct CADXMLCFG_API ValueDescription {
    /// What one value is, as messages name it ("a GIS field type").
    const char* what;
    /// How a drawing shows such a value: as written, as a colour, as a line of that type, as
    /// the weight of a line.
    enum class Shown { AsWritten, Colour, LineType, LineWeight };
    /// The values of a meaning of their own, in the order the documentation lists them.
    std::vector<ValueTerm> terms;
    /// Whole numbers from min to max that mean what rangeMeaning says, "{}" standing for the
    /// number; none when min is above max.
    long min = 1;
    long max = 0;
    const char* rangeMeaning = nullptr;
    /// Other values are in use and fine (line types a drawing defines itself); else a value
    /// the description does not know is a mistake.
    bool open = false;
    /// What the tools do with a value the description does not know.
    const char* otherwise = nullptr;
    Shown shown = Shown::AsWritten;

    /// The term that text is (blanks around it ignored, a word in any ASCII letter case, a
    /// number by its value), or nullptr.
    const ValueTerm* Term(const std::string& text) const;
    /// Whether text is a term or a number of the range.
    bool Knows(const std::string& text) const;
    /// What text means to the tools: its term's meaning, the range's, or what they do with
    /// any other value.
    std::string Meaning(const std::string& text) const;
};

/// A rule that fields of one record obey together, so that the tools read them as meant.
struct RecordRuleDescription {
    enum class Kind {
        /// fields[0], a default, is a value of the type that fields[1] names, no longer than
        /// fields[2] (when above 0) and inside the domain fields[3]
        DefaultFits,
        /// fields[0], a domain, holds values of the type that fields[1] names, separated by
        /// "|"; for a number type two numbers "min|max" are a range, min below max
        DomainFits,
        /// fields[0] is below fields[2] and fields[1] below fields[3] (MinX, MinY, MaxX,
        /// MaxY), each pair where the file gives both, not both 0
        Extent,
        /// at most one of the record's nested records has fields[0] other than 0
        AtMostOne,
        /// no item of fields[0], a list of names, holds "," or ";"
        NoSeparator,
    };
    Kind kind;
    std::vector<const char*> fields;
    const char* statement;  ///< the rule, in the author's words
    const char* effect;     ///< what the tools do with a record that breaks it
};

/// One field of a record: the key it is read from, in which form, with which default and
/// conversion, and access to it in a record of the level's type.
struct FieldDescription {
    const char* name;  ///< the record's member
    const char* key;   ///< the key in the file
    Form form;
    Conversion conversion;
    const char* defaultText;  ///< the text read when the key is absent
    /// Sets the field of the record from the text of its key.
    void (*assign)(void* record, const CComString& text);
    /// The field's value in the record.
    FieldValue (*value)(const void* record);
    /// The field itself, for a Text field; null for the others.
    const CComString* (*text)(const void* record);
    /// What its values mean to the tools, or nullptr when they take it as it stands.
    const ValueDescription* values = nullptr;
};

/// One level of records: the record elements of a file, or the nested elements of a record.
struct CADXMLCFG_API LevelDescription {
    const char* noun;  ///< what one record is called in messages ("layer")
    const char* type;  ///< the record class, as C++ names it ("CLayerDef::LayerItem")
    std::vector<FieldDescription> fields;
    /// The rules its fields obey together, for the tools.
    std::vector<RecordRuleDescription> rules = {};
    /// The nested records: none, one per element child of the record element, or one per
    /// element child of the record's first child element named container.
    enum class Nesting { None, Children, Container } nesting = Nesting::None;
    const char* container = nullptr;
    const char* nestedField = nullptr;  ///< the record's member that holds them
    const LevelDescription* nested = nullptr;
    /// The nested level when the file's switch is on (files whose switch selects a layout).
    const LevelDescription* nestedWhenSwitched = nullptr;
    /// The nested records of a record of this level.
    std::size_t (*nestedCount)(const void* record) = nullptr;
    const void* (*nestedAt)(const void* record, std::size_t i) = nullptr;
    /// Appends an empty nested record to a record of this level and returns it.
    void* (*nestedAppend)(void* record) = nullptr;
    /// A new record of this level, as a default-constructed record class; and its release.
    void* (*create)() = nullptr;
    void (*destroy)(void* record) = nullptr;
    /// The record class itself, whose name type is.
    const std::type_info* recordClass = nullptr;

    /// The field of that name, or nullptr.
    const FieldDescription* Field(const char* name) const;
};

/// A getter or query that answers from one field.
struct LookupDescription {
    enum class Kind {
        FindOne,  ///< the first (or last) record whose field equals the key
        Listing,  ///< the field's distinct values in file order, letter case ignored
        Group,    ///< the valueField of every record whose field equals the key, in file order
    };
    const char* getter;  ///< its name, as a host calls it
    Kind kind;
    bool nested;  ///< among the nested records of one record, not the file's records
    const char* field;
    Compare compare = Compare::Exact;
    Match match = Match::First;
    const char* valueField = nullptr;  ///< Group: the field each member is
    /// FindOne: several records may share the key by design (several entities feed one GIS
    /// layer). The lookup answers with the first of them and the others are no fault: other
    /// lookups find them.
    bool shared = false;
};

/// Two fields that must name the same record: one of the record a link finds, and one of the
/// record that links (for a nested link, of the record that holds it).
struct AgreementDescription {
    const char* field = nullptr;  ///< of the record the link finds; nullptr: nothing to agree
    const char* with = nullptr;   ///< of the record that links, or of the one that holds it
    Compare compare = Compare::Exact;
    /// What the host does wrong when the two differ.
    const char* effect = nullptr;
};

/// A field whose text names a record of another file (or of the same one).
struct LinkDescription {
    bool nested;  ///< the field is one of the nested records
    const char* field;
    const char* target;  ///< the short name of the file linked to
    bool targetNested;   ///< the linked records are nested records of the target's records
    const char* targetField;
    Compare compare;
    /// For a nested target: the field of the same record whose own link selects the target
    /// record among whose nested records the key is looked up (else nullptr).
    const char* within = nullptr;
    /// The getter or query that follows the link.
    const char* usedBy = nullptr;
    /// What the host or the GIS conversion does wrong when the link finds nothing, said of the
    /// record that links, for which "{}" stands ("the CAD application finds no layer for {}").
    const char* effect = nullptr;
    /// The library never follows the link, though a host may: a text that names nothing there
    /// is worth a note, and only when other records of the file do name records there.
    bool advisory = false;
    /// A field of the record found that must name what a field of the linking record names.
    AgreementDescription agreement = {};
};

/// A field that names its record. A record whose element lacks it, or gives it empty, is stored
/// with an empty one, which only an empty key finds.
struct IdentifierDescription {
    bool nested;  ///< the field is one of the nested records
    const char* field;
};

/// What a page of the standard shows beside each record's own fields: an answer the tools work
/// out from other files.
struct JoinDescription {
    enum class Kind {
        /// The entity codes that getEntityTypeByLayer answers for the layer.
        ListedEntities,
        /// The colour, line type and line weight the entity is drawn with: its layer's where it
        /// says ByLayer.
        DrawnAs,
        /// The GIS layer that the first mapping record of the entity's code converts it to.
        GisLayer,
    };
    Kind kind;
    const char* heading;  ///< what its column is called ("Drawn as")
};

/// Everything about one definition file: what it is called, how it is read and how it is
/// answered. The reader, the checker, the tool and the tests all work from these.
struct CADXMLCFG_API FileDescription {
    const char* name;       ///< short name ("layers")
    const char* fileName;   ///< "CADLayerSet.xml"
    const char* root;       ///< the document element
    const char* className;  ///< "CLayerDef"
    const char* title;      ///< what its records are, as a heading names them ("Entity codes")
    /// The file-wide switch, the document element's "IsAttr": none, the form of the keys
    /// marked BySwitch, or the layout of the nested records.
    enum class Switch { None, Form, Layout } switchKind = Switch::None;
    const LevelDescription* record;
    std::vector<LookupDescription> lookups;
    std::vector<LinkDescription> links;
    std::vector<IdentifierDescription> identifiers;
    /// What a page of the standard shows beside each record's fields, in column order.
    std::vector<JoinDescription> joins = {};
    /// Who asks the file's lookups, as messages to the standard's author name it.
    const char* askedBy = "the CAD application";

    /// The lookup of that getter name, or nullptr.
    const LookupDescription* Lookup(const char* getter) const;
    /// The field of that name of its records, else of their nested records (either layout),
    /// or nullptr.
    const FieldDescription* Field(const char* name) const;
};

/// A form or a conversion in the words the format's documentation uses ("child element",
/// "decimal number"), for tools that explain a file to its author.
CADXMLCFG_API const char* Words(Form form);
CADXMLCFG_API const char* Words(Conversion conversion);

/// The eleven files, in a fixed order: layers, entities, entity-attrs, layer-entities,
/// subjects, commands, checks, logic, gis-layers, gis-attrs, cad-to-gis.
CADXMLCFG_API const std::vector<const FileDescription*>& Descriptions();
/// The description of that short name or file name (letter case ignored), or nullptr.
CADXMLCFG_API const FileDescription* FindDescription(const char* name);

/// The level whose records are objects of recordClass, or nullptr: the first in the order of
/// Descriptions(), a file's records before their nested records, and of a level read in two
/// layouts the one read when the file's switch is off.
CADXMLCFG_API const LevelDescription* LevelOf(const std::type_info& recordClass);
/// The level whose records are objects of Record: LevelOf<CLayerDef::LayerItem>() describes
/// the layers' records.
template <class Record>
const LevelDescription* LevelOf() {
    return LevelOf(typeid(Record));
}

}  // namespace cadxmlcfg
