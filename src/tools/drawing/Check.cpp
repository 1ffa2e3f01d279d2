/*
 * Judges one drawing against a standard: Check readies the view, opens the drawing and has Walk
 * fill the report, and CheckDrawing passes that report through SpellOptions with the caller's
 * words, even after a failure.
 */
#include <cadxmlcfg/tools/Drawing.h>
#include "tools/drawing/Walk.h"

namespace cadxmlcfg::tools::drawing {

namespace {

DrawingReport Check(cadxmlcfg::Standard& standard, const CheckOptions& options) {
    DrawingReport report;
    report.drawing = options.drawing;
    StandardView view(standard);
    DrawingReader reader;
    // The drawing is opened only once the view is ready, so report.error comes from the first step
    // that failed.
    if (!view.Ready(report.error) ||
        !reader.Open(options.drawing, options.convention, options.encoding, report.error)) {
        report.ran = false;
        return report;
    }
    Findings findings(report.summary, options.ignored, options.findings, options.words);
    Judgement judgement(view, options.convention, options.drawing);
    Walk(judgement, reader, findings, report);
    return report;
}

}  // namespace

DrawingReport CheckDrawing(cadxmlcfg::Standard& standard, const CheckOptions& options) {
    DrawingReport report = Check(standard, options);
    SpellOptions(report, options.words);
    return report;
}

}  // namespace cadxmlcfg::tools::drawing
