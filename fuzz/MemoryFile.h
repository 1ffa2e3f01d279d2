#pragma once

// One in-memory file for a whole fuzzing run, rewritten for every input; the library opens it by
// its /proc path as it would open a file on disk.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzz {

struct MemoryFile {
    MemoryFile() : fd(::memfd_create("cadxmlcfg-fuzz", MFD_CLOEXEC)) {
        if (fd < 0) std::abort();
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    void Replace(const std::uint8_t* data, std::size_t size) const {
        if (::ftruncate(fd, 0) != 0) std::abort();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
    }
    int fd;
    std::string path;
};

}  // namespace fuzz
