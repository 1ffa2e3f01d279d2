#pragma once

#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <cadxmlcfg/tools/Checker.h>

namespace checker_testing {

/// A finding as the tests name it: the file's base name, the line and the rule.
struct Finding {
    std::string file;
    long line;
    std::string rule;

    bool operator==(const Finding& o) const {
        return std::tie(file, line, rule) == std::tie(o.file, o.line, o.rule);
    }
    bool operator<(const Finding& o) const {
        return std::tie(file, line, rule) < std::tie(o.file, o.line, o.rule);
    }
};

inline void PrintTo(const Finding& f, std::ostream* os) {
    *os << f.file << ":" << f.line << " " << f.rule;
}

inline std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

inline std::vector<Finding> Findings(const cadxmlcfg::tools::CheckReport& report) {
    std::vector<Finding> out;
    for (const cadxmlcfg::tools::Diagnostic& d : report.diagnostics)
        out.push_back({BaseName(d.file), d.line, d.rule});
    return out;
}

inline std::string Describe(const std::vector<Finding>& findings) {
    std::string out;
    for (const Finding& f : findings)
        out += "  " + f.file + ":" + std::to_string(f.line) + " " + f.rule + "\n";
    return out.empty() ? "  (none)\n" : out;
}

inline cadxmlcfg::tools::CheckReport Check(const std::string& dir,
                                           std::set<std::string> ignored = {}) {
    cadxmlcfg::tools::CheckOptions options;
    options.cfgDir = dir;
    options.ignored = std::move(ignored);
    return cadxmlcfg::tools::RunChecks(options);
}

}  // namespace checker_testing
