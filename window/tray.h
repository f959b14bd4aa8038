// The program in the desktop's tray (`tvcheck tray`): an icon with the
// number of episodes that wait, a tooltip naming the series, a menu (追剧列表,
// 全部检测, 检测…, 开机时启动, 退出), a click that opens the watch list
// window, checks of the list on a schedule with a notification for each
// entry with news, and the main window when asked for. It lives until 退出.
#ifndef TVCHECK_WINDOW_TRAY_H_
#define TVCHECK_WINDOW_TRAY_H_

#include <QFileSystemWatcher>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

#include "check/source_check.h"
#include "window/tray_checks.h"
#include "window/tray_notifications.h"

class QAction;

namespace tvcheck {

class MainWindow;

struct TraySchedule {
  std::chrono::milliseconds firstDelay;
  std::chrono::milliseconds interval;
};

class Tray : public QObject {
  Q_OBJECT

 public:
  // program: the command-line program, which the autostart entry runs.
  Tray(SourcePlan plan, TraySchedule schedule, QString program);
  ~Tray() override;

  // Shows the icon and schedules the checks.
  void Show();
  void ShowMainWindow();
  void OpenWatchList();
  // 退出: the icon goes at once, the program once no check runs.
  void Quit();

 private:
  void CreateMenu();
  // Lists the file again when it changed since the last look.
  void FollowFile();
  // The icon, its tooltip and the autostart mark, from the file as it is.
  void Refresh();
  void SetAutostart(bool on);
  void OnChecked(const std::optional<WatchListError>& error);
  bool Busy() const;

  QString program_;
  std::unique_ptr<MainWindow> main_;
  QSystemTrayIcon icon_;
  QMenu menu_;
  QAction* autostart_ = nullptr;
  TrayChecks checks_;
  TrayNotifications notifications_;
  QFileSystemWatcher watcher_;
  QTimer poll_;
  QTimer quitWhenIdle_;
  // What the file looked like at the last look, and what the icon shows.
  QString fileStamp_;
  long long shownTotal_ = -1;
  QString shownTooltip_;
};

}  // namespace tvcheck

#endif  // TVCHECK_WINDOW_TRAY_H_
