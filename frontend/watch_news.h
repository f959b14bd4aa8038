// What a desktop notification says of an entry's news, wherever the run was
// made (`watch run --notify`, the tray): the title as its summary; the
// result with the episodes that wait, what changed, and Bangumi as the
// source when it was, as its body.
#ifndef TVCHECK_FRONTEND_WATCH_NEWS_H_
#define TVCHECK_FRONTEND_WATCH_NEWS_H_

#include <QString>

#include "frontend/watch_run.h"

namespace tvcheck {

QString NewsSummary(const WatchRunItem& item);
// Plain text; the notifier escapes it.
QString NewsBody(const WatchRunItem& item);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_WATCH_NEWS_H_
