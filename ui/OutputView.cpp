#include "ui/OutputView.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>

#include "model/CMarquillDoc.h"
#include "ui/QtUi.h"
#include "ui/dialogs/DialogKit.h"

namespace mq {

OutputView::OutputView(const CMarquillDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
  setObjectName(QStringLiteral("output"));
  setAccessibleName(QStringLiteral("输出"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setFocusPolicy(Qt::ClickFocus);
}

QString OutputView::contents() const {
  QStringList lines;
  for (const auto& l : doc_.statusLines) lines << fromGbk(l);
  if (!doc_.statusText.empty()) lines << fromGbk(doc_.statusText);
  return lines.join(QLatin1Char('\n'));
}

void OutputView::refresh() {
  setAccessibleDescription(contents());
  QAccessibleEvent ev(this, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&ev);
  update();
}

void OutputView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QFont small(QStringLiteral("宋体"));
  small.setPixelSize(12);
  p.setFont(small);
  p.setPen(Qt::black);
  int y = 0;
  for (const auto& line : doc_.statusLines) {
    p.drawText(QRect(0, y, width(), 12), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, fromGbk(line));
    y += 12;
    if (y > height()) break;
  }
  if (!doc_.statusText.empty()) {
    // 50 pixels tall with characters 20 pixels wide on average.
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(50);
    const int average = QFontMetrics(big).averageCharWidth();
    if (average > 0) big.setStretch(std::clamp(20 * 100 / average, 1, 4000));
    p.setFont(big);
    p.drawText(QRect(0, 12, width(), 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, fromGbk(doc_.statusText));
  }
}

}  // namespace mq
