// The rules a drawing is judged by.

#include <cadxmlcfg/tools/Drawing.h>

namespace cadxmlcfg::tools::drawing {

namespace {

// One row of the rule table. DrawingRules and RuleSeverity both read it, so the text shown for a
// rule and the severity looked up for it cannot differ.
struct RuleEntry {
    // Compared byte for byte by RuleSeverity, so letter case counts: `No-Code` would not find
    // `no-code`. Renaming an id also means changing it wherever a finding or a list of ignored
    // rules spells it.
    const char* id;
    Severity severity;
    // Holds no severity, because DrawingRules puts that in front. The longer texts are adjacent
    // literals that the compiler joins as they stand, so each piece needs its own blank before the
    // next word.
    const char* summary;
};

// Errors for what leaves an entity out of the GIS or puts it there wrongly; warnings for how it
// looks in the drawing, for a code the standard keeps out of the GIS, and for a name or type the
// output format gives otherwise while every value stays as it was.
const std::vector<RuleEntry>& RuleTable() {
    // Built at the first call and kept for the rest of the program; C++ makes that first call safe
    // between threads. The order of the rows is the order in which DrawingRules lists them. Ids
    // have to be unique: with a duplicate, RuleSeverity would find the first row only, while
    // DrawingRules would list both.
    static const std::vector<RuleEntry> rules{
        {"unreadable-entity", Severity::Error,
         "GDAL could not read an entity (its message names the line of the file): it is "
         "neither checked nor exported"},
        {"cut-off-drawing", Severity::Error,
         "a drawing that ends before its end (no EOF, a section without ENDSEC, a line that is "
         "no group code): the export writes nothing"},
        {"passed-over-entities", Severity::Note,
         "entities of a type GDAL reads no feature from (IMAGE, 3DSOLID, ACAD_TABLE...), "
         "counted per type: they are neither checked nor exported"},
        {"unknown-codepage", Severity::Warning,
         "a $DWGCODEPAGE that names no code page known here: the texts are read as CP1252 "
         "(--encoding NAME reads them in another)"},
        {"undecodable-text", Severity::Error,
         "a text of an entity whose bytes are not valid in the drawing's encoding: it is read "
         "with ? in their place (the finding names a likely code page)"},
        {"invalid-coordinates", Severity::Error,
         "an entity with a coordinate that is no number (NaN, infinite): it is not exported"},
        {"unread-property", Severity::Note,
         "an entity whose colour or line type cannot be read, so that wrong-colour or "
         "wrong-linetype cannot judge it"},
        {"undefined-layer", Severity::Error,
         "a layer holding entities that CADLayerSet.xml does not define, by LayerName or "
         "LayerID (letter case ignored)"},
        {"no-code", Severity::Error,
         "an entity without a code: no extended data of the registered application, and no "
         "block that an Ent of CADEntSet.xml names"},
        {"undefined-code", Severity::Error, "an entity code that CADEntSet.xml does not define"},
        {"wrong-layer", Severity::Error, "an entity on another layer than its code's LayerID"},
        {"wrong-entity-type", Severity::Error,
         "an entity type (LWPOLYLINE, INSERT...) that its code's EntType does not list"},
        {"open-figure", Severity::Error,
         "an open line where its code's IsClose asks for a closed figure (closed: the last "
         "vertex is the first)"},
        {"wrong-colour", Severity::Warning,
         "an entity whose colour is not its code's ColorIndex (one that follows its layer, as "
         "ByLayer: its layer's Color)"},
        {"wrong-linetype", Severity::Warning,
         "an entity whose line type is not its code's LineType (ByLayer: its layer's)"},
        {"layer-colour", Severity::Warning,
         "a layer of the drawing whose colour differs from its Color in CADLayerSet.xml"},
        {"layer-linetype", Severity::Warning,
         "a layer of the drawing whose line type differs from its LineType in CADLayerSet.xml"},
        {"standard-value", Severity::Warning,
         "a value of the standard that the drawing features cannot use as written (a DataType, "
         "entity type or colour number the descriptions do not know, a DefaultValue its field "
         "refuses, a reversed Domain range, an empty extent, a second nature pair): once a record, "
         "at the first entity that meets it, with what is done instead"},
        {"unmapped-code", Severity::Warning,
         "a code that CADtoGISDef.xml maps to no GIS layer (or to one GISLayerDef.xml lacks): "
         "its entities stay out of the GIS"},
        {"geometry-mismatch", Severity::Error,
         "a geometry that cannot become its GIS layer's LayerType (points, lines or polygons, "
         "as the descriptions give each LayerType)"},
        {"attribute-type", Severity::Error,
         "a value that is not of its GIS field's DataType: the field stays empty"},
        {"attribute-too-long", Severity::Error,
         "a value longer than its GIS field's Length, in characters: the field stays empty"},
        {"attribute-outside-domain", Severity::Error,
         "a value outside its GIS field's Domain (a list of values, or min|max for a number): "
         "the field stays empty"},
        {"attribute-missing", Severity::Error,
         "no value for a GIS field whose IsNull forbids an empty one and that has no "
         "DefaultValue: the entity is not exported"},
        {"outside-extent", Severity::Error,
         "coordinates outside the extent (MinX, MinY, MaxX, MaxY) of the entity's GIS layer, "
         "where the extent is set"},
        {"duplicate-attr-code", Severity::Error,
         "export: a GIS attribute set that names one field twice (AttrCode, letter case "
         "ignored): its GIS layer is not exported, the others are"},
        {"layer-renamed", Severity::Warning,
         "export: a GIS layer written under another name than its LayerName, by the output "
         "format's rules for names"},
        {"field-renamed", Severity::Warning,
         "export: a GIS field written under another name than its AttrCode (ESRI Shapefile "
         "holds 10 bytes of a name)"},
        {"field-type-changed", Severity::Warning,
         "export: a GIS field whose DataType or Length the output format cannot hold as the "
         "standard asks (a date kept as a date and time, a flag as an integer)"},
        {"coordinates-rounded", Severity::Warning,
         "export: a GIS layer without an extent in a format that keeps coordinates as whole "
         "numbers within bounds (MapInfo File): they are rounded to the default bounds' steps"},
        {"value-changed", Severity::Error,
         "export: a value the output format cannot hold as it stands, with what is written "
         "instead (text cut to the bytes a format holds, digits a format drops, text other "
         "than ASCII where a format cannot say UTF-8)"},
    };
    // A reference to the static table, so callers may hold on to it and nothing is copied.
    return rules;
}

}  // namespace

// The table in its public form, one RuleInfo a row and in the same order. The reference stays
// valid while the program runs.
const std::vector<RuleInfo>& DrawingRules() {
    // A lambda called on the spot fills the list, so that it can be const and is still built once,
    // at the first call.
    static const std::vector<RuleInfo> rules = [] {
        std::vector<RuleInfo> out;
        // Each description becomes the severity's name, a colon and a blank, then the summary. The
        // name is made a std::string first, since two plain character pointers cannot be joined
        // with +.
        for (const RuleEntry& r : RuleTable())
            out.push_back(
                {r.id, std::string(SeverityName(r.severity)) + ": " + r.summary, r.severity});
        return out;
    }();
    return rules;
}

// The severity the table gives a rule, found by walking the rows from the top; the table is short
// enough to need no index.
Severity RuleSeverity(const std::string& rule) {
    for (const RuleEntry& r : RuleTable())
        if (rule == r.id) return r.severity;
    // An id the table lacks counts as an error. A new rule raised without a row here, or a
    // misspelled id, therefore comes out at the highest weight instead of passing as a note.
    return Severity::Error;
}

// Whether a report counts as failed. With no errors and two warnings, a check that ran passes when
// strict is false and fails when it is true.
bool Fails(const DrawingReport& report, bool strict) {
    // A check that did not run fails whatever its counts say, since zero errors then prove
    // nothing. Notes play no part, not even when strict.
    return !report.ran || report.summary.errors > 0 || (strict && report.summary.warnings > 0);
}

}  // namespace cadxmlcfg::tools::drawing
