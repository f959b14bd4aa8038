// Desktop notifications through the freedesktop Notifications service on
// the session bus.
#ifndef TVCHECK_FRONTEND_NOTIFIER_H_
#define TVCHECK_FRONTEND_NOTIFIER_H_

#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <optional>

namespace tvcheck {

// The text with "&", "<" and ">" written as entities: notification servers
// read a body as markup, and page texts and Bangumi names may hold those.
QString MarkupEscaped(const QString& text);

// The call that shows one notification from app "tvcheck" with icon
// "tvcheck"; body is plain text (escaped here). actions: the action keys
// and their labels, one after the other; the service answers with the
// notification's id.
QDBusMessage NotificationCall(const QString& summary, const QString& body,
                              const QStringList& actions = {});
// The call that withdraws the notification with that id.
QDBusMessage CloseNotificationCall(uint id);

// The notification service's name, path and interface.
QString NotificationService();
QString NotificationPath();

// Shows one notification (NotificationCall) and waits for the answer.
// Returns why it could not be shown (no session bus, no notification
// service, the service refused), or nothing when it was.
std::optional<QString> Notify(const QString& summary, const QString& body);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_NOTIFIER_H_
