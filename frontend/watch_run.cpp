#include "frontend/watch_run.h"

#include <QDateTime>
#include <variant>
#include <vector>

namespace tvcheck {

std::optional<WatchListError> RunWatchList(const WatchListFile& file,
                                           const WatchRunHooks& hooks) {
  auto read = file.Read();
  if (auto* error = std::get_if<WatchListError>(&read)) return *error;
  std::vector<std::string> titles;
  for (const WatchEntry& entry : std::get<WatchList>(read).entries) {
    titles.push_back(entry.title);
  }

  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (i > 0 && hooks.pause) hooks.pause();
    if (hooks.progress) hooks.progress(i + 1, titles.size(), titles[i]);
    WatchRunItem item;
    item.result = hooks.check(titles[i]);
    const std::optional<WatchListError> error =
        file.Update([&item](WatchList& list) {
          if (const WatchEntry* stored = list.Find(item.result.title);
              stored != nullptr && stored->outcome.has_value()) {
            item.previousStatus = stored->status;
            item.previousEpisode = stored->episode;
          }
          item.change =
              RecordResult(list, item.result, QDateTime::currentDateTimeUtc());
          return item.result.kind != CheckOutcomeKind::kFailed;
        });
    if (error) return error;
    if (hooks.done) hooks.done(item);
  }
  return std::nullopt;
}

}  // namespace tvcheck
