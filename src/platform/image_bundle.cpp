#include "platform/image_bundle.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <system_error>

namespace orvane::platform {

namespace fs = std::filesystem;

ImageBundle::ImageBundle(fs::path directory) : directory_(std::move(directory)) {}

bool ImageBundle::isImageName(std::string_view name) {
    constexpr std::string_view prefix = "Wallpaper";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.size() > 9 || digits.front() == '0') return false;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return false;
    }
    return true;
}

std::optional<Image> ImageBundle::imageNamed(std::string_view name) const {
    if (!isImageName(name)) return std::nullopt;
    std::string file(name);
    file += ".jpg";
    fs::path path = directory_ / file;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return Image(std::string(name), std::move(path));
}

fs::path ImageBundle::defaultDirectory() {
    if (const char* dir = std::getenv("ORVANE_BUNDLE_DIR"); dir != nullptr && dir[0] != '\0') return fs::path(dir);
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::path("wallpapers");
    return exe.parent_path() / "wallpapers";
}

namespace {
std::atomic<const ImageBundle*> gInstalled{nullptr};
}

const ImageBundle& mainBundle() {
    if (const ImageBundle* installed = gInstalled.load(std::memory_order_acquire)) return *installed;
    // Kept for the whole process: image handles may outlive any owner.
    static const ImageBundle* const fallback = new ImageBundle(ImageBundle::defaultDirectory());
    return *fallback;
}

void setMainBundle(const ImageBundle* bundle) { gInstalled.store(bundle, std::memory_order_release); }

}  // namespace orvane::platform
