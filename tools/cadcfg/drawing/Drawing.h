#pragma once

// Drawings against their standard: `cadcfg drawing check` judges every entity of a DXF drawing
// (read by GDAL) by the standard's layers, entity codes and CAD-to-GIS mapping, and
// `cadcfg export` writes the entities into the GIS layers the standard defines.

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Checker.h"

namespace cadxmlcfg {
class Standard;
}

namespace cadcfg::drawing {

/// How an entity says which code of the standard it is (README, "Drawings"): the first string
/// of its extended data under this registered application, then CODE=VALUE strings; else, for a
/// block reference, the code whose Ent names the block, with the block's attributes as values.
struct CodeConvention {
    std::string xdataApp = "CADXMLCFG";
};

/// A finding in a drawing: a Diagnostic whose file is the drawing (line and column 0), located
/// by the entity's handle and its layer; the handle is empty for a finding about a layer.
struct DrawingDiagnostic : Diagnostic {
    std::string handle;
    std::string layer;
};

/// What a run saw: entities read, those with a code, those without a finding, and the findings
/// per rule (ignored rules not counted).
struct DrawingSummary {
    std::size_t entities = 0;
    std::size_t coded = 0;
    std::size_t clean = 0;
    std::map<std::string, std::size_t> perRule;
};

/// One GIS layer of an export: features written, and entities meant for it that were not.
struct GisLayerCount {
    std::string code;
    std::string name;
    std::size_t exported = 0;
    std::size_t refused = 0;
};

struct DrawingReport {
    /// False when the run could not start or did not finish (see error); an export then leaves
    /// nothing behind.
    bool ran = true;
    std::string error;
    std::string drawing;
    /// Findings about layers first, then about entities in the drawing's order.
    std::vector<DrawingDiagnostic> diagnostics;
    DrawingSummary summary;
    /// Export only: the GIS layers of the standard that entities were meant for, in its order.
    std::vector<GisLayerCount> gisLayers;
};

struct CheckOptions {
    std::string drawing;
    CodeConvention convention;
    std::set<std::string> ignored;
};

/// Judges every entity of the drawing by the standard.
DrawingReport CheckDrawing(cadxmlcfg::Standard& standard, const CheckOptions& options);

struct ExportOptions {
    std::string drawing;
    std::string output;
    std::string format = "GPKG";  ///< a GDAL vector driver that creates datasets
    std::string srs;              ///< anything GDAL's SetFromUserInput reads; empty for none
    bool overwrite = false;
    CodeConvention convention;
    std::set<std::string> ignored;
    /// Called now and then with the share of the drawing read so far, 0 to 1.
    std::function<void(double)> progress;
};

/// Writes the entities into one output layer per GIS layer that receives features. The output
/// appears whole at the end or not at all.
DrawingReport ExportDrawing(cadxmlcfg::Standard& standard, const ExportOptions& options);

/// The rules, each "SEVERITY: what it finds", in a fixed order.
const std::vector<RuleInfo>& DrawingRules();
/// The severity of a rule of DrawingRules().
Severity RuleSeverity(const std::string& rule);
/// True when the run failed or found errors (with strict, warnings too).
bool Fails(const DrawingReport& report, bool strict);

/// `DRAWING:HANDLE:LAYER: SEVERITY: MESSAGE [RULE]` lines, then the summary.
std::string FormatText(const DrawingReport& report);
/// A JSON array of {file, handle, layer, line, column, severity, rule, message}.
std::string FormatJson(const DrawingReport& report);
/// A SARIF 2.1.0 log with one run; entities and layers are logical locations.
std::string FormatSarif(const DrawingReport& report);

}  // namespace cadcfg::drawing
