#pragma once
// Durable file writes: a file appears whole or not at all. And the one way the platform reads
// a whole file of its own.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

// What went wrong, readable by a person ("No space left on device", ...).
struct FileError {
    std::string description;
};

enum class ReadStatus {
    ok,          // the whole content was read
    missing,     // nothing at that path (or a folder on the way is not a folder)
    unreadable,  // something is there but cannot be read as a file: see the error
};

// Reads the whole regular file at `path` into `bytes` (replacing what it held). Never blocks
// and never throws on what it finds there: a folder, FIFO, socket or device is unreadable
// without being read, as is a file that cannot be opened (mode) or read (I/O error) or is too
// large to hold. `error` gets the reason alone ("a folder", "Permission denied", ...).
ReadStatus readRegularFile(const std::filesystem::path& path, std::string& bytes, FileError* error = nullptr);

// The bytes of a file, or none with the path and the reason (same rules as readRegularFile; a
// missing file is a reason too).
std::optional<std::vector<char>> readWholeFile(const std::filesystem::path& path, FileError* error = nullptr);

// Renames `path` to `<path><suffix>`, or else `<path><suffix>-1`, `-2`, ...: never over
// anything that exists. Works for whatever `path` is (file, folder, FIFO). Returns the new
// path, or none with `error` filled in; the file is then where it was.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path, const std::string& suffix,
                                               FileError* error = nullptr);

// moveAside with the suffix `.corrupt-<UTC time>` ("20261214T180000Z"): where the stores put a
// file they cannot read.
std::optional<std::filesystem::path> moveAsideAsCorrupt(const std::filesystem::path& path, FileError* error = nullptr);

// mkdir -p, mode 0700 for every folder it creates. False with `problem` set when a part of
// the path is not a folder or cannot be created.
bool makePrivateFolders(const std::filesystem::path& folder, std::string& problem);

// Writes `bytes` as a NEW file in `folder` (created when missing) named `<stem><extension>`,
// or `<stem> (2)<extension>`, `<stem> (3)<extension>`, ... : never over a file that exists.
// The bytes go to a temporary file in the same folder first, are flushed to the disk, and
// the file is then renamed into place; on any failure nothing is left behind. `stem` must be
// a plain file name (no '/', not starting with '.').
// Returns the path written, or none with `error` filled in.
std::optional<std::filesystem::path> writeNewFile(const std::filesystem::path& folder, std::string_view stem,
                                                  std::string_view extension, std::string_view bytes,
                                                  FileError* error = nullptr);

// Replaces `path` with `bytes` atomically (temporary file, flush, rename, flush of the folder),
// with the given permission bits. The folder must exist.
std::optional<FileError> replaceFile(const std::filesystem::path& path, std::string_view bytes, unsigned mode);

}  // namespace orvane::platform
