#pragma once

// A check of one standard kept up to date as its files change, for an editor that holds some of
// them in buffers: each file is read once, and again only when it changes; what lies within a
// file is judged as it is read, what lies between the files again at each report.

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

  private:
    struct Slot {
        std::unique_ptr<cadxmlcfg::Standard> standard;
        std::vector<Diagnostic> found;  ///< within the file, from its last reading
        bool read = false;
    };
    std::size_t IndexOf(const cadxmlcfg::FileDescription& file) const;
    void ReadAll();

    CheckOptions m_options;
    std::vector<Slot> m_slots;
    std::vector<CheckedFile> m_files;
};

}  // namespace cadxmlcfg::tools::detail
