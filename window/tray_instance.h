// One tray in a desktop session: the running tray owns a well-known name on
// the session bus, and a second `tvcheck tray`, or `tvcheck` without
// arguments, asks it to show its main window instead of starting again.
#ifndef TVCHECK_WINDOW_TRAY_INSTANCE_H_
#define TVCHECK_WINDOW_TRAY_INSTANCE_H_

#include <QObject>

namespace tvcheck {

// The name, the object and its interface.
inline constexpr char kTrayBusName[] = "example.c_seed_1c4077a6.tvcheck";
inline constexpr char kTrayBusPath[] = "/example/c_seed_1c4077a6/tvcheck";
inline constexpr char kTrayBusInterface[] =
    "example.c_seed_1c4077a6.tvcheck.Tray";

class TrayInstance : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "example.c_seed_1c4077a6.tvcheck.Tray")

 public:
  using QObject::QObject;

  // Takes the name for this process; false when another process holds it.
  // Without a session bus there is no other tray to find: true.
  bool Claim();

 public slots:
  // Called over the bus.
  void ShowMainWindow();

 signals:
  void ShowRequested();
};

// Asks the tray that holds the name to show its main window; true when one
// did.
bool AskRunningTrayToShow();

}  // namespace tvcheck

#endif  // TVCHECK_WINDOW_TRAY_INSTANCE_H_
