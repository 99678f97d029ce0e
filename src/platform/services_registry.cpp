/*
 * Keeps one replaceable slot for each platform piece. An accessor returns the installed piece if
 * there is one, and otherwise a real default built once on first use and never freed. The
 * window-scene provider uses a bare atomic pointer instead and falls back to appWindowScene().
 */
#include "platform/services_registry.h"

#include <atomic>

namespace orvane::platform {

namespace {

// An installed piece, or the real one made on first use and kept for the whole process.
template <class Piece, class Real>
class Slot {
public:
    Piece& get() {
        // An installed piece takes precedence over the real one. The acquire load pairs with set's
        // release store, so a piece installed on another thread is seen fully built.
        if (Piece* installed = installed_.load(std::memory_order_acquire)) return *installed;
        // call_once builds the real piece at most once, even when several threads reach here
        // together. It is never deleted, so references handed out stay valid for the whole
        // process, and it is reused after setting nullptr.
        std::call_once(once_, [this] { real_ = new Real(); });
        return *real_;
    }
    void set(Piece* piece) { installed_.store(piece, std::memory_order_release); }

private:
    std::atomic<Piece*> installed_{nullptr};
    std::once_flag once_;
    Piece* real_ = nullptr;
};

Slot<AdSdk, LocalAdNetwork> gAdSdk;
Slot<StoreReview, LocalStoreReview> gStoreReview;
Slot<NotificationCenter, LocalNotificationCenter> gNotificationCenter;
Slot<const Clock, SystemClock> gClock;
Slot<const Calendar, LocalCalendar> gCalendar;
std::atomic<WindowSceneProvider*> gWindowScenes{nullptr};

}  // namespace

AdSdk& adSdk() { return gAdSdk.get(); }
void setAdSdk(AdSdk* sdk) { gAdSdk.set(sdk); }

StoreReview& storeReview() { return gStoreReview.get(); }
void setStoreReview(StoreReview* review) { gStoreReview.set(review); }

NotificationCenter& notificationCenter() { return gNotificationCenter.get(); }
void setNotificationCenter(NotificationCenter* center) { gNotificationCenter.set(center); }

WindowSceneProvider& windowSceneProvider() {
    if (WindowSceneProvider* installed = gWindowScenes.load(std::memory_order_acquire)) return *installed;
    return appWindowScene();
}
void setWindowSceneProvider(WindowSceneProvider* provider) { gWindowScenes.store(provider, std::memory_order_release); }

const Clock& currentClock() { return gClock.get(); }
void setCurrentClock(const Clock* clock) { gClock.set(clock); }

const Calendar& currentCalendar() { return gCalendar.get(); }
void setCurrentCalendar(const Calendar* calendar) { gCalendar.set(calendar); }

}  // namespace orvane::platform
