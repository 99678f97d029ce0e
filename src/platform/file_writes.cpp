#include "platform/file_writes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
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

// Renames `from` to `to` unless something exists there; 0, or the errno of the failure.
// Where the file system cannot rename without replacing, a hard link (which never replaces
// either; files only) stands in, and the old name is dropped.
int renameWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int err = errno;
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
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

// One read loop for every container of bytes (std::string, std::vector<char>).
template <class Bytes>
ReadStatus readInto(const fs::path& path, Bytes& bytes, FileError* error) {
    bytes.clear();
    // O_NONBLOCK: opening a FIFO with no writer must not wait for one; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        fail(error, errnoText(err));
        return err == ENOENT || err == ENOTDIR ? ReadStatus::missing : ReadStatus::unreadable;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        fail(error, errnoText(errno));
        return ReadStatus::unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        fail(error, S_ISDIR(st.st_mode) ? "a folder" : S_ISFIFO(st.st_mode) ? "a FIFO" : "not a regular file");
        return ReadStatus::unreadable;
    }
    try {
        if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR) continue;
                const int err = errno;
                bytes.clear();
                fail(error, errnoText(err));
                return ReadStatus::unreadable;
            }
            if (got == 0) return ReadStatus::ok;
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
    } catch (const std::exception&) {  // too large to hold (bad_alloc, length_error)
        bytes = Bytes();
        fail(error, "too large to read");
        return ReadStatus::unreadable;
    }
}

}  // namespace

ReadStatus readRegularFile(const fs::path& path, std::string& bytes, FileError* error) {
    return readInto(path, bytes, error);
}

std::optional<std::vector<char>> readWholeFile(const fs::path& path, FileError* error) {
    std::vector<char> bytes;
    if (readInto(path, bytes, error) != ReadStatus::ok) {
        if (error != nullptr) error->description = "cannot read " + path.string() + ": " + error->description;
        return std::nullopt;
    }
    return bytes;
}

std::optional<fs::path> moveAside(const fs::path& path, const std::string& suffix, FileError* error) {
    for (int n = 0; n < 1000; ++n) {
        fs::path target = path;
        target += n == 0 ? suffix : suffix + "-" + std::to_string(n);
        const int err = renameWithoutReplacing(path, target);
        if (err == 0) return target;
        if (err == EEXIST) continue;
        fail(error, errnoText(err));
        return std::nullopt;
    }
    fail(error, "no free name to move it to");
    return std::nullopt;
}

std::optional<fs::path> moveAsideAsCorrupt(const fs::path& path, FileError* error) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return moveAside(path, std::string(".corrupt-") + stamp, error);
}

bool makePrivateFolders(const fs::path& folder, std::string& problem) {
    if (folder.empty()) return true;
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        problem = folder.string() + " is not a folder";
        return false;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder && !makePrivateFolders(folder.parent_path(), problem))
        return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = "cannot create " + folder.string() + ": " + errnoText(errno);
        return false;
    }
    return true;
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
        const int err = renameWithoutReplacing(*temp, target);
        if (err == 0) {
            syncFolder(folder);
            return target;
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
