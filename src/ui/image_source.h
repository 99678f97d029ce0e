#pragma once
// Natural sizes of bundle images, for layout. The bundle implements it with the real files;
// tests use FakeImageSource.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ui/geometry.h"

namespace orvane::ui {

class ImageSource {
public:
    virtual ~ImageSource() = default;
    // The natural size of the image `name` in points (its pixel size at scale 1), or none when
    // the bundle has no valid image of that name.
    virtual std::optional<Size> naturalSize(std::string_view name) const = 0;
};

class FakeImageSource final : public ImageSource {
public:
    void add(std::string name, Size size) { sizes_[std::move(name)] = size; }
    // Every name not added explicitly gets this size when set (none: unknown names are missing).
    void setDefaultSize(std::optional<Size> size) { default_ = size; }
    std::optional<Size> naturalSize(std::string_view name) const override {
        if (auto it = sizes_.find(name); it != sizes_.end()) return it->second;
        return default_;
    }

private:
    std::map<std::string, Size, std::less<>> sizes_;
    std::optional<Size> default_;
};

}  // namespace orvane::ui
