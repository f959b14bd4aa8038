// What `tvcheck watch list` prints for each entry of the list: a
// tab-separated line, or one JSON object per line.
#ifndef TVCHECK_CLI_WATCH_LISTING_H_
#define TVCHECK_CLI_WATCH_LISTING_H_

#include <string>

#include "frontend/watch_entry_text.h"
#include "frontend/watch_list.h"

namespace tvcheck::cli {

// "<title>\t<last result>\t<last checked, local time>\t下一集：第N集
// YYYY-MM-DD\t未看 N 集\t续集：《名》 https://bgm.tv/subject/ID\n"; the
// columns after the result only when known, "<title>\t尚未检测\n" for an
// entry never checked.
std::string WatchEntryLine(const WatchEntry& entry);

// The result as `check --json` gives it (every label null for an entry never
// checked) with "lastChecked" and "lastChanged" (ISO 8601 UTC or null), and
// "sequel" ({"id", "name", "name_cn", "url"} or null), "synced" (whether
// Bangumi holds the entry's progress: false while a write waits, true for an
// entry pinned to Bangumi while loggedIn, null otherwise), and "\n".
std::string WatchEntryJsonLine(const WatchEntry& entry, bool loggedIn);

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_WATCH_LISTING_H_
