#pragma once

// Drawings against their standard: `cadcfg drawing check` judges every entity of a DXF drawing
// (read by GDAL) by the standard's layers, entity codes and CAD-to-GIS mapping, and
// `cadcfg export` writes the entities into the GIS layers the standard defines.

#include <cadxmlcfg/tools/Export.h>
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <cadxmlcfg/tools/Checker.h>

namespace cadxmlcfg {
class Standard;
}

namespace cadxmlcfg::tools::drawing {

/// How an entity says which code of the standard it is (README, "Drawings"): the first string
/// of its extended data under this registered application, then CODE=VALUE strings; else, for a
/// block reference, the code whose Ent names the block, with the block's attributes as values.
struct CodeConvention {
    std::string xdataApp = "CADXMLCFG";
};

/// A finding in a drawing: a Diagnostic whose file is the drawing and whose line is the DXF
/// line where it is known (0 when not; column 0), located by the entity's handle and its layer;
/// the handle is empty for a finding about a layer.
struct DrawingDiagnostic : Diagnostic {
    std::string handle;
    std::string layer;
};

/// Where the findings of a run go as they are made, in the order the report gives them; the
/// run itself keeps only their counts.
class CADXMLCFG_TOOLS_API FindingSink {
  public:
    virtual ~FindingSink() = default;
    virtual void Add(const DrawingDiagnostic& finding) = 0;
};

/// A sink that keeps every finding, for a caller that wants them at hand (its memory grows
/// with them).
class CADXMLCFG_TOOLS_API FindingList : public FindingSink {
  public:
    void Add(const DrawingDiagnostic& finding) override { items.push_back(finding); }
    std::vector<DrawingDiagnostic> items;
};

/// What a run saw: entities read, those with a code, those without a finding, and the findings
/// per rule and per severity (ignored rules not counted).
struct DrawingSummary {
    std::size_t entities = 0;
    std::size_t coded = 0;
    std::size_t clean = 0;
    std::map<std::string, std::size_t> perRule;
    std::size_t errors = 0, warnings = 0, notes = 0;
    /// Per DXF entity type, the entities GDAL reads no feature from (counted in entities).
    std::map<std::string, std::size_t> passedOver;

    std::size_t Findings() const { return errors + warnings + notes; }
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
    /// The findings' counts; the findings themselves went to the sink of the options.
    DrawingSummary summary;
    /// Export only: the GIS layers of the standard that entities were meant for, in its order.
    std::vector<GisLayerCount> gisLayers;
    /// Export only: why nothing was written when the drawing gave no feature to write (the run
    /// finished, its findings stand, and no file was made).
    std::string unwritten;
    /// Export only: the signal that stopped it (ran is false, nothing written), else 0.
    int signal = 0;
};

/// The findings of a run on their way out: those of ignored rules are dropped, the others
/// counted in the summary and handed to the sink (none: only counted). The order is the
/// report's: findings about the drawing's layers first, then about entities in the drawing's
/// order, then the layers the standard lacks, which need the count of their entities.
class CADXMLCFG_TOOLS_API Findings {
  public:
    Findings(DrawingSummary& summary, std::set<std::string> ignored, FindingSink* sink)
        : m_summary(summary), m_ignored(std::move(ignored)), m_sink(sink) {}
    /// False when the finding's rule is ignored.
    bool Add(const DrawingDiagnostic& finding);
    bool Ignored(const std::string& rule) const { return m_ignored.count(rule) != 0; }

  private:
    DrawingSummary& m_summary;
    std::set<std::string> m_ignored;
    FindingSink* m_sink;
};

struct CheckOptions {
    std::string drawing;
    std::string encoding;  ///< the texts' encoding (an iconv name); empty: as the drawing says
    CodeConvention convention;
    std::set<std::string> ignored;
    /// Where the findings go as they are made; none: only counted.
    FindingSink* findings = nullptr;
};

/// Judges every entity of the drawing by the standard.
CADXMLCFG_TOOLS_API DrawingReport CheckDrawing(cadxmlcfg::Standard& standard,
                                               const CheckOptions& options);

struct ExportOptions {
    std::string drawing;
    std::string output;
    std::string format = "GPKG";  ///< a GDAL vector driver that creates datasets
    std::string srs;              ///< anything GDAL's SetFromUserInput reads; empty for none
    bool overwrite = false;
    std::string encoding;  ///< the texts' encoding (an iconv name); empty: as the drawing says
    CodeConvention convention;
    std::set<std::string> ignored;
    /// Where the findings go as they are made; none: only counted.
    FindingSink* findings = nullptr;
    /// Called now and then with the share of the drawing read so far, 0 to 1.
    std::function<void(double)> progress;
    /// Asked between entities and before each step that writes; a non-zero answer (a signal's
    /// number, e.g. StopSignals::Caught of StopSignals.h) stops the export, which then undoes what
    /// it did.
    std::function<int()> stopped;
};

/// Writes the entities into one output layer per GIS layer that receives features. The output
/// appears whole at the end or not at all: a new OUT, or with overwrite one that an earlier
/// export wrote, replaced (Placing.h says what may be replaced and how).
CADXMLCFG_TOOLS_API DrawingReport ExportDrawing(cadxmlcfg::Standard& standard,
                                                const ExportOptions& options);
/// The GDAL drivers the export writes (ExportOptions::format), quoted where they hold a blank,
/// for a message.
CADXMLCFG_TOOLS_API std::string OutputFormatNames();

/// The rules, each "SEVERITY: what it finds", in a fixed order.
CADXMLCFG_TOOLS_API const std::vector<RuleInfo>& DrawingRules();
/// The severity of a rule of DrawingRules().
CADXMLCFG_TOOLS_API Severity RuleSeverity(const std::string& rule);
/// True when the run failed or found errors (with strict, warnings too).
CADXMLCFG_TOOLS_API bool Fails(const DrawingReport& report, bool strict);

/// The summary that follows the findings' lines: entities read, coded and clean, the count per
/// rule and per GIS layer, then the errors and warnings or "no problems found".
CADXMLCFG_TOOLS_API std::string FormatText(const DrawingReport& report);

}  // namespace cadxmlcfg::tools::drawing
