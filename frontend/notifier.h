// Desktop notifications through the freedesktop Notifications service on
// the session bus.
#ifndef TVCHECK_FRONTEND_NOTIFIER_H_
#define TVCHECK_FRONTEND_NOTIFIER_H_

#include <QString>
#include <optional>

namespace tvcheck {

// The text with "&", "<" and ">" written as entities: notification servers
// read a body as markup, and page texts and Bangumi names may hold those.
QString MarkupEscaped(const QString& text);

// Shows one notification from app "tvcheck" with icon "tvcheck"; body is
// plain text (escaped here). Returns why it could not be shown (no session
// bus, no notification service, the service refused), or nothing when it
// was.
std::optional<QString> Notify(const QString& summary, const QString& body);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_NOTIFIER_H_
