// The tray's picture.
#include "window/tray_icon_image.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

#include "frontend/unseen_summary.h"

// The icon lives in a static library's resources, which the linker would
// otherwise leave out.
static void LoadTrayIconResource() { Q_INIT_RESOURCE(icons); }

namespace tvcheck {
namespace {

// What trays ask for: small panels take 16 to 24 pixels, others scale the
// largest.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64};

void DrawBadge(QPainter& painter, int size, const QString& text) {
  // Half the icon high, at least as wide as high, never wider than the
  // icon; it covers the top right corner, which the picture leaves empty.
  const qreal height = size * 0.5;
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(std::max(6, static_cast<int>(height * 0.8)));
  painter.setFont(font);
  const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
  const qreal width =
      std::min<qreal>(size, std::max(height, textWidth + height * 0.4));
  const QRectF badge(size - width, 0, width, height);
  QPainterPath pill;
  pill.addRoundedRect(badge, height / 2, height / 2);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(pill, QColor(0xd3, 0x2f, 0x2f));
  painter.setPen(Qt::white);
  painter.drawText(badge, Qt::AlignCenter, text);
}

}  // namespace

QIcon TrayIconImage(long long waiting) {
  LoadTrayIconResource();
  const QIcon plain(QStringLiteral(":/icons/tvcheck.svg"));
  QIcon icon;
  const QString text = QString::fromStdString(BadgeText(waiting));
  for (const int size : kSizes) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    plain.paint(&painter, QRect(0, 0, size, size));
    if (waiting > 0) DrawBadge(painter, size, text);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace tvcheck
