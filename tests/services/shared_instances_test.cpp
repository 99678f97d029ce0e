/*
 * Checks that the three process-wide service instances are each created once, in launch order,
 * from the pieces installed in the platform registry. The test installs every piece first, then
 * starts the SDK and touches AdManager, ReviewManager and NotificationManager as the app entry
 * does. It then checks the side effects of that single launch: the SDK starts, one ad load, one
 * counted open, notification permission and the 60 scheduled requests.
 */
#include <gtest/gtest.h>

#include "platform/dispatch.h"
#include "platform/iso_date.h"
#include "platform/random.h"
#include "platform/services_registry.h"
#include "services/ad_manager.h"
#include "services/notification_manager.h"
#include "services/review_manager.h"

namespace orvane::services {
namespace {

// The process-wide instances live until exit, so the pieces they use do too.
struct Pieces {
    platform::RecordingAdSdk sdk;
    platform::MemoryPreferences prefs;
    platform::ManualMainQueue queue;
    platform::RecordingStoreReview review;
    platform::MemoryNotificationCenter center;
    platform::SettableWindowSceneProvider scenes{platform::WindowScene{1, {1}}};
    platform::FixedClock clock{platform::parseIsoDate("2024-03-03T09:00:00Z").value()};
    platform::LocalCalendar calendar;
    platform::SequenceRandom random{{1, 2, 3}};
};

TEST(SharedInstances, LaunchCreatesThemOnceInOrderWithTheInstalledPieces) {
    // Allocated once and never freed, so the pieces outlive the instances; the static guard stops
    // a second allocation.
    static Pieces* const p = new Pieces();
    // Every piece is installed before the first shared() call, which is where each instance is
    // created.
    platform::setAdSdk(&p->sdk);
    platform::setStandardPreferences(&p->prefs);
    platform::setMainQueue(&p->queue);
    platform::setStoreReview(&p->review);
    platform::setNotificationCenter(&p->center);
    platform::setWindowSceneProvider(&p->scenes);
    platform::setCurrentClock(&p->clock);
    platform::setCurrentCalendar(&p->calendar);
    platform::setDefaultRandom(&p->random);
    p->center.setAuthorization(true);

    // As the app entry does: start the SDK, then the three services in order.
    platform::adSdk().start();
    AdManager& ads = AdManager::shared();
    ReviewManager& review = ReviewManager::shared();
    NotificationManager& notifications = NotificationManager::shared();
    p->center.waitIdle();

    EXPECT_EQ(&ads, &AdManager::shared());
    EXPECT_EQ(&review, &ReviewManager::shared());
    EXPECT_EQ(&notifications, &NotificationManager::shared());
    // Two SDK starts in total, counting the explicit one above.
    EXPECT_EQ(p->sdk.startCount(), 2);
    EXPECT_EQ(p->sdk.loadRequests(), std::vector<std::string>{"orvane-local/interstitial"});
    // The review instance counted this launch as the first open.
    EXPECT_EQ(p->prefs.integerForKey("appOpenCount"), 1);
    EXPECT_EQ(p->center.authorizationRequests(), std::vector<unsigned>{7});
    EXPECT_EQ(p->center.pendingNotificationRequests().size(), 60u);

    review.scheduleReviewRequest();
    // The scheduled review runs through the installed main queue, so advancing that queue by 8 s
    // fires it.
    p->queue.advance(std::chrono::seconds(8));
    EXPECT_EQ(p->review.requests().size(), 1u);
}

}  // namespace
}  // namespace orvane::services
