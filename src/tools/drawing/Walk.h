#pragma once

#include <functional>
#include <set>
#include <string>

#include <cadxmlcfg/tools/Drawing.h>
#include "tools/drawing/Judge.h"
#include "tools/drawing/Reader.h"

namespace cadxmlcfg::tools::drawing {

/// Reads the drawing's entities one by one, has the judgement judge each and hands it on to
/// each (which returns false to stop; what it adds to the verdict's findings is reported with
/// the entity's); the findings go to findings as they are made, the counts into report. Memory
/// stays that of one entity and one entry per layer and code, whatever the number of findings.
void Walk(Judgement& judgement, DrawingReader& reader, Findings& findings, DrawingReport& report,
          const std::function<bool(DrawingEntity&, Verdict&)>& each = nullptr);

/// The run's texts for its caller (its error, why nothing was written) with their mentions of
/// options in words, as its findings already have them.
void SpellOptions(DrawingReport& report, const OptionWords& words);

}  // namespace cadxmlcfg::tools::drawing
