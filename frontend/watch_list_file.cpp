// The watch list file.
#include "frontend/watch_list_file.h"

#include <QFileInfo>
#include <QLockFile>
#include <cerrno>
#include <utility>

#include "frontend/watch_list_format.h"
#include "frontend/whole_file.h"
#include "frontend/xdg_paths.h"

namespace tvcheck {
namespace {

// The file's bytes and the list in them; a missing file is empty.
struct ReadResult {
  bool exists = false;
  QByteArray bytes;
  WatchList list;
};

// known: the bytes and list of an earlier read of the same file, whose parse
// is reused while the bytes are the same (a run reads the list at its start
// and again when it saves).
std::variant<ReadResult, WatchListError> ReadFile(
    const QString& path, const std::pair<QByteArray, WatchList>* known) {
  ReadResult read;
  auto bytes = ReadWholeFile(path);
  if (const FileError* error = std::get_if<FileError>(&bytes)) {
    return UnreadableList(path, FileErrorCause(*error));
  }
  if (auto& found = std::get<std::optional<QByteArray>>(bytes)) {
    read.exists = true;
    read.bytes = std::move(*found);
  }
  if (known != nullptr && read.exists && known->first == read.bytes) {
    read.list = known->second;
    return read;
  }
  auto parsed = ParseWatchList(read.bytes, path);
  if (auto* error = std::get_if<WatchListError>(&parsed)) {
    return std::move(*error);
  }
  read.list = std::move(std::get<WatchList>(parsed));
  return read;
}

// Takes the lock beside path, or says why it could not. A lock left by a
// process that has died is taken over at once (QLockFile sees that its PID is
// gone); QLockFile's default stale time of 30 s stays, far beyond the moments
// a reader or writer holds it.
std::optional<WatchListError> Lock(QLockFile& lock, const QString& path,
                                   std::chrono::milliseconds wait) {
  // QLockFile keeps only its own error kind; the errno of the create that
  // failed is still there when it returns at once with PermissionError or
  // UnknownError.
  errno = 0;
  if (lock.tryLock(wait)) return std::nullopt;
  const int cause = errno;
  QString why;
  switch (lock.error()) {
    case QLockFile::LockFailedError:
      return WatchListError{
          QStringLiteral("另一个进程正在使用追剧列表：%1").arg(path)};
    case QLockFile::PermissionError:
      why = FileErrorCause(cause == EROFS || cause == EPERM ? cause : EACCES);
      break;
    default:
      why = cause != 0 ? FileErrorCause(cause) : QStringLiteral("未知错误");
      break;
  }
  return WatchListError{QStringLiteral("无法锁定追剧列表 %1：不能创建 %2（%3）")
                            .arg(path, lock.fileName(), why)};
}

}  // namespace

WatchListFile::WatchListFile(QString path) : path_(std::move(path)) {}

QString WatchListFile::DefaultPath() {
  return XdgDataHome() + QStringLiteral("/tvcheck/watchlist.json");
}

std::variant<WatchList, WatchListError> WatchListFile::Read() const {
  // Writers only ever replace the file whole, so a reader sees the old list
  // or the new one and needs no lock (taking one costs a sync to disk).
  auto read = ReadFile(path_, lastRead_.get());
  if (auto* error = std::get_if<WatchListError>(&read)) {
    return std::move(*error);
  }
  ReadResult& result = std::get<ReadResult>(read);
  if (result.exists) {
    lastRead_ = std::make_shared<std::pair<QByteArray, WatchList>>(result.bytes,
                                                                   result.list);
  }
  return std::move(result.list);
}

std::optional<WatchListError> WatchListFile::Update(
    const std::function<bool(WatchList&)>& change) const {
  const QString folder = QFileInfo(path_).absolutePath();
  if (const FileError error = MakeFolders(folder)) {
    return WatchListError{QStringLiteral("无法创建追剧列表所在的文件夹 %1：%2")
                              .arg(folder, FileErrorCause(error))};
  }
  QLockFile lock(path_ + QStringLiteral(".lock"));
  if (auto error = Lock(lock, path_, lockWait_)) return error;

  auto read = ReadFile(path_, lastRead_.get());
  if (auto* error = std::get_if<WatchListError>(&read)) return *error;
  ReadResult& current = std::get<ReadResult>(read);
  if (!change(current.list)) return std::nullopt;
  const QByteArray bytes = SerializeWatchList(current.list);
  if (current.exists && bytes == current.bytes) return std::nullopt;

  if (const FileError error = ReplaceWholeFile(path_, bytes)) {
    return WatchListError{QStringLiteral("无法写入追剧列表 %1：%2")
                              .arg(path_, FileErrorCause(error))};
  }
  return std::nullopt;
}

}  // namespace tvcheck
