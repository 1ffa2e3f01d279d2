#pragma once

// A standard as the language server holds it: a folder of definition files, each as the
// editor's buffer holds it while open and as the disk holds it otherwise, and their check.

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include <cadxmlcfg/core/Description.h>

#include "tools/checker/LiveCheck.h"
#include "tools/lsp/Text.h"

namespace cadxmlcfg::tools::lsp {

/// A file URI of an absolute path, and the path of a file URI (false for another scheme).
std::string UriOf(const std::string& path);
bool PathOf(const std::string& uri, std::string& path);

class Folder {
  public:
    explicit Folder(std::string directory);

    const std::string& Directory() const { return m_directory; }
    /// The definition file whose name is name (letter case counting, as the library opens it),
    /// or nullptr.
    static const cadxmlcfg::FileDescription* FileNamed(const std::string& name);

    /// The editor opened or changed a file: its buffer, in UTF-8, is the file from now on,
    /// judged in the encoding it declares (as it would be saved; as it is where it cannot be).
    void Edit(const cadxmlcfg::FileDescription& file, std::string utf8, long version);
    /// The editor closed the file, or the file changed on disk while closed: the disk's from
    /// now on.
    void Revert(const cadxmlcfg::FileDescription& file);
    bool IsOpen(const cadxmlcfg::FileDescription& file) const;
    long Version(const cadxmlcfg::FileDescription& file) const;

    /// What the editor shows of the file: its buffer, else the disk's bytes in UTF-8 (from the
    /// encoding they declare; empty when there is no such file). Lines are the check's lines.
    const Text& TextOf(const cadxmlcfg::FileDescription& file);
    /// The path the check's findings name the file by, and its URI.
    std::string PathOf(const cadxmlcfg::FileDescription& file) const;
    std::string UriOf(const cadxmlcfg::FileDescription& file) const;

    /// The check of the standard, each file read as TextOf holds it (the files edited or
    /// reverted since the last call are read again now).
    detail::LiveCheck& Check();

  private:
    struct Document {
        bool open = false;
        long version = 0;
        bool loaded = false;  ///< text holds what it says (read from disk when closed)
        bool stale = false;   ///< changed since the check read it
        Text text;
    };
    Document& DocumentOf(const cadxmlcfg::FileDescription& file);
    const Document& DocumentOf(const cadxmlcfg::FileDescription& file) const;

    std::string m_directory;
    std::array<Document, 11> m_documents;
    detail::LiveCheck m_check;
};

}  // namespace cadxmlcfg::tools::lsp
