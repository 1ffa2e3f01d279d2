#pragma once

// `cadcfg drawing report`: drawings checked against their standard and shown as one HTML page,
// each drawing's plan drawn with its layers' colours and line types and every entity with a
// finding marked on it, beside the table of the findings.

#include <cadxmlcfg/tools/Export.h>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <cadxmlcfg/tools/Drawing.h>
#include <cadxmlcfg/tools/Options.h>

namespace cadxmlcfg {
class Standard;
}

namespace cadxmlcfg::tools::drawing {

/// The line in the head of every drawing page that says this tool wrote it: a file that has it
/// is a page that the next one may replace.
inline constexpr const char* kPageGeneratorMeta =
    "<meta name=\"generator\" content=\"cadcfg drawing report\">";

struct PageOptions {
    /// The drawings, in the order the page shows them (files: FindDrawings turns folders into
    /// them).
    std::vector<std::string> drawings;
    std::string output = "drawing-report.html";
    /// Replace an existing file that is no earlier page (never a drawing of the page, never a
    /// file named as a file of the standard).
    bool overwrite = false;
    unsigned jobs = 0;     ///< drawings read at once; 0: DefaultJobs()
    std::string encoding;  ///< the texts' encoding (an iconv name); empty: as each drawing says
    CodeConvention convention;
    std::set<std::string> ignored;  ///< rule ids whose findings are left out
    /// How the drawings' errors and findings name the options (Options.h).
    OptionWords words = {};
    /// Called from the calling thread with each drawing's report, in the order of the drawings,
    /// as soon as it and those before it are read.
    std::function<void(const DrawingReport&)> progress;
};

/// What writing the page came to.
struct PageWritten {
    bool written = false;
    /// Why nothing was written, for a front end that says it in its own words.
    enum class Refusal {
        None,
        NoDrawing,
        Standard,
        Drawing,
        DefinitionFile,
        Folder,
        NotAPage,
        Unwritable
    };
    Refusal refusal = Refusal::None;
    /// Why nothing was written, as "PATH: why", in words that name no option of a front end.
    std::string error;
    std::size_t bytes = 0;
    /// Each drawing's run, in the order of the drawings (none when refused before reading).
    std::vector<DrawingReport> reports;
    double seconds = 0;  ///< reading, judging and writing, all told
};

/// Checks each drawing as CheckDrawing does (the same findings, in the same order), each read
/// once, up to options.jobs at a time, and writes one self-contained page of them all to
/// options.output as WriteReplacing writes: never over one of the drawings or as a file named
/// as a file of the standard, over an existing file only when it is an earlier page of this
/// kind or with options.overwrite. A drawing that cannot be read is shown as such; the others
/// are shown all the same. Nothing is written when the standard lacks what a drawing is judged
/// by (JudgesDrawings).
CADXMLCFG_TOOLS_API PageWritten WriteDrawingPage(cadxmlcfg::Standard& standard,
                                                 const PageOptions& options);

}  // namespace cadxmlcfg::tools::drawing
