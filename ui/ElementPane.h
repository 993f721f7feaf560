#pragma once
// The element pane ("元素") beside the canvas: the element kinds as a list with their icons. A
// click (or Enter) takes up the tool that places that kind; the entry of the canvas's tool stays
// highlighted while the tool is up, as the toolbar and the 画笔工具 menu show it.
#include <QTreeWidget>

namespace mq {

class ElementPane final : public QTreeWidget {
  Q_OBJECT
 public:
  explicit ElementPane(QWidget* parent = nullptr);
  // MSG_TREE_RESET: every item deleted and the root items inserted again.
  void resetItems();
  // Highlights the entry of `tool` (none for the tool None).
  void showTool(int tool);

 signals:
  void toolRequested(int tool);
};

}  // namespace mq
