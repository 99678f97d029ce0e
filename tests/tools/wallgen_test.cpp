/*
 * Tests the wallpaper generator. Ids map to art styles in consecutive blocks of 152 ids, and each
 * id renders the same JPEG bytes every time and different bytes from every other id. The
 * monochrome block produces only grey pixels. generateBundle writes one complete JPEG file per id,
 * named WallpaperN.jpg, rerunning it rewrites identical files, and an output path taken by a
 * regular file makes it throw.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "support/temp_dir.h"
#include "wallgen/art.h"
#include "wallgen/bundle.h"

namespace wallgen {
namespace {

namespace fs = std::filesystem;

TEST(Wallgen, ArtFollowsTheCategoryBlocksOfIds) {
    // Block edges: 1–152 nature, 153–304 abstract, then 152 ids each for space, city, textures,
    // minimal and mono; colorful starts at 1065 and includes 1217.
    const std::pair<int, Art> cases[] = {
        {1, Art::nature},     {152, Art::nature}, {153, Art::abstract}, {305, Art::space},
        {457, Art::city},     {609, Art::textures}, {761, Art::minimal}, {912, Art::minimal},
        {913, Art::mono},     {1064, Art::mono},  {1065, Art::colorful}, {1217, Art::colorful},
    };
    for (const auto& [id, art] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(artFor(id), art);
    }
    // Display names need not match the enum, as space shows "Sci-Fi".
    EXPECT_STREQ(artName(Art::space), "Sci-Fi");
    EXPECT_STREQ(artName(Art::textures), "Textures");
    EXPECT_EQ(fileNameFor(42), "Wallpaper42.jpg");
}

TEST(Wallgen, SameIdSameBytesAndEveryIdItsOwnPicture) {
    // Small pictures keep this quick; the art scales with the canvas.
    std::set<std::vector<std::uint8_t>> seen;
    for (int id = 1; id <= kWallpaperCount; ++id) {
        auto jpeg = renderWallpaperJpeg(id, 54, 117, 80);
        ASSERT_GT(jpeg.size(), 100u);
        // Collecting every rendered JPEG in a set catches any two ids whose bytes are identical.
        EXPECT_TRUE(seen.insert(std::move(jpeg)).second) << "wallpaper " << id << " repeats another";
    }
    for (int id : {1, 153, 305, 457, 609, 761, 913, 1065, 1217}) {
        SCOPED_TRACE(id);
        // Determinism is checked on the first id of each block by rendering it twice.
        EXPECT_EQ(renderWallpaperJpeg(id, 108, 234, 80), renderWallpaperJpeg(id, 108, 234, 80));
    }
}

TEST(Wallgen, MonochromeIsGreysOnly) {
    // Samples every 11th id in the mono block, from 913 to 1056.
    for (int id = 913; id <= 1064; id += 11) {
        SCOPED_TRACE(id);
        Canvas canvas(108, 234);
        drawWallpaper(id, canvas);
        std::vector<std::uint8_t> rgb;
        canvas.toRgb8(rgb, 7, 1.0f);
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            // Every pixel must have equal red, green and blue bytes.
            ASSERT_EQ(rgb[i], rgb[i + 1]);
            ASSERT_EQ(rgb[i + 1], rgb[i + 2]);
        }
    }
}

TEST(Wallgen, BundleFolderGetsWholeJpegFilesAndNothingElse) {
    orvane::testing::TempDir dir;
    BundleOptions options;
    options.out = dir.path() / "wallpapers";
    // Ids 150–156 cross the nature/abstract edge, and three threads share the seven ids.
    options.first = 150;
    options.last = 156;
    options.width = 54;
    options.height = 117;
    options.threads = 3;
    const auto report = generateBundle(options);
    EXPECT_EQ(report.written, 7);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(options.out)) {
        names.insert(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 4u);
        // Each file must open with the JPEG start marker and close with the end marker, so no
        // write is truncated.
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);  // start of image
        EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
        EXPECT_EQ(static_cast<unsigned char>(bytes[bytes.size() - 2]), 0xFF);  // end of image
        EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0xD9);
    }
    // Only these seven names may exist, so no extra or leftover files are allowed in the folder.
    EXPECT_EQ(names, (std::set<std::string>{"Wallpaper150.jpg", "Wallpaper151.jpg", "Wallpaper152.jpg", "Wallpaper153.jpg",
                                            "Wallpaper154.jpg", "Wallpaper155.jpg", "Wallpaper156.jpg"}));
    // Drawing again gives the same files.
    const auto before = renderWallpaperJpeg(153, 54, 117, 80);
    // A second run over the same folder must rewrite Wallpaper153.jpg with the bytes of a direct
    // render.
    generateBundle(options);
    std::ifstream in(options.out / "Wallpaper153.jpg", std::ios::binary);
    const std::vector<std::uint8_t> after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, before);
}

TEST(Wallgen, UnwritableFolderIsAnError) {
    orvane::testing::TempDir dir;
    // A regular file sits where the output folder should go, so creating the folder must fail with
    // an exception.
    std::ofstream(dir.path() / "file") << "in the way";
    BundleOptions options;
    options.out = dir.path() / "file";
    options.first = options.last = 1;
    options.width = 54;
    options.height = 117;
    EXPECT_ANY_THROW(generateBundle(options));
}

}  // namespace
}  // namespace wallgen
