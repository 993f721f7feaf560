#pragma once
// The output pane ("输出"): the document's status lines of long operations, one per 12 pixels,
// and its one large status text (the print count) over them.
#include <QWidget>

namespace mq {

class CMarquillDoc;

class OutputView final : public QWidget {
  Q_OBJECT
 public:
  OutputView(const CMarquillDoc& doc, QWidget* parent = nullptr);
  // The status texts changed.
  void refresh();
  // Every status line and the large text, as assistive tools read the pane.
  QString contents() const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  const CMarquillDoc& doc_;
};

}  // namespace mq
