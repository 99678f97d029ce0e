/*
 * Implements the SDK's delegate plumbing, the process-wide interstitial presenter slot, the local
 * house-ad network and the recording test double. Base classes hold their delegate as a weak
 * pointer under a mutex and lock it only at notify time, so a callback to a destroyed receiver is
 * dropped. The local network answers each request on the main queue after the configured latency,
 * with the next inventory creative or the no-fill error. The recording double instead queues
 * interstitial completions and keeps its loaders so a test fires them itself.
 */
#include "platform/ads.h"

#include <charconv>

#include "platform/dispatch.h"
#include "platform/shared_slot.h"

namespace orvane::platform {

// ---- InterstitialAd / NativeAdLoader ----

InterstitialAd::InterstitialAd(std::string adUnitID, AdCreative creative)
    : adUnitID_(std::move(adUnitID)), creative_(std::move(creative)) {}

void InterstitialAd::setFullScreenContentDelegate(std::weak_ptr<FullScreenContentDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

// Returns a strong copy, so the receiver stays alive for the whole callback even if its owner
// releases it meanwhile.
std::shared_ptr<FullScreenContentDelegate> InterstitialAd::fullScreenContentDelegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void InterstitialAd::notifyDismissed() {
    if (auto delegate = fullScreenContentDelegate()) delegate->adDidDismissFullScreenContent(*this);
}

void InterstitialAd::notifyFailedToPresent(const AdError& error) {
    if (auto delegate = fullScreenContentDelegate()) delegate->adDidFailToPresentFullScreenContent(*this, error);
}

NativeAdLoader::NativeAdLoader(std::string adUnitID, RootViewController root)
    : adUnitID_(std::move(adUnitID)), root_(root) {}

void NativeAdLoader::setDelegate(std::weak_ptr<NativeAdLoaderDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<NativeAdLoaderDelegate> NativeAdLoader::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void NativeAdLoader::notifyReceived(std::shared_ptr<const NativeAd> ad) {
    // delegate() releases the mutex before returning, so the lock is not held while the callback
    // runs and the callback may replace the delegate.
    if (auto d = delegate()) d->adLoaderDidReceiveNativeAd(*this, std::move(ad));
}

void NativeAdLoader::notifyFailed(const AdError& error) {
    if (auto d = delegate()) d->adLoaderDidFailToReceiveAd(*this, error);
}

// ---- presenter ----

namespace {
// Read afresh on every present call, so a presenter installed later still serves ads loaded
// earlier.
SharedSlot<InterstitialPresenter> gPresenter;
}  // namespace

void setInterstitialPresenter(std::shared_ptr<InterstitialPresenter> presenter) {
    gPresenter.set(std::move(presenter));
}

std::shared_ptr<InterstitialPresenter> interstitialPresenter() { return gPresenter.get(); }

// ---- LocalAdNetwork ----

namespace {

const AdError kNoFill{"No ad to show."};

class LocalInterstitialAd final : public InterstitialAd, public std::enable_shared_from_this<LocalInterstitialAd> {
public:
    LocalInterstitialAd(std::string adUnitID, AdCreative creative)
        : InterstitialAd(std::move(adUnitID), std::move(creative)) {}

    // Both refusals report through failLater, so the delegate never hears of a failure from inside
    // present itself.
    void present(const RootViewController& root) override {
        auto presenter = interstitialPresenter();
        if (!presenter) {
            failLater(AdError{"No interstitial presenter is installed."});
            return;
        }
        if (showing_) {
            failLater(AdError{"The ad is already on screen."});
            return;
        }
        showing_ = true;
        // The ad stays alive while it is on screen, whoever else lets go of it.
        auto self = shared_from_this();
        // showing_ is cleared before notifying, so the delegate may present the same ad again from
        // its dismiss callback.
        auto error = presenter->presentInterstitial(root, creative(), [self] {
            self->showing_ = false;
            self->notifyDismissed();
        });
        // A presenter error means onDismiss will never run, so the flag is reset here to let a
        // later present try again.
        if (error) {
            showing_ = false;
            failLater(*error);
        }
    }

private:
    // Queues the failure with a strong self, so the ad is still alive when the delegate is told.
    void failLater(AdError error) {
        auto self = shared_from_this();
        mainQueue().async([self, error] { self->notifyFailedToPresent(error); });
    }

    bool showing_ = false;  // main thread only
};

class LocalNativeAdLoader final : public NativeAdLoader, public std::enable_shared_from_this<LocalNativeAdLoader> {
public:
    LocalNativeAdLoader(std::string adUnitID, RootViewController root, LocalAdNetwork& network)
        : NativeAdLoader(std::move(adUnitID), root), network_(network) {}

    void load() override {
        const auto& config = network_.config();
        // Weak capture: a loader released before the latency elapses reports nothing, whereas
        // interstitial completions hold their ad strongly.
        std::weak_ptr<LocalNativeAdLoader> weak = shared_from_this();
        if (!config.fill) {
            mainQueue().asyncAfter(config.latency, [weak] {
                if (auto self = weak.lock()) self->notifyFailed(kNoFill);
            });
            return;
        }
        const auto& inventory = LocalAdNetwork::inventory();
        // next_ belongs to this loader, so each new loader starts at the first creative and
        // repeated loads on one loader cycle through the six, the seventh showing the first again.
        const AdCreative& creative = inventory[next_++ % inventory.size()];
        auto ad = std::make_shared<const NativeAd>(NativeAd{creative.headline, creative.body});
        mainQueue().asyncAfter(config.latency, [weak, ad] {
            if (auto self = weak.lock()) self->notifyReceived(ad);
        });
    }

private:
    LocalAdNetwork& network_;
    std::size_t next_ = 0;
};

// Strips only spaces and tabs at both ends; any other whitespace stays and makes the entry
// unknown.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

LocalAdNetwork::Config LocalAdNetwork::parseConfig(std::string_view text) {
    Config config;
    // Splits on commas; empty items from doubled or trailing commas match nothing. Later entries
    // override earlier ones, so "fill,fail" fails.
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view item = trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (item == "fill") {
            config.fill = true;
        } else if (item == "fail") {
            config.fill = false;
        } else if (item.starts_with("latency=")) {
            const std::string_view digits = item.substr(8);
            long long ms = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
            // A latency is taken only if the whole remainder parses as an integer from 0 to 60000;
            // "latency=5s" or "latency=-1" leave the previous latency in place.
            if (ec == std::errc{} && end == digits.data() + digits.size() && ms >= 0 && ms <= 60'000) {
                config.latency = std::chrono::milliseconds(ms);
            }
        }
    }
    return config;
}

LocalAdNetwork::Config LocalAdNetwork::configFromEnvironment() {
    const char* value = std::getenv("ORVANE_ADS");
    // An unset variable parses as empty text, giving Config's defaults: fill, 300 ms latency.
    return parseConfig(value ? std::string_view(value) : std::string_view{});
}

LocalAdNetwork::LocalAdNetwork(Config config) : config_(config) {}

void LocalAdNetwork::start() {
    std::lock_guard lock(mutex_);
    started_ = true;
}

bool LocalAdNetwork::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

const std::vector<AdCreative>& LocalAdNetwork::inventory() {
    static const std::vector<AdCreative> ads{
        {"Explore Nature", "Forests, oceans and mountain light, fresh in the Nature category."},
        {"Go Sci-Fi", "Nebulae, planets and starfields for your lock screen."},
        {"Urban Nights", "City lights and skylines in the Urban collection."},
        {"Keep It Minimalist", "Clean lines and calm colours for a tidy home screen."},
        {"Monochrome Moods", "Black, white and every grey in between."},
        {"Feel Colorful", "Bright gradients to wake up your screen."},
    };
    return ads;
}

AdCreative LocalAdNetwork::nextCreative() {
    std::lock_guard lock(mutex_);
    const auto& ads = inventory();
    // served_ counts across all interstitial loads of this network under the mutex, so concurrent
    // loads get successive creatives.
    return ads[served_++ % ads.size()];
}

void LocalAdNetwork::loadInterstitial(const std::string& adUnitID, InterstitialLoadCompletion completion) {
    if (!config_.fill) {
        mainQueue().asyncAfter(config_.latency, [completion = std::move(completion)] { completion(nullptr, kNoFill); });
        return;
    }
    auto ad = std::make_shared<LocalInterstitialAd>(adUnitID, nextCreative());
    mainQueue().asyncAfter(config_.latency, [completion = std::move(completion), ad] { completion(ad, std::nullopt); });
}

std::shared_ptr<NativeAdLoader> LocalAdNetwork::makeNativeAdLoader(const std::string& adUnitID,
                                                                   const RootViewController& root) {
    // The loader keeps a reference to this network for its config, so the network must outlive
    // every loader it makes.
    return std::make_shared<LocalNativeAdLoader>(adUnitID, root, *this);
}

// ---- RecordingAdSdk ----

RecordingAdSdk::Ad::Ad(std::string adUnitID, AdCreative creative) : InterstitialAd(std::move(adUnitID), std::move(creative)) {}

void RecordingAdSdk::Ad::present(const RootViewController& root) {
    // Records the root only; nothing is shown and no callback fires until the test calls
    // fireDismissed or fireFailedToPresent.
    std::lock_guard lock(presentMutex_);
    presentations_.push_back(root);
}

std::vector<RootViewController> RecordingAdSdk::Ad::presentations() const {
    std::lock_guard lock(presentMutex_);
    return presentations_;
}

void RecordingAdSdk::Loader::load() {
    std::lock_guard lock(loadMutex_);
    ++loads_;
}

int RecordingAdSdk::Loader::loadCount() const {
    std::lock_guard lock(loadMutex_);
    return loads_;
}

void RecordingAdSdk::start() {
    std::lock_guard lock(mutex_);
    ++starts_;
}

void RecordingAdSdk::loadInterstitial(const std::string& adUnitID, InterstitialLoadCompletion completion) {
    std::lock_guard lock(mutex_);
    requests_.push_back(adUnitID);
    pending_.emplace_back(adUnitID, std::move(completion));
}

std::shared_ptr<NativeAdLoader> RecordingAdSdk::makeNativeAdLoader(const std::string& adUnitID,
                                                                   const RootViewController& root) {
    // The SDK keeps each loader alive, so a test can still fire its callbacks after the view lets
    // go of it.
    auto loader = std::make_shared<Loader>(adUnitID, root);
    std::lock_guard lock(mutex_);
    loaders_.push_back(loader);
    return loader;
}

int RecordingAdSdk::startCount() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

std::vector<std::string> RecordingAdSdk::loadRequests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t RecordingAdSdk::pendingLoadCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

std::pair<std::string, InterstitialLoadCompletion> RecordingAdSdk::takePending(std::size_t index) {
    std::lock_guard lock(mutex_);
    // An out-of-range index yields an empty id and an empty completion, which every caller treats
    // as nothing to do.
    if (index >= pending_.size()) return {};
    auto entry = std::move(pending_[index]);
    // Erasing shifts later entries down, so index 0 is always the oldest request still pending.
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
    return entry;
}

std::shared_ptr<RecordingAdSdk::Ad> RecordingAdSdk::completeLoad(std::size_t pendingIndex) {
    auto [unit, completion] = takePending(pendingIndex);
    if (!completion) return nullptr;
    auto ad = std::make_shared<Ad>(unit);
    // The completion runs synchronously on the test's thread, after takePending has released the
    // lock.
    completion(ad, std::nullopt);
    return ad;
}

void RecordingAdSdk::completeLoad(std::size_t pendingIndex, std::shared_ptr<InterstitialAd> ad) {
    auto [unit, completion] = takePending(pendingIndex);
    if (completion) completion(std::move(ad), std::nullopt);
}

void RecordingAdSdk::failLoad(const AdError& error, std::size_t pendingIndex) {
    auto [unit, completion] = takePending(pendingIndex);
    if (completion) completion(nullptr, error);
}

std::vector<std::shared_ptr<RecordingAdSdk::Loader>> RecordingAdSdk::nativeLoaders() const {
    std::lock_guard lock(mutex_);
    return loaders_;
}

}  // namespace orvane::platform
