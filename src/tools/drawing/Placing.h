#pragma once

// Where an export puts its output. The driver writes into a staging folder beside OUT; what it
// wrote takes OUT's place only when complete, and replaces only what an earlier export wrote.
// Every step can be undone until the last, so an export stopped or failed at any point leaves
// the folder beside OUT as it found it.

#include <functional>
#include <string>
#include <vector>

namespace cadxmlcfg::tools::drawing {

/// The staging folder of one export and the moves that put its content in place. The staging
/// folder is `.cadcfg-export-PID-HOST-XXXXXX` beside OUT; it goes with the object, and with it
/// whatever an export replaced.
class Placement {
  public:
    Placement() = default;
    ~Placement();
    Placement(const Placement&) = delete;
    Placement& operator=(const Placement&) = delete;

    /// Whether the export may write output (with DRIVER, GDAL's driver name) at all, before
    /// anything is read: a name of a file or folder of its own (not the current folder, a
    /// folder above it, nor the drawing), new, or with overwrite one that an earlier export
    /// wrote (Replaceable). False with error saying why and what to do.
    bool Check(const std::string& output, const std::string& driver, bool overwrite,
               const std::string& drawing, std::string& error);
    /// Removes the staging folders beside OUT of this host's processes that are gone, then
    /// makes this export's own. After Check.
    bool Stage(std::string& error);
    /// Where the driver writes: OUT's name in the staging folder.
    std::string Staged() const;

    /// Moves what the staging folder holds into place beside OUT, each existing name replaced
    /// only as Check allows. stopped is asked before each move; a non-zero answer (a signal)
    /// undoes the moves made, sets signal and returns false, as does a move that fails (with
    /// error). After true, OUT is the new output and the old one goes with the object.
    bool Place(const std::function<int()>& stopped, int& signal, std::string& error);

  private:
    struct Move;
    bool Replaceable(const std::string& name, std::string& error) const;
    bool MayReplace(const std::string& name, bool replacing, std::string& error) const;
    bool Undo(std::vector<Move>& done, std::string& error);

    std::string m_output, m_name, m_parent, m_driver, m_dir;
    bool m_overwrite = false;
    bool m_keep = false;  // the staging folder holds an old output that could not be put back
};

/// What an earlier export wrote with DRIVER, so that overwrite may replace it: a file that the
/// driver opens as its dataset, or a folder holding files of its layers and nothing else (by
/// their extensions: .shp .shx .dbf .prj .cpg ... for "ESRI Shapefile"). False with the reason.
bool IsEarlierOutput(const std::string& path, const std::string& driver, std::string& why);

/// The staging folders' names: the prefix, this process's id and host. Names of that form whose
/// process is gone are a killed export's, the others no one else's business.
std::string StagingPrefix();

}  // namespace cadxmlcfg::tools::drawing
