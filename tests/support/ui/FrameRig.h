#pragma once
// The program's main window on the offscreen platform with its real dialogs, a hand-set clock,
// message boxes recorded instead of shown, and file boxes and the save prompt answered by the
// test. Finding controls by name and answering modal windows as the dialogs' tests do.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "model/ComConfig.h"
#include "tests/support/SimProcess.h"
#include "tests/support/ui/Harness.h"
#include "platform/Clock.h"
#include "platform/Ui.h"
#include "app/Application.h"
#include "ui/CanvasView.h"
#include "ui/MainFrame.h"
#include "ui/QtEventLoop.h"
#include "ui/QtUi.h"

namespace mq::test {

struct ScriptedFrameDialogs : FrameDialogs {
  std::deque<std::optional<std::string>> opens, saves;
  std::deque<SaveAnswer> answers;
  int prompts = 0;
  std::optional<std::string> openPath(QWidget*) override { return take(opens); }
  std::optional<std::string> savePath(QWidget*, const std::string&) override { return take(saves); }
  SaveAnswer askSave(QWidget*, const QString&) override {
    ++prompts;
    if (answers.empty()) return SaveAnswer::Cancel;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }

 private:
  static std::optional<std::string> take(std::deque<std::optional<std::string>>& q) {
    if (q.empty()) return std::nullopt;
    auto a = q.front();
    q.pop_front();
    return a;
  }
};

// Answers the fixed-text dialog: replaces its text and presses "确定".
inline void answerFixedText(const QString& text) {
  whenModal([text](QWidget* dialog) {
    EXPECT_EQ(accessibleName(dialog), QStringLiteral("固定文本"));
    auto* field = control<QPlainTextEdit>(dialog, QStringLiteral("文本"));
    if (!field) return;
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    typeText(field, text);
    // Pressed as the keyboard or an assistive tool presses it: the test's mouse is still held by
    // the canvas whose button release opened the dialog.
    auto* ok = control<QAbstractButton>(dialog, QStringLiteral("确定"));
    if (ok) ok->click();
  });
}

struct FrameRig {
  TempDir folder{"frame"};  // the settings the frame's dialogs write ("ComConfig.ini") go here
  RecordingUi messages;
  QtUi ui;
  FixedClock clock{{2024, 5, 6, 7, 8, 9}};
  QtEventLoop loop;
  Application app{ui, ComConfig::atPath(folder.file("ComConfig.ini"))};
  ScriptedFrameDialogs files;
  std::unique_ptr<MainFrame> frame;

  explicit FrameRig(PropertyDialogs* dialogs = nullptr) {
    ui.redirect(&messages);
    app.initInstance({});
    MainFrame::Options o;
    o.quickPanelTimer = false;
    o.dialogs = dialogs;
    o.frameDialogs = &files;
    frame = std::make_unique<MainFrame>(app, loop, ui, clock, o);
    frame->resize(1000, 700);
    frame->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    activate();
  }
  // The frame as the window that takes the keys (shortcuts go to the active window).
  void activate() {
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  }
  ~FrameRig() {
    // Nothing to save is asked about when the test ends.
    app.document().changed = 0;
    if (frame) frame->close();
  }

  CanvasView* canvas() { return frame->canvasView(); }
  QWidget* surface() { return canvas()->viewport(); }
  CMarquillDoc& doc() { return app.document(); }
  // Presses the toolbar button of a command with the mouse.
  void pressToolButton(const char* id) {
    QToolBar* bar = frame->findChild<QToolBar*>(QStringLiteral("toolBar"));
    QWidget* button = bar ? bar->widgetForAction(frame->action(id)) : nullptr;
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // Lets queued commands run.
  void settle() { QTest::qWait(20); }
};

}  // namespace mq::test
