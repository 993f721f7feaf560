#include "ui/Icons.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <memory>

static void loadIconResources() { Q_INIT_RESOURCE(icons); }

namespace mq::icons {
namespace {

QSvgRenderer* renderer(const QString& name) {
  static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    static bool loaded = (loadIconResources(), true);
    (void)loaded;
    it = cache.insert(name, std::make_shared<QSvgRenderer>(QStringLiteral(":/icons/%1.svg").arg(name)));
  }
  return it->get();
}

// Draws the SVG at whatever size and state the toolbar asks for; greyed when disabled.
class SvgEngine final : public QIconEngine {
 public:
  explicit SvgEngine(QString name) : name_(std::move(name)) {}
  void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QPixmap pm = pixmap(rect.size(), mode, QIcon::Off);
    p->drawPixmap(rect, pm);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
      QPainter p(&img);
      renderer(name_)->render(&p, QRectF(0, 0, size.width(), size.height()));
    }
    if (mode == QIcon::Disabled) {
      for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
          // Premultiplied pixels: take the colour back out, grey it, and put it in at half the alpha.
          const int a = qAlpha(line[x]);
          if (a == 0) continue;
          const QRgb plain = qUnpremultiply(line[x]);
          const int g = (qGray(plain) + 2 * 190) / 3;
          line[x] = qPremultiply(qRgba(g, g, g, a / 2));
        }
      }
    }
    return QPixmap::fromImage(img);
  }
  QIconEngine* clone() const override { return new SvgEngine(name_); }

 private:
  QString name_;
};

}  // namespace

QIcon icon(const QString& name) { return QIcon(new SvgEngine(name)); }

QPixmap pixmap(const QString& name, int width, int height) {
  QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  renderer(name)->render(&p, QRectF(0, 0, width, height));
  p.end();
  return QPixmap::fromImage(img);
}

namespace {

// A double-headed arrow along `angle` degrees (0: left-right), white with a black outline.
QPixmap arrowCursor(qreal angle) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(16, 16);
  p.rotate(angle);
  QPainterPath path;
  path.moveTo(-11, 0);
  path.lineTo(-5, -5);
  path.lineTo(-5, -1.8);
  path.lineTo(5, -1.8);
  path.lineTo(5, -5);
  path.lineTo(11, 0);
  path.lineTo(5, 5);
  path.lineTo(5, 1.8);
  path.lineTo(-5, 1.8);
  path.lineTo(-5, 5);
  path.closeSubpath();
  p.setPen(QPen(Qt::black, 1.4));
  p.setBrush(Qt::white);
  p.drawPath(path);
  return pm;
}

QPixmap moveCursor() {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(16, 16);
  QPainterPath path;
  for (int q = 0; q < 4; ++q) {
    QTransform t;
    t.rotate(90 * q);
    QPolygonF arm({{-1.8, -1.8}, {-1.8, -8}, {-5, -8}, {0, -13}, {5, -8}, {1.8, -8}, {1.8, -1.8}});
    path.addPolygon(t.map(arm));
  }
  path.setFillRule(Qt::WindingFill);
  p.setPen(QPen(Qt::black, 1.4));
  p.setBrush(Qt::white);
  p.drawPath(path.simplified());
  return pm;
}

}  // namespace

QCursor cursor(CursorRole role) {
  static const QCursor nwse(arrowCursor(45), 16, 16), ns(arrowCursor(90), 16, 16), nesw(arrowCursor(-45), 16, 16),
      we(arrowCursor(0), 16, 16), move(moveCursor(), 16, 16);
  switch (role) {
    case CursorRole::SizeNwse: return nwse;
    case CursorRole::SizeNs: return ns;
    case CursorRole::SizeNesw: return nesw;
    case CursorRole::SizeWe: return we;
    case CursorRole::Move: return move;
    case CursorRole::Arrow: break;
  }
  return QCursor(Qt::ArrowCursor);
}

}  // namespace mq::icons
