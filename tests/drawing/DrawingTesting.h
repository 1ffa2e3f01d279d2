#pragma once

// What the drawing tests share: the sample sheet, its faulty copy and the small fixtures, all
// written by ezdxf once per run; copies of the sample standard with one change; the tool run as
// a process; a dataset read back through GDAL.

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <cadxmlcfg/facade/Standard.h>

#include <cadxmlcfg/tools/Drawing.h>
#include "support/TempDir.h"

namespace drawing_testing {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::string Quoted(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// The drawings, written once into a directory of their own.
class Drawings {
  public:
    static const Drawings& Get() {
        static const Drawings drawings;
        return drawings;
    }
    /// A drawing by file name: sheet.dxf, faults.dxf, or one of tests/drawing/fixtures.py.
    std::string Path(const std::string& name) const { return m_dir.File(name); }
    std::string Faults() const { return ReadFile(m_dir.File("faults.json")); }

  private:
    Drawings() {
        const std::string source = testing_support::SourceDir();
        const std::string python = "/usr/bin/python3 ";
        if (Shell(python + Quoted(source + "/examples/drawings/make_sheet.py") + " " +
                  Quoted(m_dir.path())) != 0 ||
            Shell(python + Quoted(source + "/tests/drawing/fixtures.py") + " " +
                  Quoted(m_dir.path())) != 0)
            throw std::runtime_error("the drawing fixtures could not be written (python3-ezdxf)");
    }
    testing_support::TempDir m_dir;
};

/// The sample standard's directory.
inline std::string SampleStandard() { return testing_support::SourceDir() + "/examples/cfg"; }

/// One change to a file of the standard: the first text from (after the text after, when
/// given) replaced by to.
struct StandardEdit {
    std::string file, from, to, after = "";
};

/// A copy of the sample standard with changes, made in order.
class StandardVariant {
  public:
    StandardVariant(const std::string& file, const std::string& from, const std::string& to,
                    const std::string& after = "")
        : StandardVariant(std::vector<StandardEdit>{{file, from, to, after}}) {}
    explicit StandardVariant(const std::vector<StandardEdit>& edits) {
        for (const auto& entry : std::filesystem::directory_iterator(SampleStandard()))
            std::filesystem::copy_file(entry.path(), m_dir.File(entry.path().filename()));
        for (const StandardEdit& e : edits) {
            std::string text = ReadFile(m_dir.File(e.file));
            const std::size_t start = e.after.empty() ? 0 : text.find(e.after);
            const std::size_t at = start == std::string::npos ? start : text.find(e.from, start);
            if (at == std::string::npos) throw std::runtime_error(e.file + " has no " + e.from);
            text.replace(at, e.from.size(), e.to);
            m_dir.Write(e.file, text);
        }
    }
    const std::string& Dir() const { return m_dir.path(); }

  private:
    testing_support::TempDir m_dir;
};

/// A check's report with every finding it made, in the order they were made.
struct CheckedDrawing : cadxmlcfg::tools::drawing::DrawingReport {
    std::vector<cadxmlcfg::tools::drawing::DrawingDiagnostic> diagnostics;
};

/// Checks a drawing with these options (their sink replaced by a list).
inline CheckedDrawing Check(cadxmlcfg::Standard& standard,
                            cadxmlcfg::tools::drawing::CheckOptions options) {
    cadxmlcfg::tools::drawing::FindingList list;
    options.findings = &list;
    CheckedDrawing out;
    static_cast<cadxmlcfg::tools::drawing::DrawingReport&>(out) =
        cadxmlcfg::tools::drawing::CheckDrawing(standard, options);
    out.diagnostics = std::move(list.items);
    return out;
}

/// Checks a drawing against the standard of a directory.
inline CheckedDrawing Check(const std::string& drawing, const std::string& cfg = SampleStandard(),
                            const std::string& app = "CADXMLCFG") {
    cadxmlcfg::Standard standard{CComString(cfg)};
    cadxmlcfg::tools::drawing::CheckOptions options;
    options.drawing = drawing;
    options.convention.xdataApp = app;
    return Check(standard, options);
}

struct ToolRun {
    int exit = -1;
    std::string out, err;
};

/// The tool run with these arguments (and --cfg of the sample standard unless cfg is empty).
inline ToolRun Tool(const std::vector<std::string>& args,
                    const std::string& cfg = SampleStandard()) {
    static int n = 0;
    static const testing_support::TempDir outputs;
    const std::string out = outputs.File("out" + std::to_string(++n));
    const char* tool = std::getenv("CADCFG_TOOL");
    std::string command = Quoted(tool ? tool : "cadcfg");
    if (!cfg.empty()) command += " --cfg " + Quoted(cfg);
    for (const std::string& a : args) command += " " + Quoted(a);
    ToolRun run;
    run.exit = Shell(command + " >" + Quoted(out) + " 2>" + Quoted(out + ".err") + " </dev/null");
    run.out = ReadFile(out);
    run.err = ReadFile(out + ".err");
    return run;
}

/// A dataset opened read-only through GDAL.
inline GDALDatasetUniquePtr OpenDataset(const std::string& path) {
    GDALAllRegister();
    return GDALDatasetUniquePtr(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr));
}

/// The names in a directory.
inline std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace drawing_testing
