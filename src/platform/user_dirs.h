#pragma once
// The user's folders as the desktop names them (XDG base and user directories).

#include <filesystem>
#include <string_view>

namespace orvane::platform {

// $HOME when it is an absolute path, else the home folder of the user's account.
std::filesystem::path homeDirectory();

// A user folder from $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs), e.g.
// `kind` "PICTURES" reads XDG_PICTURES_DIR. Values are "$HOME/..." or absolute paths; anything
// else, a missing file or a missing entry gives ~/`fallback`.
std::filesystem::path userDirectory(std::string_view kind, std::string_view fallback);

// $XDG_CACHE_HOME/orvane when that is an absolute path, else ~/.cache/orvane.
std::filesystem::path cacheDirectory();

}  // namespace orvane::platform
