#pragma once
// The ad SDK as the app uses it: start-up, interstitial ads and native ads.
//
// The SDK refers to callback receivers (full-screen content delegates, native ad loader
// delegates) without owning them: it holds them by std::weak_ptr and drops a callback
// whose receiver is gone.
//
// LocalAdNetwork is the real implementation here: a local ad network serving house ads
// from a small built-in inventory, with no network access. Its behaviour is set by the
// environment variable ORVANE_ADS, a comma-separated list of:
//   fill          every request is filled (the default)
//   fail          every request fails with "No ad to show."
//   latency=MS    completions arrive MS milliseconds after the request (0 ... 60000,
//                 default 300)
// e.g. ORVANE_ADS=fail,latency=0. Unknown entries are ignored.
// Completions and delegate callbacks are delivered on the main queue (mainQueue()).
// Interstitials are drawn by the installed InterstitialPresenter (the ui host's overlay);
// without one, presenting fails.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_scene.h"

namespace orvane::platform {

struct AdError {
    std::string localizedDescription;
};

// What an ad shows.
struct AdCreative {
    std::string headline;
    std::string body;
};

class InterstitialAd;

// Receives the full-screen content callbacks of an interstitial.
class FullScreenContentDelegate {
public:
    virtual ~FullScreenContentDelegate() = default;
    virtual void adDidDismissFullScreenContent(InterstitialAd& ad) = 0;
    virtual void adDidFailToPresentFullScreenContent(InterstitialAd& ad, const AdError& error) = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;

    const std::string& adUnitID() const { return adUnitID_; }
    const AdCreative& creative() const { return creative_; }

    // The receiver is not owned.
    void setFullScreenContentDelegate(std::weak_ptr<FullScreenContentDelegate> delegate);
    std::shared_ptr<FullScreenContentDelegate> fullScreenContentDelegate() const;

    // Shows the ad full screen over the window of `root`. The outcome arrives through the
    // full-screen content delegate (dismissed, or failed to present).
    virtual void present(const RootViewController& root) = 0;

protected:
    InterstitialAd(std::string adUnitID, AdCreative creative);
    // Tell the current delegate, if it still exists.
    void notifyDismissed();
    void notifyFailedToPresent(const AdError& error);

private:
    std::string adUnitID_;
    AdCreative creative_;
    mutable std::mutex mutex_;
    std::weak_ptr<FullScreenContentDelegate> delegate_;
};

// A native ad: optional headline and body.
struct NativeAd {
    std::optional<std::string> headline;
    std::optional<std::string> body;
};

class NativeAdLoader;

class NativeAdLoaderDelegate {
public:
    virtual ~NativeAdLoaderDelegate() = default;
    virtual void adLoaderDidReceiveNativeAd(NativeAdLoader& loader, std::shared_ptr<const NativeAd> ad) = 0;
    virtual void adLoaderDidFailToReceiveAd(NativeAdLoader& loader, const AdError& error) = 0;
};

// Requests native ads for one ad unit on behalf of one root view controller.
// A loader that is destroyed before its request completes reports nothing.
class NativeAdLoader {
public:
    virtual ~NativeAdLoader() = default;

    const std::string& adUnitID() const { return adUnitID_; }
    const RootViewController& rootViewController() const { return root_; }

    // The receiver is not owned.
    void setDelegate(std::weak_ptr<NativeAdLoaderDelegate> delegate);
    std::shared_ptr<NativeAdLoaderDelegate> delegate() const;

    // Starts one request; the answer arrives through the delegate.
    virtual void load() = 0;

protected:
    NativeAdLoader(std::string adUnitID, RootViewController root);
    void notifyReceived(std::shared_ptr<const NativeAd> ad);
    void notifyFailed(const AdError& error);

private:
    std::string adUnitID_;
    RootViewController root_;
    mutable std::mutex mutex_;
    std::weak_ptr<NativeAdLoaderDelegate> delegate_;
};

// Called with the loaded ad, or with no ad and an error.
using InterstitialLoadCompletion =
    std::function<void(std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error)>;

class AdSdk {
public:
    virtual ~AdSdk() = default;
    // Starts the ads service (no completion). Starting again is harmless.
    virtual void start() = 0;
    // Starts one interstitial request; every call is a request of its own.
    virtual void loadInterstitial(const std::string& adUnitID, InterstitialLoadCompletion completion) = 0;
    virtual std::shared_ptr<NativeAdLoader> makeNativeAdLoader(const std::string& adUnitID,
                                                               const RootViewController& root) = 0;
};

// Draws an interstitial (the ui host: a full-screen overlay with a close button).
// Called on the main thread.
class InterstitialPresenter {
public:
    virtual ~InterstitialPresenter() = default;
    // Shows `creative` over the window of `root` and calls `onDismiss` once, on the main
    // thread, when the user closes it. Returns an error instead when it cannot show it;
    // `onDismiss` is then never called.
    virtual std::optional<AdError> presentInterstitial(const RootViewController& root, const AdCreative& creative,
                                                       std::function<void()> onDismiss) = 0;
};

// The process-wide presenter used by LocalAdNetwork (none until the ui host installs one).
void setInterstitialPresenter(std::shared_ptr<InterstitialPresenter> presenter);
std::shared_ptr<InterstitialPresenter> interstitialPresenter();

// The local ad network (see the top of this file).
class LocalAdNetwork final : public AdSdk {
public:
    struct Config {
        bool fill = true;
        std::chrono::milliseconds latency{300};
        friend bool operator==(const Config&, const Config&) = default;
    };
    // Parses the ORVANE_ADS format; an absent value gives the defaults.
    static Config parseConfig(std::string_view text);
    static Config configFromEnvironment();

    explicit LocalAdNetwork(Config config = configFromEnvironment());

    void start() override;
    void loadInterstitial(const std::string& adUnitID, InterstitialLoadCompletion completion) override;
    std::shared_ptr<NativeAdLoader> makeNativeAdLoader(const std::string& adUnitID,
                                                       const RootViewController& root) override;

    const Config& config() const { return config_; }
    bool started() const;

    // The built-in house ads, served in turn.
    static const std::vector<AdCreative>& inventory();

private:
    AdCreative nextCreative();

    Config config_;
    mutable std::mutex mutex_;
    bool started_ = false;
    std::size_t served_ = 0;
};

// Test double: records every call; loads stay pending until the test completes them.
class RecordingAdSdk final : public AdSdk {
public:
    // An interstitial that records its presentations; the test fires its callbacks.
    class Ad final : public InterstitialAd {
    public:
        explicit Ad(std::string adUnitID, AdCreative creative = {"Test ad", "Test body"});
        void present(const RootViewController& root) override;
        std::vector<RootViewController> presentations() const;
        void fireDismissed() { notifyDismissed(); }
        void fireFailedToPresent(const AdError& error) { notifyFailedToPresent(error); }

    private:
        mutable std::mutex presentMutex_;
        std::vector<RootViewController> presentations_;
    };

    class Loader final : public NativeAdLoader {
    public:
        Loader(std::string adUnitID, RootViewController root) : NativeAdLoader(std::move(adUnitID), root) {}
        void load() override;
        int loadCount() const;
        void fireReceived(NativeAd ad) { notifyReceived(std::make_shared<const NativeAd>(std::move(ad))); }
        void fireFailed(const AdError& error) { notifyFailed(error); }

    private:
        mutable std::mutex loadMutex_;
        int loads_ = 0;
    };

    void start() override;
    void loadInterstitial(const std::string& adUnitID, InterstitialLoadCompletion completion) override;
    std::shared_ptr<NativeAdLoader> makeNativeAdLoader(const std::string& adUnitID,
                                                       const RootViewController& root) override;

    int startCount() const;
    // Ad unit ids of every interstitial request, in order.
    std::vector<std::string> loadRequests() const;
    std::size_t pendingLoadCount() const;
    // Completes a pending request (by its place among the pending ones, oldest first) with
    // a new ad (returned), with the given ad, or with an error.
    std::shared_ptr<Ad> completeLoad(std::size_t pendingIndex = 0);
    void completeLoad(std::size_t pendingIndex, std::shared_ptr<InterstitialAd> ad);
    void failLoad(const AdError& error, std::size_t pendingIndex = 0);
    std::vector<std::shared_ptr<Loader>> nativeLoaders() const;

private:
    std::pair<std::string, InterstitialLoadCompletion> takePending(std::size_t index);

    mutable std::mutex mutex_;
    int starts_ = 0;
    std::vector<std::string> requests_;
    std::vector<std::pair<std::string, InterstitialLoadCompletion>> pending_;
    std::vector<std::shared_ptr<Loader>> loaders_;
};

}  // namespace orvane::platform
