#pragma once

// The findings of `cadcfg drawing check` and `cadcfg export` written as they are made, in one
// of the tool's three forms, so that the memory of a run does not grow with its findings.

#include <cadxmlcfg/tools/Export.h>
#include <memory>
#include <ostream>
#include <string>

#include <cadxmlcfg/tools/Drawing.h>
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

}  // namespace cadxmlcfg::tools::drawing
