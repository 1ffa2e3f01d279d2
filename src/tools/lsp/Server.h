#pragma once

// The language server: the protocol's lifecycle, the documents an editor opens in the standard
// folders they belong to, the findings of each standard published as diagnostics, and the
// features' requests passed on to them.
//
// Once the messages waiting are handled, each standard that changed is checked and its files'
// diagnostics published where they differ from the last ones sent: a file with findings now or
// at the last publication, and each open file whose version was not yet judged (so an editor
// knows that version is clean). A missing file's findings go to the URI it would have.

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include <cadxmlcfg/core/Description.h>

#include "tools/lsp/Folder.h"
#include "tools/lsp/Transport.h"

namespace cadxmlcfg::tools::lsp {

class Server {
  public:
    explicit Server(Transport& transport) : m_transport(transport) {}

    /// Serves until the editor says exit or the input ends: 0 after a shutdown, else 1.
    int Run();

  private:
    struct Standard {
        std::unique_ptr<Folder> folder;
        bool changed = true;  ///< since its diagnostics were last published
        /// Of each file, what was last published: a digest of what the message said, and
        /// whether it held any diagnostic.
        std::array<std::size_t, 11> published{};
        std::array<bool, 11> had{};
        /// Of each file, how often the editor changed it (its text, buffer or disk's).
        std::array<std::size_t, 11> generation{};
        /// The generations the last publication judged, and whether it could not read the
        /// folder (and published no findings).
        std::array<std::size_t, 11> judgedGeneration{};
        bool blank = false;
    };
    /// A document of a standard, or none (folder null) for any other.
    struct Document {
        Standard* standard = nullptr;
        Folder* folder = nullptr;
        const cadxmlcfg::FileDescription* file = nullptr;
    };

    void Handle(std::string& body);
    nlohmann::json Request(const std::string& method, const nlohmann::json& params);
    void Notification(const std::string& method, nlohmann::json& params);
    nlohmann::json Initialize(const nlohmann::json& params);
    void Initialized();
    void Open(nlohmann::json& params);
    void Change(nlohmann::json& params);

    void Touched(const Document& document);  ///< its file changed
    Document Locate(const nlohmann::json& params, bool make);
    Document Locate(const std::string& uri, bool make);
    Standard* StandardIn(const std::string& directory, bool make);
    void PublishChanged();
    void Publish(Standard& standard);

    void Send(const nlohmann::json& message);
    void Log(const std::string& text);

    enum class State { Starting, Running, ShutDown };
    Transport& m_transport;
    State m_state = State::Starting;
    bool m_exit = false, m_gone = false;
    nlohmann::json m_workspace;  ///< the folders initialize named
    bool m_watchFiles = false;   ///< the editor takes a registration of the files to watch
    std::map<std::string, Standard> m_standards;
};

}  // namespace cadxmlcfg::tools::lsp
