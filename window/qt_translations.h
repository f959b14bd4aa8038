// Qt's own texts (the OK of a message box, the edit actions of a text box's
// context menu, ...) in Simplified Chinese, as the rest of the window speaks,
// whatever the locale.
#ifndef TVCHECK_WINDOW_QT_TRANSLATIONS_H_
#define TVCHECK_WINDOW_QT_TRANSLATIONS_H_

namespace tvcheck {

// Installs Qt's Simplified Chinese catalogue (qtbase_zh_CN.qm from Qt's
// translations folder) into the application; false, and Qt's English texts
// stay, when it is not installed. Call after the QApplication is made and
// before any widget, whose texts are read when it is built.
bool UseQtChineseTexts();

}  // namespace tvcheck

#endif  // TVCHECK_WINDOW_QT_TRANSLATIONS_H_
