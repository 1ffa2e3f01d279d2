#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <cadxmlcfg/tools/NewStandard.h>

namespace cadxmlcfg::tools {

namespace {

// Puts a written file in its place unless something is there already.
bool PlaceNew(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

NewStandard WriteNewStandard(const std::string& dir) {
    NewStandard result;
    const auto refused = [&result](const std::string& why) {
        result.error = why;
        return result;
    };
    if (dir.empty()) return refused("give the directory to write to.");
    const std::vector<SkeletonFile> files = Skeleton();
    const auto pathOf = [&](const SkeletonFile& f) { return dir + "/" + f.file->fileName; };
    struct stat info {};
    if (::stat(dir.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            return refused(dir +
                           " is a file, not a directory: give a new or empty directory for the "
                           "standard.");
        std::string present;
        for (const SkeletonFile& f : files) {
            struct stat entry {};
            if (::lstat(pathOf(f).c_str(), &entry) == 0 || errno != ENOENT)
                present += (present.empty() ? "" : ", ") + std::string(f.file->fileName);
        }
        if (!present.empty())
            return refused(dir + " already holds " + present +
                           ". `cadcfg new` writes over no file and wrote nothing: give a new or "
                           "empty directory, or move those files away.");
    } else {
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error)
            return refused("cannot make the directory " + dir + ": " + error.message() + ".");
    }

    // Each file is written beside its place and renamed into it once all are written, so that
    // a failure leaves none of them behind.
    std::vector<std::string> written, placed;
    const auto undo = [&](const std::string& why) {
        for (const std::string& path : written) ::unlink(path.c_str());
        for (const std::string& path : placed) ::unlink(path.c_str());
        return refused(why + " None of the files was left in " + dir + ".");
    };
    for (const SkeletonFile& f : files) {
        const std::string temporary =
            dir + "/." + f.file->fileName + ".new-" + std::to_string(::getpid());
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return undo("cannot write " + temporary + ": " + std::strerror(errno) + ".");
        written.push_back(temporary);
        const bool ok = WriteAll(fd, f.text);
        const int saved = errno;
        if (::close(fd) != 0 || !ok)
            return undo("cannot write " + temporary + ": " + std::strerror(ok ? errno : saved) +
                        ".");
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string path = pathOf(files[i]);
        if (!PlaceNew(written[i], path))
            return undo("cannot put " + path + " in place: " + std::strerror(errno) + ".");
        placed.push_back(path);
        written[i].clear();
    }
    for (const SkeletonFile& f : files) result.files.push_back(f.file);
    result.written = true;
    return result;
}

}  // namespace cadxmlcfg::tools
