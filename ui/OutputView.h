#pragma once
// The output pane ("输出"): the document's status lines of long operations as a list that keeps
// the newest line in view and lets the operator select and copy lines, with the one large
// status text (the print count) in a label of its own beside it.
#include <QStringList>
#include <QWidget>

class QLabel;
class QListView;
class QStyledItemDelegate;

namespace mq {

class CMarquillDoc;
class OutputLines;

class OutputView final : public QWidget {
  Q_OBJECT
 public:
  OutputView(const CMarquillDoc& doc, QWidget* parent = nullptr);
  // The status texts changed: new lines are appended to the list, a list that was cleared or
  // rewritten is shown anew.
  void refresh();
  // Every status line and the large text, as assistive tools read the pane.
  QString contents() const;
  QListView* lines() const { return list_; }
  QLabel* countLabel() const { return count_; }
  // The selected lines (all of them when none is selected) onto the clipboard.
  void copySelected();

 private:
  const CMarquillDoc& doc_;
  QListView* list_;
  OutputLines* model_;
  QStyledItemDelegate* delegate_;
  QLabel* count_;
};

}  // namespace mq
