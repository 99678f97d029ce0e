#pragma once
// The image handle the app passes around: a picture of the app's bundle (its name and file),
// or an empty image holding no picture. Cheap to copy; the pixels are read only where they
// are drawn, saved or shared.

#include <filesystem>
#include <string>

namespace orvane::platform {

class ImageBundle;

class Image {
public:
    // An empty image: no picture.
    Image() = default;

    bool empty() const { return name_.empty(); }
    // The bundle name ("Wallpaper12"); empty for an empty image.
    const std::string& name() const { return name_; }
    // The bundle file holding the picture; empty for an empty image.
    const std::filesystem::path& file() const { return file_; }

    friend bool operator==(const Image&, const Image&) = default;

private:
    friend class ImageBundle;
    Image(std::string name, std::filesystem::path file) : name_(std::move(name)), file_(std::move(file)) {}

    std::string name_;
    std::filesystem::path file_;
};

}  // namespace orvane::platform
