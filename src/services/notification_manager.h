#pragma once
// Promotional notifications: on a granted permission, replaces the pending requests by a
// batch of up to 60, 21 minutes apart from 16:23 on the next Monday (local time).

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/calendar.h"
#include "platform/clock.h"
#include "platform/notifications.h"
#include "platform/observable.h"
#include "platform/random.h"

namespace orvane::services {

class NotificationManager final : public platform::ObservableObject,
                                  public std::enable_shared_from_this<NotificationManager> {
public:
    struct Environment {
        platform::NotificationCenter& center;
        const platform::Clock& clock;
        const platform::Calendar& calendar;
        platform::RandomSource& random;
    };

    static constexpr std::string_view kTitle = "Orvane";
    static constexpr std::string_view kIdentifierPrefix = "daily_wallpaper_";
    static constexpr int kBatchSize = 60;
    static constexpr int kMinutesApart = 21;
    static constexpr int kStartHour = 16;
    static constexpr int kStartMinute = 23;
    static constexpr unsigned kAuthorizationOptions =
        platform::kNotificationAlert | platform::kNotificationSound | platform::kNotificationBadge;

    // The process-wide instance, created on first use with the registry's pieces.
    static NotificationManager& shared();
    // A new instance as the app creates it: the permission request starts at once.
    static std::shared_ptr<NotificationManager> create(Environment environment);

    const std::array<std::string_view, 71>& messages() const;

    void scheduleNotifications();
    void scheduleNotification(std::string_view message, platform::Date date, const std::string& identifier);

private:
    struct Token {
        explicit Token() = default;
    };

public:
    // Use create().
    NotificationManager(Token, Environment environment) : env_(environment) {}

private:
    void requestNotificationPermission();

    Environment env_;
};

}  // namespace orvane::services
