#pragma once
// Message boxes that do not wait: the print windows tell the user of a refusal or a failure in a
// box that stays up beside them, while the job, the other machines and the windows go on. The
// box belongs to a window (it stays in front of it) but blocks none.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <string_view>

#include "platform/Ui.h"

class QMessageBox;

namespace mq {

class WindowMessages final : public Ui {
 public:
  // `owner` gives the window the next box goes over (it may change: the print-job window while it
  // is shown, else the main frame).
  explicit WindowMessages(std::function<QWidget*()> owner) : owner_(std::move(owner)) {}

  // Texts arrive as GBK. The box is shown and the call returns at once.
  void message(std::string_view text, std::string_view caption, Severity severity) override;

  // Messages go to `other` instead (tests record them). Null: boxes again.
  void redirect(Ui* other) { other_ = other; }

 private:
  std::function<QWidget*()> owner_;
  Ui* other_ = nullptr;
};

// A question with two answers that does not wait either: `answer` runs with true for `yes`, false
// for `no` or when the box is closed, exactly once, after the box has gone. The box is returned
// (tests press its buttons).
QMessageBox* askWithoutWaiting(QWidget* owner, const QString& caption, const QString& text, const QString& yes,
                               const QString& no, std::function<void(bool)> answer);

}  // namespace mq
