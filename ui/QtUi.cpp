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
  QMessageBox box(messageIcon(severity), fromGbk(caption), fromGbk(text), QMessageBox::Ok, parent_);
  frameAsDialog(&box);
  box.setAccessibleName(fromGbk(caption));
  if (auto* ok = box.button(QMessageBox::Ok)) {
    ok->setText(QCoreApplication::translate("QtUi", "确定"));
    ok->setAccessibleName(QCoreApplication::translate("QtUi", "确定"));
  }
  box.exec();
}

}  // namespace mq
