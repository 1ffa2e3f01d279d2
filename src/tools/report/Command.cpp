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

std::string Now() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char text[32] = "";
    if (::gmtime_r(&now, &utc)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

using Refusal = ReportWritten::Refusal;

// Whether the page may be written as path: never as a file of a standard, over an existing
// file only when it is an earlier page (its head says so) or when told to.
Refusal MayWrite(const std::string& path, bool overwrite, std::string& error) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = LowerAscii(slash == std::string::npos ? path : path.substr(slash + 1));
    for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions())
        if (name == LowerAscii(file->fileName)) {
            error = path + ": that is the name of a file of the standard (" + file->fileName +
                    "); name the page otherwise";
            return Refusal::DefinitionFile;
        }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return Refusal::None;
    if (S_ISDIR(info.st_mode)) {
        error = path + ": that is a folder; name the page's file";
        return Refusal::Folder;
    }
    if (overwrite) return Refusal::None;
    // The marker is in the first lines of the head.
    std::string head(4096, '\0');
    if (std::FILE* in = S_ISREG(info.st_mode) ? std::fopen(path.c_str(), "rb") : nullptr) {
        head.resize(std::fread(&head[0], 1, head.size(), in));
        std::fclose(in);
        if (head.find(kGeneratorMeta) != std::string::npos) return Refusal::None;
    }
    error = path + ": it exists and is no page of cadcfg report; name another file";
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
