// Reference for the start-up ratio: the least Qt program that shows the same
// window (five controls, texts, colours, fonts), with the same probe.
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "bench/window/first_paint_probe.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The font is switched only when that family is installed; otherwise Qt's default font stays.
  if (QFontDatabase::hasFamily("Noto Sans CJK SC")) {
    QFont face = QApplication::font();
    face.setFamilies({"Noto Sans CJK SC"});
    QApplication::setFont(face);
  }
  QWidget window;
  window.setWindowTitle("电视/动漫检测更新");
  // Fixed at 300 by 178, so the layout below uses absolute geometry.
  window.setFixedSize(300, 178);
  QFont bold = QApplication::font();
  bold.setPixelSize(16);
  bold.setBold(true);
  // Each label is parented to window, which deletes it. The colour is set on a copy of the label's
  // palette, which is then applied.
  const auto label = [&](const char* text, QRect where, QColor colour) {
    auto* made = new QLabel(text, &window);
    made->setGeometry(where);
    made->setFont(bold);
    QPalette colours = made->palette();
    colours.setColor(QPalette::WindowText, colour);
    made->setPalette(colours);
  };
  label("电视/动漫名：", {32, 16, 104, 32}, Qt::blue);
  (new QLineEdit(&window))->setGeometry(144, 24, 104, 24);
  label("", {144, 56, 104, 32}, Qt::red);
  (new QPushButton("检测", &window))->setGeometry(96, 104, 104, 32);
  label("更新至：", {72, 56, 56, 32}, Qt::blue);
  window.show();
  // Called after show() and before exec(), whose event loop does the painting.
  tvcheck::ProbeFirstPaint(window);
  // Returns when the application quits, usually after the window is closed.
  return QApplication::exec();
}
