/*
 * Tests LocalAdNetwork's config-text parsing, its interstitial loading, presenting and dismissal,
 * and its native ad loader. The fixture installs a ManualMainQueue as the main queue, so no
 * completion or delegate call happens until a test calls advance or runPending. RecordingDelegate
 * and FakePresenter record every callback so the assertions can inspect them afterwards. A typical
 * test loads an ad, pumps the queue for the configured latency, sets a delegate, then presents and
 * pumps again to collect errors.
 */
#include "platform/ads.h"

#include <gtest/gtest.h>

#include "platform/dispatch.h"

namespace orvane::platform {
namespace {

using namespace std::chrono_literals;

// The first field of Config is the fill flag ("fail" clears it) and the second is the latency.
// Items are comma-separated with surrounding spaces ignored, and a later item overrides an earlier
// one: "fail,fill" ends up filling. Negative, non-numeric, trailing-garbage and 60001 latencies,
// and unknown words, are all dropped, which leaves the default 300ms.
TEST(LocalAdNetworkConfig, ParsesTheEnvironmentFormat) {
    using Config = LocalAdNetwork::Config;
    struct Case {
        const char* text;
        Config expected;
    };
    const Case cases[] = {
        {"", {true, 300ms}},
        {"fill", {true, 300ms}},
        {"fail", {false, 300ms}},
        {"latency=0", {true, 0ms}},
        {"fail,latency=1500", {false, 1500ms}},
        {" latency=20 , fail ", {false, 20ms}},
        {"fail,fill", {true, 300ms}},
        {"latency=-5,latency=abc,latency=60001,latency=7x,bogus", {true, 300ms}},
    };
    // The text is printed in quotes so that a failing case with leading or trailing spaces can be
    // told apart in the output.
    for (const auto& c : cases) EXPECT_EQ(LocalAdNetwork::parseConfig(c.text), c.expected) << '"' << c.text << '"';
}

// One recorder implements both delegate interfaces, so the same shared_ptr can serve an
// interstitial and a native loader in one test.
class RecordingDelegate final : public FullScreenContentDelegate, public NativeAdLoaderDelegate {
public:
    void adDidDismissFullScreenContent(InterstitialAd&) override { ++dismissed; }
    void adDidFailToPresentFullScreenContent(InterstitialAd&, const AdError& error) override {
        presentErrors.push_back(error.localizedDescription);
    }
    void adLoaderDidReceiveNativeAd(NativeAdLoader&, std::shared_ptr<const NativeAd> ad) override {
        nativeAds.push_back(std::move(ad));
    }
    void adLoaderDidFailToReceiveAd(NativeAdLoader&, const AdError& error) override {
        nativeErrors.push_back(error.localizedDescription);
    }
    int dismissed = 0;
    std::vector<std::string> presentErrors;
    std::vector<std::shared_ptr<const NativeAd>> nativeAds;
    std::vector<std::string> nativeErrors;
};

class FakePresenter final : public InterstitialPresenter {
public:
    // Root and headline are recorded even when the call is refused. With refusal set, its text
    // comes back as the AdError and onDismiss is dropped. Otherwise onDismiss is kept so the test
    // can play the close button.
    std::optional<AdError> presentInterstitial(const RootViewController& root, const AdCreative& creative,
                                               std::function<void()> onDismiss) override {
        roots.push_back(root);
        headlines.push_back(creative.headline);
        if (refusal) return AdError{*refusal};
        dismiss = std::move(onDismiss);
        return std::nullopt;
    }
    std::vector<RootViewController> roots;
    std::vector<std::string> headlines;
    std::function<void()> dismiss;
    std::optional<std::string> refusal;
};

class LocalAdNetworkTest : public ::testing::Test {
protected:
    // Destruction clears the presenter first and then the queue pointer, because queue_ is
    // destroyed right after this body and a later test must not find this test's presenter still
    // installed.
    LocalAdNetworkTest() { setMainQueue(&queue_); }
    ~LocalAdNetworkTest() override {
        setInterstitialPresenter(nullptr);
        setMainQueue(nullptr);
    }

    // Loads one interstitial and runs the queue until it arrives.
    std::shared_ptr<InterstitialAd> loadOne(LocalAdNetwork& network) {
        std::shared_ptr<InterstitialAd> loaded;
        // Capturing `loaded` by reference works because the advance below runs the completion
        // before this function returns. The error is ignored, so in fail mode this helper returns
        // null.
        network.loadInterstitial("unit", [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError>) { loaded = ad; });
        // Advancing by exactly the configured latency is enough for the load to complete.
        queue_.advance(network.config().latency);
        return loaded;
    }

    ManualMainQueue queue_;
    RootViewController root_{7};
};

TEST_F(LocalAdNetworkTest, InterstitialLoadCompletesOnTheMainQueueAfterTheLatency) {
    LocalAdNetwork network({true, 300ms});
    std::vector<std::shared_ptr<InterstitialAd>> ads;
    for (int i = 0; i < 2; ++i) {
        network.loadInterstitial("orvane-local/interstitial", [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
            EXPECT_FALSE(error);
            ads.push_back(ad);
        });
    }
    // At 299ms the loads are still pending. This shows the completion waits for the full latency
    // instead of running on the first pump.
    queue_.advance(299ms);
    EXPECT_TRUE(ads.empty());
    queue_.advance(1ms);
    ASSERT_EQ(ads.size(), 2u);
    ASSERT_TRUE(ads[0] && ads[1]);
    // Two requests yield two distinct ad objects, not one shared instance.
    EXPECT_NE(ads[0], ads[1]);
    EXPECT_EQ(ads[0]->adUnitID(), "orvane-local/interstitial");
    EXPECT_FALSE(ads[0]->creative().headline.empty());
    EXPECT_NE(ads[0]->creative().headline, ads[1]->creative().headline);  // the inventory rotates
}

TEST_F(LocalAdNetworkTest, FailModeAnswersEveryRequestWithAnError) {
    LocalAdNetwork network({false, 0ms});
    std::optional<AdError> error;
    // `ad` starts non-null so that the EXPECT_FALSE below proves the callback really delivered a
    // null ad rather than leaving the variable untouched.
    std::shared_ptr<InterstitialAd> ad = std::make_shared<RecordingAdSdk::Ad>("x");
    network.loadInterstitial("unit", [&](std::shared_ptr<InterstitialAd> a, std::optional<AdError> e) {
        ad = a;
        error = e;
    });
    queue_.runPending();
    EXPECT_FALSE(ad);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription, "No ad to show.");
}

TEST_F(LocalAdNetworkTest, PresentingGoesThroughThePresenterAndTheCloseButtonReachesTheDelegate) {
    LocalAdNetwork network({true, 0ms});
    auto presenter = std::make_shared<FakePresenter>();
    setInterstitialPresenter(presenter);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto ad = loadOne(network);
    ASSERT_TRUE(ad);
    ad->setFullScreenContentDelegate(delegate);

    // The presenter is called synchronously, so its record can be checked without pumping the
    // queue.
    ad->present(root_);
    ASSERT_EQ(presenter->roots.size(), 1u);
    EXPECT_EQ(presenter->roots[0], root_);
    EXPECT_EQ(presenter->headlines[0], ad->creative().headline);

    // Presenting the ad that is on screen fails; the one on screen stays.
    ad->present(root_);
    // The "already on screen" error is delivered through the main queue, so it appears only after
    // runPending. The second present never reaches the presenter.
    queue_.runPending();
    EXPECT_EQ(presenter->roots.size(), 1u);
    EXPECT_EQ(delegate->presentErrors, std::vector<std::string>{"The ad is already on screen."});

    // The ad stays alive while shown even when its holder lets go.
    std::weak_ptr<InterstitialAd> weakAd = ad;
    ad.reset();
    ASSERT_FALSE(weakAd.expired());
    // std::exchange empties the stored callback before calling it, so it runs once and the
    // presenter keeps no reference afterwards. Dismissing is what releases the ad's last owner,
    // which is why weakAd expires right after.
    std::exchange(presenter->dismiss, nullptr)();
    EXPECT_EQ(delegate->dismissed, 1);
    EXPECT_TRUE(weakAd.expired());
}

TEST_F(LocalAdNetworkTest, PresentFailuresReachTheDelegateOnTheMainQueue) {
    LocalAdNetwork network({true, 0ms});
    auto delegate = std::make_shared<RecordingDelegate>();
    auto ad = loadOne(network);
    ad->setFullScreenContentDelegate(delegate);

    // The fixture destructor cleared any presenter from an earlier test, so none is installed
    // here.
    ad->present(root_);  // no presenter installed
    // Failures are not reported synchronously. The delegate hears about them only when the queue
    // is pumped.
    EXPECT_TRUE(delegate->presentErrors.empty());
    queue_.runPending();
    EXPECT_EQ(delegate->presentErrors, std::vector<std::string>{"No interstitial presenter is installed."});

    auto presenter = std::make_shared<FakePresenter>();
    // The presenter's refusal text is passed through unchanged as the delegate's error
    // description.
    presenter->refusal = "The window is not visible.";
    setInterstitialPresenter(presenter);
    ad->present(root_);
    queue_.runPending();
    EXPECT_EQ(delegate->presentErrors.back(), "The window is not visible.");

    // A delegate that is gone is simply not told.
    delegate.reset();
    ad->present(root_);
    // The only check is that pumping with the test's delegate reference released neither fails nor
    // crashes.
    EXPECT_NO_FATAL_FAILURE(queue_.runPending());
}

TEST_F(LocalAdNetworkTest, NativeLoaderDeliversHouseAdsAndFailures) {
    LocalAdNetwork network({true, 100ms});
    auto delegate = std::make_shared<RecordingDelegate>();
    // The loader keeps the unit ID and root it was made with, as the next two checks show.
    auto loader = network.makeNativeAdLoader("orvane-local/native", root_);
    EXPECT_EQ(loader->adUnitID(), "orvane-local/native");
    EXPECT_EQ(loader->rootViewController(), root_);
    loader->setDelegate(delegate);
    loader->load();
    queue_.advance(100ms);
    ASSERT_EQ(delegate->nativeAds.size(), 1u);
    // headline and body are optionals: each must be present and non-empty.
    EXPECT_TRUE(delegate->nativeAds[0]->headline && !delegate->nativeAds[0]->headline->empty());
    EXPECT_TRUE(delegate->nativeAds[0]->body && !delegate->nativeAds[0]->body->empty());

    // A loader released before its answer arrives reports nothing.
    loader->load();
    loader.reset();
    queue_.advance(100ms);
    EXPECT_EQ(delegate->nativeAds.size(), 1u);

    // This is a second network in fail mode with zero latency, so one runPending delivers the
    // error.
    LocalAdNetwork failing({false, 0ms});
    auto failingLoader = failing.makeNativeAdLoader("orvane-local/native", root_);
    failingLoader->setDelegate(delegate);
    failingLoader->load();
    queue_.runPending();
    EXPECT_EQ(delegate->nativeErrors, std::vector<std::string>{"No ad to show."});
}

}  // namespace
}  // namespace orvane::platform
