#pragma once
// Dates as ISO-8601 text in UTC with nanoseconds: "2024-05-01T09:30:05.123456789Z".

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace orvane::platform {

// Always nine fraction digits, so the text round-trips to the same instant.
std::string formatIsoDate(Date date);

// Accepts exactly "YYYY-MM-DDTHH:MM:SS" with an optional fraction of 1 to 9 digits and
// a final "Z". No value for anything else, for impossible dates, or for an instant the
// platform's date cannot hold.
std::optional<Date> parseIsoDate(std::string_view text);

}  // namespace orvane::platform
