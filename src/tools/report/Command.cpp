#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <cadxmlcfg/tools/Inspect.h>
#include <cadxmlcfg/tools/Report.h>

#include "tools/report/PageFile.h"
#include "tools/text/Ascii.h"

namespace cadxmlcfg::tools {
namespace report {

bool WriteReplacing(const std::string& path, const std::string& content, std::string& error) {
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    // A name beside the file that no one else uses, created here and now.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot create " + temporary + ": " + std::strerror(errno);
        return false;
    }
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + temporary + ": " + std::strerror(n < 0 ? errno : EIO);
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

namespace {

using Refusal = ReportWritten::Refusal;

Refusal MayWrite(const std::string& path, bool overwrite, std::string& error) {
    switch (MayWritePage(path, kGeneratorMeta, "cadcfg report", overwrite, error)) {
        case PagePathRefusal::None:
            return Refusal::None;
        case PagePathRefusal::DefinitionFile:
            return Refusal::DefinitionFile;
        case PagePathRefusal::Folder:
            return Refusal::Folder;
        case PagePathRefusal::NotAPage:
            break;
    }
    return Refusal::NotAPage;
}

}  // namespace

ReportWritten WriteReport(cadxmlcfg::Standard& standard, const std::string& cfgDir,
                          const ReportOptions& options, cadxmlcfg::Standard* older,
                          const std::string& olderName) {
    ReportWritten written;
    const auto refused = [&written](Refusal refusal, const std::string& why) {
        written.refusal = refusal;
        written.error = why;
        return written;
    };
    std::string directory = cfgDir;
    if (directory.empty()) directory = StandardDirectory(standard);
    std::string error;
    const Refusal refusal = MayWrite(options.output, options.overwrite, error);
    if (refusal != Refusal::None) return refused(refusal, error);
    std::unique_ptr<cadxmlcfg::Standard> opened;
    if (!older && !options.older.empty()) {
        struct stat info {};
        if (::stat(options.older.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return refused(Refusal::NoOlder, options.older +
                                                 ": no such directory. Give the directory of "
                                                 "the older version's definition files.");
        opened = std::make_unique<cadxmlcfg::Standard>(CComString(options.older));
        older = opened.get();
    }

    // Before anything else reads the standard, so that the report hears every record's line.
    // The checker hears its own loading, to judge the keys as written and say where: it reads
    // the directory through a standard of its own.
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    };
    Clock::time_point start = Clock::now();
    Report report(standard);
    written.read = seconds(start);
    start = Clock::now();
    if (!options.skipChecks) {
        CheckOptions check;
        check.cfgDir = directory;
        report.AddFindings(RunChecks(check));
    }
    written.checked = seconds(start);
    start = Clock::now();
    if (older)
        report.AddChanges(*older, diff::Compare(*older, standard),
                          olderName.empty() ? options.older : olderName);
    written.compared = seconds(start);

    start = Clock::now();
    const std::string page = report.Html({directory, Now()});
    if (!WriteReplacing(options.output, page, error)) return refused(Refusal::Unwritable, error);
    written.writing = seconds(start);
    written.written = true;
    written.bytes = page.size();
    written.records = report.RecordCount();
    written.findings = options.skipChecks ? 0 : report.FindingCount();
    return written;
}

}  // namespace report
}  // namespace cadxmlcfg::tools
