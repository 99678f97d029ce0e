/*
 * Tests userDirectory, which looks for an XDG_<NAME>_DIR entry in $XDG_CONFIG_HOME/user-dirs.dirs
 * and otherwise falls back to $HOME/<default>. It also tests the photos, share and cache folders
 * built on top of it. The fixture points HOME and XDG_CONFIG_HOME into a temporary directory and
 * unsets XDG_CACHE_HOME, so each case depends only on the file the test writes.
 */
#include "platform/user_dirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/photo_library.h"
#include "platform/share_activities.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

class UserDirsTest : public ::testing::Test {
protected:
    void write(const std::string& text) { std::ofstream(config / "user-dirs.dirs") << text; }

    testing::TempDir dir;
    fs::path home = dir.path() / "home";
    fs::path config = dir.path() / "config";
    testing::ScopedEnv homeEnv{"HOME", home.c_str()};
    testing::ScopedEnv configEnv{"XDG_CONFIG_HOME", config.c_str()};
    testing::ScopedEnv cacheEnv{"XDG_CACHE_HOME", nullptr};

    void SetUp() override { fs::create_directories(config); }
};

TEST_F(UserDirsTest, ReadsTheUserDirsFileLikeTheShellDoes) {
    struct Case {
        const char* file;
        fs::path expected;
    };
    // Accepted values are exactly $HOME, start with $HOME/, or are absolute paths, and escaped
    // quotes are unescaped. A relative path or an unterminated quote gives the default, and a
    // longer variable name is not a match.
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home / "Bilder"},
        {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\n  XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos"},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", home / "b"},  // the last one wins
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n", home / "My \"Pics\""},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", home},
        {"XDG_PICTURES_DIR=\"relative/path\"\n", home / "Pictures"},  // neither $HOME/ nor absolute
        {"XDG_PICTURES_DIR=\"$HOME/unterminated\n", home / "Pictures"},
        {"XDG_PICTURES_DIRX=\"/elsewhere\"\n", home / "Pictures"},
        {"", home / "Pictures"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file);
        EXPECT_EQ(userDirectory("PICTURES", "Pictures"), c.expected);
    }
    fs::remove(config / "user-dirs.dirs");
    // A missing file also gives the default.
    EXPECT_EQ(userDirectory("PICTURES", "Pictures"), home / "Pictures");
}

TEST_F(UserDirsTest, AFolderOrFifoInPlaceOfTheFileGivesTheDefaultsWithoutBlocking) {
    const fs::path file = config / "user-dirs.dirs";
    // A directory where the file should be is read as having no entries.
    fs::create_directory(file);
    EXPECT_EQ(userDirectory("PICTURES", "Pictures"), home / "Pictures");
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);  // no writer: a blocking open would never return
    EXPECT_EQ(userDirectory("PICTURES", "Pictures"), home / "Pictures");
}

TEST_F(UserDirsTest, PhotosGoToOrvaneInPicturesAndSharesToDownloads) {
    write("XDG_PICTURES_DIR=\"$HOME/Photos\"\nXDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
    EXPECT_EQ(defaultPhotosFolder(), home / "Photos" / "Orvane");
    EXPECT_EQ(ShareFolders::standard().downloads, home / "Incoming");
    // With XDG_CACHE_HOME unset by the fixture, the cache falls back to $HOME/.cache.
    EXPECT_EQ(ShareFolders::standard().viewerCopies, home / ".cache" / "orvane" / "shared");
    testing::ScopedEnv cache("XDG_CACHE_HOME", "/var/cache/me");
    // A set XDG_CACHE_HOME takes precedence, with orvane appended.
    EXPECT_EQ(cacheDirectory(), fs::path("/var/cache/me/orvane"));
}

}  // namespace
}  // namespace orvane::platform
