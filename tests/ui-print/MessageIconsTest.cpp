// A message's severity is the icon of its box: errors with the error icon, warnings with the
// warning one, plain messages with information; the waiting box (QtUi) and the print windows'
// boxes that do not wait (WindowMessages) alike.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/Gbk.h"
#include "tests/support/ui/Answers.h"
#include "ui/QtUi.h"
#include "ui/print/WindowMessages.h"

namespace mq {
namespace {

struct Case {
  Severity severity;
  QMessageBox::Icon icon;
};
const Case kCases[] = {
    {Severity::error, QMessageBox::Critical},
    {Severity::warning, QMessageBox::Warning},
    {Severity::information, QMessageBox::Information},
};

QMessageBox* shownBox() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  }
  return nullptr;
}

TEST(MessageIcons, EachSeverityHasItsIcon) {
  for (const Case& c : kCases) {
    WindowMessages messages([]() -> QWidget* { return nullptr; });
    messages.message(gbk("不能保存文档：磁盘已满"), gbk("提醒"), c.severity);
    QMessageBox* box = shownBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), c.icon) << static_cast<int>(c.severity);
    EXPECT_EQ(box->text(), QString::fromUtf8("不能保存文档：磁盘已满"));
    box->close();
    ASSERT_TRUE(test::runUntil([] { return shownBox() == nullptr; }, 5000));

    // The box that waits: read while it is up, then answered.
    QtUi ui;
    QMessageBox::Icon seen = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
      if (QMessageBox* b = shownBox()) {
        seen = b->icon();
        b->accept();
      }
    });
    ui.message(gbk("不能加载条码库"), gbk("提醒"), c.severity);
    EXPECT_EQ(seen, c.icon) << static_cast<int>(c.severity);
  }
  // The short forms say which severity they are.
  RecordingUi r;
  r.error("a", "c");
  r.warning("b", "c");
  r.messageBox("d", "c");
  ASSERT_EQ(r.messages.size(), 3u);
  EXPECT_EQ(r.messages[0].severity, Severity::error);
  EXPECT_EQ(r.messages[1].severity, Severity::warning);
  EXPECT_EQ(r.messages[2].severity, Severity::information);
}

}  // namespace
}  // namespace mq
