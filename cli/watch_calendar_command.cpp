// The watch calendar command: the next episodes the list knows of, as an
// iCalendar document, from the stored results alone.
#include <QDateTime>
#include <variant>
#include <vector>

#include "cli/commands.h"
#include "cli/result_line.h"
#include "cli/watch_file_said.h"
#include "frontend/calendar.h"
#include "frontend/watch_list_file.h"

namespace tvcheck::cli {
namespace {

int Run(const Arguments&, const Services&) {
  auto read = WatchListFile().Read();
  if (auto* error = std::get_if<WatchListError>(&read)) {
    return WatchListFailed(*error);
  }
  std::vector<CalendarEvent> events;
  for (const WatchEntry& entry : std::get<WatchList>(read).entries) {
    if (entry.nextEpisode && entry.nextAirDate) {
      events.push_back({entry.title, *entry.nextEpisode, *entry.nextAirDate});
    }
  }
  Print(stdout, CalendarDocument(events, QDateTime::currentDateTimeUtc()));
  return 0;
}

}  // namespace

CommandInfo WatchCalendarCommand() {
  return {Command::kWatchCalendar,
          "watch calendar",
          {},
          Titles::kNone,
          false,
          "以 iCalendar 格式输出追剧列表中已知的下一集播出日期\n"
          "（不发出请求）",
          &Run};
}

}  // namespace tvcheck::cli
