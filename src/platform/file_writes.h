#pragma once
// Durable file writes: a file appears whole or not at all.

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

// The bytes of a file, or the reason they cannot be read.
std::optional<std::vector<char>> readWholeFile(const std::filesystem::path& path, FileError* error = nullptr);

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
