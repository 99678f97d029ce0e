/*
 * Tests QtCanvas by drawing into a 200 by 200 pixel image at device pixel ratio 2, which is 100 by
 * 100 points, and reading single pixels back by point. Each canvas lives in its own block and
 * pixels are checked only after it is destroyed. A CanvasResources object outlives the canvases
 * and carries what they share, such as the layer shadow cache and the image provider, which is how
 * the reuse and decoding tests see effects across frames. The file also checks the free functions
 * shapeOutline, isValidImageName and scaledSizeFor.
 */
#include "ui/qt/canvas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>

#include "qt_test_app.h"
#include "ui/qt/effects.h"

namespace orvane::ui::qt {
namespace {

// Colour channels run from 0 to 1, with alpha last.
constexpr Rgba kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1};

class QtCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensureGuiApp();
        frame = QImage(200, 200, QImage::Format_ARGB32_Premultiplied);  // 100 × 100 points at 2×
        frame.setDevicePixelRatio(2);
        frame.fill(Qt::white);
    }

    // The colour at a point (in points) of the frame.
    QColor at(double x, double y) const { return frame.pixelColor(static_cast<int>(x * 2), static_cast<int>(y * 2)); }

    QImage frame;
    CanvasResources resources;
};

::testing::AssertionResult near(const QColor& c, int r, int g, int b, int tolerance = 12) {
    if (std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance && std::abs(c.blue() - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << c.red() << "," << c.green() << "," << c.blue() << ") want (" << r
                                         << "," << g << "," << b << ")";
}

// Checks plain fills, a circle, a horizontal gradient, and a square drawn under a translation and
// half opacity, all in points at 2×.
TEST_F(QtCanvasTest, FillsShapesColoursAndGradientsAtTheDevicePixelRatio) {
    {
        QtCanvas canvas(frame, resources);
        canvas.fill(ShapePath::rectangle(Rect(10, 10, 20, 20)), kRed);
        // The rect is 40 wide and 20 high, so the circle has diameter 20 centred at (70, 20); (56,
        // 12) lies in the rect but outside the circle.
        canvas.fill(ShapePath::circle(Rect(50, 10, 40, 20)), kBlue);  // diameter 20 centred
        canvas.fill(ShapePath::rectangle(Rect(0, 60, 100, 10)), GradientPaint{{kRed, kBlue}, {0, 0}, {100, 0}});
        canvas.pushTranslate({10, 80});
        canvas.pushOpacity(0.5);
        canvas.fill(ShapePath::rectangle(Rect(0, 0, 10, 10)), kBlack);
        canvas.popOpacity();
        canvas.popTranslate();
        canvas.fill(ShapePath::rectangle(Rect(30, 80, 10, 10)), kBlack);  // translation undone
    }
    EXPECT_TRUE(near(at(10.5, 10.5), 255, 0, 0));
    EXPECT_TRUE(near(at(29.5, 29.5), 255, 0, 0));
    // Just past the red square's far corner at 30, so the fill stops at its edge.
    EXPECT_TRUE(near(at(30.5, 30.5), 255, 255, 255));
    EXPECT_TRUE(near(at(70, 20), 0, 0, 255));
    EXPECT_TRUE(near(at(56, 12), 255, 255, 255)) << "outside the circle's corner";
    EXPECT_TRUE(near(at(0.5, 65), 255, 0, 0, 20));
    EXPECT_TRUE(near(at(99.5, 65), 0, 0, 255, 20));
    // The gradient runs red to blue from x 0 to 100, so halfway it is about (128, 0, 128).
    EXPECT_TRUE(near(at(50, 65), 128, 0, 128, 20));
    // Half-opacity black over white gives grey 128, and the translation (10, 80) moved the square
    // from 0..10 to 10..20 across and 80..90 down.
    EXPECT_TRUE(near(at(15, 85), 128, 128, 128, 4));
    EXPECT_TRUE(near(at(35, 85), 0, 0, 0));
}

// The colour passed to the canvas is laid under the first drawing; the frame is filled with
// magenta first, and that magenta must never show.
TEST_F(QtCanvasTest, TheBackgroundIsLaidUnderWhateverComesFirst) {
    const GradientPaint wash{{{1, 0, 0, 0.5}, {0, 0, 1, 0.5}}, {0, 0}, {100, 0}};
    struct Case {
        const char* what;
        std::function<void(QtCanvas&)> draw;
        QColor left, right;
    } cases[] = {
        {"nothing drawn", [](QtCanvas&) {}, QColor(0, 255, 0), QColor(0, 255, 0)},
        {"a full-frame gradient",
         [&](QtCanvas& c) { c.fill(ShapePath::rectangle(Rect(0, 0, 100, 100)), wash); }, QColor(128, 128, 0),
         QColor(0, 128, 128)},
        {"a gradient larger than the frame",
         [&](QtCanvas& c) { c.fill(ShapePath::rectangle(Rect(-10, -10, 120, 120)), wash); }, QColor(128, 128, 0),
         QColor(0, 128, 128)},
        {"a small shape first",
         [&](QtCanvas& c) {
             c.fill(ShapePath::rectangle(Rect(0, 0, 10, 10)), kBlack);
             c.fill(ShapePath::rectangle(Rect(0, 0, 100, 100)), wash);
         },
         QColor(128, 128, 0), QColor(0, 128, 128)},
    };
    // The last case leaves its result in the frame for the check after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame.fill(Qt::magenta);
        {
            QtCanvas canvas(frame, resources, QColor(0, 255, 0));
            c.draw(canvas);
        }
        EXPECT_TRUE(near(at(0.5, 50), c.left.red(), c.left.green(), c.left.blue(), 20));
        EXPECT_TRUE(near(at(99.5, 50), c.right.red(), c.right.green(), c.right.blue(), 20));
    }
    // Half-alpha red over the black square gives about (128, 0, 0), so the background went under
    // the black square and not over it.
    EXPECT_TRUE(near(at(5, 5), 128, 0, 0, 20)) << "the black square lies under the wash";
}

// Checks that a rounded rectangle has exactly its rect's bounds and straight edges, that its
// corners ease in more gently than Qt's circular arcs, that it is mirror-symmetric, and that an
// oversized radius gives a capsule.
TEST_F(QtCanvasTest, RoundedRectanglesHaveContinuousCorners) {
    const Rect rect(0, 0, 100, 60);
    const QPainterPath path = shapeOutline(ShapePath::rounded(rect, 20));
    EXPECT_NEAR(path.boundingRect().width(), 100, 0.01);
    EXPECT_NEAR(path.boundingRect().height(), 60, 0.01);
    EXPECT_TRUE(path.contains(QPointF(50, 30)));
    EXPECT_TRUE(path.contains(QPointF(0.5, 30))) << "straight edge between the corners";
    // (2, 2) lies in the curve of a 20-point corner, outside the shape.
    EXPECT_FALSE(path.contains(QPointF(2, 2)));
    // A plain arc corner is nearly back on the edge 18 points down; the continuous one eases in longer.
    QPainterPath arc;
    arc.addRoundedRect(QRectF(0, 0, 100, 60), 20, 20);
    EXPECT_TRUE(arc.contains(QPointF(0.2, 18)));
    EXPECT_FALSE(path.contains(QPointF(0.2, 18)));
    EXPECT_TRUE(path.contains(QPointF(0.2, 31)));
    // Symmetric in both axes.
    for (const QPointF p : {QPointF(3, 12), QPointF(10, 3), QPointF(1, 25)}) {
        const bool in = path.contains(p);
        EXPECT_EQ(path.contains(QPointF(100 - p.x(), p.y())), in);
        EXPECT_EQ(path.contains(QPointF(p.x(), 60 - p.y())), in);
    }
    // A radius past half the short side makes a capsule.
    const QPainterPath capsule = shapeOutline(ShapePath::rounded(Rect(0, 0, 100, 20), 50));
    EXPECT_TRUE(capsule.contains(QPointF(10, 10)));
    EXPECT_FALSE(capsule.contains(QPointF(2, 2)));
    // With a radius of 50 on a 20-high rect the ends are half circles of radius 10, and the height
    // stays 20.
    EXPECT_NEAR(capsule.boundingRect().height(), 20, 0.01);
}

// A circle clip and a top-half rectangle clip are pushed in turn; red fills only the top half of
// the circle, blue after the first pop fills its bottom half, and black after the second pop is
// unclipped.
TEST_F(QtCanvasTest, ClipsNestAndPopInOrder) {
    {
        QtCanvas canvas(frame, resources);
        canvas.pushClip(ShapePath::circle(Rect(0, 0, 100, 100)));
        canvas.pushClip(ShapePath::rectangle(Rect(0, 0, 100, 50)));
        canvas.fill(ShapePath::rectangle(Rect(0, 0, 100, 100)), kRed);
        canvas.popClip();
        canvas.fill(ShapePath::rectangle(Rect(0, 50, 100, 50)), kBlue);
        canvas.popClip();
        // This square sits in the frame's bottom-left corner, outside the circle, so it shows only
        // if both clips are gone.
        canvas.fill(ShapePath::rectangle(Rect(0, 95, 5, 5)), kBlack);
    }
    EXPECT_TRUE(near(at(50, 25), 255, 0, 0));
    EXPECT_TRUE(near(at(2, 2), 255, 255, 255)) << "outside the circle";
    EXPECT_TRUE(near(at(50, 75), 0, 0, 255));
    EXPECT_TRUE(near(at(97, 97), 255, 255, 255));
    EXPECT_TRUE(near(at(2, 97), 0, 0, 0)) << "no clip after the last pop";
}

// Under each scheme the left half is black and the right white; a material over the middle must
// blur the boundary, keep it at x 50, and tint it white in light mode and black in dark mode.
TEST_F(QtCanvasTest, MaterialsBlurAndTintWhatIsBehind) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(static_cast<int>(scheme));
        frame.fill(Qt::white);
        {
            QtCanvas canvas(frame, resources);
            canvas.fill(ShapePath::rectangle(Rect(0, 0, 50, 100)), kBlack);
            canvas.pushTranslate({5, 10});  // the backdrop follows the translation
            // Under the translation (5, 10) the rect covers points 10 to 90 across and 20 to 80
            // down; the backdrop sampled is the one at that moved position.
            canvas.fill(ShapePath::rounded(Rect(5, 10, 80, 60), 15), MaterialPaint{Material::regular, scheme});
            canvas.popTranslate();
        }
        const QColor edge = at(50, 50), darkSide = at(15, 50), lightSide = at(85, 50);
        // Black and white run into each other under the material...
        EXPECT_GT(edge.red(), darkSide.red() + 20);
        EXPECT_LT(edge.red(), lightSide.red() - 20);
        // The blurred edge stays where the edge is behind.
        double crossing = 0;
        // Steps right in half points from 15 until the red first passes the midpoint between the
        // two sides; that crossing must fall within 3 points of the real edge at 50.
        for (double x = 15; x < 85 && crossing == 0; x += 0.5)
            if (at(x, 50).red() > (darkSide.red() + lightSide.red()) / 2) crossing = x;
        EXPECT_NEAR(crossing, 50, 3);
        // ...tinted white in light mode, black in dark mode.
        if (scheme == ColorScheme::light) {
            EXPECT_GT(darkSide.red(), 100);
        } else {
            EXPECT_LT(lightSide.red(), 160);
        }
        // Point (5, 50) lies left of the material's moved rect, so it stays plain black.
        EXPECT_TRUE(near(at(5, 50), 0, 0, 0)) << "outside the shape nothing changes";
    }
}

// A material samples only what lies behind it inside its clip: a card cut by a sheet's edge
// keeps the sheet's colour up to that edge instead of blurring in the dimmed backdrop outside.
TEST_F(QtCanvasTest, MaterialsSampleOnlyWithinTheirClip) {
    struct Case {
        const char* what;
        Rect card;
        // The white sheet spans y 15 to 70, so 69.75 and 15.25 are the last rows of points just
        // inside its bottom and top edges.
        double edgeY, innerY;  // the last row of points inside the clip along the card, and one well inside
    };
    const Case cases[] = {
        {"across the lower edge", Rect(25, 40, 50, 50), 69.75, 50},
        {"across the upper edge", Rect(25, 0, 50, 40), 15.25, 30},
    };
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (scheme == ColorScheme::light ? ", light" : ", dark"));
            frame.fill(Qt::black);  // the dimmed backdrop
            {
                QtCanvas canvas(frame, resources);
                const ShapePath sheet = ShapePath::rounded(Rect(10, 15, 80, 55), 6);
                canvas.fill(sheet, kWhite);
                canvas.pushClip(sheet);
                canvas.fill(ShapePath::rounded(c.card, 8), MaterialPaint{Material::regular, scheme});
                canvas.popClip();
            }
            for (double x : {30.0, 50.0, 70.0}) {
                const QColor inner = at(x, c.innerY);
                const QColor edge = at(x, c.edgeY);
                // Within 3 of the inner colour means no black from outside the sheet was blurred
                // in at the edge.
                EXPECT_TRUE(near(edge, inner.red(), inner.green(), inner.blue(), 3)) << "at x " << x;
            }
            EXPECT_TRUE(near(at(50, 72), 0, 0, 0)) << "nothing drawn outside the clip";
        }
    }
}

// Draws a shadow and then a white shape over it, and then a red square inside a shadow layer,
// whose shadow is taken from what is drawn between begin and end.
TEST_F(QtCanvasTest, ShadowsSpreadAroundTheShapeAndFollowTheContentOfALayer) {
    {
        QtCanvas canvas(frame, resources);
        canvas.drawShadow(ShapePath::rounded(Rect(10, 10, 30, 30), 8), {0, 0, 0, 0.5}, 10, {0, 5});
        canvas.fill(ShapePath::rounded(Rect(10, 10, 30, 30), 8), kWhite);

        canvas.beginShadowLayer({0, 0, 0, 0.6}, 6, {0, 0});
        canvas.fill(ShapePath::rectangle(Rect(60, 60, 20, 20)), kRed);
        canvas.endShadowLayer();
    }
    // The shape ends at y 40 and its shadow is moved 5 down, so y 43 is darkened.
    EXPECT_LT(at(25, 43).red(), 235) << "shadow below the shape";
    // Red at y 43 is at least the red at y 41, meaning the shadow is not darker further out.
    EXPECT_GT(at(25, 43).red(), at(25, 41).red() - 1);
    EXPECT_TRUE(near(at(25, 25), 255, 255, 255)) << "the shape covers its shadow";
    EXPECT_TRUE(near(at(95, 5), 255, 255, 255)) << "far away nothing";
    EXPECT_TRUE(near(at(70, 70), 255, 0, 0)) << "layer content drawn";
    // The red square spans 60 to 80, so y 82 below it and x 58 to its left both lie in its shadow.
    EXPECT_LT(at(70, 82).red(), 230) << "layer shadow around it";
    EXPECT_LT(at(58, 70).green(), 230);

    // The layer buffer is clean for the next frame.
    frame.fill(Qt::white);
    {
        QtCanvas canvas(frame, resources);
        canvas.beginShadowLayer({0, 0, 0, 0.6}, 6, {0, 0});
        canvas.fill(ShapePath::rectangle(Rect(0, 0, 4, 4)), kBlue);
        canvas.endShadowLayer();
    }
    // Only a small blue square was drawn this time; white at (70, 70) shows no trace of the
    // previous frame's red layer remained.
    EXPECT_TRUE(near(at(70, 70), 255, 255, 255));
}

// Two cards with the same shape and full opacity, at different positions and colours, must share
// one entry in the layer shadow cache; a half-transparent card has different coverage and adds a
// second.
TEST_F(QtCanvasTest, ALayerWithTheSameContentReusesItsShadowWhereverItIs) {
    auto card = [](QtCanvas& canvas, Point at, Rgba colour) {
        canvas.pushTranslate(at);
        canvas.beginShadowLayer({0, 0, 0, 0.6}, 6, {0, 3});
        canvas.fill(ShapePath::rounded(Rect(0, 0, 20, 20), 5), colour);
        canvas.endShadowLayer();
        canvas.popTranslate();
    };
    {
        QtCanvas canvas(frame, resources);
        card(canvas, {10, 10}, kRed);
        // y 10.25 puts this card a quarter point lower than the first, so its shadow is compared a
        // quarter point lower too.
        card(canvas, {60, 10.25}, kBlue);  // moved and recoloured: the same coverage
    }
    EXPECT_EQ(resources.layerShadows.size(), 1u);
    // Each card has its own shadow below it.
    EXPECT_TRUE(near(at(20, 20), 255, 0, 0));
    EXPECT_TRUE(near(at(70, 20), 0, 0, 255));
    // Each card ends 20 points below its top and its shadow is moved 3 down, so 2 points below the
    // card is inside the shadow.
    EXPECT_LT(at(20, 32).red(), 235);
    EXPECT_LT(at(70, 32.5).red(), 235);
    EXPECT_NEAR(at(20, 32).red(), at(70, 32.25).red(), 12);
    {
        QtCanvas canvas(frame, resources);
        card(canvas, {10, 60}, {1, 0, 0, 0.5});  // half transparent: another coverage
    }
    EXPECT_EQ(resources.layerShadows.size(), 2u);
}

// Draws black text at the top and gradient text in points 40 to 70, then checks the gradient
// text's ink is redder at the left and bluer at the right.
TEST_F(QtCanvasTest, TextWithColourAndGradientFills) {
    const std::string text = "MMMM";
    {
        QtCanvas canvas(frame, resources);
        canvas.drawText({text, Font::system(20, FontWeight::black), kBlack, Rect(0, 0, 100, 30),
                         TextAlignment::leading, std::nullopt});
        canvas.drawText({text, Font::system(20, FontWeight::black), GradientPaint{{kRed, kBlue}, {0, 0}, {100, 0}},
                         Rect(0, 40, 100, 30), TextAlignment::leading, std::nullopt});
    }
    int inkLeft = -1;
    QColor left, right;
    // Pixel rows 80 to 140 are points 40 to 70. The scan runs column by column, so the first dark,
    // low-green pixel is the leftmost ink and the last is in the rightmost inked column.
    for (int x = 0; x < 200; ++x) {
        for (int y = 80; y < 140; ++y) {
            const QColor c = frame.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < 300 && c.green() < 40) {
                if (inkLeft < 0) {
                    inkLeft = x;
                    left = c;
                }
                right = c;
            }
        }
    }
    ASSERT_GE(inkLeft, 0) << "gradient text drew nothing";
    EXPECT_GT(left.red(), left.blue());
    EXPECT_GT(right.blue(), right.red());
    bool blackInk = false;
    // The black text lies in pixel rows 0 to 60, which are points 0 to 30.
    for (int y = 0; y < 60 && !blackInk; ++y)
        for (int x = 0; x < 200 && !blackInk; ++x) blackInk = frame.pixelColor(x, y).red() < 40;
    EXPECT_TRUE(blackInk);
}

TEST_F(QtCanvasTest, SymbolsDrawTheirGlyphAndUnknownNamesAPlaceholder) {
    // Counts pixels with green below 128 in a rect given in pixels, not points.
    auto inkIn = [&](QRect pixels) {
        int ink = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x) ink += frame.pixelColor(x, y).green() < 128;
        return ink;
    };
    {
        QtCanvas canvas(frame, resources);
        canvas.drawSymbol("star.fill", Rect(0, 0, 40, 40), 30, kRed);
        canvas.drawSymbol("not.a.symbol", Rect(50, 0, 40, 40), 30, kBlack);
    }
    EXPECT_TRUE(near(at(20, 20), 255, 0, 0, 40)) << "the star is filled at its centre";
    // Pixels 0 to 80 are the star's 40-point rect.
    EXPECT_GT(inkIn(QRect(0, 0, 80, 80)), 800);
    EXPECT_TRUE(near(at(1, 1), 255, 255, 255));
    // Pixels 100 to 180 are the unknown name's rect at points 50 to 90.
    EXPECT_GT(inkIn(QRect(100, 0, 80, 80)), 100) << "a placeholder box is drawn";
}

class QtCanvasImageTest : public QtCanvasTest {
protected:
    // Writes two PNGs into a temporary folder and points a folder provider at it: Wide1, 80 by 40,
    // red on the left half and blue on the right; and Big1, 400 by 400, dark green. The provider
    // is set on the shared resources, so every canvas of the test can find the images.
    void SetUp() override {
        QtCanvasTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        QImage wide(80, 40, QImage::Format_RGB32);  // left half red, right half blue
        wide.fill(Qt::red);
        for (int y = 0; y < 40; ++y)
            for (int x = 40; x < 80; ++x) wide.setPixelColor(x, y, Qt::blue);
        ASSERT_TRUE(wide.save(QDir(dir.path()).filePath("Wide1.png")));
        QImage big(400, 400, QImage::Format_RGB32);  // large enough to be drawn unscaled
        big.fill(Qt::darkGreen);
        ASSERT_TRUE(big.save(QDir(dir.path()).filePath("Big1.png")));
        provider = std::make_unique<FolderImageProvider>(dir.path());
        resources.images = provider.get();
    }
    QTemporaryDir dir;
    std::unique_ptr<FolderImageProvider> provider;
};

TEST_F(QtCanvasImageTest, ImagesFitOrFillTheirRectAndMissingOnesDrawNothing) {
    {
        QtCanvas canvas(frame, resources);
        // Fit puts the 2:1 image into 40 by 40 at 40 by 20, centred down from y 10 to 30.
        canvas.drawImage("Wide1", Rect(0, 0, 40, 40), ContentMode::fit);
        // Fill scales the image to 80 by 40 to cover 20 by 40 and keeps its middle 20 points, so
        // red shows from x 50 to 60 and blue from 60 to 70.
        canvas.drawImage("Wide1", Rect(50, 0, 20, 40), ContentMode::fill);
        canvas.drawImage("Missing", Rect(0, 50, 50, 50), ContentMode::fill);
        // A name with a path in it is drawn like a missing one: not at all.
        canvas.drawImage("../Wide1", Rect(50, 50, 50, 50), ContentMode::fill);
    }
    // Fit: 40 × 20 centred vertically, white bands above and below.
    EXPECT_TRUE(near(at(20, 5), 255, 255, 255));
    EXPECT_TRUE(near(at(5, 20), 255, 0, 0));
    EXPECT_TRUE(near(at(35, 20), 0, 0, 255));
    EXPECT_TRUE(near(at(20, 35), 255, 255, 255));
    // Fill: the centre 20 × 40 strip, cut where red meets blue.
    EXPECT_TRUE(near(at(52, 20), 255, 0, 0, 30));
    EXPECT_TRUE(near(at(68, 20), 0, 0, 255, 30));
    EXPECT_TRUE(near(at(72, 20), 255, 255, 255));
    EXPECT_TRUE(near(at(25, 75), 255, 255, 255));
    EXPECT_TRUE(near(at(75, 75), 255, 255, 255));
}

// Images under nested clips: a rounded card clip around a rectangle clip, drawing after the inner
// pop, and a rectangle clip that cuts an image on one side; then a large image under a rounded
// clip, checked for round corners and antialiasing.
TEST_F(QtCanvasImageTest, ImagesUnderClipsAreCutToTheClip) {
    {
        QtCanvas canvas(frame, resources);
        // A card: rounded clip around a rectangle clip around an image taller than both.
        canvas.pushTranslate({0, 10});
        canvas.pushClip(ShapePath::rounded(Rect(0, 0, 40, 40), 10));
        canvas.pushClip(ShapePath::rectangle(Rect(0, 0, 40, 40)));
        // The image's rect is centred at x 20, so red ends and blue begins there, inside the card
        // that spans 0 to 40.
        canvas.drawImage("Wide1", Rect(-20, -10, 80, 60), ContentMode::fill);
        canvas.popClip();
        // After the translation this square covers 30 to 50 across and 40 to 60 down; only its
        // part inside the rounded card, up to 40 and 50, may show.
        canvas.fill(ShapePath::rectangle(Rect(30, 30, 20, 20)), kBlack);  // still inside the rounded clip
        canvas.popClip();
        canvas.popTranslate();
        // A rectangle clip cutting the image on one side.
        canvas.pushClip(ShapePath::rectangle(Rect(60, 0, 20, 100)));
        // A 40 by 20 rect matches the image's 2:1 shape, so red covers 50 to 70 and blue 70 to 90,
        // and the clip keeps only 60 to 80.
        canvas.drawImage("Wide1", Rect(50, 60, 40, 20), ContentMode::fill);
        canvas.popClip();
    }
    EXPECT_TRUE(near(at(0.5, 10.5), 255, 255, 255)) << "rounded corner cut away";
    EXPECT_TRUE(near(at(5, 30), 255, 0, 0, 30));
    EXPECT_TRUE(near(at(35, 20), 0, 0, 255, 30));
    EXPECT_TRUE(near(at(35, 45), 0, 0, 0)) << "later drawing clipped by the open clip";
    EXPECT_TRUE(near(at(45, 45), 255, 255, 255)) << "outside the rounded clip";
    EXPECT_TRUE(near(at(39.7, 49.7), 255, 255, 255)) << "its bottom trailing corner is round";
    EXPECT_TRUE(near(at(55, 70), 255, 255, 255));
    EXPECT_TRUE(near(at(62, 70), 255, 0, 0, 30));
    EXPECT_TRUE(near(at(78, 70), 0, 0, 255, 30));
    EXPECT_TRUE(near(at(85, 70), 255, 255, 255));

    // Unscaled pixels (decoded at the drawn size) under a rounded clip.
    frame.fill(Qt::white);
    {
        QtCanvas canvas(frame, resources);
        canvas.pushClip(ShapePath::rounded(Rect(10, 10, 60, 40), 12));
        // The drawn rect is taller than the clip at both ends, so only the clip's rounded outline
        // bounds the green.
        canvas.drawImage("Big1", Rect(10, 0, 60, 60), ContentMode::fill);
        canvas.popClip();
    }
    EXPECT_TRUE(near(at(40, 30), 0, 128, 0, 20));
    EXPECT_TRUE(near(at(10.5, 30), 0, 128, 0, 20)) << "straight edge";
    EXPECT_TRUE(near(at(40, 10.5), 0, 128, 0, 20));
    EXPECT_TRUE(near(at(40, 49.5), 0, 128, 0, 20));
    for (const auto& corner : {QPointF(10.5, 10.5), QPointF(69.5, 10.5), QPointF(10.5, 49.5), QPointF(69.5, 49.5)})
        EXPECT_TRUE(near(at(corner.x(), corner.y()), 255, 255, 255)) << corner.x() << "," << corner.y();
    EXPECT_TRUE(near(at(40, 5), 255, 255, 255)) << "nothing outside the clip";
    // The curve is antialiased: pixels along it are partly covered.
    int partial = 0;
    // Pixels 20 to 44 are points 10 to 22, the top-left corner with its 12-point radius, where the
    // curve crosses.
    for (int y = 20; y < 44; ++y)
        for (int x = 20; x < 44; ++x) partial += frame.pixelColor(x, y).red() > 20 && frame.pixelColor(x, y).red() < 235;
    EXPECT_GT(partial, 10);
}

// An image wholly outside the frame or outside its clip is never decoded; one only partly in the
// frame is decoded once.
TEST_F(QtCanvasImageTest, ImagesOutOfSightAreNotDecoded) {
    {
        QtCanvas canvas(frame, resources);
        canvas.drawImage("Big1", Rect(120, 0, 40, 40), ContentMode::fill);  // right of the frame
        canvas.pushClip(ShapePath::rectangle(Rect(0, 0, 50, 50)));
        canvas.drawImage("Big1", Rect(60, 0, 30, 30), ContentMode::fill);  // outside the clip
        canvas.popClip();
    }
    // The count is read from the provider, which the shared resources keep across canvases.
    EXPECT_EQ(provider->decodeCount(), 0u);
    {
        QtCanvas canvas(frame, resources);
        canvas.drawImage("Big1", Rect(90, 90, 40, 40), ContentMode::fill);  // partly inside
    }
    EXPECT_EQ(provider->decodeCount(), 1u);
}

// Accepts names made of letters, digits, dots, hyphens and underscores; refuses an empty name, a
// path, a leading dot, a space, a backslash, bytes outside ASCII and a 129-character name.
TEST(FolderImageProvider, RefusesNamesThatAreNotPlainFileNames) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {{"Wallpaper7", true},   {"Wallpaper1217", true}, {"a.b-c_d", true}, {"", false},
                 {"../etc/passwd", false}, {"/tmp/x", false},      {".hidden", false}, {"a b", false},
                 {"a\\b", false},          {"\xC3\xA9", false}};
    for (const auto& c : cases) EXPECT_EQ(isValidImageName(c.name), c.valid) << c.name;
    EXPECT_FALSE(isValidImageName(std::string(129, 'a')));
}

// The size follows the mode's scale, capped at the natural size. For 400 by 200 into 100 by 100,
// fill scales by the larger of 0.25 and 0.5, giving 200 by 100, and fit by the smaller, giving 100
// by 50. A 1000-point request would scale above 1 and a zero request gives no scale, so both
// return 400 by 200.
TEST(FolderImageProvider, ScalesForTheRequestButNeverAboveTheNaturalSize) {
    EXPECT_EQ(scaledSizeFor({400, 200}, {100, 100}, ContentMode::fill), QSize(200, 100));
    EXPECT_EQ(scaledSizeFor({400, 200}, {100, 100}, ContentMode::fit), QSize(100, 50));
    EXPECT_EQ(scaledSizeFor({400, 200}, {1000, 1000}, ContentMode::fill), QSize(400, 200));
    EXPECT_EQ(scaledSizeFor({400, 200}, {0, 0}, ContentMode::fill), QSize(400, 200));
}

}  // namespace
}  // namespace orvane::ui::qt
