#include "ui/dialogs/Panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "editor/dialogs/CounterFields.h"
#include "editor/dialogs/DateFields.h"
#include "render/Date.h"
#include "ui/dialogs/DialogKit.h"

namespace mq {

DatePanel::DatePanel(DateFields& fields, QWidget* parent) : QWidget(parent), fields_(fields) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  formats_ = named(new QListWidget(this), QCoreApplication::translate("Panels", "日期时间格式"));
  for (int i = 0; i < kDateFormatCount; ++i) formats_->addItem(QString::fromLatin1(dateFormatLabel(i)));
  formats_->setCurrentRow(fields_.selection);
  if (fields_.selection < 0) formats_->clearSelection();
  formats_->setMinimumWidth(280);
  connect(formats_, &QListWidget::currentRowChanged, this, [this](int row) { fields_.selection = row; });

  auto* row = new QHBoxLayout;
  expiry_ = named(new QCheckBox(QCoreApplication::translate("Panels", "有效日期"), this),
                  QCoreApplication::translate("Panels", "有效日期"));
  expiry_->setChecked(fields_.expiry);
  connect(expiry_, &QCheckBox::toggled, this, [this](bool on) { fields_.expiry = on; });
  amount_ = named(new StepField(
                      DateFields::kAmountRange, [this] { return fields_.amount; },
                      [this](bool up) { fields_.spin(up ? 1 : -1); }, [this](int32_t v) { fields_.amount = v; }, this),
                  QCoreApplication::translate("Panels", "有效日期数量"));
  amount_->setMinimumWidth(70);
  unit_ = named(new QComboBox(this), QCoreApplication::translate("Panels", "有效日期单位"));
  for (int u = 0; u < kDateUnitCount; ++u) unit_->addItem(fromGbk(dateUnitText(u)));
  unit_->setCurrentIndex(fields_.unit);
  connect(unit_, &QComboBox::currentIndexChanged, this, [this](int u) { fields_.unit = u; });
  row->addWidget(expiry_);
  row->addWidget(amount_);
  row->addWidget(unit_);
  row->addStretch();
  layout->addWidget(formats_);
  layout->addLayout(row);
}

namespace {

QLineEdit* digitField(const QString& name, QWidget* parent) {
  auto* f = named(new QLineEdit(parent), name);
  f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), f));
  return f;
}

}  // namespace

CounterPanel::CounterPanel(CounterFields& fields, std::size_t suffixRoom, Ui& ui, QWidget* parent)
    : QWidget(parent), fields_(fields) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  int r = 0;
  auto add = [&](const QString& caption, QWidget* field) { addLabelled(grid, r, caption, field); };
  digits_ = named(new StepField(
                      CounterFields::kDigitsRange, [this] { return fields_.digits; },
                      [this](bool up) {
                        fields_.spinDigits(up);
                        refreshValues();
                      },
                      [this](int32_t n) {
                        fields_.setDigits(n);
                        refreshValues();
                      },
                      this),
                  QCoreApplication::translate("Panels", "字元长度"));
  add(QCoreApplication::translate("Panels", "字元长度"), digits_);
  current_ = digitField(QCoreApplication::translate("Panels", "目前数值"), this);
  add(QCoreApplication::translate("Panels", "目前数值"), current_);
  minimum_ = digitField(QCoreApplication::translate("Panels", "最小数值"), this);
  add(QCoreApplication::translate("Panels", "最小数值"), minimum_);
  maximum_ = digitField(QCoreApplication::translate("Panels", "最大数值"), this);
  add(QCoreApplication::translate("Panels", "最大数值"), maximum_);
  step_ = named(new StepField(
                    CounterFields::kStepRange, [this] { return fields_.step; },
                    [this](bool up) { fields_.spinStep(up); }, [this](int32_t n) { fields_.setStep(n); }, this),
                QCoreApplication::translate("Panels", "间隔数值"));
  add(QCoreApplication::translate("Panels", "间隔数值"), step_);
  repeat_ = named(new StepField(
                      CounterFields::kRepeatRange, [this] { return fields_.repeat; },
                      [this](bool up) { fields_.spinRepeat(up); }, [this](int32_t n) { fields_.setRepeat(n); }, this),
                  QCoreApplication::translate("Panels", "重复次数"));
  repeat_->setToolTip(fromGbk(CounterFields::repeatMeaning()));
  repeat_->setAccessibleDescription(repeat_->toolTip());
  add(QCoreApplication::translate("Panels", "重复次数"), repeat_);
  auto* repeatNote = new QLabel(fromGbk(CounterFields::repeatMeaning()), this);
  repeatNote->setWordWrap(true);
  repeatNote->setStyleSheet(QStringLiteral("color: #505050;"));
  grid->addWidget(repeatNote, r++, 0, 1, 2);
  suffix_ = named(new QLineEdit(fromGbk(fields_.suffix), this), QCoreApplication::translate("Panels", "连接字元"));
  add(QCoreApplication::translate("Panels", "连接字元"), suffix_);
  checkGbk(suffix_, suffixRoom, ui, [this](const std::string& s) { fields_.suffix = s; });

  down_ = named(new QCheckBox(QCoreApplication::translate("Panels", "递减"), this),
                QCoreApplication::translate("Panels", "递减"));
  loop_ = named(new QCheckBox(QCoreApplication::translate("Panels", "循环"), this),
                QCoreApplication::translate("Panels", "循环"));
  down_->setChecked(fields_.down);
  loop_->setChecked(fields_.loop);
  connect(down_, &QCheckBox::toggled, this, [this](bool on) { fields_.down = on; });
  connect(loop_, &QCheckBox::toggled, this, [this](bool on) { fields_.loop = on; });
  auto* checks = new QHBoxLayout;
  checks->addWidget(down_);
  checks->addWidget(loop_);
  checks->addStretch();
  grid->addLayout(checks, r++, 0, 1, 2);

  note_ = named(new QLabel(this), QCoreApplication::translate("Panels", "提示"));
  note_->setStyleSheet(QStringLiteral("color: #c00000;"));
  note_->hide();
  grid->addWidget(note_, r++, 0, 1, 3);

  test_ = button(QCoreApplication::translate("Panels", "测试"), this);
  list_ = named(new QListWidget(this), QCoreApplication::translate("Panels", "测试结果"));
  list_->setMinimumHeight(120);
  grid->addWidget(test_, 0, 2);
  grid->addWidget(list_, 1, 2, r - 2, 1);

  const std::pair<QLineEdit*, CounterFields::Field> values[] = {
      {current_, CounterFields::Field::Current}, {minimum_, CounterFields::Field::Minimum}, {maximum_, CounterFields::Field::Maximum}};
  for (const auto& value : values) {
    QLineEdit* edit = value.first;
    const CounterFields::Field which = value.second;
    connect(edit, &QLineEdit::textEdited, this, [this, edit, which](const QString& text) {
      const int at = edit->cursorPosition();
      fields_.typed(which, toUtf8(text));
      note_->setText(fromGbk(fields_.note()));
      note_->setVisible(!fields_.note().empty());
      const QString kept = QString::fromStdString(fields_.text(which));
      if (kept != text) {
        edit->setText(kept);
        edit->setCursorPosition(std::min(at, static_cast<int>(kept.size())));
      }
    });
  }
  refreshValues();

  timer_.setSingleShot(true);
  timer_.setInterval(1);
  connect(&timer_, &QTimer::timeout, this, &CounterPanel::testTick);
  connect(test_, &QPushButton::clicked, this, [this] {
    fields_.startTest();
    list_->clear();
    timer_.start();
  });
}

CounterPanel::~CounterPanel() { fields_.stopTest(); }

void CounterPanel::refreshValues() {
  current_->setText(QString::fromStdString(fields_.current));
  minimum_->setText(QString::fromStdString(fields_.minimum));
  maximum_->setText(QString::fromStdString(fields_.maximum));
}

void CounterPanel::testTick() {
  const bool more = fields_.testStep();
  const auto& lines = fields_.testList();
  for (auto i = static_cast<std::size_t>(list_->count()); i < lines.size(); ++i) list_->addItem(fromGbk(lines[i]));
  if (more) timer_.start();
}

}  // namespace mq
