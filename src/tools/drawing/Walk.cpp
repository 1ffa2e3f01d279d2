/*
 * Drives one reading of a drawing: the header is judged first, then each entity as the reader
 * yields it, and at the end what only the whole file can show, such as entity types passed over.
 * Every diagnostic goes through Findings::Add, which drops ignored rules, counts the rest and
 * hands them to the sink if there is one, so the counts do not depend on a sink. Undefined layers
 * are asked of the judgement last, once it has seen the entities.
 */
#include "tools/drawing/Walk.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <cadxmlcfg/tools/Options.h>

namespace cadxmlcfg::tools::drawing {

// The result tells whether the finding counts, not whether it was delivered: an ignored rule gives
// false and leaves the summary untouched, while a finding made without a sink still gives true.
// Walk adds up these results to find the entities with nothing kept against them.
bool Findings::Add(const DrawingDiagnostic& finding) {
    if (Ignored(finding.rule)) return false;
    ++m_summary.perRule[finding.rule];
    switch (finding.severity) {
        case Severity::Error:
            ++m_summary.errors;
            break;
        case Severity::Warning:
            ++m_summary.warnings;
            break;
        case Severity::Note:
            ++m_summary.notes;
            break;
    }
    if (!m_sink) return true;
    // Options are put into words on a copy, made only when a sink wants the message; the counts
    // above do not need it.
    DrawingDiagnostic spelled = finding;
    spelled.message = Spelled(finding.message, m_words);
    m_sink->Add(spelled);
    return true;
}

void SpellOptions(DrawingReport& report, const OptionWords& words) {
    report.error = Spelled(report.error, words);
    report.unwritten = Spelled(report.unwritten, words);
}

namespace {

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// What the drawing says of its texts: a code page not known here.
std::vector<DrawingDiagnostic> JudgeCodepage(const DrawingHeader& header,
                                             const std::string& drawing) {
    std::vector<DrawingDiagnostic> out;
    // From R2007 on the texts are UTF-8, whatever the code page says.
    if (!header.codepageKnown && !header.encodingAsked && header.encoding != "UTF-8")
        out.push_back(Finding("unknown-codepage", drawing, "", "",
                              "$DWGCODEPAGE " + Quote(header.codepage) +
                                  " names no code page known here: its texts are read as " +
                                  header.encoding + "; " + Mention(Option::Encoding, "NAME") +
                                  " reads them in the one they are in"));
    return out;
}

// After the last entity: the entity types GDAL passed over, and a drawing cut off before its
// end.
std::vector<DrawingDiagnostic> JudgeEnd(const DrawingReader& reader, const std::string& drawing) {
    std::vector<DrawingDiagnostic> out;
    for (const auto& [type, seen] : reader.PassedOver()) {
        const bool one = seen.first == 1;
        out.push_back(Finding("passed-over-entities", drawing, "", "",
                              std::to_string(seen.first) + " " + type +
                                  (one ? " entity (line " : " entities (the first at line ") +
                                  std::to_string(seen.second) + "): GDAL reads no feature from " +
                                  (one ? "it, so it is" : "them, so they are") +
                                  " neither checked nor exported"));
        out.back().line = seen.second;
    }
    if (!reader.CutOff().empty()) {
        out.push_back(Finding("cut-off-drawing", drawing, "", "",
                              reader.CutOff() + "; save the drawing again, whole"));
        out.back().line = reader.CutOffLine();
    }
    return out;
}

}  // namespace

void Walk(Judgement& judgement, DrawingReader& reader, Findings& findings, DrawingReport& report,
          const std::function<bool(DrawingEntity&, Verdict&)>& each) {
    const std::string& drawing = report.drawing;
    const bool undefinedIgnored = findings.Ignored("undefined-layer");

    for (const DrawingDiagnostic& d : JudgeCodepage(reader.Header(), drawing)) findings.Add(d);
    for (const DrawingDiagnostic& d : judgement.Layers(reader.Header().layers)) findings.Add(d);
    // Run after each entity read and once more after the loop, so that errors met while reading
    // past the last entity are reported too.
    auto readErrors = [&] {
        for (const ReadError& e : reader.TakeReadErrors()) {
            DrawingDiagnostic d = Finding("unreadable-entity", drawing, e.handle, e.layer,
                                          "GDAL skipped an entity: " + e.message);
            d.line = e.line;
            findings.Add(d);
        }
    };

    // Both are reused for the whole run, so a callback that wants to keep something of them must
    // copy it.
    DrawingEntity entity;
    Verdict verdict;
    bool more = true;
    // Testing more first means that a callback which stops the walk causes no further read; the
    // closing steps below still run, on what was read up to then.
    while (more && reader.Next(entity)) {
        readErrors();
        judgement.Entity(entity, verdict);
        if (!verdict.code.empty()) ++report.summary.coded;
        // Called before the findings are counted, so that what it appends passes the same ignore
        // list and can keep the entity from being clean.
        more = !each || each(entity, verdict);
        std::size_t kept = 0;
        for (const DrawingDiagnostic& d : verdict.findings) kept += findings.Add(d);
        // The layer is tested apart because undefined layers are reported only after the loop, too
        // late for kept. An entity whose two findings are both of ignored rules is clean if its
        // layer is defined.
        if (kept == 0 && (verdict.layerDefined || undefinedIgnored)) ++report.summary.clean;
    }
    readErrors();
    for (const DrawingDiagnostic& d : JudgeEnd(reader, drawing)) findings.Add(d);
    report.summary.entities = reader.EntitiesRead();
    for (const auto& [type, seen] : reader.PassedOver())
        report.summary.passedOver[type] = seen.first;
    for (const DrawingDiagnostic& d : judgement.UndefinedLayers()) findings.Add(d);
}

}  // namespace cadxmlcfg::tools::drawing
