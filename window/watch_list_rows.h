// The rows of the list window's table: one for each entry, with what it
// shows in each column, sorted by what the column means.
#ifndef TVCHECK_WINDOW_WATCH_LIST_ROWS_H_
#define TVCHECK_WINDOW_WATCH_LIST_ROWS_H_

#include <QString>
#include <QStringList>
#include <string>

#include "frontend/watch_list.h"

class QTreeWidgetItem;

namespace tvcheck {

enum WatchListColumn {
  kTitleColumn,
  kResultColumn,
  kNextColumn,
  kCheckedColumn,
  kChangeColumn,
  kSeenColumn,
};

// 剧名, 结果, 下一集, 上次检测, 变化, 看到.
QStringList WatchListHeaders();

// A row for the entry; change is what the last check here changed. It
// sorts by the next episode's date in 下一集 and by what waits in 看到 (rows
// without one last either way round), by its text elsewhere.
QTreeWidgetItem* EntryRow(const WatchEntry& entry, const QString& change);

// The title of the entry a row shows, exactly as the file holds it.
std::string RowTitle(const QTreeWidgetItem& row);

}  // namespace tvcheck

#endif  // TVCHECK_WINDOW_WATCH_LIST_ROWS_H_
