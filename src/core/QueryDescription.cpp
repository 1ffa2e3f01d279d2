/*
 * Turns the names held in field references and query arguments into descriptions, and finds and
 * runs queries by name. Field() resolves through Level() and Level() through File(), so a file
 * name that is not found comes out as null at the end of the chain. A query's argument leads to
 * its lookup, and from there to the field that lookup searches.
 */
#include <cadxmlcfg/core/QueryDescription.h>

#include <cstring>

#include <cadxmlcfg/foundation/ComString.h>

namespace cadxmlcfg {

const FileDescription* FieldRef::File() const { return FindDescription(file); }

const LevelDescription* FieldRef::Level() const {
    const FileDescription* f = File();
    return !f ? nullptr : nested ? f->record->nested : f->record;
}

const FieldDescription* FieldRef::Field() const {
    const LevelDescription* level = Level();
    if (!level || !field) return nullptr;
    if (const FieldDescription* found = level->Field(field)) return found;
    // A nested field of a file whose switch selects the layout is in either layout.
    const FileDescription* f = File();
    return nested && f->record->nestedWhenSwitched ? f->record->nestedWhenSwitched->Field(field)
                                                   : nullptr;
}

// Both the level and the name must agree, since a record and its nested items may use the same
// field name.
const LinkDescription* FieldRef::Link() const {
    const FileDescription* f = File();
    if (!f || !field) return nullptr;
    for (const LinkDescription& link : f->links)
        if (link.nested == nested && std::strcmp(link.field, field) == 0) return &link;
    return nullptr;
}

const LookupDescription* QueryArgument::Lookup() const {
    const FileDescription* f = FindDescription(file);
    return f ? f->Lookup(lookup) : nullptr;
}

// If the lookup is not found, the reference carries a null field, for which Field() and Link()
// give null.
FieldRef QueryArgument::Field() const {
    const LookupDescription* l = Lookup();
    return {file, l && l->nested, l ? l->field : nullptr};
}

// The count is checked here because the function behind ask indexes args without checking.
QueryAnswer QueryDescription::Ask(Standard& standard, const std::vector<std::string>& args) const {
    if (!ask || args.size() != arguments.size()) return QueryAnswer();
    return ask(standard, args);
}

// The exact pass runs first, so a name that differs only in letter case cannot win over an exact
// match.
const QueryDescription* FindQuery(const char* name) {
    if (!name) return nullptr;
    for (const QueryDescription& q : QueryDescriptions())
        if (std::strcmp(q.name, name) == 0) return &q;
    for (const QueryDescription& q : QueryDescriptions())
        if (CComString(q.name).CompareNoCase(name) == 0) return &q;
    return nullptr;
}

}  // namespace cadxmlcfg
