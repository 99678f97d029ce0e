#pragma once
// The inline native ad slot of the wallpaper lists: a grey rounded placeholder with a loading
// row; on each appearance it asks the ad SDK's native ad loader for one ad and, once one
// arrives, shows its headline and body instead of the loading row.

#include <memory>
#include <string>
#include <thread>

#include "platform/ads.h"
#include "ui/ui.h"

namespace orvane::components {

using LoadedNativeAd = std::shared_ptr<const platform::NativeAd>;

struct SimpleNativeAdView {
    std::string adUnitID;

    // Receives the loader's callbacks and carries a loaded ad into the slot's `nativeAd` state.
    // The state belongs to the main thread: a callback that arrives on another thread than the
    // one that made the coordinator (the main thread) hops to the main queue first.
    class Coordinator final : public platform::NativeAdLoaderDelegate {
    public:
        explicit Coordinator(ui::Binding<LoadedNativeAd> nativeAd);

        void adLoaderDidReceiveNativeAd(platform::NativeAdLoader& loader, LoadedNativeAd ad) override;
        void adLoaderDidFailToReceiveAd(platform::NativeAdLoader& loader, const platform::AdError& error) override;

    private:
        ui::Binding<LoadedNativeAd> nativeAd_;
        std::thread::id mainThread_;
    };

    ui::View body(ui::Context& ctx) const;
};

// The views of a loaded ad: headline and body side by side, inset 10. Keeps the ad it was first
// shown with.
struct NativeAdContentView {
    LoadedNativeAd nativeAd;

    ui::View body(ui::Context& ctx) const;
};

}  // namespace orvane::components
