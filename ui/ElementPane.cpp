#include "ui/ElementPane.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QSignalBlocker>

#include "editor/Canvas.h"
#include "ui/Icons.h"

namespace mq {
namespace {

struct Entry {
  const char* caption;
  const char* icon;
  int tool;
};
const Entry kEntries[] = {
    {QT_TRANSLATE_NOOP("mq::ElementPane", "图形文件"), "tool-picture", kToolPicture},
    {QT_TRANSLATE_NOOP("mq::ElementPane", "固定文本"), "tool-text", kToolText},
    {QT_TRANSLATE_NOOP("mq::ElementPane", "日期时间"), "tool-date", kToolDate},
    {QT_TRANSLATE_NOOP("mq::ElementPane", "计数器"), "tool-counter", kToolCounter},
    {QT_TRANSLATE_NOOP("mq::ElementPane", "外部数据"), "tool-external", kToolExternal},
    {QT_TRANSLATE_NOOP("mq::ElementPane", "条码"), "tool-barcode", kToolBarcode},
    {QT_TRANSLATE_NOOP("mq::ElementPane", "测量"), "tool-measure", kToolMeasure},
};

}  // namespace

ElementPane::ElementPane(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("elements"));
  setAccessibleName(QCoreApplication::translate("ElementPane", "元素"));
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setIconSize(QSize(27, 26));
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The selection stays visible when the pane has no focus.
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(pal);
  // One click takes the tool up; Enter and a double click do too.
  auto take = [this](QTreeWidgetItem* item, int) {
    if (item) emit toolRequested(item->data(0, Qt::UserRole).toInt());
  };
  connect(this, &QTreeWidget::itemClicked, this, take);
  connect(this, &QTreeWidget::itemActivated, this, take);
  resetItems();
}

void ElementPane::resetItems() {
  clear();
  for (const Entry& e : kEntries) {
    const QString caption = tr(e.caption);
    auto* item = new QTreeWidgetItem(this, QStringList(caption));
    item->setIcon(0, icons::icon(QString::fromLatin1(e.icon)));
    item->setData(0, Qt::UserRole, e.tool);
    item->setToolTip(0, tr("单击后在标签编辑区点击放置%1").arg(caption));
  }
}

void ElementPane::showTool(int tool) {
  QSignalBlocker b(this);
  QTreeWidgetItem* current = nullptr;
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (topLevelItem(i)->data(0, Qt::UserRole).toInt() == tool) current = topLevelItem(i);
  if (current) {
    setCurrentItem(current);
  } else {
    // The highlight goes with the tool; the row stays current, so the keyboard takes the same
    // kind up again from where it was.
    clearSelection();
  }
}

}  // namespace mq
