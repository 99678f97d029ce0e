/*
 * Tests BundleImages, the Qt cache that decodes bundle JPEGs at a reduced size for a requested
 * pixel box and content mode, along with its helpers jpegSize, jpegScaleDenominator and
 * decodeJpegScaled. A folder shared by the whole suite through a static pointer holds three
 * generated full-size wallpapers and one file that is not a JPEG. Each BundleImages is given a
 * byte bound for its cache, a thread count and whether to decode in the background. Background
 * results are announced through a ready callback on the main thread, and decodeCount shows whether
 * a request was served from the cache.
 */
#include "platform/qt/bundle_images.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QThread>

#include <fstream>

#include "platform/qt/jpeg_image.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "ui/qt_test_app.h"
#include "wallgen/bundle.h"

namespace orvane::platform::qt {
namespace {

namespace fs = std::filesystem;
using ui::ContentMode;

// A few real wallpapers at full size, drawn once for the whole suite.
class BundleImagesTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so every test shares the costly full-size pictures.
    static void SetUpTestSuite() {
        ui::qt::testing::ensureGuiApp();
        folder = new orvane::testing::TempDir();
        wallgen::BundleOptions options;
        options.out = folder->path();
        for (int id : {1, 200, 1000}) {  // a landscape, an abstract, a monochrome picture
            // With first and last equal, each call generates exactly one picture with that id.
            options.first = options.last = id;
            wallgen::generateBundle(options);
        }
        // A valid bundle name with no JPEG data, used to make header reads and decodes fail.
        std::ofstream(folder->path() / "Wallpaper5.jpg") << "not a picture";
    }
    static void TearDownTestSuite() {
        // Paired with SetUpTestSuite, and the raw pointer is reset after the delete.
        delete folder;
        folder = nullptr;
    }

    static fs::path file(int id) { return folder->path() / ("Wallpaper" + std::to_string(id) + ".jpg"); }

    static orvane::testing::TempDir* folder;
    // Each test builds its own ImageBundle on the shared folder.
    ImageBundle bundle{folder->path()};
};
orvane::testing::TempDir* BundleImagesTest::folder = nullptr;

// Mean difference per channel, 0..255.
double meanDifference(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    // After the failure is recorded, different sizes count as the largest possible difference.
    if (a.size() != b.size()) return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    // Divides by three channels times the pixel count, so the result is the average absolute
    // difference per channel.
    return sum / (3.0 * a.width() * a.height());
}

TEST_F(BundleImagesTest, NaturalSizeComesFromTheHeaderAndMissingImagesHaveNone) {
    // With background decoding off, image() returns the decoded picture on the same call.
    BundleImages images(bundle, {.cacheBytes = 1 << 20, .threads = 1, .decodeInBackground = false});
    EXPECT_EQ(images.naturalSize("Wallpaper1"), (ui::Size{1080, 2340}));
    // The rejected names are an absent id, a file that is not a JPEG, a path that leaves the
    // folder, a leading zero and an extension; none has a size, and image() gives a null image for
    // each.
    for (const char* name : {"Wallpaper99999", "Wallpaper5", "../Wallpaper1", "Wallpaper01", "Wallpaper1.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(images.naturalSize(name).has_value());
        EXPECT_TRUE(images.image(name, QSize(320, 560), ContentMode::fill).isNull());
    }
    // None of the failed lookups or header reads counted as a decode.
    EXPECT_EQ(images.decodeCount(), 0u);
}

TEST(JpegScale, SmallestPowerOfTwoReductionThatStillCoversTheTarget) {
    struct Case {
        QSize target;
        int denominator;
    };
    // For a 1080x2340 source, the largest denominator up to 8 is chosen whose size, rounded up,
    // still covers the target. 541 needs 1 because 1080/2 is 540; 270x585 allows 4; 271 falls back
    // to 2; 2340/8 = 292.5 rounds up to 293, so 135x293 allows 8; and targets above the natural
    // size stay at 1.
    const Case cases[] = {
        {{1080, 2340}, 1}, {{541, 1170}, 1}, {{540, 1170}, 2}, {{320, 694}, 2}, {{270, 585}, 4},
        {{271, 585}, 2},   {{135, 293}, 8},  {{40, 80}, 8},    {{2000, 4000}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.target.width()) + "x" + std::to_string(c.target.height()));
        EXPECT_EQ(jpegScaleDenominator(QSize(1080, 2340), c.target), c.denominator);
    }
}

TEST_F(BundleImagesTest, ScaledDecodeGivesTheSizeDrawn) {
    BundleImages images(bundle, {.cacheBytes = 64 << 20, .threads = 1, .decodeInBackground = false});
    struct Case {
        QSize pixels;
        ContentMode mode;
        QSize expected;
    };
    // fill scales by the larger of the two ratios and fit by the smaller, with fractions rounded
    // up. For 320x560, 320/1080 beats 560/2340, so fill gives 320x694 and fit gives 259x560.
    const Case cases[] = {
        {{320, 560}, ContentMode::fill, {320, 694}},    // a phone carousel card at 2x: covers the card
        {{320, 560}, ContentMode::fit, {259, 560}},     // inside it
        {{780, 1688}, ContentMode::fill, {780, 1690}},  // a full phone screen at 2x
        {{4000, 4000}, ContentMode::fill, {1080, 2340}},  // never above the natural size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixels.width()) + (c.mode == ContentMode::fill ? " fill" : " fit"));
        const QImage image = images.image("Wallpaper1", c.pixels, c.mode);
        EXPECT_EQ(image.size(), c.expected);
    }
}

TEST_F(BundleImagesTest, ScaledDecodeShowsThePictureAFullDecodeShows) {
    for (int id : {1, 200, 1000}) {
        SCOPED_TRACE(id);
        const QSize target(320, 694);
        const QImage scaled = decodeJpegScaled(file(id), target);
        // The reference is Qt's own full decode, smoothly scaled to the same size and converted to
        // the decoder's format, so pixels compare directly.
        const QImage reference = QImage(QString::fromStdString(file(id).string()))
                                     .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(scaled.format(), QImage::Format_RGB32);
        // A mean channel difference under 3 of 255 leaves room only for small differences between
        // scaled decoding and smooth downscaling.
        EXPECT_LT(meanDifference(scaled, reference), 3.0);
    }
    // Greys stay grey through the decoder.
    const QImage mono = decodeJpegScaled(file(1000), QSize(135, 293));
    // Samples every fifth column of every seventh row of the monochrome picture.
    for (int y = 0; y < mono.height(); y += 7) {
        for (int x = 0; x < mono.width(); x += 5) {
            const QRgb p = mono.pixel(x, y);
            ASSERT_EQ(qRed(p), qGreen(p));
            ASSERT_EQ(qGreen(p), qBlue(p));
        }
    }
    // Unreadable data and a missing file both give a null image.
    EXPECT_TRUE(decodeJpegScaled(folder->path() / "Wallpaper5.jpg", QSize(10, 10)).isNull());
    EXPECT_TRUE(decodeJpegScaled(folder->path() / "absent.jpg", QSize(10, 10)).isNull());
    EXPECT_FALSE(jpegSize(folder->path() / "Wallpaper5.jpg").has_value());
}

TEST_F(BundleImagesTest, DecodesOffTheMainThreadAndAsksForARepaint) {
    BundleImages images(bundle, {.cacheBytes = 64 << 20, .threads = 2, .decodeInBackground = true});
    int ready = 0;
    QThread* readyThread = nullptr;
    images.setReadyCallback([&] {
        ++ready;
        readyThread = QThread::currentThread();
    });
    // Held, the decode stays queued however often the picture is asked for.
    images.holdDecodes(true);
    // A background request returns null at once, and asking again must not queue a second decode,
    // as the single decode counted later shows.
    EXPECT_TRUE(images.image("Wallpaper200", QSize(320, 560), ContentMode::fill).isNull());
    EXPECT_TRUE(images.image("Wallpaper200", QSize(320, 560), ContentMode::fill).isNull());  // asked again while queued
    // An unknown name returns null without queuing anything, so it never leads to a callback.
    EXPECT_TRUE(images.image("Wallpaper99999", QSize(320, 560), ContentMode::fill).isNull());
    // Pumping events while decodes are held shows nothing is delivered early.
    QCoreApplication::processEvents();
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(images.decodeCount(), 0u);
    images.holdDecodes(false);
    images.waitIdle();
    // The callback arrives through the main thread's event loop, so events are pumped until it
    // comes, giving up after 30 seconds.
    QElapsedTimer timer;
    timer.start();
    while (ready == 0 && timer.elapsed() < 30000) QCoreApplication::processEvents();
    EXPECT_EQ(ready, 1);
    // The callback ran on the application's thread, not on a decode worker.
    EXPECT_EQ(readyThread, QCoreApplication::instance()->thread());
    // This request is served from the cache at the fill size, still with one decode in all.
    EXPECT_EQ(images.image("Wallpaper200", QSize(320, 560), ContentMode::fill).size(), QSize(320, 694));
    EXPECT_EQ(images.decodeCount(), 1u);
}

TEST_F(BundleImagesTest, CacheStaysWithinItsBoundDroppingTheLeastRecentlyUsed) {
    // A bound of 3 MiB.
    const std::size_t bound = 3 << 20;
    BundleImages images(bundle, {.cacheBytes = bound, .threads = 1, .decodeInBackground = false});
    // Thumbnails of 100x217 px (about 87 KB each) in many sizes, as cards of many widths would ask.
    for (int w = 100; w < 160; ++w) {
        // Against a height of 100, fill always scales by the width, so every width is a separate
        // entry. Sizes grow from 100x217, about 87 KB at four bytes a pixel, and their sum
        // outgrows the bound, which forces evictions.
        ASSERT_FALSE(images.image("Wallpaper1", QSize(w, 100), ContentMode::fill).isNull());
        ASSERT_LE(images.cachedBytes(), bound);
    }
    // More than half the bound is still in use, so eviction drops only what it must rather than
    // clearing everything.
    EXPECT_GT(images.cachedBytes(), bound / 2);
    const std::size_t decodes = images.decodeCount();
    images.image("Wallpaper1", QSize(159, 100), ContentMode::fill);  // the newest is still there
    EXPECT_EQ(images.decodeCount(), decodes);
    // The first entry was evicted, so asking for it again decodes anew.
    images.image("Wallpaper1", QSize(100, 100), ContentMode::fill);  // the oldest is gone
    EXPECT_EQ(images.decodeCount(), decodes + 1);
    EXPECT_LE(images.cachedBytes(), bound);

    // A picture larger than the whole bound is kept alone, so it can still be shown.
    BundleImages tiny(bundle, {.cacheBytes = 1000, .threads = 1, .decodeInBackground = false});
    // Even the 100x100 result exceeds 1000 bytes, and the next one replaces it, leaving exactly
    // one entry.
    tiny.image("Wallpaper1", QSize(100, 100), ContentMode::fill);
    EXPECT_FALSE(tiny.image("Wallpaper1", QSize(200, 100), ContentMode::fill).isNull());
    EXPECT_EQ(tiny.cachedCount(), 1u);
}

TEST_F(BundleImagesTest, GoingAwayWithDecodesQueuedCallsNoOneBack) {
    int ready = 0;
    {
        // With one worker and forty requests, decodes are still queued when the object is
        // destroyed.
        BundleImages images(bundle, {.cacheBytes = 64 << 20, .threads = 1, .decodeInBackground = true});
        images.setReadyCallback([&] { ++ready; });
        for (int w = 100; w < 140; ++w) images.image("Wallpaper1", QSize(w, 100), ContentMode::fill);
    }
    // Any ready notice already posted would be delivered here, and none may arrive.
    QCoreApplication::processEvents();
    EXPECT_EQ(ready, 0);
}

TEST(BundleImagesCacheBound, SettingInMegabytesElseNinetySix) {
    // The setting comes from ORVANE_IMAGE_CACHE_MB in megabytes, and an unset, non-numeric, zero,
    // negative or suffixed value gives 64 MiB.
    const std::pair<const char*, std::size_t> cases[] = {
        {nullptr, 64u << 20}, {"32", 32u << 20}, {"abc", 64u << 20}, {"0", 64u << 20}, {"-5", 64u << 20}, {"12MB", 64u << 20}};
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value ? value : "unset");
        orvane::testing::ScopedEnv env("ORVANE_IMAGE_CACHE_MB", value);
        EXPECT_EQ(BundleImages::defaultCacheBytes(), expected);
    }
}

}  // namespace
}  // namespace orvane::platform::qt
