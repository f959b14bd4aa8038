// How often a watcher that stays running checks the list: the settings file's
//   $XDG_CONFIG_HOME/tvcheck/tvcheck.conf
//     [watch]
//     interval=6h
// a whole number followed by m (minutes), h (hours) or d (days), at least
// 30 minutes, so that the services are never asked more often than that.
#ifndef TVCHECK_FRONTEND_WATCH_INTERVAL_H_
#define TVCHECK_FRONTEND_WATCH_INTERVAL_H_

#include <QString>
#include <chrono>
#include <optional>

#include "frontend/check_plan.h"

namespace tvcheck {

inline constexpr std::chrono::seconds kDefaultWatchInterval =
    std::chrono::hours(6);
inline constexpr std::chrono::seconds kShortestWatchInterval =
    std::chrono::minutes(30);

// "45m", "6h", "1d"; nothing for any other text, and for less than 30
// minutes or more than 365 days.
std::optional<std::chrono::seconds> ParseWatchInterval(const QString& text);

struct ConfiguredInterval {
  std::chrono::seconds interval = kDefaultWatchInterval;
  // Why the file's value was not used (in Chinese, naming the file and the
  // key); nothing when it was, or when there was none.
  std::optional<QString> warning;
};

// The interval the settings file gives; the default for a missing file or
// key, and also for a bad value (with a warning).
ConfiguredInterval ReadWatchInterval(const QString& path = SettingsPath());

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_WATCH_INTERVAL_H_
