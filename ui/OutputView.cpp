#include "ui/OutputView.h"

#include <QCoreApplication>
#include <QAbstractListModel>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

#include "model/CMarquillDoc.h"
#include "ui/QtUi.h"
#include "ui/dialogs/DialogKit.h"

namespace mq {
namespace {

// Draws each line from a layout kept for it: a long job scrolls the pane a line at a time, and
// laying every visible line out again at each step was most of the pane's cost.
class LineDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);  // the background, selection and focus
    const std::size_t row = static_cast<std::size_t>(index.row());
    if (row >= layouts_.size()) layouts_.resize(row + 1);
    QStaticText& line = layouts_[row];
    if (line.text() != text) {
      line.setText(text);
      line.setTextFormat(Qt::PlainText);
    }
    const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
    const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    p->save();
    p->setFont(opt.font);
    p->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
    p->drawStaticText(r.left() + margin, r.top() + (r.height() - opt.fontMetrics.height()) / 2, line);
    p->restore();
  }
  // The lines were replaced: the layouts kept are of other texts.
  void forget() { layouts_.clear(); }

 private:
  mutable std::vector<QStaticText> layouts_;
};

}  // namespace

// The lines as the list reads them: appended lines are announced as inserted rows, nothing more.
class OutputLines final : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(lines_.size()); }
  QVariant data(const QModelIndex& i, int role) const override {
    if (!i.isValid() || i.row() >= lines_.size() || role != Qt::DisplayRole) return {};
    return lines_[i.row()];
  }
  const QStringList& lines() const { return lines_; }
  void reset(QStringList lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
  }
  void append(const QStringList& more) {
    if (more.isEmpty()) return;
    const int first = int(lines_.size());
    beginInsertRows({}, first, first + int(more.size()) - 1);
    lines_ += more;
    endInsertRows();
    // Said once more as changed data: assistive tools read the new rows' texts on that.
    emit dataChanged(index(first), index(int(lines_.size()) - 1), {Qt::DisplayRole});
  }
  void replaceLast(const QString& text) {
    lines_.last() = text;
    const QModelIndex last = index(int(lines_.size()) - 1);
    emit dataChanged(last, last, {Qt::DisplayRole});
  }

 private:
  QStringList lines_;
};

OutputView::OutputView(const CMarquillDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
  setObjectName(QStringLiteral("output"));
  setAccessibleName(QCoreApplication::translate("OutputView", "输出"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  model_ = new OutputLines(this);
  list_ = new QListView(this);
  list_->setObjectName(QStringLiteral("outputLines"));
  list_->setAccessibleName(QCoreApplication::translate("OutputView", "输出"));
  list_->setModel(model_);
  delegate_ = new LineDelegate(list_);
  list_->setItemDelegate(delegate_);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setUniformItemSizes(true);  // long lists lay out in constant time a line
  list_->setWordWrap(false);
  list_->setTextElideMode(Qt::ElideNone);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* copy = new QAction(QCoreApplication::translate("OutputView", "复制(&C)"), list_);
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetShortcut);
  connect(copy, &QAction::triggered, this, &OutputView::copySelected);
  list_->addAction(copy);
  layout->addWidget(list_, 1);

  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("outputCount"));
  // Read by its text ("喷印计数：12"), as the print-job window's count is.
  QFont big = count_->font();
  big.setPixelSize(40);
  big.setBold(true);
  count_->setFont(big);
  count_->setAlignment(Qt::AlignCenter);
  count_->setContentsMargins(16, 0, 16, 0);
  count_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  count_->hide();
  layout->addWidget(count_, 0);
  setFocusProxy(list_);
}

QString OutputView::contents() const {
  QStringList lines;
  for (const auto& l : doc_.statusLines) lines << fromGbk(l);
  if (!doc_.statusText.empty()) lines << fromGbk(doc_.statusText);
  return lines.join(QLatin1Char('\n'));
}

void OutputView::refresh() {
  const auto& lines = doc_.statusLines;
  const QStringList& shown = model_->lines();
  const int n = static_cast<int>(shown.size());
  const int m = static_cast<int>(lines.size());
  QScrollBar* bar = list_->verticalScrollBar();
  const bool atEnd = bar->value() >= bar->maximum();
  // The operations append, and the font library rewrites its last line in place; anything else
  // (a cleared or a shorter list) is shown from scratch. Checking the first and the last lines
  // but one keeps a long job's refresh constant in the lines it already has.
  const bool continues = m >= n && (n == 0 || (fromGbk(lines[0]) == shown[0] &&
                                               (n < 2 || fromGbk(lines[static_cast<std::size_t>(n - 2)]) == shown[n - 2])));
  if (!continues) {
    static_cast<LineDelegate*>(delegate_)->forget();
    QStringList all;
    for (const auto& l : lines) all << fromGbk(l);
    model_->reset(std::move(all));
  } else {
    if (n > 0) {
      const QString last = fromGbk(lines[static_cast<std::size_t>(n - 1)]);
      if (last != shown[n - 1]) model_->replaceLast(last);
    }
    QStringList more;
    for (int i = n; i < m; ++i) more << fromGbk(lines[static_cast<std::size_t>(i)]);
    model_->append(more);
  }
  if (atEnd || !continues) list_->scrollToBottom();

  const QString count = fromGbk(doc_.statusText);
  if (count_->text() != count) count_->setText(count);
  count_->setVisible(!count.isEmpty());
  if (count_->accessibleDescription() != count) {
    count_->setAccessibleDescription(count);
    QAccessibleEvent ev(count_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&ev);
  }
}

void OutputView::copySelected() {
  QModelIndexList rows = list_->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList text;
  for (const QModelIndex& i : rows) text << model_->lines().value(i.row());
  if (rows.isEmpty()) text = model_->lines();
  QApplication::clipboard()->setText(text.join(QLatin1Char('\n')));
}

}  // namespace mq
