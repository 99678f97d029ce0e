/*
 * Shows a native ad slot: a grey rounded placeholder with a loading label until an ad arrives,
 * then the ad's headline and body. On appear, the view asks the ad SDK for a loader tied to the
 * first window scene, sets a Coordinator as its delegate and keeps both in a holder. The
 * coordinator writes the received ad into the view's state, hopping to the main queue when it is
 * called off the thread that built it.
 */
#include "components/simple_native_ad_view.h"

#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/dispatch.h"
#include "platform/services_registry.h"

namespace orvane::components {
namespace {

using namespace ui;

// The slot's request in flight: the loader does not own its delegate, so both are kept together.
struct AdLoaderHolder {
    std::shared_ptr<platform::NativeAdLoader> loader;
    std::shared_ptr<SimpleNativeAdView::Coordinator> coordinator;
};

View loadingPlaceholder() {
    return HStack(VerticalAlignment::center, std::nullopt,
                  {ProgressView(), Text("Loading ad...").font(Font::caption()).foregroundStyle(Color::secondary())});
}

}  // namespace

// Remembers the thread that created it, which is the one running the fetch, so delivery can tell
// whether it needs to hop.
SimpleNativeAdView::Coordinator::Coordinator(Binding<LoadedNativeAd> nativeAd)
    : nativeAd_(std::move(nativeAd)), mainThread_(std::this_thread::get_id()) {}

void SimpleNativeAdView::Coordinator::adLoaderDidReceiveNativeAd(platform::NativeAdLoader&, LoadedNativeAd ad) {
    if (std::this_thread::get_id() == mainThread_) {
        nativeAd_.set(std::move(ad));
        return;
    }
    // Off that thread, the ad is moved into a main-queue task with its own copy of the binding, so
    // the state is written on the main queue.
    platform::mainQueue().async([binding = nativeAd_, ad = std::move(ad)]() mutable { binding.set(std::move(ad)); });
}

void SimpleNativeAdView::Coordinator::adLoaderDidFailToReceiveAd(platform::NativeAdLoader&,
                                                                 const platform::AdError& error) {
    // A failure is only logged; the state stays empty and the loading placeholder remains.
    platform::consoleLine("Failed to load native ad: " + error.localizedDescription);
}

View SimpleNativeAdView::body(Context& ctx) const {
    auto nativeAd = ctx.state<LoadedNativeAd>("nativeAd", nullptr);
    // Not view state that redraws: a new request changes nothing on screen.
    auto adLoader = ctx.stateObject<AdLoaderHolder>("adLoader", [] { return std::make_shared<AdLoaderHolder>(); });

    // Each appearance starts a fresh request; storing it in the holder replaces any earlier loader
    // and coordinator.
    auto fetchNativeAd = [adUnitID = adUnitID, nativeAd, adLoader] {
        auto scene = platform::windowSceneProvider().firstWindowScene();
        // With no window scene, or no loader, nothing is requested and the placeholder stays.
        if (!scene) return;
        auto loader = platform::adSdk().makeNativeAdLoader(adUnitID, scene->rootViewController);
        if (!loader) return;
        auto coordinator = std::make_shared<Coordinator>(nativeAd.binding());
        loader->setDelegate(coordinator);
        loader->load();
        adLoader->loader = std::move(loader);
        adLoader->coordinator = std::move(coordinator);
    };

    const LoadedNativeAd& ad = nativeAd.get();
    return ZStack(Alignment::center,
                  {
                      Shape::roundedRectangle(15).fill(Color::gray().opacity(0.1)).frame(std::nullopt, 120),
                      ad ? component<NativeAdContentView>(ad) : loadingPlaceholder(),
                  })
        .onAppear(fetchNativeAd)
        .accessibilityIdentifier("nativeAd");
}

View NativeAdContentView::body(Context& ctx) const {
    // Built once: a later ad does not replace the one shown.
    auto shown = ctx.state<LoadedNativeAd>("ad", nativeAd);
    const auto& ad = shown.get();

    std::vector<View> labels;
    // Headline and body are each optional and a missing one is left out; with no ad, the row is
    // empty.
    if (ad && ad->headline)
        labels.push_back(TextVerbatim(*ad->headline).font(Font::system(16, FontWeight::bold)).lineLimit(2));
    if (ad && ad->body)
        labels.push_back(TextVerbatim(*ad->body)
                             .font(Font::system(12))
                             .foregroundStyle(Color::secondary())
                             .lineLimit(3));
    return HStack(VerticalAlignment::center, 10, std::move(labels))
        .frame(FrameBounds{.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::leading})
        .padding(10);
}

}  // namespace orvane::components
