#pragma once

#include <functional>
#include <set>
#include <string>

#include "Drawing.h"
#include "Judge.h"
#include "Reader.h"

namespace cadcfg::drawing {

/// Reads the drawing's entities one by one, judges each and hands it on to each (which returns
/// false to stop); gathers the findings, the undefined layers and the counts into report.
/// Memory stays that of one entity, the findings and one entry per layer and code.
void Walk(StandardView& view, DrawingReader& reader, const std::set<std::string>& ignored,
          DrawingReport& report,
          const std::function<bool(DrawingEntity&, Verdict&)>& each = nullptr);

}  // namespace cadcfg::drawing
