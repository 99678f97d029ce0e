#pragma once
// The platform pieces the app-lifetime services are wired to.
// Each accessor gives the installed piece, or the real local one (created on first use).
// Setters install a piece the caller keeps alive (nullptr restores the real one); the app
// may install its own before the services are first used. The preference store and the
// main queue are installed through preferences.h and dispatch.h.

#include "platform/ads.h"
#include "platform/calendar.h"
#include "platform/clock.h"
#include "platform/notifications.h"
#include "platform/store_review.h"
#include "platform/window_scene.h"

namespace orvane::platform {

AdSdk& adSdk();  // LocalAdNetwork configured from ORVANE_ADS
void setAdSdk(AdSdk* sdk);

StoreReview& storeReview();  // LocalStoreReview
void setStoreReview(StoreReview* review);

NotificationCenter& notificationCenter();  // LocalNotificationCenter in defaultDataDirectory()
void setNotificationCenter(NotificationCenter* center);

WindowSceneProvider& windowSceneProvider();  // appWindowScene()
void setWindowSceneProvider(WindowSceneProvider* provider);

const Clock& currentClock();  // SystemClock
void setCurrentClock(const Clock* clock);

const Calendar& currentCalendar();  // LocalCalendar
void setCurrentCalendar(const Calendar* calendar);

}  // namespace orvane::platform
