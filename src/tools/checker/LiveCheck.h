#pragma once

// A check of one standard kept up to date as its files change, for an editor that holds some of
// them in buffers: each file is read once, and again only when it changes; what lies within a
// file is judged as it is read, and a link between files again only after a file it reads
// changed.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/facade/Standard.h>

#include <cadxmlcfg/tools/Checker.h>

#include "tools/checker/Internal.h"

namespace cadxmlcfg::tools::detail {

class LiveCheck {
  public:
    /// The standard in options.cfgDir. Nothing is read until asked for.
    explicit LiveCheck(CheckOptions options);
    ~LiveCheck();
    LiveCheck(const LiveCheck&) = delete;
    LiveCheck& operator=(const LiveCheck&) = delete;

    const CheckOptions& Options() const { return m_options; }

    /// Reads file again: from bytes when given (what an editor holds in place of the file),
    /// else from its path. The records and lines of its last reading are gone.
    void Read(const cadxmlcfg::FileDescription& file, const std::string_view* bytes = nullptr);

    /// The eleven files in the descriptions' order, each as last read (from its path when it
    /// was never read). Their records stay valid until the file is read again.
    const std::vector<CheckedFile>& Files();
    const CheckedFile& File(const cadxmlcfg::FileDescription& file);
    /// The standard that holds file's records as last read; its other definitions are never
    /// loaded.
    cadxmlcfg::Standard& StandardOf(const cadxmlcfg::FileDescription& file);

    /// The findings of the whole standard, as RunChecks gives them for the same files.
    CheckReport Report();

    /// Judges again what the files read since the last call change (the links that read them),
    /// and returns the files whose findings may differ from what the last call left: those read
    /// again, and those whose links or unchecked links now find otherwise. FindingsOf then gives
    /// each file's findings.
    std::vector<const cadxmlcfg::FileDescription*> Refresh();
    /// The findings in file as the last Refresh left them, in the order and with the rules
    /// dropped as Report gives them; valid until the next Read or Refresh.
    const std::vector<const Diagnostic*>& FindingsOf(const cadxmlcfg::FileDescription& file) const;
    /// Whether the findings the last Refresh left fail the check, as Report's failed says.
    bool Failed() const;

  private:
    struct Slot {
        std::unique_ptr<cadxmlcfg::Standard> standard;
        std::vector<Diagnostic> found;  ///< within the file, from its last reading
        std::vector<Diagnostic> names;  ///< names the export writes twice, from its last reading
        bool read = false;
    };
    // A link of one file, with what its last judgement found.
    struct Link {
        std::size_t from;
        const cadxmlcfg::LinkDescription* link;
        std::vector<std::size_t> reads;  ///< the files it reads, from included
        bool judged = false;
        std::vector<Diagnostic> found;
        UncheckedLink note;
    };
    std::size_t IndexOf(const cadxmlcfg::FileDescription& file) const;
    void ReadAll();
    void Collect(std::size_t file);

    CheckOptions m_options;
    std::vector<Slot> m_slots;
    std::vector<CheckedFile> m_files;
    std::vector<Link> m_links;                         ///< in the order CheckLinks judges them
    std::vector<std::vector<Diagnostic>> m_unchecked;  ///< by the file that did not load
    std::vector<std::vector<const Diagnostic*>> m_findings;  ///< by file, as FindingsOf gives
    std::vector<bool> m_failing;                             ///< by file
    std::vector<bool> m_stale;                               ///< by file: to collect again
};

}  // namespace cadxmlcfg::tools::detail
