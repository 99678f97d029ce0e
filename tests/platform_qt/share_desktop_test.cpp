/*
 * Tests QtShareDesktop::copyImage against the real clipboard: copying a generated 216x468 bundle
 * picture succeeds and leaves an image of that full size on the clipboard, while copying a default
 * Image fails. The clipboard is cleared first so a leftover image cannot pass the size check.
 */
#include "platform/qt/share_desktop.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "platform/image_bundle.h"
#include "support/temp_dir.h"
#include "ui/qt_test_app.h"
#include "wallgen/bundle.h"

namespace orvane::platform::qt {
namespace {

TEST(QtShareDesktop, CopyPutsTheWholePictureOnTheClipboard) {
    ui::qt::testing::ensureGuiApp();
    orvane::testing::TempDir dir;
    wallgen::BundleOptions options;
    options.out = dir.path();
    options.first = options.last = 700;
    options.width = 216;
    options.height = 468;
    wallgen::generateBundle(options);
    const ImageBundle bundle(dir.path());

    QtShareDesktop desktop;
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(desktop.copyImage(*bundle.imageNamed("Wallpaper700")));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(216, 468));
    EXPECT_FALSE(desktop.copyImage(Image()));
}

}  // namespace
}  // namespace orvane::platform::qt
