// The file that keeps the services' secrets where no secret store answers.
#include "frontend/credentials_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <map>

#include "frontend/whole_file.h"
#include "frontend/xdg_paths.h"

namespace tvcheck {
namespace {

using Lines = std::map<std::string, std::string>;

// Builds the one Chinese message every failure here returns, naming the path and the cause; the
// write path also passes the folder's path when the chmod fails.
QString Failed(const QString& path, FileError error) {
  return QStringLiteral("无法使用密钥文件 %1：%2")
      .arg(path, FileErrorCause(error));
}

// The file's lines by service; nothing when it cannot be read.
std::variant<Lines, QString> ReadLines(const QString& path) {
  // A file that does not exist reads as no bytes rather than as an error, so it yields an empty
  // map, the same as a file with no lines.
  const auto read = ReadWholeFile(path);
  if (const FileError* error = std::get_if<FileError>(&read)) {
    return Failed(path, *error);
  }
  Lines lines;
  const std::optional<QByteArray>& bytes = std::get<0>(read);
  if (!bytes) return lines;
  for (const QByteArray& line : bytes->split('\n')) {
    const qsizetype equals = line.indexOf('=');
    // Only the first '=' splits, so "a=b=c" keeps "b=c" as the secret; a line with no '=' or with
    // '=' first ("=x", equals 0) is skipped, and a repeated name keeps its last line.
    if (line.startsWith('#') || equals <= 0) continue;
    lines[line.left(equals).trimmed().toStdString()] =
        line.mid(equals + 1).trimmed().toStdString();
  }
  return lines;
}

}  // namespace

QString CredentialsPath() {
  return XdgConfigHome() + QStringLiteral("/tvcheck/credentials");
}

std::variant<std::optional<std::string>, QString> ReadCredential(
    const std::string& service) {
  auto lines = ReadLines(CredentialsPath());
  if (QString* error = std::get_if<QString>(&lines)) return *error;
  const Lines& found = std::get<Lines>(lines);
  const auto line = found.find(service);
  // A line with an empty value counts as no secret, the same as no line.
  if (line == found.end() || line->second.empty()) {
    return std::optional<std::string>();
  }
  return std::optional<std::string>(line->second);
}

std::optional<QString> WriteCredential(const std::string& service,
                                       const std::optional<std::string>& secret,
                                       bool* removed) {
  const QString path = CredentialsPath();
  // The file is read before it is written so that the other services' lines survive; a read error
  // stops the write rather than overwrite a file that could not be read.
  auto read = ReadLines(path);
  if (QString* error = std::get_if<QString>(&read)) return *error;
  Lines lines = std::get<Lines>(read);
  // The old line is erased first, so removed says whether there was one even when a new secret
  // replaces it.
  const bool had = lines.erase(service) > 0;
  if (removed != nullptr) *removed = had;
  // Removing a line that is not there changes nothing on disk, not even the folder.
  if (!secret && !had) return std::nullopt;
  if (secret) lines[service] = *secret;
  // With the last line gone the file is deleted; a file that is already absent (ENOENT) is not a
  // failure.
  if (lines.empty()) {
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
      return Failed(path, errno);
    }
    return std::nullopt;
  }
  const QString folder = QFileInfo(path).path();
  if (const FileError error = MakeFolders(folder)) return Failed(path, error);
  // The mode is set on every write, so a folder that already existed with a wider mode is narrowed
  // to 0700.
  if (::chmod(QFile::encodeName(folder).constData(), 0700) != 0) {
    return Failed(folder, errno);
  }
  QByteArray bytes = "# tvcheck: keys of the services, for this user alone\n";
  // The map is ordered, so the file is rewritten sorted by service name, and comment or malformed
  // lines a user added are not kept.
  for (const auto& [name, value] : lines) {
    bytes += QByteArray::fromStdString(name + "=" + value + "\n");
  }
  if (const FileError error = ReplacePrivateFile(path, bytes)) {
    return Failed(path, error);
  }
  return std::nullopt;
}

}  // namespace tvcheck
