// The window's Chinese whatever the locale.
#include "window/qt_translations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

namespace tvcheck {

bool UseQtChineseTexts() {
  // By file name, not by the locale: the window is Chinese under LANG=C too.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

void UseSimplifiedChineseFace() {
  const QString face = QStringLiteral("Noto Sans CJK SC");
  if (!QFontDatabase::hasFamily(face)) return;
  QFont font = QApplication::font();
  font.setFamilies({face});
  QApplication::setFont(font);
}

}  // namespace tvcheck
