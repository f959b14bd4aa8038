// Starting the tray when the user logs in, the XDG autostart way: a desktop
// entry in $XDG_CONFIG_HOME/autostart/ whose Exec runs `tvcheck tray`. The
// file's presence is the setting.
#ifndef TVCHECK_FRONTEND_AUTOSTART_H_
#define TVCHECK_FRONTEND_AUTOSTART_H_

#include <QByteArray>
#include <QString>
#include <optional>

namespace tvcheck {

// $XDG_CONFIG_HOME/autostart/tvcheck.desktop.
QString AutostartPath();

// Whether the entry is there.
bool AutostartEnabled();

// The entry, whose Exec runs the command-line program at program with the
// argument "tray", quoted as the desktop entry rules want.
QByteArray AutostartEntry(const QString& program);

// Writes the entry (AutostartEntry), or removes it. Returns why that could
// not be done, in Chinese and naming the file; nothing when it was.
std::optional<QString> EnableAutostart(const QString& program);
std::optional<QString> DisableAutostart();

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_AUTOSTART_H_
