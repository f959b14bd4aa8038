// Message boxes.
#include "window/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QThread>
#include <cstdio>
#include <string>

#include "text/fatal_error.h"

namespace tvcheck {
namespace {

// Every box shows its text as plain text: a message may carry what a server
// sent, and Qt would otherwise take anything that looks like markup for rich
// text.
void RunBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
            QWidget* parent = nullptr) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void ShowFatalReport(const std::string& report) {
  if (QCoreApplication::instance() == nullptr) {
    std::fputs(report.c_str(), stderr);
    return;
  }
  const auto show = [&report] {
    RunBox(QMessageBox::Critical, QStringLiteral("错误"),
           QString::fromStdString(report));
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
  RunBox(QMessageBox::NoIcon, caption, message);
}

void ShowError(QWidget* parent, const QString& caption,
               const QString& message) {
  RunBox(QMessageBox::Critical, caption, message, parent);
}

void InstallFatalErrorBox() { SetFatalReportHook(&ShowFatalReport); }

}  // namespace tvcheck
