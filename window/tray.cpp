// The program in the desktop's tray.
#include "window/tray.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <utility>
#include <variant>

#include "frontend/autostart.h"
#include "frontend/unseen_summary.h"
#include "frontend/watch_list_file.h"
#include "frontend/watch_news.h"
#include "window/main_window.h"
#include "window/message_box.h"
#include "window/tray_icon_image.h"
#include "window/watch_list_window.h"

namespace tvcheck {
namespace {

// How often the file is looked at besides the folder's change signals,
// which a file system may not give: a change from the command line shows
// within this.
constexpr int kPollMs = 10 * 1000;

// What changes when the list is written: its time, size and node.
QString FileStamp(const QString& path) {
  // An empty stamp stands for a missing file. A file that appears or disappears therefore also
  // differs from fileStamp_ and triggers Refresh.
  const QFileInfo info(path);
  if (!info.exists()) return QString();
  return QStringLiteral("%1 %2 %3")
      .arg(info.lastModified().toMSecsSinceEpoch())
      .arg(info.size())
      .arg(info.metadataChangeTime().toMSecsSinceEpoch());
}

}  // namespace

// main_ is declared before checks_, so main_ gets its copy of plan before checks_ moves plan away.
Tray::Tray(SourcePlan plan, TraySchedule schedule, QString program)
    : program_(std::move(program)),
      main_(std::make_unique<MainWindow>(plan)),
      checks_(std::move(plan), schedule.firstDelay, schedule.interval) {
  // shownTotal_ starts at -1, so the first Refresh sets the icon again for any total, 0 included.
  icon_.setIcon(TrayIconImage(0));
  CreateMenu();
  icon_.setContextMenu(&menu_);
  connect(&icon_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            // Only a click or a double click opens the list. A right click is left to the context
            // menu.
            if (reason == QSystemTrayIcon::Trigger ||
                reason == QSystemTrayIcon::DoubleClick) {
              OpenWatchList();
            }
          });
  // Once the user has looked at the list, the news told is old.
  connect(main_.get(), &MainWindow::WatchListOpened, &notifications_,
          &TrayNotifications::WithdrawAll);
  connect(&notifications_, &TrayNotifications::ViewRequested, this,
          &Tray::OpenWatchList);
  // TrayChecks queues these callbacks onto its own thread, which is the tray's thread, so they may
  // use the icon and the notifications directly.
  checks_.onNews = [this](const WatchRunItem& item) {
    notifications_.Show(NewsSummary(item), NewsBody(item));
  };
  checks_.onFinished = [this](const std::optional<WatchListError>& error) {
    OnChecked(error);
  };
  // Folder signals, file signals and the poll all lead to FollowFile. FollowFile compares stamps,
  // so a repeated signal costs only a look at the file.
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
          &Tray::FollowFile);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &Tray::FollowFile);
  connect(&poll_, &QTimer::timeout, this, &Tray::FollowFile);
  // Quit starts this repeating timer. It checks every 100 ms and quits only once nothing is
  // running.
  connect(&quitWhenIdle_, &QTimer::timeout, this, [this] {
    if (!Busy()) QApplication::quit();
  });
}

Tray::~Tray() = default;

void Tray::CreateMenu() {
  menu_.addAction(QStringLiteral("追剧列表"), this, &Tray::OpenWatchList);
  // CheckNow does nothing while a run is under way or after Stop.
  menu_.addAction(QStringLiteral("全部检测"), &checks_, &TrayChecks::CheckNow);
  menu_.addAction(QStringLiteral("检测…"), this, &Tray::ShowMainWindow);
  autostart_ = menu_.addAction(QStringLiteral("开机时启动"));
  autostart_->setCheckable(true);
  // The mark is read from the real autostart state, not kept here. It is read again on every
  // FollowFile and Refresh, so a change made from the command line shows too.
  autostart_->setChecked(AutostartEnabled());
  connect(autostart_, &QAction::triggered, this, &Tray::SetAutostart);
  menu_.addAction(QStringLiteral("退出"), this, &Tray::Quit);
}

void Tray::Show() {
  // Refresh comes before show, so the icon first appears with its count and tooltip. Polling and
  // checks start only afterwards.
  Refresh();
  icon_.show();
  poll_.start(kPollMs);
  checks_.Start();
}

void Tray::ShowMainWindow() {
  main_->show();
  main_->raise();
  main_->activateWindow();
}

void Tray::OpenWatchList() { main_->OpenWatchList(); }

void Tray::Quit() {
  icon_.hide();
  // Stopping the checks prevents any new run; a run already under way keeps Busy true until it
  // ends.
  checks_.Stop();
  poll_.stop();
  // A window busy with a check closes once it is over (its closeEvent).
  main_->close();
  if (WatchListWindow* list = main_->WatchListShown()) list->close();
  if (!Busy()) {
    QApplication::quit();
    return;
  }
  quitWhenIdle_.start(100);
}

bool Tray::Busy() const {
  // Busy counts three things: the tray's own run, a check in the main window, and a run in an open
  // watch list window.
  const WatchListWindow* list = main_->WatchListShown();
  return checks_.Running() || main_->Checking() ||
         (list != nullptr && list->Running());
}

void Tray::FollowFile() {
  const QString path = WatchListFile::DefaultPath();
  const QString folder = QFileInfo(path).absolutePath();
  // The folder may come only with the first entry; the list is replaced
  // whole, so the folder's changes are the ones that tell.
  if (!watcher_.directories().contains(folder) && QFileInfo(folder).isDir()) {
    watcher_.addPath(folder);
  }
  autostart_->setChecked(AutostartEnabled());
  const QString stamp = FileStamp(path);
  // An unchanged stamp means nothing is read. The autostart mark was still refreshed above.
  if (stamp == fileStamp_) return;
  Refresh();
}

void Tray::Refresh() {
  const QString path = WatchListFile::DefaultPath();
  fileStamp_ = FileStamp(path);
  autostart_->setChecked(AutostartEnabled());
  auto read = WatchListFile().Read();
  long long total = 0;
  QString tooltip;
  // With a read error, total stays 0, so the badge goes and the tooltip gives the reason.
  if (const auto* error = std::get_if<WatchListError>(&read)) {
    tooltip = QStringLiteral("追剧列表无法读取：") + error->message;
  } else {
    const UnseenSummary summary = SummarizeUnseen(std::get<WatchList>(read));
    total = summary.total;
    tooltip = QString::fromStdString(UnseenTooltip(summary));
  }
  // Each TrayIconImage call draws one pixmap per size in kSizes, so the icon and tooltip are set
  // only when they change.
  if (total != shownTotal_) icon_.setIcon(TrayIconImage(total));
  if (tooltip != shownTooltip_) icon_.setToolTip(tooltip);
  shownTotal_ = total;
  shownTooltip_ = tooltip;
}

// Runs after each tray run. A file error is only logged. An open list window is refreshed only
// while it is visible and is not running a check of its own.
void Tray::OnChecked(const std::optional<WatchListError>& error) {
  if (error) {
    qWarning("%s", qUtf8Printable(error->message));
  }
  Refresh();
  WatchListWindow* list = main_->WatchListShown();
  if (list != nullptr && list->isVisible() && !list->Running()) {
    list->Refresh();
  }
}

void Tray::SetAutostart(bool on) {
  const std::optional<QString> failed =
      on ? EnableAutostart(program_) : DisableAutostart();
  // The checkbox has already toggled when this runs. It is set back from the real state, so after
  // a failure it shows what is actually configured, and the reason appears in a box with no owner.
  autostart_->setChecked(AutostartEnabled());
  if (failed) ShowError(nullptr, QStringLiteral("开机时启动"), *failed);
}

}  // namespace tvcheck
