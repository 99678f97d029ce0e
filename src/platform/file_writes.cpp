#include "platform/file_writes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace orvane::platform {

namespace fs = std::filesystem;

namespace {

void fail(FileError* error, std::string text) {
    if (error != nullptr) error->description = std::move(text);
}

std::string errnoText(int code) { return std::strerror(code); }

bool writeAll(int fd, std::string_view bytes, int& err) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        if (n == 0) {
            err = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Locks the new file `fd` at `path` for as long as it stays open; false when a sweep of stale
// temporaries holds it or has removed the name. A file system without locks lets it pass.
bool lockAsOurs(int fd, const fs::path& path) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Creates a uniquely named temporary file in `folder` holding `bytes`, flushed to the disk.
std::optional<fs::path> writeTemporary(const fs::path& folder, std::string_view bytes, unsigned mode,
                                       FileError* error) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path temp = folder / (".orvane-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part");
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd < 0) {
            if (errno == EEXIST) continue;
            fail(error, "cannot create a file in " + folder.string() + ": " + errnoText(errno));
            return std::nullopt;
        }
        // Locked while being written, so the start-up sweep of stale temporaries leaves it alone
        // even where our pid means nothing (another machine or pid namespace sharing the folder).
        // Should such a sweep have taken the name first, take another.
        if (!lockAsOurs(fd, temp)) {
            ::close(fd);
            continue;
        }
        int err = 0;
        bool ok = writeAll(fd, bytes, err);
        if (ok && ::fsync(fd) != 0) ok = false, err = errno;
        if (::close(fd) != 0 && ok) ok = false, err = errno;
        if (!ok) {
            ::unlink(temp.c_str());
            fail(error, "cannot write " + temp.filename().string() + " in " + folder.string() + ": " + errnoText(err));
            return std::nullopt;
        }
        return temp;
    }
    fail(error, "cannot find a free temporary name in " + folder.string());
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<char>> readWholeFile(const fs::path& path, FileError* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(error, "cannot open " + path.string());
        return std::nullopt;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        fail(error, "cannot read " + path.string());
        return std::nullopt;
    }
    return bytes;
}

std::optional<fs::path> writeNewFile(const fs::path& folder, std::string_view stem, std::string_view extension,
                                     std::string_view bytes, FileError* error) {
    if (stem.empty() || stem.front() == '.' || stem.find('/') != std::string_view::npos ||
        extension.find('/') != std::string_view::npos) {
        fail(error, "not a plain file name");
        return std::nullopt;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        fail(error, "cannot create the folder " + folder.string());
        return std::nullopt;
    }
    const auto temp = writeTemporary(folder, bytes, 0666, error);
    if (!temp) return std::nullopt;
    for (int n = 1; n <= 100000; ++n) {
        std::string name(stem);
        if (n > 1) name += " (" + std::to_string(n) + ")";
        name += extension;
        const fs::path target = folder / name;
        // Rename without replacing; where the file system cannot, link (which never replaces)
        // and drop the temporary name.
        if (::renameat2(AT_FDCWD, temp->c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            syncFolder(folder);
            return target;
        }
        int err = errno;
        if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
            if (::link(temp->c_str(), target.c_str()) == 0) {
                ::unlink(temp->c_str());
                syncFolder(folder);
                return target;
            }
            err = errno;
        }
        if (err == EEXIST) continue;
        ::unlink(temp->c_str());
        fail(error, "cannot create " + target.string() + ": " + errnoText(err));
        return std::nullopt;
    }
    ::unlink(temp->c_str());
    fail(error, "no free name for " + std::string(stem) + " in " + folder.string());
    return std::nullopt;
}

std::optional<FileError> replaceFile(const fs::path& path, std::string_view bytes, unsigned mode) {
    FileError error;
    const auto temp = writeTemporary(path.parent_path(), bytes, mode, &error);
    if (!temp) return error;
    // The temporary file was created with `mode` minus the umask; set it exactly.
    ::chmod(temp->c_str(), static_cast<mode_t>(mode));
    if (::rename(temp->c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp->c_str());
        return FileError{"cannot replace " + path.string() + ": " + errnoText(err)};
    }
    syncFolder(path.parent_path());
    return std::nullopt;
}

}  // namespace orvane::platform
