/*
 * Tests the share sheet. activitiesFor turns a selection of images plus the downloads and
 * viewer-copy folders into titled activities, and each activity's perform() reports whether it
 * succeeded. A process-wide desktop, installed with setShareDesktop and cleared in TearDown, does
 * the copying and opening. FakeDesktop records what it is handed and answers with its works flag.
 * Each test writes two small JPEGs into a bundle folder inside a temporary directory, so images
 * come from a real ImageBundle and saved or opened bytes can be compared with their source.
 */
#include "platform/share_activities.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/file_writes.h"
#include "platform/image_bundle.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "support/tiny_jpeg.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

using testing::readText;

// Keeps every copied image and opened path in call order, and answers both calls with works, so a
// test can switch to failure after the activities exist.
class FakeDesktop final : public ShareDesktop {
public:
    bool copyImage(const Image& image) override {
        copied.push_back(image);
        return works;
    }
    bool openFile(const fs::path& file) override {
        opened.push_back(file);
        return works;
    }
    bool works = true;
    std::vector<Image> copied;
    std::vector<fs::path> opened;
};

// Keeps the order activitiesFor returned, so the order itself is asserted.
std::vector<std::string> titles(const std::vector<ShareActivity>& activities) {
    std::vector<std::string> out;
    for (const auto& a : activities) out.push_back(a.title);
    return out;
}

// Throws when the title is absent, so the test fails with the missing title in the message instead
// of using a bad reference.
const ShareActivity& find(const std::vector<ShareActivity>& activities, const std::string& title) {
    for (const auto& a : activities) {
        if (a.title == title) return a;
    }
    throw std::runtime_error("no activity " + title);
}

class ShareActivitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bundleDir);
        // Each file gets a distinct payload, so a saved or opened copy can be matched to its
        // source by content.
        std::ofstream(bundleDir / "Wallpaper7.jpg", std::ios::binary) << orvane::testing::tinyJpeg("picture seven");
        std::ofstream(bundleDir / "Wallpaper8.jpg", std::ios::binary) << orvane::testing::tinyJpeg("picture eight");
    }
    // The desktop is global state, and resetting it keeps one test's fake out of the next.
    void TearDown() override { setShareDesktop(nullptr); }

    // Dereferences imageNamed's result without a check, so it is only called with the names
    // written in SetUp.
    Image image(const char* name) { return *bundle.imageNamed(name); }

    testing::TempDir dir;
    fs::path bundleDir = dir.path() / "bundle";
    // Built from bundleDir, which is declared earlier and so is initialised first.
    ImageBundle bundle{bundleDir};
    // Neither folder exists yet, and each test creates them, or files in their place, as it needs.
    ShareFolders folders{dir.path() / "Downloads", dir.path() / "cache" / "shared"};
};

TEST_F(ShareActivitiesTest, AnImageOffersTheDesktopsActivitiesInOrder) {
    setShareDesktop(std::make_shared<FakeDesktop>());
    const auto activities = activitiesFor({image("Wallpaper7")}, folders);
    EXPECT_EQ(titles(activities), (std::vector<std::string>{"Copy", "Open in Image Viewer", "Save to Downloads"}));
    EXPECT_EQ(activities[0].symbol, "doc.on.doc");
    EXPECT_EQ(activities[1].symbol, "photo.on.rectangle");
    EXPECT_EQ(activities[2].symbol, "square.and.arrow.down");
}

TEST_F(ShareActivitiesTest, NothingThatCouldFailSilently) {
    setShareDesktop(std::make_shared<FakeDesktop>());
    // An empty Image counts as nothing to share, so no activity is offered at all.
    EXPECT_TRUE(activitiesFor({Image()}, folders).empty());
    EXPECT_TRUE(activitiesFor({}, folders).empty());
    // Without the desktop pieces only saving is offered.
    setShareDesktop(nullptr);
    EXPECT_EQ(titles(activitiesFor({image("Wallpaper7")}, folders)), std::vector<std::string>{"Save to Downloads"});
    // Copy holds one picture: with two there is nothing to copy.
    setShareDesktop(std::make_shared<FakeDesktop>());
    // The null Image in the middle blocks neither Open nor Save, but two real pictures rule out
    // Copy.
    EXPECT_EQ(titles(activitiesFor({image("Wallpaper7"), Image(), image("Wallpaper8")}, folders)),
              (std::vector<std::string>{"Open in Image Viewer", "Save to Downloads"}));
}

TEST_F(ShareActivitiesTest, CopyAndOpenHandTheDesktopThePictureAndReportItsAnswer) {
    auto desktop = std::make_shared<FakeDesktop>();
    setShareDesktop(desktop);
    const auto activities = activitiesFor({image("Wallpaper7")}, folders);
    // perform() passes back the desktop's answer, so true here comes from FakeDesktop::works.
    EXPECT_TRUE(find(activities, "Copy").perform());
    ASSERT_EQ(desktop->copied.size(), 1u);
    EXPECT_EQ(desktop->copied[0], image("Wallpaper7"));

    // The viewer gets a copy, never the bundle's own file; opening again reuses the copy's name.
    EXPECT_TRUE(find(activities, "Open in Image Viewer").perform());
    EXPECT_TRUE(find(activities, "Open in Image Viewer").perform());
    ASSERT_EQ(desktop->opened.size(), 2u);
    // The opened path lies in viewerCopies, not in bundleDir, and keeps the bundle file's name.
    EXPECT_EQ(desktop->opened[0], folders.viewerCopies / "Wallpaper7.jpg");
    EXPECT_EQ(desktop->opened[1], desktop->opened[0]);
    // The copy holds exactly the bundle picture's bytes.
    EXPECT_EQ(readText(desktop->opened[0]), orvane::testing::tinyJpeg("picture seven"));

    // The activities keep using this same desktop object, so flipping the flag changes what
    // activities built earlier report.
    desktop->works = false;
    EXPECT_FALSE(find(activities, "Copy").perform());
    EXPECT_FALSE(find(activities, "Open in Image Viewer").perform());
}

TEST_F(ShareActivitiesTest, SaveToDownloadsAddsNewFilesBesideTheUsersOwn) {
    fs::create_directories(folders.downloads);
    // The user already has a file under the picture's name, and saving must not overwrite it.
    std::ofstream(folders.downloads / "Wallpaper7.jpg") << "a download of the user's";
    const auto activities = activitiesFor({image("Wallpaper7")}, folders);
    EXPECT_TRUE(find(activities, "Save to Downloads").perform());
    EXPECT_TRUE(find(activities, "Save to Downloads").perform());
    EXPECT_EQ(readText(folders.downloads / "Wallpaper7.jpg"), "a download of the user's");
    // A name clash adds a number in parentheses before the extension, starting at 2:
    // Wallpaper7.jpg is taken, so the saves go to "Wallpaper7 (2).jpg" and then "Wallpaper7
    // (3).jpg".
    EXPECT_EQ(readText(folders.downloads / "Wallpaper7 (2).jpg"), orvane::testing::tinyJpeg("picture seven"));
    EXPECT_EQ(readText(folders.downloads / "Wallpaper7 (3).jpg"), orvane::testing::tinyJpeg("picture seven"));
}

TEST_F(ShareActivitiesTest, FileActivitiesReportFailure) {
    setShareDesktop(std::make_shared<FakeDesktop>());
    // A regular file where each folder should be leaves both writers unable to create their
    // folder.
    std::ofstream(folders.downloads) << "a file where the folder should be";
    fs::create_directories(folders.viewerCopies.parent_path());
    std::ofstream(folders.viewerCopies) << "a file where the folder should be";
    const Image seven = image("Wallpaper7");
    const auto activities = activitiesFor({seven}, folders);
    EXPECT_FALSE(find(activities, "Save to Downloads").perform());
    EXPECT_FALSE(find(activities, "Open in Image Viewer").perform());

    // A picture gone since the sheet opened.
    fs::remove(folders.downloads);
    // The source is removed after the activities were built, so Save reads the picture when it
    // performs and fails.
    fs::remove(seven.file());
    EXPECT_FALSE(find(activities, "Save to Downloads").perform());
    // The failed save leaves no downloads folder behind.
    EXPECT_FALSE(fs::exists(folders.downloads));
}

}  // namespace
}  // namespace orvane::platform
