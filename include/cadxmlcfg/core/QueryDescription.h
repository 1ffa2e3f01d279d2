#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/core/Export.h>

namespace cadxmlcfg {

class Standard;

/// A field of a definition file, or a level of its records when field is nullptr.
struct CADXMLCFG_API FieldRef {
    const char* file;   ///< the file's short name ("gis-layers")
    bool nested;        ///< of the nested records of the file's records
    const char* field;  ///< the field's name ("Code"), or nullptr for the level itself

    /// The file, the level and the field named, each nullptr when it is none.
    const FileDescription* File() const;
    const LevelDescription* Level() const;
    const FieldDescription* Field() const;
    /// The file's link from that field, or nullptr.
    const LinkDescription* Link() const;
};

/// One argument of a query: a key that one lookup of a file compares with its field.
struct CADXMLCFG_API QueryArgument {
    const char* name;    ///< the parameter's name in Standard.h ("fieldCode")
    const char* what;    ///< what it is, as messages name it ("a GIS field code")
    const char* file;    ///< the short name of the file it is looked up in
    const char* lookup;  ///< that lookup, by its getter: its field, comparison and match

    /// The lookup, or nullptr when the file has none of that name.
    const LookupDescription* Lookup() const;
    /// The field the key is compared with (of the nested records for a nested lookup).
    FieldRef Field() const;
};

/// One out-parameter of a query.
struct QueryOutput {
    const char* name;  ///< the parameter's name in Standard.h ("layerName")
    /// What it holds: one text, texts in order, one record, or records in order.
    enum class Kind { Text, Texts, Record, Records } kind = Kind::Text;
    /// Text and Texts: the field whose values it gives; Record and Records: the level of the
    /// records (field nullptr).
    FieldRef of = {};
    /// The query appends to what the out-parameter holds; else it replaces it.
    bool appends = false;
};

/// What one call of a query answered: its result and its out-parameters as it left them.
struct QueryAnswer {
    int result = 0;
    /// One out-parameter: its texts (one for a Text), or its records (one for a Record), each
    /// a record of the level the output names.
    struct Value {
        std::vector<std::string> texts;
        std::vector<const void*> records;
    };
    /// The out-parameters, in the order of the description's outputs.
    std::vector<Value> outputs;
    /// What the records point into; they live as long as it.
    std::shared_ptr<const void> held;
};

/// One query of a Standard (and of CADXmlCfg, which answers through the process-wide
/// standard): its name, its arguments and what each is, what it answers and what a miss gives,
/// and the links it joins through. The tool, the Python module, the comparison of two
/// standards and the documentation all work from these.
struct CADXMLCFG_API QueryDescription {
    const char* name;       ///< as a host calls it ("getEntityLayerByCode")
    const char* snakeName;  ///< in lower-case words joined by "_", as the Python module names it
    std::vector<QueryArgument> arguments;
    std::vector<QueryOutput> outputs;
    /// What it answers when it returns 1, in words.
    const char* answer;
    /// When it returns 0, in words; nullptr when it returns 1 always.
    const char* miss;
    /// What the out-parameters hold after it returned 0.
    enum class OnMiss { Untouched, Emptied } onMiss = OnMiss::Untouched;
    /// The links it joins through, each by the file and field that link, in the order it
    /// follows them.
    std::vector<FieldRef> follows;
    /// Runs the query on standard with one text per argument.
    QueryAnswer (*ask)(Standard& standard, const std::vector<std::string>& args) = nullptr;

    /// Runs it, as ask does; for any other number of texts than arguments, an answer of 0
    /// without out-parameters.
    QueryAnswer Ask(Standard& standard, const std::vector<std::string>& args) const;
};

/// The queries, in the order Standard.h declares them: layer, entity and attribute, and GIS
/// conversion queries.
CADXMLCFG_API const std::vector<QueryDescription>& QueryDescriptions();
/// The query of that name; an exact match first, else one that differs only in ASCII letter
/// case; nullptr when there is none.
CADXMLCFG_API const QueryDescription* FindQuery(const char* name);

}  // namespace cadxmlcfg
