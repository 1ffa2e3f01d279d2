#pragma once

#include <string>

namespace testing_support {

/// A directory of its own under the system's temporary directory, removed with its content.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    /// Writes content to name inside the directory and returns the file's full path.
    std::string Write(const std::string& name, const std::string& content) const;
    std::string File(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

/// The path of the source tree, from the test's environment.
std::string SourceDir();

}  // namespace testing_support
