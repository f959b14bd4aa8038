// Running long work (the network) from a window without freezing it.
#include "window/busy.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QWidget>
#include <QWindow>
#include <thread>

namespace tvcheck {
namespace {

// Whether some window's check holds the turn. Windows live on the GUI
// thread alone, so a plain flag does.
bool checkTurnHeld = false;

// Drops input events meant for one window and its children.
class InputBlocker : public QObject {
 public:
  explicit InputBlocker(QWidget& window) : window_(window) {
    qApp->installEventFilter(this);
  }
  ~InputBlocker() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->isInputEvent() && BelongsToWindow(watched)) return true;
    return QObject::eventFilter(watched, event);
  }

 private:
  bool BelongsToWindow(QObject* object) const {
    if (object == window_.windowHandle()) return true;
    if (!object->isWidgetType()) return false;
    const QWidget* widget = static_cast<QWidget*>(object);
    return widget == &window_ || window_.isAncestorOf(widget);
  }

  QWidget& window_;
};

}  // namespace

void RunWhileBusy(QWidget& window, const std::function<void()>& call) {
  QEventLoop loop;
  InputBlocker blocker(window);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::thread worker([&] {
    call();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  QApplication::restoreOverrideCursor();
}

CheckTurn::CheckTurn() : taken_(!checkTurnHeld) { checkTurnHeld = true; }

CheckTurn::~CheckTurn() {
  if (taken_) checkTurnHeld = false;
}

}  // namespace tvcheck
