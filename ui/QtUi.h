#pragma once
// The engine's messages as message boxes over the main window (texts of message() arrive as GBK,
// those of show() as the catalogue's UTF-8, already in the windows' language).
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string_view>

#include "platform/Ui.h"

namespace mq {

class QtUi final : public Ui {
 public:
  void setParent(QWidget* parent) { parent_ = parent; }
  void message(std::string_view text, std::string_view caption, Severity severity) override;
  void show(const Message& text, Msg caption, Severity severity) override;

  // Messages go to `other` instead of a window (tests record them; a run without a screen
  // prints them). Null: windows again.
  void redirect(Ui* other) { other_ = other; }

 private:
  void box(const QString& text, const QString& caption, Severity severity);

  QPointer<QWidget> parent_;
  Ui* other_ = nullptr;
};

}  // namespace mq
