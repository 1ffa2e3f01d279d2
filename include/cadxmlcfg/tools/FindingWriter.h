#pragma once

// The findings of `cadcfg drawing check` and `cadcfg export` written as they are made, in one
// of the tool's forms, so that the memory of a run does not grow with its findings; and those
// of a batch, a drawing at a time.

#include <cadxmlcfg/tools/Export.h>
#include <memory>
#include <ostream>
#include <string>

#include <cadxmlcfg/tools/Drawing.h>
#include <cadxmlcfg/tools/DrawingBatch.h>
#include <cadxmlcfg/tools/Output.h>

namespace cadxmlcfg::tools::drawing {

class CADXMLCFG_TOOLS_API FindingWriter : public FindingSink {
  public:
    /// A writer of the form the tool's --format names:
    /// "text": a `DRAWING:HANDLE:LAYER: SEVERITY: MESSAGE [RULE]` line a finding, then the
    /// summary (FormatText);
    /// "json": an array of {file, handle, layer, line, column, severity, rule, message}, line
    /// and column null where not known;
    /// "sarif": a SARIF 2.1.0 log whose entities and layers are logical locations and whose
    /// physical locations carry the line where it is known.
    static std::unique_ptr<FindingWriter> Make(const std::string& format, std::ostream& out);

    /// Ends the document once the run is over. A run that did not run (report.ran false) ends
    /// it as follows: text, nothing more; json, with ErrorJson in place of the list when no
    /// finding was written, else as the list's last element; sarif, with the reason as a
    /// notification of the invocation.
    virtual void Finish(const DrawingReport& report) = 0;
};

/// The runs of a batch written as RunBatch hands them on, each whole, in one of the tool's
/// forms. A drawing's object (json, jsonl) is {drawing, ran, error (only when it did not run),
/// exit, summary: {entities, coded, clean, errors, warnings, notes, perRule, passedOver},
/// gisLayers: [{code, name, exported, refused}] (export only), unwritten (export only, when
/// set), findings: [the items of FindingWriter's json list]}.
class CADXMLCFG_TOOLS_API BatchWriter {
  public:
    /// "text": each drawing's finding lines as FindingWriter writes them, a drawing that did
    /// not run (or wrote nothing) named with why, then FormatBatchSummary;
    /// "json": one array of the drawings' objects; "jsonl": those objects, one a line;
    /// "sarif": one SARIF 2.1.0 run, every drawing an entry of its artifacts that its results
    /// name by index, a drawing that did not run a notification of the invocation.
    /// exports: the runs are exports (their objects carry gisLayers and unwritten).
    static std::unique_ptr<BatchWriter> Make(const std::string& format, std::ostream& out,
                                             bool exports);
    virtual ~BatchWriter() = default;
    /// One drawing's run, and the exit it adds to the batch's (its object's exit).
    virtual void Add(const DrawingRun& run, int exit) = 0;
    /// Ends the document once every run has been handed on.
    virtual void Finish() = 0;
};

}  // namespace cadxmlcfg::tools::drawing
