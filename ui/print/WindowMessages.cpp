#include "ui/print/WindowMessages.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

#include "ui/dialogs/DialogKit.h"

namespace mq {
namespace {

QMessageBox* makeBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text) {
  auto* box = new QMessageBox(icon, caption, text, QMessageBox::NoButton, owner);
  frameAsDialog(box);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setAccessibleName(caption);
  // Over its window, but nothing waits for it and no window is blocked by it.
  box->setWindowModality(Qt::NonModal);
  return box;
}

QPushButton* addButton(QMessageBox* box, const QString& caption, QMessageBox::ButtonRole role) {
  QPushButton* b = box->addButton(caption, role);
  b->setAccessibleName(caption);
  return b;
}

}  // namespace

void WindowMessages::message(std::string_view text, std::string_view caption, Severity severity) {
  if (other_) {
    other_->message(text, caption, severity);
    return;
  }
  QMessageBox* box = makeBox(owner_ ? owner_() : nullptr, messageIcon(severity), fromGbk(caption), fromGbk(text));
  box->setDefaultButton(addButton(box, QCoreApplication::translate("WindowMessages", "确定"), QMessageBox::AcceptRole));
  box->show();
  box->raise();
}

QMessageBox* askWithoutWaiting(QWidget* owner, const QString& caption, const QString& text, const QString& yes,
                               const QString& no, std::function<void(bool)> answer) {
  QMessageBox* box = makeBox(owner, QMessageBox::Question, caption, text);
  QPushButton* yesButton = addButton(box, yes, QMessageBox::YesRole);
  QPushButton* noButton = addButton(box, no, QMessageBox::NoRole);
  box->setDefaultButton(yesButton);
  box->setEscapeButton(noButton);
  auto once = std::make_shared<std::function<void(bool)>>(std::move(answer));
  QObject::connect(box, &QMessageBox::finished, box, [box, yesButton, once](int) {
    if (!*once) return;
    auto a = std::move(*once);
    *once = nullptr;
    const bool yes = box->clickedButton() == yesButton;
    // After the box has gone: the answer may open another window.
    QMetaObject::invokeMethod(box->parent() ? box->parent() : QCoreApplication::instance(), [a, yes] { a(yes); }, Qt::QueuedConnection);
  });
  box->show();
  box->raise();
  return box;
}

}  // namespace mq
