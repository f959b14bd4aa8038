// One tray in a desktop session.
#include "window/tray_instance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace tvcheck {
namespace {

// A tray that does not answer within this is taken as gone.
constexpr int kReplyTimeoutMs = 5000;

}  // namespace

bool TrayInstance::Claim() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return true;
  bus.registerObject(QString::fromLatin1(kTrayBusPath), this,
                     QDBusConnection::ExportAllSlots);
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
      bus.interface()->registerService(
          QString::fromLatin1(kTrayBusName),
          QDBusConnectionInterface::DontQueueService,
          QDBusConnectionInterface::DontAllowReplacement);
  return reply.isValid() &&
         reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

void TrayInstance::ShowMainWindow() { emit ShowRequested(); }

bool AskRunningTrayToShow() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kTrayBusName), QString::fromLatin1(kTrayBusPath),
      QString::fromLatin1(kTrayBusInterface), QStringLiteral("ShowMainWindow"));
  // A tray is never started for the asking.
  call.setAutoStartService(false);
  const QDBusMessage reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace tvcheck
