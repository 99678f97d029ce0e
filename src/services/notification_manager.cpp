/*
 * Schedules a batch of local notifications with random messages, starting on the coming Monday.
 * shared builds one manager through create, which asks for notification permission right after
 * construction; only a granted request leads to scheduleNotifications. That method clears all
 * pending requests, finds the next Monday at kStartHour:kStartMinute, and adds kBatchSize requests
 * kMinutesApart minutes apart, each with a message drawn from kMessages and the identifier
 * kIdentifierPrefix plus its index. The clock, calendar, notification centre and random source all
 * come from the Environment.
 */
#include "services/notification_manager.h"

#include "platform/console.h"
#include "platform/services_registry.h"

namespace orvane::services {

namespace {

// Scheduling draws an index below kMessages.size(), and messages() returns this exact array type,
// so adding a message means changing the size here and in that declaration.
constexpr std::array<std::string_view, 71> kMessages{
    "🌟 Discover new stunning wallpapers today!",
    "✨ Refresh your screen with amazing 8K wallpapers!",
    "🎨 New wallpapers waiting for you!",
    "📱 Time to update your wallpaper collection!",
    "💫 Find your perfect wallpaper match!",
    "🔥 Check out today's featured wallpapers!",
    "🌈 Explore vibrant new wallpapers!",
    "⭐ Top rated wallpapers are here!",
    "🎯 Discover trending wallpapers now!",
    "💎 Premium quality wallpapers await!",
    "🌺 Fresh wallpapers added today!",
    "🚀 Upgrade your device with new wallpapers!",
    "🎪 New collection of wallpapers available!",
    "🌊 Dive into our latest wallpaper gallery!",
    "🏆 Best wallpapers of the week!",
    "🎭 Unique wallpapers just for you!",
    "🌌 Space-themed wallpapers are trending!",
    "🏙️ Urban wallpapers collection updated!",
    "🌿 Nature wallpapers to refresh your day!",
    "🎨 Abstract art wallpapers now available!",
    "🌙 Dark mode wallpapers collection!",
    "🌈 Colorful wallpapers to brighten your screen!",
    "✨ Minimalist wallpapers for a clean look!",
    "🦋 Textures and patterns collection!",
    "🌟 Sci-Fi wallpapers for tech lovers!",
    "💖 Your favorite wallpapers are updated!",
    "📸 New HD wallpapers added!",
    "🎯 Personalized wallpapers for you!",
    "🔥 Hot wallpapers trending now!",
    "💫 Stunning 8K wallpapers await!",
    "🌅 Start your day with new wallpapers!",
    "🌃 Evening wallpapers collection!",
    "🎪 Special wallpapers just released!",
    "🏔️ Landscape wallpapers updated!",
    "🌊 Ocean and water wallpapers!",
    "🌸 Spring wallpapers collection!",
    "🍂 Autumn themed wallpapers!",
    "❄️ Winter wonderland wallpapers!",
    "☀️ Summer vibes wallpapers!",
    "🌙 Night sky wallpapers!",
    "🌆 City lights wallpapers!",
    "🌲 Forest wallpapers collection!",
    "🏜️ Desert landscape wallpapers!",
    "🌋 Volcanic themed wallpapers!",
    "🌊 Underwater wallpapers!",
    "🦁 Wildlife wallpapers updated!",
    "🐾 Animal wallpapers collection!",
    "🌺 Flower wallpapers for you!",
    "🌳 Tree and nature wallpapers!",
    "🏰 Architecture wallpapers!",
    "🌉 Bridge and structure wallpapers!",
    "🎨 Artistic wallpapers collection!",
    "🖼️ Gallery updated with new wallpapers!",
    "📱 Mobile optimized wallpapers!",
    "💻 Desktop wallpapers available!",
    "🎮 Gaming themed wallpapers!",
    "🎬 Movie inspired wallpapers!",
    "🎵 Music themed wallpapers!",
    "⚽ Sports wallpapers collection!",
    "🚗 Car and vehicle wallpapers!",
    "✈️ Travel wallpapers updated!",
    "🌍 World landmarks wallpapers!",
    "🗼 Famous places wallpapers!",
    "🏛️ Historical wallpapers!",
    "🎭 Cultural wallpapers collection!",
    "🎪 Festival wallpapers!",
    "🎨 Creative wallpapers for artists!",
    "💼 Professional wallpapers!",
    "🎓 Education themed wallpapers!",
    "🔬 Science wallpapers collection!",
    "🌌 Astronomy wallpapers updated!",
};

}  // namespace

NotificationManager& NotificationManager::shared() {
    // Kept for the whole process.
    static std::shared_ptr<NotificationManager>* const instance =
        new std::shared_ptr<NotificationManager>(create(Environment{
            platform::notificationCenter(), platform::currentClock(), platform::currentCalendar(),
            platform::defaultRandom()}));
    return **instance;
}

std::shared_ptr<NotificationManager> NotificationManager::create(Environment environment) {
    // Permission is requested here, after make_shared, because shared_from_this needs the object
    // already owned by a shared_ptr.
    auto manager = std::make_shared<NotificationManager>(Token{}, environment);
    manager->requestNotificationPermission();
    return manager;
}

const std::array<std::string_view, 71>& NotificationManager::messages() const { return kMessages; }

void NotificationManager::requestNotificationPermission() {
    auto self = shared_from_this();
    // self keeps the manager alive until the callback runs; a refusal or an error schedules
    // nothing.
    env_.center.requestAuthorization(kAuthorizationOptions, [self](bool granted, std::optional<platform::NotificationError>) {
        if (granted) self->scheduleNotifications();
    });
}

void NotificationManager::scheduleNotifications() {
    // Removes every pending request, so each call replaces the whole batch instead of adding to
    // it.
    env_.center.removeAllPendingNotificationRequests();
    const platform::Calendar& calendar = env_.calendar;
    const platform::Date now = env_.clock.now();

    auto weekday = calendar.weekday(now);
    if (!weekday) return;
    // The formula treats weekday 2 as the target: weekday 4 gives (2 - 4 + 7) % 7 = 5 days and
    // weekday 1 gives 1.
    int daysToMonday = (2 - *weekday + 7) % 7;
    // On the target weekday the result is 0, so the start moves a full week ahead and today is
    // never chosen.
    if (daysToMonday == 0) daysToMonday = 7;

    auto monday = calendar.addingDays(daysToMonday, now);
    if (!monday) return;
    auto day = calendar.components(*monday);
    if (!day) return;
    auto start = calendar.date(day->year, day->month, day->day, kStartHour, kStartMinute);
    if (!start) return;
    // A start already in the past is pushed a week; if that fails the old start is kept and its
    // past fire times are skipped below.
    if (*start < now) start = calendar.addingDays(7, *start).value_or(*start);

    for (int i = 0; i < kBatchSize; ++i) {
        // Fire time i is start plus i times kMinutesApart; the int64_t operand makes the product
        // 64-bit.
        auto fire = calendar.addingMinutes(std::int64_t{i} * kMinutesApart, *start);
        // A time that cannot be computed or is not after now is skipped, leaving a gap in the
        // identifiers.
        if (!fire || *fire <= now) continue;
        // Each draw is independent, so one message can appear more than once in a batch.
        const auto message = kMessages[platform::uniformBelow(env_.random, kMessages.size())];
        // Identifiers depend only on the index, so a new batch reuses the same identifiers.
        scheduleNotification(message, *fire, std::string(kIdentifierPrefix) + std::to_string(i));
    }
}

void NotificationManager::scheduleNotification(std::string_view message, platform::Date date,
                                               const std::string& identifier) {
    platform::NotificationRequest request;
    request.identifier = identifier;
    request.title = std::string(kTitle);
    request.body = std::string(message);
    request.defaultSound = true;
    // Every notification sets the badge to 1, not to a growing count.
    request.badge = 1;
    // The trigger matches the fire time's local date and time to the minute.
    if (auto parts = env_.calendar.components(date)) {
        request.trigger = {parts->year, parts->month, parts->day, parts->hour, parts->minute, false};
    } else {
        // A date that cannot be split into parts gets no request.
        return;
    }
    env_.center.add(std::move(request), [](std::optional<platform::NotificationError> error) {
        // A failure is only logged; nothing retries it.
        if (error) platform::consoleLine("Error scheduling notification: " + error->localizedDescription);
    });
}

}  // namespace orvane::services
