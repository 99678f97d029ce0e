/*
 * Tests ImageBundle, which maps a name to a JPEG in one folder and answers with an optional Image.
 * The fixture fills a temporary folder with files whose names differ from valid ones in small
 * ways. A lookup passes only if it checks the exact name form, the extension, the folder and the
 * kind of entry. One test writes crafted JPEG byte strings under fresh names and expects the
 * lookup to accept exactly those whose header would decode. Further tests cover a FIFO, a missing
 * folder, the default Image, where the default folder comes from, and swapping the process-wide
 * main bundle.
 */
#include "platform/image_bundle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include <jpeglib.h>

#include "support/file_text.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/tiny_jpeg.h"
#include "wallgen/bundle.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;
using orvane::testing::tinyJpeg;
using orvane::testing::writeText;

// Every file the fixture makes holds a valid tiny JPEG, so a lookup that refuses a decoy refuses
// it for its name, place or kind, never for its content.
void touch(const fs::path& path) { writeText(path, tinyJpeg()); }

// A bundle folder holding real images and decoys that only a careless lookup would find.
class ImageBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundleDir = dir.path() / "wallpapers";
        fs::create_directories(bundleDir);
        // Only the first three have the accepted form; the others are there so that a loose match
        // would wrongly find a file: a leading zero, another case, no number, a doubled extension
        // or another extension.
        for (const char* file : {"Wallpaper1.jpg", "Wallpaper12.jpg", "Wallpaper1217.jpg", "Wallpaper01.jpg",
                                 "wallpaper5.jpg", "Wallpaper.jpg", "Wallpaper1.jpg.jpg", "Wallpaper3.png"})
            touch(bundleDir / file);
        // These two sit in the parent of the bundle folder, reachable only through a name
        // containing ../.
        touch(dir.path() / "x.jpg");
        touch(dir.path() / "Wallpaper8.jpg");  // outside the bundle folder
        // A directory carrying an image's name, so a lookup must check what kind of entry it
        // found, not only that the path exists.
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
        // The file must be the name plus .jpg directly inside the bundle folder.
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
    // The string_view has length 11, so the NUL is part of the name; the lookup has to reject it
    // rather than cut the name at the NUL and find Wallpaper1.
    EXPECT_FALSE(bundle.imageNamed(std::string_view("Wallpaper1\0", 11)).has_value());
}

// Where the segment with that marker starts (its 0xFF).
std::size_t segment(const std::string& jpeg, unsigned char marker) {
    // Finds the first pair 0xFF, marker; if none is found, EXPECT_NE records a failure but npos is
    // still returned.
    const std::size_t at = jpeg.find(std::string{'\xFF', static_cast<char>(marker)});
    EXPECT_NE(at, std::string::npos);
    return at;
}

std::string edited(std::string bytes, std::size_t at, std::initializer_list<unsigned char> values) {
    // Overwrites bytes in place from `at` and never grows the string, so the caller must keep `at`
    // plus the count within its size.
    for (const unsigned char v : values) bytes[at++] = static_cast<char>(v);
    return bytes;
}

std::string inserted(std::string bytes, std::size_t at, const std::string& more) { return bytes.insert(at, more); }

// A frame header (SOF0, 8x8, 8-bit) with `components` components numbered from 1.
std::string frameHeader(unsigned components) {
    // The length counts its own 2 bytes but not the marker: 2 length, 1 precision, 2 height, 2
    // width, 1 count, plus 3 per component; for 4 components this is 20.
    const unsigned length = 8 + 3 * components;
    std::string bytes{'\xFF', '\xC0', static_cast<char>(length >> 8), static_cast<char>(length), 8, 0, 8, 0, 8,
                      static_cast<char>(components)};
    // Each component gets its id, sampling factors 1x1 (0x11) and quantisation table 0.
    for (unsigned c = 1; c <= components; ++c) bytes += {static_cast<char>(c), '\x11', '\x00'};
    return bytes;
}

// A real progressive JPEG of 16x16 grey pixels.
std::string progressiveJpeg() {
    // The library writes the progressive file itself; jpeg_simple_progression switches the default
    // scan script to a progressive one.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer, which is copied into the string and then released
    // with std::free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = info.image_height = 16;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // Every row is the same zero-filled row, so every sample is 0.
    unsigned char row[16] = {};
    JSAMPROW rows[] = {row};
    while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

std::string randomBytes(std::size_t n) {
    // The fixed seed 7 gives the same bytes on every run, so a failure reproduces.
    std::mt19937 engine(7);
    std::string bytes(n, '\0');
    for (auto& b : bytes) b = static_cast<char>(engine());
    return bytes;
}

// The lookup answers "no image" for a file the decoder could not read, judged from its header.
TEST_F(ImageBundleTest, OnlyAFileWithAWellFormedJpegHeaderIsAnImage) {
    const std::string jpeg = tinyJpeg();
    const std::size_t dqt = segment(jpeg, 0xDB), sof = segment(jpeg, 0xC0), sos = segment(jpeg, 0xDA);
    // The test takes tinyJpeg's frame segment to be 13 bytes, the size frameHeader(1) makes: 2
    // marker bytes plus a length of 8 + 3. The frameHeader cases below cut out the same 13 bytes.
    const std::string sofSegment = jpeg.substr(sof, 13);
    std::string manySegments = jpeg.substr(0, 2);
    // 80 empty comment segments (0xFF 0xFE, length 2) right after SOI keep the file well formed,
    // so this case can fail only through the number of segments walked.
    for (int i = 0; i < 80; ++i) manySegments += std::string{'\xFF', '\xFE', '\x00', '\x02'};
    manySegments += jpeg.substr(2);

    struct Case {
        const char* what;
        std::string bytes;
        bool image;
    };
    // Offsets follow the JPEG layout. In a frame segment, sof+1 is the marker type, sof+2 the
    // length, sof+4 the sample precision, sof+5 the height, sof+7 the width, sof+9 the component
    // count and sof+11 the first component's sampling factors. In a scan segment, sos+5 is the
    // first component selector.
    const Case cases[] = {
        {"empty", "", false},
        {"random bytes", randomBytes(4096), false},
        {"SOI, then random bytes", "\xFF\xD8" + randomBytes(4094), false},
        {"a 10-byte JFIF header", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), false},
        {"a PNG", std::string("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR\x00\x00\x00\x08\x00\x00\x00\x08\x08\x00\x00\x00\x00", 29) +
                      randomBytes(64), false},
        {"cut before the frame header", jpeg.substr(0, sof), false},
        {"cut inside the frame header", jpeg.substr(0, sof + 7), false},
        {"cut before the scan header", jpeg.substr(0, sos), false},
        {"cut inside the scan header", jpeg.substr(0, sos + 6), false},
        {"a frame of height 0", edited(jpeg, sof + 5, {0, 0}), false},
        {"a frame of width 0", edited(jpeg, sof + 7, {0, 0}), false},
        {"a frame wider than the decoder allows", edited(jpeg, sof + 7, {0xFF, 0xFF}), false},
        {"a frame of 0 components", jpeg.substr(0, sof) + frameHeader(0) + jpeg.substr(sof + 13), false},
        {"a frame of 5 components", jpeg.substr(0, sof) + frameHeader(5) + jpeg.substr(sof + 13), false},
        {"a frame length that disagrees with its components", edited(jpeg, sof + 9, {2}), false},
        {"12-bit samples", edited(jpeg, sof + 4, {12}), false},
        {"a sampling factor of 0", edited(jpeg, sof + 11, {0x10}), false},
        {"a lossless frame", edited(jpeg, sof + 1, {0xC3}), false},
        {"a hierarchical frame", edited(jpeg, sof + 1, {0xC5}), false},
        {"a segment length running past the end", edited(jpeg, dqt + 2, {0xFF, 0xFF}), false},
        {"a segment length below 2", edited(jpeg, dqt + 2, {0x00, 0x01}), false},
        {"a scan before any frame", jpeg.substr(0, sof) + jpeg.substr(sof + 13), false},
        {"two frame headers", inserted(jpeg, sof, sofSegment), false},
        {"EOI straight after SOI", inserted(jpeg, 2, "\xFF\xD9"), false},
        {"a byte between segments", inserted(jpeg, sof, "x"), false},
        {"an unknown marker", inserted(jpeg, sof, std::string("\xFF\x02\x00\x02", 4)), false},
        {"a scan over a component the frame lacks", edited(jpeg, sos + 5, {2}), false},
        {"more segments than the walk allows", manySegments, false},

        {"a minimal JPEG", jpeg, true},
        {"a comment beyond the first read", tinyJpeg(std::string(10000, 'c')), true},
        {"fill bytes before a marker", inserted(jpeg, sof, "\xFF\xFF\xFF"), true},
        {"a progressive JPEG", progressiveJpeg(), true},
        {"a frame of 4 components", jpeg.substr(0, sof) + frameHeader(4) + jpeg.substr(sof + 13), true},
        {"cut inside the picture data (the header is whole)", jpeg.substr(0, sos + 10), true},
        {"a drawn wallpaper", [] {
             const auto bytes = wallgen::renderWallpaperJpeg(1, 1080, 2340, 80);
             return std::string(bytes.begin(), bytes.end());
         }(), true},
    };
    // Each case gets a new name from Wallpaper101 upward and a new ImageBundle, so no earlier file
    // or bundle state affects its answer.
    int id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "Wallpaper" + std::to_string(++id);
        writeText(bundleDir / (name + ".jpg"), c.bytes);
        const ImageBundle bundle(bundleDir);
        EXPECT_EQ(bundle.imageNamed(name).has_value(), c.image);
    }
}

TEST_F(ImageBundleTest, AFifoInTheFolderIsNoImageAndDoesNotBlock) {
    // Opening a FIFO for reading without O_NONBLOCK waits for a writer, so a lookup that opened it
    // that way would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo((bundleDir / "Wallpaper9.jpg").c_str(), 0600), 0);
    EXPECT_FALSE(ImageBundle(bundleDir).imageNamed("Wallpaper9").has_value());
}

TEST_F(ImageBundleTest, AMissingFolderHasNoImages) {
    // The folder is never created; the lookup answers no image instead of failing.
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
        // A set, non-empty value is used as the folder as it stands; the test passes whether or
        // not that folder exists.
        testing::ScopedEnv env("ORVANE_BUNDLE_DIR", "/opt/orvane/wallpapers");
        EXPECT_EQ(ImageBundle::defaultDirectory(), fs::path("/opt/orvane/wallpapers"));
    }
    // An unset variable (nullptr) and an empty one both fall back to a wallpapers folder beside
    // the running executable, which /proc/self/exe names on Linux.
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        testing::ScopedEnv env("ORVANE_BUNDLE_DIR", unset);
        EXPECT_EQ(ImageBundle::defaultDirectory(), fs::read_symlink("/proc/self/exe").parent_path() / "wallpapers");
    }
}

TEST_F(ImageBundleTest, MainBundleCanBeReplacedAndRestored) {
    const ImageBundle mine(bundleDir);
    // setMainBundle changes a process-wide choice. After nullptr, mainBundle() still returns a
    // bundle, but no longer this one.
    setMainBundle(&mine);
    EXPECT_EQ(&mainBundle(), &mine);
    EXPECT_TRUE(mainBundle().imageNamed("Wallpaper12").has_value());
    setMainBundle(nullptr);
    EXPECT_NE(&mainBundle(), &mine);
}

}  // namespace
}  // namespace orvane::platform
