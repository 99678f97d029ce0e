#pragma once
// Temporary files that interrupted writes left behind, and their removal at start-up.
//
// Our writers name their temporaries in two ways:
//  - `.orvane-<pid>-<n>.part` (file_writes), in every folder we write to. One is stale when
//    process <pid> is gone and nobody holds a lock on the file (the writer locks it while it
//    writes, which also covers a writer whose pid means nothing here, e.g. on another machine
//    sharing the folder).
//  - `.<file>.XXXXXX` (mkstemp, six letters or digits) beside the preferences file. These carry
//    no owner, so they are stale only while the caller holds the folder's instance lock.
// Only regular files directly in the folder are considered: no symbolic link is followed and
// no subfolder entered.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

struct TemporaryFolder {
    std::filesystem::path path;
    // The file whose mkstemp temporaries may be removed too; empty for none. Set it only while
    // holding the folder's instance lock.
    std::string lockedFile;
};

struct SweepResult {
    std::size_t removed = 0;
    std::vector<std::string> problems;  // one line each, for the log
};

// The process that wrote a `.orvane-<pid>-<n>.part` name; 0 for any other name.
long temporaryWriter(std::string_view name);

// Whether `name` is an mkstemp temporary of `file` (`.<file>.` and six letters or digits).
bool isTemporaryOf(std::string_view name, std::string_view file);

// Removes the stale temporaries directly in `folder`. A missing folder is no problem.
SweepResult removeStaleTemporaries(const TemporaryFolder& folder);

// The folders the app writes temporaries to: its configuration folder (its preferences
// temporaries only when `holdsInstanceLock`), its data folder, its folder in Pictures and its
// viewer copies. Not the Downloads folder: that is the user's, not ours.
std::vector<TemporaryFolder> appTemporaryFolders(bool holdsInstanceLock);

}  // namespace orvane::platform
