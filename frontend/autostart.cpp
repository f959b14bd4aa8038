// Starting the tray when the user logs in.
#include "frontend/autostart.h"

#include <unistd.h>

#include <QFileInfo>
#include <cerrno>

#include "frontend/whole_file.h"
#include "frontend/xdg_paths.h"

namespace tvcheck {
namespace {

// One argument of an Exec line: quoted when it holds a reserved character,
// with the characters a quote must escape escaped; "%" doubled, since field
// codes start with it.
QString ExecArgument(const QString& argument) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  bool quote = argument.isEmpty();
  for (const QChar c : argument) quote |= reserved.contains(c);
  QString escaped;
  for (const QChar c : argument) {
    if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\')) {
      escaped += u'\\';
    }
    escaped += c;
    if (c == u'%') escaped += u'%';
  }
  return quote ? u'"' + escaped + u'"' : escaped;
}

// A value of a desktop entry's key: a backslash, and the control characters
// a line cannot hold, written as escapes.
QString EntryValue(const QString& value) {
  QString escaped;
  for (const QChar c : value) {
    if (c == u'\\') {
      escaped += QStringLiteral("\\\\");
    } else if (c == u'\n') {
      escaped += QStringLiteral("\\n");
    } else if (c == u'\t') {
      escaped += QStringLiteral("\\t");
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace

QString AutostartPath() {
  return XdgConfigHome() + QStringLiteral("/autostart/tvcheck.desktop");
}

bool AutostartEnabled() { return QFileInfo::exists(AutostartPath()); }

QByteArray AutostartEntry(const QString& program) {
  const QString exec = ExecArgument(program) + QStringLiteral(" tray");
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=电视/动漫检测更新\n"
             "Comment=Show in the tray what waits on the watch list, and "
             "check it now and then\n"
             "Comment[zh_CN]=在系统托盘中显示追剧列表里未看的集，并定时检测\n"
             "Exec=%1\n"
             "Icon=tvcheck\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n")
      .arg(EntryValue(exec))
      .toUtf8();
}

std::optional<QString> EnableAutostart(const QString& program) {
  const QString path = AutostartPath();
  const QString folder = QFileInfo(path).absolutePath();
  FileError error = MakeFolders(folder);
  if (error == 0) error = ReplaceWholeFile(path, AutostartEntry(program));
  if (error == 0) return std::nullopt;
  return QStringLiteral("无法写入 %1：%2").arg(path, FileErrorCause(error));
}

std::optional<QString> DisableAutostart() {
  const QString path = AutostartPath();
  if (unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT) {
    return std::nullopt;
  }
  return QStringLiteral("无法删除 %1：%2").arg(path, FileErrorCause(errno));
}

}  // namespace tvcheck
