#include "converter/window/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vornel::converter {
namespace {

void DrawPage(QPainter& painter, const QRectF& page, const QColor& ink) {
  painter.setPen(QPen(QColor(40, 40, 60), page.width() / 14.0));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(page, page.width() / 8.0, page.width() / 8.0);
  painter.setPen(QPen(ink, page.height() / 10.0, Qt::SolidLine, Qt::RoundCap));
  for (int line = 1; line <= 3; ++line) {
    const double y = page.top() + page.height() * line / 4.5;
    painter.drawLine(QPointF(page.left() + page.width() * 0.22, y),
                     QPointF(page.right() - page.width() * 0.22, y));
  }
}

QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 64.0, size / 64.0);

  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(33, 99, 186));
  painter.drawRoundedRect(QRectF(1, 1, 62, 62), 12, 12);

  DrawPage(painter, QRectF(7, 8, 24, 32), QColor(90, 90, 110));
  DrawPage(painter, QRectF(33, 24, 24, 32), QColor(214, 60, 40));

  QPainterPath arrow;
  arrow.moveTo(22, 50);
  arrow.lineTo(30, 50);
  arrow.lineTo(30, 45);
  arrow.lineTo(37, 52);
  arrow.lineTo(30, 59);
  arrow.lineTo(30, 54);
  arrow.lineTo(22, 54);
  arrow.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 196, 40));
  painter.drawPath(arrow);
  return pixmap;
}

}  // namespace

QIcon VornelpadIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(DrawIcon(size));
  return icon;
}

}  // namespace vornel::converter
