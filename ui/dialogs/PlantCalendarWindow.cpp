#include "ui/dialogs/PlantCalendarWindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/DialogKit.h"

namespace mq {
namespace {

QLineEdit* timeField(QWidget* parent) {
  auto* f = new QLineEdit(parent);
  f->setMaxLength(5);
  f->setPlaceholderText(QStringLiteral("HH:MM"));
  f->setMaximumWidth(80);
  return f;
}

}  // namespace

PlantCalendarWindow::PlantCalendarWindow(const ComConfig& config, const Clock& clock, Ui& ui, QWidget* parent)
    : QDialog(parent), config_(config), clock_(clock), ui_(ui), logic_(clock.calendar()) {
  setUpDialog(this, QCoreApplication::translate("PlantCalendarWindow", "日期与班次设置"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QGridLayout;
  layout->addLayout(top);
  int r = 0;
  addLabelled(top, r, QCoreApplication::translate("PlantCalendarWindow", "换日时间"), dayStart_ = timeField(this));
  dayStart_->setText(QString::fromStdString(logic_.dayStart));
  calendarMonths_ = named(new QCheckBox(QCoreApplication::translate("PlantCalendarWindow", "按日历月计算月偏移"), this),
                          QCoreApplication::translate("PlantCalendarWindow", "按日历月计算月偏移"));
  calendarMonths_->setChecked(logic_.calendarMonths);
  top->addWidget(calendarMonths_, r++, 0, 1, 2);

  // One row per shift: its code as printed and the time it starts.
  auto* table = new QGridLayout;
  layout->addLayout(table);
  table->addWidget(new QLabel(QCoreApplication::translate("PlantCalendarWindow", "班次"), this), 0, 0);
  table->addWidget(new QLabel(QCoreApplication::translate("PlantCalendarWindow", "代码"), this), 0, 1);
  table->addWidget(new QLabel(QCoreApplication::translate("PlantCalendarWindow", "开始时间"), this), 0, 2);
  for (size_t i = 0; i < codes_.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const QString n = QString::number(row);
    table->addWidget(new QLabel(n, this), row, 0);
    codes_[i] = named(new QLineEdit(fromGbk(logic_.rows[i].code), this),
                      QCoreApplication::translate("PlantCalendarWindow", "班次%1代码").arg(n));
    codes_[i]->setMaximumWidth(90);
    starts_[i] = named(timeField(this), QCoreApplication::translate("PlantCalendarWindow", "班次%1开始时间").arg(n));
    starts_[i]->setText(QString::fromStdString(logic_.rows[i].start));
    table->addWidget(codes_[i], row, 1);
    table->addWidget(starts_[i], row, 2);
    checkGbk(codes_[i], 8, ui_, [this, i](const std::string& code) {
      logic_.rows[i].code = code;
      showPreview();
    });
    connect(starts_[i], &QLineEdit::textEdited, this, [this] { showPreview(); });
  }
  connect(dayStart_, &QLineEdit::textEdited, this, [this] { showPreview(); });
  connect(calendarMonths_, &QCheckBox::toggled, this, [this] { showPreview(); });

  preview_ = named(new QLabel(this), QCoreApplication::translate("PlantCalendarWindow", "按当前设置"));
  // Room for a reason as long as it comes: the dialog keeps its size whatever the line says.
  preview_->setWordWrap(true);
  preview_->setFixedHeight(preview_->fontMetrics().lineSpacing() * 3 + 4);
  layout->addWidget(preview_);
  FootButtons foot =
      addFootButtons(this, layout, QString(), QCoreApplication::translate("PlantCalendarWindow", "取消"));
  connect(foot.ok, &QPushButton::clicked, this, &PlantCalendarWindow::accept);
  connect(foot.cancel, &QPushButton::clicked, this, &PlantCalendarWindow::reject);
  showPreview();
}

void PlantCalendarWindow::readBack() {
  logic_.dayStart = toUtf8(dayStart_->text());
  logic_.calendarMonths = calendarMonths_->isChecked();
  for (size_t i = 0; i < starts_.size(); ++i) logic_.rows[i].start = toUtf8(starts_[i]->text());
}

void PlantCalendarWindow::showPreview() {
  readBack();
  preview_->setText(tr("现在：") + fromGbk(logic_.preview(clock_.localNow())));
}

void PlantCalendarWindow::accept() {
  readBack();
  if (logic_.ok(config_, ui_)) QDialog::accept();
}

}  // namespace mq
