#include "platform/image_bundle.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) { std::ofstream(path) << "jpeg"; }

// A bundle folder holding real images and decoys that only a careless lookup would find.
class ImageBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundleDir = dir.path() / "wallpapers";
        fs::create_directories(bundleDir);
        for (const char* file : {"Wallpaper1.jpg", "Wallpaper12.jpg", "Wallpaper1217.jpg", "Wallpaper01.jpg",
                                 "wallpaper5.jpg", "Wallpaper.jpg", "Wallpaper1.jpg.jpg", "Wallpaper3.png"})
            touch(bundleDir / file);
        touch(dir.path() / "x.jpg");
        touch(dir.path() / "Wallpaper8.jpg");  // outside the bundle folder
        fs::create_directories(bundleDir / "Wallpaper7.jpg");  // a folder, not a picture
    }

    testing::TempDir dir;
    fs::path bundleDir;
};

TEST_F(ImageBundleTest, FindsImagesByTheirExactName) {
    const ImageBundle bundle(bundleDir);
    for (const char* name : {"Wallpaper1", "Wallpaper12", "Wallpaper1217"}) {
        SCOPED_TRACE(name);
        const auto image = bundle.imageNamed(name);
        ASSERT_TRUE(image.has_value());
        EXPECT_FALSE(image->empty());
        EXPECT_EQ(image->name(), name);
        EXPECT_EQ(image->file(), bundleDir / (std::string(name) + ".jpg"));
    }
}

TEST_F(ImageBundleTest, AnythingButTheValidatedFormOfAnExistingFileGivesNoImage) {
    const ImageBundle bundle(bundleDir);
    const char* names[] = {
        "Wallpaper01",          // leading zero, although Wallpaper01.jpg exists
        "Wallpaper0",           // zero
        "../x",                 // a path out of the folder
        "../Wallpaper8",        // a path to a real picture outside the folder
        "Wallpaper1.jpg",       // an extension, although Wallpaper1.jpg.jpg exists
        "wallpaper5",           // wrong case, although wallpaper5.jpg exists
        "Wallpaper",            // no number, although Wallpaper.jpg exists
        "Wallpaper99999",       // well formed, no such file
        "Wallpaper3",           // only a .png of that name
        "Wallpaper7",           // a folder of that name
        "Wallpaper1/",          "Wallpaper 1", "Wallpaper+1", "Wallpaper-1", " Wallpaper1", "Wallpaper1\n",
        "Wallpaper１",           // a full-width digit
        "Wallpaper1234567890",  // more digits than any bundle holds
        "",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(bundle.imageNamed(name).has_value());
    }
    EXPECT_FALSE(bundle.imageNamed(std::string_view("Wallpaper1\0", 11)).has_value());
}

TEST_F(ImageBundleTest, AMissingFolderHasNoImages) {
    const ImageBundle bundle(dir.path() / "nowhere");
    EXPECT_FALSE(bundle.imageNamed("Wallpaper1").has_value());
}

TEST(Image, DefaultImageIsEmptyAndHoldsNoPicture) {
    const Image image;
    EXPECT_TRUE(image.empty());
    EXPECT_TRUE(image.name().empty());
    EXPECT_TRUE(image.file().empty());
    EXPECT_EQ(image, Image());
}

TEST(ImageBundleDefaults, FolderComesFromTheSettingElseBesideTheExecutable) {
    {
        testing::ScopedEnv env("ORVANE_BUNDLE_DIR", "/opt/orvane/wallpapers");
        EXPECT_EQ(ImageBundle::defaultDirectory(), fs::path("/opt/orvane/wallpapers"));
    }
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        testing::ScopedEnv env("ORVANE_BUNDLE_DIR", unset);
        EXPECT_EQ(ImageBundle::defaultDirectory(), fs::read_symlink("/proc/self/exe").parent_path() / "wallpapers");
    }
}

TEST_F(ImageBundleTest, MainBundleCanBeReplacedAndRestored) {
    const ImageBundle mine(bundleDir);
    setMainBundle(&mine);
    EXPECT_EQ(&mainBundle(), &mine);
    EXPECT_TRUE(mainBundle().imageNamed("Wallpaper12").has_value());
    setMainBundle(nullptr);
    EXPECT_NE(&mainBundle(), &mine);
}

}  // namespace
}  // namespace orvane::platform
