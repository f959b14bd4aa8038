// A file read whole and replaced whole on POSIX calls, so that a failure keeps
// the errno that caused it (Qt's file classes keep only an English text), and
// that errno said in Chinese for messages about the user's files.
#include "frontend/whole_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace tvcheck {
namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  // Closes now, for the error close reports (a delayed write may fail here).
  FileError Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

FileError WriteAll(int fd, const char* data, qsizetype size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= written;
  }
  return 0;
}

bool IsFolder(const QByteArray& path) {
  struct stat status;
  return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The file a path names, through any symbolic link; the path itself when it
// is no link or the link leads nowhere.
QByteArray FollowLink(const QByteArray& path) {
  struct stat status;
  if (::lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode)) {
    return path;
  }
  char* resolved = ::realpath(path.constData(), nullptr);
  if (resolved == nullptr) return path;
  QByteArray target(resolved);
  ::free(resolved);
  return target;
}

// Opens a new file beside target that no one else has, with mode (less the
// umask).
int CreateBeside(const QByteArray& target, mode_t mode, QByteArray& name) {
  constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + '.';
    for (int i = 0; i < 6; ++i) {
      name += kLetters[QRandomGenerator::global()->bounded(
          static_cast<int>(sizeof kLetters - 1))];
    }
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno is EEXIST
}

}  // namespace

std::variant<std::optional<QByteArray>, FileError> ReadWholeFile(
    const QString& path) {
  Descriptor file(
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    return errno;
  }
  QByteArray bytes;
  struct stat status;
  if (::fstat(file.Get(), &status) == 0 && status.st_size > 0) {
    bytes.reserve(static_cast<qsizetype>(status.st_size));
  }
  char buffer[65536];
  for (;;) {
    // A folder opens, and fails here with EISDIR.
    const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<qsizetype>(got));
  }
  return bytes;
}

FileError MakeFolders(const QString& folder) {
  const QByteArray path =
      QFile::encodeName(QDir::cleanPath(QDir(folder).absolutePath()));
  if (IsFolder(path)) return 0;
  // Each part from the root down; one that exists must be a folder.
  for (qsizetype end = path.indexOf('/', 1);;
       end = path.indexOf('/', end + 1)) {
    const QByteArray part = end < 0 ? path : path.left(end);
    if (::mkdir(part.constData(), 0777) != 0) {
      const FileError error = errno;
      struct stat status;
      if (::stat(part.constData(), &status) != 0) return error;
      if (!S_ISDIR(status.st_mode)) return ENOTDIR;
    }
    if (end < 0) return 0;
  }
}

namespace {

// ReplaceWholeFile, the new file made with mode (less the umask) and then
// given the old file's permissions, or privateMode whatever they were.
FileError Replace(const QString& path, const QByteArray& bytes, mode_t mode,
                  std::optional<mode_t> privateMode) {
  const QByteArray target = FollowLink(QFile::encodeName(path));
  struct stat old;
  const bool replacing = ::stat(target.constData(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) return EISDIR;

  QByteArray temporary;
  Descriptor file(CreateBeside(target, mode, temporary));
  if (file.Get() < 0) return errno;
  FileError error = 0;
  if (privateMode) {
    if (::fchmod(file.Get(), *privateMode) != 0) error = errno;
  } else if (replacing && ::fchmod(file.Get(), old.st_mode & 07777) != 0) {
    error = errno;
  }
  if (error == 0) error = WriteAll(file.Get(), bytes.constData(), bytes.size());
  // Synced before the rename, so that a crash leaves the old list or the
  // whole new one.
  if (error == 0 && ::fsync(file.Get()) != 0) error = errno;
  const FileError closed = file.Close();
  if (error == 0) error = closed;
  if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0) {
    error = errno;
  }
  if (error != 0) ::unlink(temporary.constData());
  return error;
}

}  // namespace

FileError ReplaceWholeFile(const QString& path, const QByteArray& bytes) {
  return Replace(path, bytes, 0666, std::nullopt);
}

FileError ReplacePrivateFile(const QString& path, const QByteArray& bytes) {
  return Replace(path, bytes, 0600, 0600);
}

QString FileErrorCause(FileError error) {
  switch (error) {
    case EISDIR:
      return QStringLiteral("是一个目录");
    case EACCES:
    case EPERM:
      return QStringLiteral("没有权限");
    case ENOSPC:
      return QStringLiteral("磁盘已满");
    case EDQUOT:
      return QStringLiteral("超出磁盘配额");
    case ENOENT:
      return QStringLiteral("文件不存在");
    case EROFS:
      return QStringLiteral("只读文件系统");
    case ENOTDIR:
      return QStringLiteral("路径中有一项不是目录");
    case ENAMETOOLONG:
      return QStringLiteral("文件名太长");
    case ELOOP:
      return QStringLiteral("符号链接层数过多");
    case EMFILE:
    case ENFILE:
      return QStringLiteral("打开的文件太多");
    case EIO:
      return QStringLiteral("输入/输出错误");
    case EFBIG:
      return QStringLiteral("文件太大");
    case ENOMEM:
      return QStringLiteral("内存不足");
    case EBUSY:
    case ETXTBSY:
      return QStringLiteral("文件正被占用");
    case EEXIST:
      return QStringLiteral("文件已存在");
    default:
      return QStringLiteral("系统错误 %1（%2）")
          .arg(error)
          .arg(QString::fromLocal8Bit(std::strerror(error)));
  }
}

}  // namespace tvcheck
