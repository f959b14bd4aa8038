// What a desktop offers a tray on the session bus, played by the test: a
// StatusNotifierWatcher with a host registered, and a notification service
// that records what it is asked and can invoke an action; and the reading of
// a StatusNotifierItem and its com.canonical.dbusmenu menu, without blocking
// this process (the program may call it back meanwhile).
#ifndef TVCHECK_TESTS_WINDOW_TRAY_BUS_H_
#define TVCHECK_TESTS_WINDOW_TRAY_BUS_H_

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace tvcheck::testing {

// Spins this process's event loop until done() or the time is up.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return true;
}

// A call whose answer is awaited while this process goes on serving.
inline QDBusMessage CallServing(const QDBusMessage& call) {
  QDBusPendingCallWatcher watcher(
      QDBusConnection::sessionBus().asyncCall(call, 20000));
  WaitUntil([&] { return watcher.isFinished(); }, std::chrono::seconds(25));
  return watcher.reply();
}

class StatusNotifierWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
  Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)

 public:
  bool HostRegistered() const { return !hosts.isEmpty(); }
  int ProtocolVersion() const { return 0; }
  QStringList Items() const { return items; }

  QStringList items;
  QStringList hosts;

 public slots:
  void RegisterStatusNotifierItem(const QString& service) { items << service; }
  void RegisterStatusNotifierHost(const QString& service) { hosts << service; }
};

struct Notification {
  uint id;
  QString app, icon, summary, body;
  QStringList actions;
};

class NotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  std::vector<Notification> received;
  std::vector<uint> closed;

 public slots:
  uint Notify(const QString& app, uint /*replaces*/, const QString& icon,
              const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& /*hints*/,
              int /*timeout*/) {
    const uint id = static_cast<uint>(received.size()) + 1;
    received.push_back({id, app, icon, summary, body, actions});
    return id;
  }
  void CloseNotification(uint id) { closed.push_back(id); }
  QStringList GetCapabilities() {
    return {QStringLiteral("body"), QStringLiteral("actions")};
  }

 signals:
  // What the desktop sends when the user chooses an action.
  void ActionInvoked(uint id, const QString& action);
};

// An object under a name on the session bus for as long as this lives.
template <typename Service>
class OnBus {
 public:
  OnBus(const char* name, const char* path) : name_(name), path_(path) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    registered_ =
        bus.registerObject(path_, &service,
                           QDBusConnection::ExportAllSlots |
                               QDBusConnection::ExportAllSignals |
                               QDBusConnection::ExportAllProperties) &&
        bus.registerService(name_);
  }
  ~OnBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(name_);
    bus.unregisterObject(path_);
  }
  OnBus(const OnBus&) = delete;
  OnBus& operator=(const OnBus&) = delete;

  bool Registered() const { return registered_; }
  Service service;

 private:
  QString name_, path_;
  bool registered_ = false;
};

// The item's property, read over the bus.
inline QVariant ItemProperty(const QString& item, const QString& name) {
  QDBusMessage get = QDBusMessage::createMethodCall(
      item, QStringLiteral("/StatusNotifierItem"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << QStringLiteral("org.kde.StatusNotifierItem") << name;
  const QDBusMessage reply = CallServing(get);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().empty()) {
    return {};
  }
  return reply.arguments()[0].value<QDBusVariant>().variant();
}

// ToolTip (sa(iiay)ss): its title, which holds the text.
inline QString ToolTipTitle(const QVariant& value) {
  const QDBusArgument arg = value.value<QDBusArgument>();
  QString icon, title, text;
  arg.beginStructure();
  arg >> icon;
  arg.beginArray();
  while (!arg.atEnd()) {
    int width, height;
    QByteArray data;
    arg.beginStructure();
    arg >> width >> height >> data;
    arg.endStructure();
  }
  arg.endArray();
  arg >> title >> text;
  arg.endStructure();
  return title;
}

// IconPixmap a(iiay): ARGB32 in network byte order.
inline std::vector<QImage> IconImages(const QVariant& value) {
  const QDBusArgument arg = value.value<QDBusArgument>();
  std::vector<QImage> images;
  arg.beginArray();
  while (!arg.atEnd()) {
    int width = 0, height = 0;
    QByteArray data;
    arg.beginStructure();
    arg >> width >> height >> data;
    arg.endStructure();
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const auto* p = reinterpret_cast<const uchar*>(data.constData()) +
                        4 * (y * width + x);
        image.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
      }
    }
    images.push_back(image);
  }
  arg.endArray();
  return images;
}

struct MenuEntry {
  int id = 0;
  QString label;
  QString toggleType;
  std::optional<int> toggleState;
  bool enabled = true;
};

// The top level of the item's menu, from GetLayout.
inline std::vector<MenuEntry> MenuEntries(const QString& item) {
  QDBusMessage get = QDBusMessage::createMethodCall(
      item, QStringLiteral("/MenuBar"),
      QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
  get << 0 << -1 << QStringList();
  const QDBusMessage reply = CallServing(get);
  std::vector<MenuEntry> entries;
  if (reply.type() != QDBusMessage::ReplyMessage ||
      reply.arguments().size() < 2) {
    return entries;
  }
  const QDBusArgument layout = reply.arguments()[1].value<QDBusArgument>();
  int rootId;
  QVariantMap rootProperties;
  layout.beginStructure();
  layout >> rootId >> rootProperties;
  layout.beginArray();
  while (!layout.atEnd()) {
    QDBusVariant child;
    layout >> child;
    const QDBusArgument entry = child.variant().value<QDBusArgument>();
    MenuEntry read;
    QVariantMap properties;
    entry.beginStructure();
    entry >> read.id >> properties;
    entry.endStructure();
    read.label = properties.value(QStringLiteral("label")).toString();
    read.toggleType =
        properties.value(QStringLiteral("toggle-type")).toString();
    if (properties.contains(QStringLiteral("toggle-state"))) {
      read.toggleState =
          properties.value(QStringLiteral("toggle-state")).toInt();
    }
    read.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    entries.push_back(read);
  }
  layout.endArray();
  layout.endStructure();
  return entries;
}

// What a host sends when the user clicks a menu entry.
inline bool ClickMenuEntry(const QString& item, int id) {
  QDBusMessage event = QDBusMessage::createMethodCall(
      item, QStringLiteral("/MenuBar"),
      QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
  event << id << QStringLiteral("clicked")
        << QVariant::fromValue(QDBusVariant(0)) << uint{0};
  return CallServing(event).type() == QDBusMessage::ReplyMessage;
}

// What a host sends when the user clicks the icon.
inline bool Activate(const QString& item) {
  QDBusMessage activate = QDBusMessage::createMethodCall(
      item, QStringLiteral("/StatusNotifierItem"),
      QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
  activate << 0 << 0;
  return CallServing(activate).type() == QDBusMessage::ReplyMessage;
}

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_WINDOW_TRAY_BUS_H_
