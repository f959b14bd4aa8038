// The tray's desktop notifications: each with the action 查看, which asks
// for the watch list window; those still shown are withdrawn together once
// the user has looked at the list.
#ifndef TVCHECK_WINDOW_TRAY_NOTIFICATIONS_H_
#define TVCHECK_WINDOW_TRAY_NOTIFICATIONS_H_

#include <QObject>
#include <QString>
#include <set>

namespace tvcheck {

class TrayNotifications : public QObject {
  Q_OBJECT

 public:
  explicit TrayNotifications(QObject* parent = nullptr);

  // Shows a notification (notifier.h) with the action 查看, without waiting
  // for the service. The first that cannot be shown is warned about on
  // stderr.
  void Show(const QString& summary, const QString& body);
  // Withdraws every notification shown here that is still up.
  void WithdrawAll();

 signals:
  // The user chose 查看 (or clicked the notification).
  void ViewRequested();

 private slots:
  void OnActionInvoked(uint id, const QString& action);
  void OnClosed(uint id, uint reason);

 private:
  std::set<uint> shown_;
  bool warned_ = false;
};

}  // namespace tvcheck

#endif  // TVCHECK_WINDOW_TRAY_NOTIFICATIONS_H_
