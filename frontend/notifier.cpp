// Desktop notifications through the freedesktop Notifications service on the
// session bus.
#include "frontend/notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

namespace tvcheck {
namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
// A notification service that does not answer within this is taken as
// absent, so that a run never hangs on one.
constexpr int kReplyTimeoutMs = 5000;

// Qt D-Bus registers its own argument types lazily, and its connection thread
// can reach for one before the registration is seen, printing "Trying to
// construct an instance of an invalid type" on stderr now and then.
// Registered here first, once, before any bus is touched.
void RegisterBusTypes() {
  static const bool registered = [] {
    qRegisterMetaType<QDBusObjectPath>();
    qRegisterMetaType<QDBusSignature>();
    qRegisterMetaType<QDBusVariant>();
    qRegisterMetaType<QDBusUnixFileDescriptor>();
    return true;
  }();
  (void)registered;
}

}  // namespace

QString MarkupEscaped(const QString& text) {
  QString escaped;
  escaped.reserve(text.size());
  for (const QChar c : text) {
    if (c == u'&') {
      escaped += QStringLiteral("&amp;");
    } else if (c == u'<') {
      escaped += QStringLiteral("&lt;");
    } else if (c == u'>') {
      escaped += QStringLiteral("&gt;");
    } else {
      escaped += c;
    }
  }
  return escaped;
}

QString NotificationService() { return QString::fromLatin1(kService); }
QString NotificationPath() { return QString::fromLatin1(kPath); }

QDBusMessage NotificationCall(const QString& summary, const QString& body,
                              const QStringList& actions) {
  RegisterBusTypes();
  QDBusMessage call = QDBusMessage::createMethodCall(
      NotificationService(), NotificationPath(), NotificationService(),
      QStringLiteral("Notify"));
  call << QStringLiteral("tvcheck")                  // app_name
       << uint{0}                                    // replaces_id
       << QStringLiteral("tvcheck")                  // app_icon
       << summary << MarkupEscaped(body) << actions  // actions
       << QVariantMap()                              // hints
       << int{-1};  // expire_timeout: the server's
  return call;
}

QDBusMessage CloseNotificationCall(uint id) {
  RegisterBusTypes();
  QDBusMessage call = QDBusMessage::createMethodCall(
      NotificationService(), NotificationPath(), NotificationService(),
      QStringLiteral("CloseNotification"));
  call << id;
  return call;
}

std::optional<QString> Notify(const QString& summary, const QString& body) {
  RegisterBusTypes();
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return QStringLiteral("no session bus: ") + bus.lastError().message();
  }
  const QDBusMessage reply =
      bus.call(NotificationCall(summary, body), QDBus::Block, kReplyTimeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
  }
  return std::nullopt;
}

}  // namespace tvcheck
