#include "ui/QtUi.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>

#include "ui/dialogs/DialogKit.h"

namespace mq {

void QtUi::message(std::string_view text, std::string_view caption, Severity severity) {
  if (other_) {
    other_->message(text, caption, severity);
    return;
  }
  box(fromGbk(text), fromGbk(caption), severity);
}

void QtUi::show(const Message& text, Msg caption, Severity severity) {
  if (other_) {
    other_->show(text, caption, severity);
    return;
  }
  box(QString::fromStdString(text.text()), QString::fromStdString(say(caption)), severity);
}

void QtUi::box(const QString& text, const QString& caption, Severity severity) {
  QMessageBox box(messageIcon(severity), caption, text, QMessageBox::Ok, parent_);
  frameAsDialog(&box);
  box.setAccessibleName(caption);
  if (auto* ok = box.button(QMessageBox::Ok)) {
    ok->setText(QCoreApplication::translate("QtUi", "确定"));
    ok->setAccessibleName(QCoreApplication::translate("QtUi", "确定"));
  }
  box.exec();
}

}  // namespace mq
