/*
 * Counts five kinds of user action, saves every counter after each change, and presents an
 * interstitial when a counter reaches its threshold. The manager keeps one loaded ad. Load results
 * reach it through callbacks holding a weak_ptr to a Receiver that only the manager owns, so they
 * do nothing once the manager is gone. A new ad is requested after every dismissal or presentation
 * failure and after each threshold hit. Counters start at 0, are overwritten from the preference
 * store in the constructor, and are set back to 0 when they fire.
 */
#include "services/ad_manager.h"

#include <limits>
#include <mutex>

#include "platform/console.h"
#include "platform/services_registry.h"

namespace orvane::services {

using platform::AdError;
using platform::InterstitialAd;

// The manager as the SDK sees it: the SDK holds it weakly, so a callback that arrives
// after the manager is gone does nothing.
class AdManager::Receiver final : public platform::FullScreenContentDelegate {
public:
    // Holds a plain reference; it stays valid because the manager owns this receiver through
    // receiver_.
    explicit Receiver(AdManager& owner) : owner_(owner) {}
    void adDidDismissFullScreenContent(InterstitialAd& ad) override { owner_.handleAdDismissed(ad); }
    void adDidFailToPresentFullScreenContent(InterstitialAd& ad, const AdError& error) override {
        owner_.handleAdPresentFailure(ad, error);
    }
    AdManager& owner() { return owner_; }

private:
    AdManager& owner_;
};

AdManager& AdManager::shared() {
    // Created once on first call and never deleted, so no destructor runs for it at process exit.
    static AdManager* const instance = new AdManager(Environment{
        platform::adSdk(), platform::standardPreferences(), platform::windowSceneProvider()});
    return *instance;
}

AdManager::AdManager(Environment environment)
    : interstitialAdUnitID("orvane-local/interstitial"),
      nativeAdUnitID("orvane-local/native"),
      saveCount(*this, 0),
      shareCount(*this, 0),
      favoriteCount(*this, 0),
      viewCount(*this, 0),
      carouselScrollCount(*this, 0),
      env_(environment),
      receiver_(std::make_shared<Receiver>(*this)) {
    // The SDK is started before the first load request; the counters are loaded last and replace
    // the zeros set in the initialiser list.
    env_.adSdk.start();
    loadInterstitialAd();
    loadCounters();
}

AdManager::~AdManager() = default;

void AdManager::loadInterstitialAd() {
    // If receiver_ has been released by the time the load finishes, lock fails and the result is
    // dropped.
    std::weak_ptr<Receiver> weak = receiver_;
    env_.adSdk.loadInterstitial(interstitialAdUnitID,
                                [weak](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
                                    if (auto receiver = weak.lock()) {
                                        receiver->owner().handleInterstitialLoad(std::move(ad), std::move(error));
                                    }
                                });
}

void AdManager::handleInterstitialLoad(std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
    // On error the previously loaded ad, if any, stays in interstitialAd_.
    if (error) {
        platform::consoleLine("Failed to load interstitial ad: " + error->localizedDescription);
        return;
    }
    interstitialAd_ = std::move(ad);
    // Registers the receiver so dismissal and presentation failure of this ad reach the manager.
    if (interstitialAd_) interstitialAd_->setFullScreenContentDelegate(receiver_);
}

void AdManager::showInterstitialAd() {
    // With no ad yet this call only requests one; record has already reset the counter, so nothing
    // is shown for this threshold hit.
    if (!interstitialAd_) {
        loadInterstitialAd();
        return;
    }
    auto scene = env_.windowScenes.firstWindowScene();
    // Without a window scene nothing is presented and the ad is kept for the next threshold hit.
    if (!scene) return;
    // Hold the ad while it presents: a callback may replace interstitialAd_ meanwhile.
    auto ad = interstitialAd_;
    ad->present(scene->rootViewController);
}

void AdManager::record(platform::Published<std::int64_t>& counter, std::int64_t threshold) {
    // A stored count can be anything; at the top of the range it stays there instead of
    // overflowing, which still reaches the threshold.
    const std::int64_t value = counter.get();
    counter = value == std::numeric_limits<std::int64_t>::max() ? value : value + 1;
    // Saved before the threshold check, so the increment is stored; the reset to 0 below is stored
    // only by the next record call.
    saveCounters();
    // With a threshold of 2 and a stored 0: the first share makes 1 and returns; the second makes
    // 2, resets the counter and shows an ad.
    if (counter.get() < threshold) return;
    counter = 0;
    showInterstitialAd();
    // A new ad is requested after every threshold hit, whether or not one was presented.
    loadInterstitialAd();
}

void AdManager::recordSave() { record(saveCount, saveThreshold); }
void AdManager::recordShare() { record(shareCount, shareThreshold); }
void AdManager::recordFavorite() { record(favoriteCount, favoriteThreshold); }
void AdManager::recordView() { record(viewCount, viewThreshold); }
void AdManager::recordCarouselScroll() { record(carouselScrollCount, carouselScrollThreshold); }

void AdManager::saveCounters() {
    // All five counters are written on every call, whichever one changed.
    env_.preferences.setInteger(kSaveCountKey, saveCount.get());
    env_.preferences.setInteger(kShareCountKey, shareCount.get());
    env_.preferences.setInteger(kFavoriteCountKey, favoriteCount.get());
    env_.preferences.setInteger(kViewCountKey, viewCount.get());
    env_.preferences.setInteger(kCarouselScrollCountKey, carouselScrollCount.get());
}

void AdManager::loadCounters() {
    // Each assignment publishes the stored value, replacing the constructor's 0.
    saveCount = env_.preferences.integerForKey(kSaveCountKey);
    shareCount = env_.preferences.integerForKey(kShareCountKey);
    favoriteCount = env_.preferences.integerForKey(kFavoriteCountKey);
    viewCount = env_.preferences.integerForKey(kViewCountKey);
    carouselScrollCount = env_.preferences.integerForKey(kCarouselScrollCountKey);
}

// interstitialAd_ keeps the dismissed ad until the new load succeeds and replaces it.
void AdManager::handleAdDismissed(InterstitialAd&) { loadInterstitialAd(); }

void AdManager::handleAdPresentFailure(InterstitialAd&, const AdError& error) {
    platform::consoleLine("Failed to present ad: " + error.localizedDescription);
    // Logged, then a fresh ad is requested so the next threshold hit has one to present.
    loadInterstitialAd();
}

}  // namespace orvane::services
