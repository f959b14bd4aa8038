// The tray's desktop notifications.
#include "window/tray_notifications.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <cstdio>

#include "frontend/notifier.h"

namespace tvcheck {
namespace {

// The action's key; "default" is what a service sends for a click on the
// notification itself.
constexpr char kViewAction[] = "view";
constexpr char kDefaultAction[] = "default";

}  // namespace

// These signals cover every notification of the service, not only this program's. Both slots
// therefore look at the id: OnActionInvoked needs it in shown_, and OnClosed only erases it.
TrayNotifications::TrayNotifications(QObject* parent) : QObject(parent) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.connect(NotificationService(), NotificationPath(), NotificationService(),
              QStringLiteral("ActionInvoked"), this,
              SLOT(OnActionInvoked(uint, QString)));
  bus.connect(NotificationService(), NotificationPath(), NotificationService(),
              QStringLiteral("NotificationClosed"), this,
              SLOT(OnClosed(uint, uint)));
}

void TrayNotifications::Show(const QString& summary, const QString& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QStringList actions = {QString::fromLatin1(kViewAction),
                               QStringLiteral("查看")};
  // The call does not wait. An id enters shown_ only when the reply arrives, so an action on a
  // notification before then is ignored. The watcher is parented to this and deleted after its
  // reply.
  auto* watcher = new QDBusPendingCallWatcher(
      bus.asyncCall(NotificationCall(summary, body, actions)), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this](QDBusPendingCallWatcher* call) {
            const QDBusPendingReply<uint> reply = *call;
            call->deleteLater();
            if (!reply.isError()) {
              shown_.insert(reply.value());
              return;
            }
            // Only the first failure is printed for this object's lifetime, so a missing
            // notification service does not print once for every entry with news.
            if (warned_) return;
            warned_ = true;
            const QString why = reply.error().name() + QStringLiteral(": ") +
                                reply.error().message();
            std::fprintf(stderr, "tvcheck: 警告：无法显示桌面通知（%s）\n",
                         why.toUtf8().constData());
          });
}

void TrayNotifications::WithdrawAll() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The close calls are sent without waiting for replies. shown_ is cleared at once, so the
  // NotificationClosed signals that follow find nothing to erase.
  for (const uint id : shown_) bus.asyncCall(CloseNotificationCall(id));
  shown_.clear();
}

void TrayNotifications::OnActionInvoked(uint id, const QString& action) {
  // An id not in shown_ belongs to another program's notification or to one already withdrawn or
  // closed.
  if (shown_.count(id) == 0) return;
  if (action == QLatin1String(kViewAction) ||
      action == QLatin1String(kDefaultAction)) {
    emit ViewRequested();
  }
}

// The reason does not matter: any closed notification leaves shown_, and an unknown id changes
// nothing.
void TrayNotifications::OnClosed(uint id, uint /*reason*/) { shown_.erase(id); }

}  // namespace tvcheck
