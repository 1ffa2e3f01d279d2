// The rules a drawing is judged by, and the three forms of a report.

#include <nlohmann/json.hpp>

#include "Drawing.h"

namespace cadcfg::drawing {

namespace {

// One row of the rule table. The id is the key that ties a diagnostic, the per-rule counts and the
// SARIF rule list together, so a changed id must change wherever findings are raised.
struct RuleEntry {
    const char* id;
    Severity severity;
    const char* summary;
};

// Errors for what leaves an entity out of the GIS or puts it there wrongly; warnings for how it
// looks in the drawing, and for a code the standard keeps out of the GIS.
const std::vector<RuleEntry>& RuleTable() {
    // The order of the rows is visible outside: FormatText lists its counts in it, and ruleIndex
    // in the SARIF output is a position in it.
    static const std::vector<RuleEntry> rules{
        {"unreadable-entity", Severity::Error,
         "GDAL could not read an entity (its message names the line of the file): it is "
         "neither checked nor exported"},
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
         "an entity whose colour is not its code's ColorIndex (256 and -1: its layer's Color)"},
        {"wrong-linetype", Severity::Warning,
         "an entity whose line type is not its code's LineType (ByLayer: its layer's)"},
        {"layer-colour", Severity::Warning,
         "a layer of the drawing whose colour differs from its Color in CADLayerSet.xml"},
        {"layer-linetype", Severity::Warning,
         "a layer of the drawing whose line type differs from its LineType in CADLayerSet.xml"},
        {"unmapped-code", Severity::Warning,
         "a code that CADtoGISDef.xml maps to no GIS layer (or to one GISLayerDef.xml lacks): "
         "its entities stay out of the GIS"},
        {"geometry-mismatch", Severity::Error,
         "a geometry that cannot become its GIS layer's LayerType (1 points from points and "
         "block references, 2 lines, 3 polygons from closed lines and hatches)"},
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
    };
    return rules;
}

// Only 1 takes the singular, so zero reads "0 entities".
std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Drawing texts may hold bytes that are not valid UTF-8. The replace handler writes a replacement
// character for them, where the default handler would throw and lose the whole report. Valid
// characters outside ASCII are written as they are, not as escapes.
std::string Dump(const nlohmann::json& j) {
    return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

// The public form of the table, built once on first use. Each summary is prefixed with its
// severity, as in "error: an entity without a code...", and FormatSarif splits it again at the
// first colon, so the prefix must keep this form.
const std::vector<RuleInfo>& DrawingRules() {
    static const std::vector<RuleInfo> rules = [] {
        std::vector<RuleInfo> out;
        for (const RuleEntry& r : RuleTable())
            out.push_back({r.id, std::string(SeverityName(r.severity)) + ": " + r.summary});
        return out;
    }();
    return rules;
}

// An id that the table lacks counts as an error, so a rule that was not entered there is reported
// at the strictest level.
Severity RuleSeverity(const std::string& rule) {
    for (const RuleEntry& r : RuleTable())
        if (rule == r.id) return r.severity;
    return Severity::Error;
}

// A run that did not finish fails whatever it found. After that one error is enough, or one
// warning when strict is set; notes do not fail a report. The severity is the one stored in the
// diagnostic, not looked up again in the table.
bool Fails(const DrawingReport& report, bool strict) {
    if (!report.ran) return true;
    for (const DrawingDiagnostic& d : report.diagnostics)
        if (d.severity == Severity::Error || (strict && d.severity == Severity::Warning))
            return true;
    return false;
}

std::string FormatText(const DrawingReport& report) {
    // Nothing else is printed for a run that failed, not even findings collected before it
    // stopped.
    if (!report.ran) return "cadcfg could not run: " + report.error + "\n";
    std::string out;
    // Indexed by the numeric value of Severity: 0 for errors, 1 for warnings, 2 for notes, as the
    // totals below read them. Reordering the enumeration would mislabel the totals, and a fourth
    // value would need a larger array.
    std::size_t counts[3] = {0, 0, 0};
    for (const DrawingDiagnostic& d : report.diagnostics) {
        // The handle and layer stand where compilers put line and column: "plan.dxf:2F:ROADS:
        // error: ... [no-code]". A finding about a layer has no handle and shows two colons in a
        // row.
        out += d.file + ":" + d.handle + ":" + d.layer + ": " + SeverityName(d.severity) + ": " +
               d.message + " [" + d.rule + "]\n";
        ++counts[static_cast<int>(d.severity)];
    }
    const DrawingSummary& s = report.summary;
    out += report.drawing + ": " + Count(s.entities, "entity", "entities") + " read, " +
           std::to_string(s.coded) + " coded, " + std::to_string(s.clean) + " clean\n";
    // Goes through the table and not through perRule, which fixes the order and leaves out rules
    // without findings. The numbers come from the summary and are not recounted from the
    // diagnostics printed above.
    for (const RuleInfo& r : DrawingRules()) {
        auto found = s.perRule.find(r.id);
        if (found != s.perRule.end() && found->second)
            out += "  " + r.id + ": " + std::to_string(found->second) + "\n";
    }
    // One line per row that ExportDrawing added; the refused part appears only when it is not
    // zero.
    for (const GisLayerCount& g : report.gisLayers)
        out += "  " + g.name + " (" + g.code + "): " + std::to_string(g.exported) + " exported" +
               (g.refused ? ", " + std::to_string(g.refused) + " not exported" : "") + "\n";
    // Decided by the diagnostics alone. Errors and warnings are otherwise both stated, even at
    // zero, as in "0 errors, 2 warnings", while notes appear only if there are some.
    if (report.diagnostics.empty()) return out + "no problems found\n";
    out += Count(counts[0], "error", "errors") + ", " + Count(counts[1], "warning", "warnings");
    if (counts[2]) out += ", " + Count(counts[2], "note", "notes");
    return out + "\n";
}

// A plain array with one object per diagnostic, in the order of the report. The summary, the layer
// counts and the run's error are not part of it.
std::string FormatJson(const DrawingReport& report) {
    nlohmann::json list = nlohmann::json::array();
    for (const DrawingDiagnostic& d : report.diagnostics) {
        // The library turns a braced list into an object when every item is a pair that begins
        // with a string, which is what happens here.
        list.push_back({{"file", d.file},
                        {"handle", d.handle},
                        {"layer", d.layer},
                        {"line", d.line},
                        {"column", d.column},
                        {"severity", SeverityName(d.severity)},
                        {"rule", d.rule},
                        {"message", d.message}});
    }
    return Dump(list);
}

// Builds a SARIF log with a single run: first the rule list, then one result per diagnostic that
// points back into that list, then the invocation that tells whether the run finished.
std::string FormatSarif(const DrawingReport& report) {
    nlohmann::json rules = nlohmann::json::array();
    const std::vector<RuleInfo>& known = DrawingRules();
    for (const RuleInfo& r : known) {
        // Takes apart what DrawingRules joined. For "error: an entity..." the level is "error",
        // five characters, and the text starts at 7, past the colon and the blank.
        const std::string level = r.summary.substr(0, r.summary.find(':'));
        rules.push_back({{"id", r.id},
                         {"shortDescription", {{"text", r.summary.substr(level.size() + 2)}}},
                         {"defaultConfiguration", {{"level", level}}}});
    }
    nlohmann::json results = nlohmann::json::array();
    for (const DrawingDiagnostic& d : report.diagnostics) {
        // An entity is an object within its layer; a layer's own finding names the layer.
        nlohmann::json logical =
            d.handle.empty() ? nlohmann::json{{"name", d.layer}, {"kind", "namespace"}}
                             : nlohmann::json{{"name", d.handle},
                                              {"fullyQualifiedName", d.layer + "/" + d.handle},
                                              {"kind", "object"}};
        // Lists are built with json::array on purpose: braces around a single element, or around
        // pairs that begin with strings, may yield something other than an array.
        nlohmann::json result = {
            {"ruleId", d.rule},
            {"level", SeverityName(d.severity)},
            {"message", {{"text", d.message}}},
            {"locations",
             nlohmann::json::array(
                 {{{"physicalLocation", {{"artifactLocation", {{"uri", SarifUri(d.file)}}}}},
                   {"logicalLocations", nlohmann::json::array({logical})}}})},
            {"properties", {{"handle", d.handle}, {"layer", d.layer}}}};
        // The index is valid because the rules array was filled from known in the same order. A
        // diagnostic whose rule is not in the table gets no ruleIndex and is identified by ruleId
        // alone.
        for (std::size_t i = 0; i < known.size(); ++i)
            if (known[i].id == d.rule) result["ruleIndex"] = i;
        results.push_back(std::move(result));
    }
    nlohmann::json invocation = {{"executionSuccessful", report.ran}};
    // A failed run is no finding about the drawing, so its message goes into a notification of the
    // invocation. Results gathered before the failure are still written.
    if (!report.ran)
        invocation["toolExecutionNotifications"] =
            nlohmann::json::array({{{"level", "error"}, {"message", {{"text", report.error}}}}});
    nlohmann::json run = {{"tool", {{"driver", {{"name", "cadcfg"}, {"rules", rules}}}}},
                          {"invocations", nlohmann::json::array({invocation})},
                          {"results", results}};
    return Dump({{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                 {"version", "2.1.0"},
                 {"runs", nlohmann::json::array({run})}});
}

}  // namespace cadcfg::drawing
