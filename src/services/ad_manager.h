#pragma once
// Interstitial ad pacing: five action counters, each with its threshold; reaching one
// presents the held interstitial and requests the next. The counters persist.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads.h"
#include "platform/observable.h"
#include "platform/preferences.h"
#include "platform/window_scene.h"

namespace orvane::services {

class AdManager final : public platform::ObservableObject {
public:
    struct Environment {
        platform::AdSdk& adSdk;
        platform::PreferenceStore& preferences;
        platform::WindowSceneProvider& windowScenes;
    };

    static constexpr std::string_view kSaveCountKey = "adSaveCount";
    static constexpr std::string_view kShareCountKey = "adShareCount";
    static constexpr std::string_view kFavoriteCountKey = "adFavoriteCount";
    static constexpr std::string_view kViewCountKey = "adViewCount";
    static constexpr std::string_view kCarouselScrollCountKey = "adCarouselScrollCount";

    static constexpr std::int64_t saveThreshold = 2;
    static constexpr std::int64_t shareThreshold = 2;
    static constexpr std::int64_t favoriteThreshold = 2;
    static constexpr std::int64_t viewThreshold = 5;
    static constexpr std::int64_t carouselScrollThreshold = 4;

    // The process-wide instance, created on first use with the registry's pieces.
    static AdManager& shared();

    // Counters at 0, starts the ads service, requests an interstitial, then restores the
    // counters from the store.
    explicit AdManager(Environment environment);
    ~AdManager() override;

    const std::string interstitialAdUnitID;
    const std::string nativeAdUnitID;

    platform::Published<std::int64_t> saveCount;
    platform::Published<std::int64_t> shareCount;
    platform::Published<std::int64_t> favoriteCount;
    platform::Published<std::int64_t> viewCount;
    platform::Published<std::int64_t> carouselScrollCount;

    // The most recently loaded interstitial (never cleared).
    const std::shared_ptr<platform::InterstitialAd>& interstitialAd() const { return interstitialAd_; }

    void loadInterstitialAd();
    void showInterstitialAd();
    void recordSave();
    void recordShare();
    void recordFavorite();
    void recordView();
    void recordCarouselScroll();
    void saveCounters();
    void loadCounters();

    // Ad SDK callbacks.
    void handleInterstitialLoad(std::shared_ptr<platform::InterstitialAd> ad, std::optional<platform::AdError> error);
    void handleAdDismissed(platform::InterstitialAd& ad);
    void handleAdPresentFailure(platform::InterstitialAd& ad, const platform::AdError& error);

private:
    class Receiver;
    void record(platform::Published<std::int64_t>& counter, std::int64_t threshold);

    Environment env_;
    std::shared_ptr<platform::InterstitialAd> interstitialAd_;
    // Stands for this manager towards the SDK, which holds it weakly.
    std::shared_ptr<Receiver> receiver_;
};

}  // namespace orvane::services
