#include "window/message_box.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QMessageBox>
#include <QString>
#include <QThread>
#include <cstdio>
#include <string>

#include "text/fatal_error.h"

namespace tvcheck {
namespace {

void ShowFatalReport(const std::string& report) {
  if (QCoreApplication::instance() == nullptr) {
    std::fputs(report.c_str(), stderr);
    return;
  }
  const auto show = [&report] {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"),
                    QString::fromStdString(report), QMessageBox::Ok);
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

void ShowMessage(const QString& message, const QString& caption) {
  QMessageBox box(QMessageBox::NoIcon, caption, message, QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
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
