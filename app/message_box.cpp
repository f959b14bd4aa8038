#include "app/message_box.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QMessageBox>
#include <QString>
#include <QThread>
#include <cstdio>
#include <string>

#include "text/code_page.h"
#include "text/fatal_error.h"

namespace tvcheck {
namespace {

QString FromGbk(const Text& text) {
  return QString::fromStdString(ToUtf8(text));
}

void ShowFatalReport(const std::string& report) {
  if (QCoreApplication::instance() == nullptr) {
    std::fputs(ToUtf8(report).c_str(), stderr);
    return;
  }
  const auto show = [&report] {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"),
                    FromGbk(report), QMessageBox::Ok);
    box.exec();
  };
  // A fatal error may come from the thread that fetches the page; boxes
  // live on the GUI thread only.
  if (QThread::currentThread() == qApp->thread()) {
    show();
  } else {
    QMetaObject::invokeMethod(qApp, show, Qt::BlockingQueuedConnection);
  }
}

}  // namespace

int ShowMessage(const Text& message, int buttons,
                const std::optional<Text>& caption) {
  // Only buttons 0 is ever asked for: one OK button, no icon.
  (void)buttons;
  const QString title =
      caption.has_value() ? FromGbk(*caption) : QStringLiteral("信息：");
  QMessageBox box(QMessageBox::NoIcon, title, FromGbk(message),
                  QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  return 1;  // the OK button
}

void InstallFatalErrorBox() { SetFatalReportHook(&ShowFatalReport); }

void UseSimplifiedChineseFace() {
  const QString face = QStringLiteral("Noto Sans CJK SC");
  if (!QFontDatabase::hasFamily(face)) return;
  QFont font = QApplication::font();
  font.setFamilies({face});
  QApplication::setFont(font);
}

}  // namespace tvcheck
