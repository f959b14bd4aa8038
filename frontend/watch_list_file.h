// The watch list file: where it lives, reading it, and changing it safely.
// The file is only ever replaced whole (write a temporary, rename it over),
// under a lock file beside it, so that two processes never lose each other's
// changes and a crash never leaves half a list.
#ifndef TVCHECK_FRONTEND_WATCH_LIST_FILE_H_
#define TVCHECK_FRONTEND_WATCH_LIST_FILE_H_

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "frontend/watch_list.h"

namespace tvcheck {

class WatchListFile {
 public:
  explicit WatchListFile(QString path = DefaultPath());

  // $XDG_DATA_HOME/tvcheck/watchlist.json; ~/.local/share/... when the
  // variable is unset, empty or not an absolute path (xdg_paths.h).
  static QString DefaultPath();
  const QString& Path() const { return path_; }

  // The list as it is now; a missing file (or folder) is an empty list. No
  // lock is needed to read: writers replace the file whole. Errors give
  // their cause in Chinese ("是一个目录", "没有权限", ...).
  std::variant<WatchList, WatchListError> Read() const;
  // Under the lock: reads the list as it is now, lets change edit it and,
  // when change returns true and the bytes differ from the file's, replaces
  // the file (creating its folder). On an error nothing is written and
  // change may not have been called. Hold no network check in change: the
  // lock is meant to be held for moments.
  std::optional<WatchListError> Update(
      const std::function<bool(WatchList&)>& change) const;

  // How long to wait for the lock before giving up (10 s unless set).
  void SetLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }

 private:
  QString path_;
  std::chrono::milliseconds lockWait_{10000};
  // The bytes and list of the last Read, whose parse Update reuses while the
  // file still holds the same bytes. One object is for one thread at a time.
  mutable std::shared_ptr<const std::pair<QByteArray, WatchList>> lastRead_;
};

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_WATCH_LIST_FILE_H_
