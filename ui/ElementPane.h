#pragma once
// The element pane ("元素") beside the canvas: the five element kinds as a tree with their icons.
// Activating an entry (double-click or Enter) takes up the tool that places that kind.
#include <QTreeWidget>

namespace mq {

class ElementPane final : public QTreeWidget {
  Q_OBJECT
 public:
  explicit ElementPane(QWidget* parent = nullptr);
  // MSG_TREE_RESET: every item deleted and the five root items inserted again.
  void resetItems();

 signals:
  void toolRequested(int tool);
};

}  // namespace mq
