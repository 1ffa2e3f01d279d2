#pragma once

// Drawings against their standard: `cadcfg drawing check` judges every entity of a DXF drawing
// (read by GDAL) by the standard's layers, entity codes and CAD-to-GIS mapping, and
// `cadcfg export` writes the entities into the GIS layers the standard defines.

#include <cadxmlcfg/tools/Export.h>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <cadxmlcfg/tools/Checker.h>
#include <cadxmlcfg/tools/Options.h>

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
/// the handle is empty for a finding about a layer. Its message may mention an option of the
/// run (Options.h): spell it before it is shown.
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
    std::string error;  ///< names the options in the words of the run's options (Options.h)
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
    /// The findings' messages reach the sink with their options named in words (Options.h).
    Findings(DrawingSummary& summary, std::set<std::string> ignored, FindingSink* sink,
             OptionWords words = {})
        : m_summary(summary),
          m_ignored(std::move(ignored)),
          m_sink(sink),
          m_words(std::move(words)) {}
    /// False when the finding's rule is ignored.
    bool Add(const DrawingDiagnostic& finding);
    bool Ignored(const std::string& rule) const { return m_ignored.count(rule) != 0; }

  private:
    DrawingSummary& m_summary;
    std::set<std::string> m_ignored;
    FindingSink* m_sink;
    OptionWords m_words;
};

/// A point of an entity's figure, in the drawing's coordinates.
struct Point {
    double x = 0, y = 0, z = 0;
};

/// An entity as a CAD program holds it: what its judgement by the standard needs to know, with
/// no file behind it. A check of a DXF reads each entity into these facts.
struct EntityFacts {
    std::string handle;      ///< named by its findings; may be empty
    std::string layer;       ///< the drawing layer it is on
    std::string entityType;  ///< the DXF entity name: LWPOLYLINE, INSERT, POINT, HATCH...
    /// Its entity code, as the extended data of CodeConvention's application gives it; empty
    /// for none, and then a block reference takes the code whose Ent names its block.
    std::string code;
    std::string blockName;  ///< a block reference's block; empty for other entities
    /// The colour number as the entity gives it: 1 to 255, 0 ByBlock, 256 ByLayer (the colour
    /// of its layer, as LayerFacts give it); any other is no colour. Unless trueColour: then
    /// rgb (0xRRGGBB) is its colour.
    int colour = 256;
    bool trueColour = false;
    unsigned rgb = 0;
    /// The line type as drawn: a name, ByLayer or empty (its layer's, as LayerFacts give it),
    /// or ByBlock.
    std::string lineType;
    /// CAD attribute codes and values (the extended data's CODE=VALUE strings, then a block's
    /// attributes): the first of a code wins, codes compared ignoring letter case.
    std::vector<std::pair<std::string, std::string>> values;
    /// The figure: none, one point, or the line through the points, closed from the last back
    /// to the first when closed is set (a closed polyline, a hatch's outline).
    std::vector<Point> coordinates;
    bool closed = false;
};

/// A layer of the drawing, whose colour and line type its entities drawn ByLayer take.
struct LayerFacts {
    std::string name;
    int colour = 0;  ///< colour number 1 to 255; any other: no colour given
    bool trueColour = false;
    unsigned rgb = 0;      ///< with trueColour: the colour as 0xRRGGBB
    std::string lineType;  ///< empty when not given
    long line = 0;         ///< where the drawing gives it (a DXF line); 0 when not known
};

struct JudgeOptions {
    /// What the findings name as their file: the drawing's path or the document's name.
    std::string drawing;
    CodeConvention convention;
    /// Rule ids whose findings are dropped.
    std::set<std::string> ignored;
};

/// What became of one entity: its findings (those of ignored rules dropped), in the order the
/// check of a drawing reports them, and where it goes in the GIS.
struct EntityVerdict {
    /// False when nothing was judged: the standard did not load (EntityJudge::Error says why).
    bool judged = false;
    std::vector<DrawingDiagnostic> findings;
    /// The code it was judged by: its own, else its block's; empty when it has none.
    std::string code;
    /// Its layer is in CADLayerSet.xml (by LayerName or LayerID); the layers that are not are
    /// reported once each, by EntityJudge::UndefinedLayers.
    bool layerDefined = false;
    /// The code of the GIS layer it is meant for; empty when none.
    std::string gisLayer;
    /// It can be written there: its figure is of the layer's type, its coordinates numbers,
    /// and each field that needs a value has one.
    bool exportable = false;
    /// The GIS fields that get a value, in the layer's order, each with its text; a field not
    /// listed stays null.
    std::vector<std::pair<std::string, std::string>> values;
};

/// Judges entities given as facts by the standard, one at a time, as the check of a drawing
/// judges the entities it reads (the same judgement); a CAD host asks it as its user draws.
/// The standard's answers are kept between entities; one thread at a time.
class CADXMLCFG_TOOLS_API EntityJudge {
  public:
    /// Loads the definitions that a drawing is judged by.
    explicit EntityJudge(cadxmlcfg::Standard& standard, JudgeOptions options = {});
    ~EntityJudge();
    EntityJudge(const EntityJudge&) = delete;
    EntityJudge& operator=(const EntityJudge&) = delete;

    /// Empty when the standard loaded; else why not, and nothing is judged.
    const std::string& Error() const;
    /// The drawing's layers, which replace those given before: the findings about them (a
    /// colour or line type that is not the standard's layer's).
    std::vector<DrawingDiagnostic> SetLayers(const std::vector<LayerFacts>& layers);
    EntityVerdict Judge(const EntityFacts& entity);
    /// The layers that entities judged so far are on and CADLayerSet.xml lacks, in the order
    /// they were met, each once with the count of its entities.
    std::vector<DrawingDiagnostic> UndefinedLayers() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

struct CheckOptions {
    std::string drawing;
    std::string encoding;  ///< the texts' encoding (an iconv name); empty: as the drawing says
    CodeConvention convention;
    std::set<std::string> ignored;
    /// Where the findings go as they are made; none: only counted.
    FindingSink* findings = nullptr;
    /// How the run's error and findings name these options (Options.h); none: by their fields'
    /// names.
    OptionWords words = {};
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
    /// How the run's error and findings name these options (Options.h); none: by their fields'
    /// names.
    OptionWords words = {};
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
