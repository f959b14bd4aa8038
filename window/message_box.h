// Message boxes: the plain one the check uses, the error box, and the fatal
// error report. Every box shows its text as plain text, never as markup.
#ifndef TVCHECK_WINDOW_MESSAGE_BOX_H_
#define TVCHECK_WINDOW_MESSAGE_BOX_H_

#include <QString>

class QWidget;

namespace tvcheck {

// An application-modal box with no owner window, one OK button and no icon.
void ShowMessage(const QString& message,
                 const QString& caption = QStringLiteral("信息："));

// An application-modal box over parent with the critical icon and one OK
// button.
void ShowError(QWidget* parent, const QString& caption, const QString& message);

// Makes FatalError show its report in a box captioned "错误" with the
// critical icon before the process ends. Needs a QApplication.
void InstallFatalErrorBox();

}  // namespace tvcheck

#endif  // TVCHECK_WINDOW_MESSAGE_BOX_H_
