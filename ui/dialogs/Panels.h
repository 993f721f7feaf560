#pragma once
// The groups of controls that two dialogs share: the date controls of "日期时间" and "时间", and the
// counter controls of "计数器" and "流水号".
#include <QTimer>
#include <QWidget>

#include <cstddef>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QListWidget;
class QPushButton;

namespace mq {

class CounterFields;
class StepField;
class Ui;
struct DateFields;

// The format list, "有效日期", the amount with its spin and the unit list.
class DatePanel : public QWidget {
  Q_OBJECT
 public:
  DatePanel(DateFields& fields, QWidget* parent = nullptr);

 private:
  DateFields& fields_;
  QListWidget* formats_;
  QCheckBox* expiry_;
  StepField* amount_;
  QComboBox* unit_;
};

// "字元长度" to "循环", "测试" and the test list. `suffixRoom`: GBK bytes the joining text may have.
class CounterPanel : public QWidget {
  Q_OBJECT
 public:
  CounterPanel(CounterFields& fields, std::size_t suffixRoom, Ui& ui, QWidget* parent = nullptr);
  ~CounterPanel() override;

 private:
  void refreshValues();
  void testTick();

  CounterFields& fields_;
  StepField *digits_, *step_, *repeat_;
  QLineEdit *current_, *minimum_, *maximum_, *suffix_;
  QCheckBox *down_, *loop_;
  QPushButton* test_;
  QListWidget* list_;
  QLabel* note_ = nullptr;  // why a typed value was cut
  QTimer timer_;
};

}  // namespace mq
