// One scrolled frame of a lazy list of 153 image cards with 15 inline slots on a 2× phone
// screen (update, layout and paint), next to a plain QPainter::drawImage of as many cached
// images as the frame shows.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/dispatch.h"
#include "ui/qt/host.h"
#include "ui/qt/image_provider.h"
#include "ui/ui.h"

namespace {
using namespace orvane;
using namespace orvane::ui;

// Number of list entries. Each even index builds a row of two cards, so there are 77 rows. The
// last row, at index 152, pairs card 152 with a Spacer, because 153 < kCards is false.
constexpr std::size_t kCards = 153;
// Only this many JPEGs are encoded. The other names are copies, so the provider decodes at most
// eight different images, however many cards are shown.
constexpr int kDistinctPictures = 8;

// A folder of 153 phone-sized JPEGs (eight distinct pictures under 153 names).
class PictureFolder {
public:
    // Each distinct picture is a 1080×2340 diagonal gradient with a centred ellipse. Hue and
    // radius step with i. For i = 2, the hues are 90, 210 and 290, and the radius is 340.
    PictureFolder() {
        for (int i = 0; i < kDistinctPictures; ++i) {
            QImage picture(1080, 2340, QImage::Format_RGB32);
            QPainter p(&picture);
            QLinearGradient g(0, 0, 1080, 2340);
            g.setColorAt(0, QColor::fromHsv(i * 45, 200, 230));
            g.setColorAt(1, QColor::fromHsv((i * 45 + 120) % 360, 220, 120));
            p.fillRect(picture.rect(), g);
            p.setBrush(QColor::fromHsv((i * 45 + 200) % 360, 160, 250));
            p.drawEllipse(QPointF(540, 1170), 300 + i * 20, 300 + i * 20);
            p.end();
            picture.save(path(i), "JPEG", 85);
        }
        // Copies cycle through the eight originals by i % 8. For example, i = 8 copies
        // Picture1.jpg to Picture9.jpg.
        for (std::size_t i = kDistinctPictures; i < kCards; ++i)
            QFile::copy(path(static_cast<int>(i % kDistinctPictures)), path(static_cast<int>(i)));
    }
    // The path handed to FolderImageProvider; it stays valid as long as this object lives.
    QString folder() const { return dir_.path(); }

private:
    // Takes a 0-based index and gives a 1-based file name, matching the "Picture" + (i + 1) names
    // that card() and BM_PlainDrawImage ask for.
    QString path(int i) const { return QDir(dir_.path()).filePath(QString("Picture%1.jpg").arg(i + 1)); }
    // QTemporaryDir removes the folder and its JPEGs when it is destroyed.
    QTemporaryDir dir_;
};

// The action is empty; only the button's look and layout are measured.
View circleButton(const char* symbol) {
    return Button([] {}, SystemImage(symbol)
                             .foregroundStyle(Color::white())
                             .font(Font::system(16))
                             .padding(8)
                             .background(Shape::circle().fill(Material::ultraThin)));
}

// A 250-point-high image clipped to a rounded rectangle, with a heart button at top right and
// download and share buttons at bottom left. The Spacers push the buttons into those corners.
View card(std::size_t i) {
    const std::string name = "Picture" + std::to_string(i + 1);
    return ZStack({Image(name)
                       .resizable()
                       .aspectRatio(ContentMode::fill)
                       .frame(std::nullopt, 250)
                       .clipped()
                       .clipShape(Shape::roundedRectangle(20)),
                   VStack({HStack({Spacer(), circleButton("heart")}).padding(8), Spacer(),
                           HStack(VerticalAlignment::center, 8,
                                  {circleButton("arrow.down.circle.fill"), circleButton("square.and.arrow.up.fill"), Spacer()})
                               .padding(8)})});
}

// A fixed 120-point-high, full-width block. The outer vertical padding adds 10 points above and 10
// below.
View inlineSlot() {
    return VStack(HorizontalAlignment::leading, 4,
                  {TextVerbatim("Sponsored").font(Font::caption()).foregroundStyle(Color::secondary()),
                   TextVerbatim("A local ad with a headline").font(Font::headline()),
                   TextVerbatim("And a body text that runs over two lines at most in the slot.").lineLimit(2)})
        .padding(12)
        .frame(FrameBounds{.maxWidth = infinity, .minHeight = 120, .maxHeight = 120})
        .background(Shape::roundedRectangle(12).fill(Material::thin))
        .padding(Edge::vertical, 10);
}

// Ad slot at each positive multiple of 10, then a row of two cards at each even index.
View entry(std::size_t i) {
    // Every multiple of 10 is even, so odd indices give an empty Group. Index 20 gives the slot
    // followed by the row of Picture21 and Picture22.
    std::vector<View> parts;
    if (i > 0 && i % 10 == 0) parts.push_back(inlineSlot());
    if (i % 2 == 0) {
        parts.push_back(HStack(VerticalAlignment::center, 15,
                               {card(i), i + 1 < kCards ? card(i + 1) : Spacer()}));
    }
    return Group(std::move(parts));
}

// The root view. ForEach keys entries by the strings "1" to "153", and entry() builds each one on
// demand for the lazy stack.
View list() {
    return ZStack({LinearGradient({Color::purple().opacity(0.1), Color::blue().opacity(0.1)}, UnitPoint::topLeading,
                                  UnitPoint::bottomTrailing)
                       .ignoresSafeArea(),
                   ScrollView(Axis::vertical, true,
                              LazyVStack(HorizontalAlignment::center, 20,
                                         ForEach(kCards, [](std::size_t i) { return std::to_string(i + 1); }, entry))
                                  .padding(20))});
}

struct Fixture {
    Fixture() : provider(pictures.folder()) {
        // The manual queue is installed before the Host exists and removed in the destructor.
        platform::setMainQueue(&queue);
        host = std::make_unique<qt::Host>(list, qt::Host::Options{.device = qt::DeviceClass::phone,
                                                                   .imageSource = &provider,
                                                                   .imageProvider = &provider,
                                                                   .scale = 2});
        // The host reads time only from `now`, so animations advance exactly 1/120 s per frame(),
        // whatever the wall clock does.
        host->setClock([this] { return now; });
        // Scroll down through the list and back once so that every picture is decoded.
        frame();
        // 150 steps of 200 points scroll 30000 points down, and the next loop scrolls back up.
        // Then 1500 points sets the starting position for the measured frames.
        for (int i = 0; i < 150; ++i) scroll(200);
        for (int i = 0; i < 150; ++i) scroll(-200);
        scroll(1500);
        // Counted once, at the starting position. BM_PlainDrawImage draws this many images.
        images = imagesOnScreen();
    }
    ~Fixture() { platform::setMainQueue(nullptr); }

    void frame() {
        now += 1.0 / 120;
        host->runFrame();
        host->frame();
    }
    void scroll(double dy) {
        // x = 195 is the middle of the 390-point width that the plain-draw target also uses.
        host->runtime().wheel({195, 500}, 0, dy);
        frame();
    }
    // Counts accessibility nodes that name an image and have a non-empty frame. The lambda takes
    // itself as a parameter so it can recurse.
    int imagesOnScreen() {
        int n = 0;
        auto visit = [&](auto& self, const AccessibilityNode& node) -> void {
            if (!node.image.empty() && !node.frame.isEmpty()) ++n;
            for (const auto& child : node.children) self(self, child);
        };
        visit(visit, host->runtime().accessibilityTree());
        return n;
    }

    // Declaration order is construction order: `pictures` must exist before `provider` reads its
    // folder, and both before `host` points at `provider`.
    platform::ManualMainQueue queue;
    PictureFolder pictures;
    qt::FolderImageProvider provider;
    std::unique_ptr<qt::Host> host;
    double now = 0;
    int images = 0;  // cards on screen in the measured frames
};

// Built on first use and shared by all three benchmarks, so the expensive warm-up runs once. It is
// never deleted.
Fixture& fixture() {
    static Fixture* f = new Fixture();
    return *f;
}

void BM_ScrolledListFrame(benchmark::State& state) {
    Fixture& f = fixture();
    double direction = 1;
    int steps = 0;
    // Decodes are counted from the provider's running total at this point, so warm-up decodes are
    // left out.
    const auto decodes = f.provider.decodeCount();
    for (auto _ : state) {
        f.scroll(direction * 24);  // a 120 Hz frame of a brisk scroll
        // Direction flips every 100 frames, so the view swings back and forth over 2400 points
        // from the starting position.
        if (++steps % 100 == 0) direction = -direction;
    }
    state.counters["images"] = f.images;
    state.counters["decodes"] = static_cast<double>(f.provider.decodeCount() - decodes);
}
BENCHMARK(BM_ScrolledListFrame)->Unit(benchmark::kMillisecond);

// Same wheel input and clock as BM_ScrolledListFrame, but host->frame() is never called. The
// difference between the two shows what frame() costs.
void BM_ScrolledListUpdateOnly(benchmark::State& state) {
    Fixture& f = fixture();
    double direction = 1;
    int steps = 0;
    for (auto _ : state) {
        f.host->runtime().wheel({195, 500}, 0, direction * 24);
        f.now += 1.0 / 120;
        f.host->runFrame();
        if (++steps % 100 == 0) direction = -direction;
    }
}
BENCHMARK(BM_ScrolledListUpdateOnly)->Unit(benchmark::kMillisecond);

// The same number of cached card-sized images drawn with a plain painter, no layout.
void BM_PlainDrawImage(benchmark::State& state) {
    Fixture& f = fixture();
    const int count = f.images;
    // 780×1688 pixels at ratio 2, which is 390×844 points, matching the 2× phone screen.
    QImage target(780, 1688, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    std::vector<QImage> images;
    // Images are fetched once, outside the loop, so only drawing is timed.
    for (int i = 0; i < count; ++i) images.push_back(f.provider.image("Picture" + std::to_string(i + 1), {330, 500}, ContentMode::fill));
    for (auto _ : state) {
        target.fill(Qt::white);
        QPainter p(&target);
        for (int i = 0; i < count; ++i) {
            // Two columns, each (390 − 2×20 − 15) / 2 = 167.5 points wide. Rows are spaced 250 +
            // 20 points apart. For i = 3: x = 20 + 182.5 = 202.5, y = 20 + 270 = 290.
            const QRectF dest(20 + (i % 2) * 182.5, 20 + (i / 2) * 270.0, 167.5, 250);
            // The source rectangle is in pixels: the destination size times 2, cropped from the
            // image's top-left corner.
            p.drawImage(dest, images[static_cast<std::size_t>(i)],
                        QRectF(0, 0, dest.width() * 2, dest.height() * 2));
        }
    }
    state.counters["images"] = count;
}
BENCHMARK(BM_PlainDrawImage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Offscreen is set only when the caller has not chosen a platform, so it runs without a
    // display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QGuiApplication must exist before any QImage, QPainter or Host work. It also removes the Qt
    // options it recognises from argv before benchmark parses the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Any argument left unparsed ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
