// The window's Chinese whatever the locale: Qt's own texts (the OK of a
// message box, the edit actions of a text box's context menu, ...) from Qt's
// Simplified Chinese catalogue, and Chinese drawn in its mainland glyphs.
#ifndef TVCHECK_WINDOW_QT_TRANSLATIONS_H_
#define TVCHECK_WINDOW_QT_TRANSLATIONS_H_

namespace tvcheck {

// Installs Qt's Simplified Chinese catalogue (qtbase_zh_CN.qm from Qt's
// translations folder) into the application; false, and Qt's English texts
// stay, when it is not installed. Call after the QApplication is made and
// before any widget, whose texts are read when it is built.
bool UseQtChineseTexts();

// Font used for every text of the window: the Simplified Chinese face when it
// is installed, so that Chinese shows in its mainland glyph forms whatever the
// locale.
void UseSimplifiedChineseFace();

}  // namespace tvcheck

#endif  // TVCHECK_WINDOW_QT_TRANSLATIONS_H_
