// marquill-icon-png: draws the program's SVG icon as a square PNG of a given size, so the
// icon theme's bitmaps are made from the one drawing at build time.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: marquill-icon-png ICON.svg SIZE OUT.png\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int size = std::atoi(argv[2]);
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid() || size < 16 || size > 1024) {
    std::fprintf(stderr, "marquill-icon-png: cannot draw %s at %s px\n", argv[1], argv[2]);
    return 1;
  }
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter);
  painter.end();
  // The temporary name keeps a half-written icon from ever standing under the real one.
  const QString out = QString::fromLocal8Bit(argv[3]);
  const QString part = out + QStringLiteral(".part");
  if (!image.save(part, "PNG") || std::rename(part.toLocal8Bit().constData(), argv[3]) != 0) {
    std::remove(part.toLocal8Bit().constData());
    std::fprintf(stderr, "marquill-icon-png: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
