#pragma once
// The quick-settings panel ("快速设定"): a dock of the main window (docked by default, floatable
// and closable) with the selected text element's face, size, bold, italic and underline, and
// the print speed, delay and edit width.
#include <QDockWidget>

#include "editor/QuickPanel.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace mq {

class QuickPanelWindow final : public QDockWidget, public QuickPanelView {
  Q_OBJECT
 public:
  QuickPanelWindow(QuickPanel& panel, QWidget* parent = nullptr);
  ~QuickPanelWindow() override;

  void refresh() override;
  // Fills the face list from the panel's font table (after the panel was opened).
  void refillFaces();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QuickPanel& panel_;
  QComboBox *face_, *size_;
  QCheckBox *bold_, *italic_, *underline_;
  QSpinBox *speed_, *delay_, *width_;
  int shownFaces_ = -1;
};

}  // namespace mq
