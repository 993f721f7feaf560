#pragma once
// Real dialog windows on Qt's offscreen platform: the application, answers for the file box and
// the font chooser, finding controls by the names assistive tools see, and acting on a modal
// window once it is up.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ui/dialogs/Choosers.h"

namespace mq::test {

inline std::string fixture(const char* name) { return std::string(MARQUILL_SOURCE_DIR) + "/tests/editor-dialogs/fixtures/" + name; }

struct ScriptedFiles : FileChooser {
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> filters;
  std::optional<std::string> openFile(QWidget*, const QString&, const std::string& filter) override {
    filters.push_back(filter);
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

struct ScriptedFonts : FontChooser {
  std::optional<LogFont> answer;
  std::vector<LogFont> starts;
  std::optional<LogFont> chooseFont(QWidget*, const LogFont& start) override {
    starts.push_back(start);
    return answer;
  }
};

// The name an assistive tool reads for the widget.
inline QString accessibleName(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
}

// The one visible control under `root` that assistive tools know by `name`.
template <class W>
W* control(QWidget* root, const QString& name) {
  W* found = nullptr;
  for (W* w : root->findChildren<W*>()) {
    if (accessibleName(w) != name) continue;
    EXPECT_EQ(found, nullptr) << "two controls named " << name.toStdString();
    found = w;
  }
  EXPECT_NE(found, nullptr) << "no control named " << name.toStdString();
  return found;
}

// Types `text` into the widget key by key; a character without a key of its own arrives as the
// text of a key press, as an input method delivers it.
// Every caption of `root` shows whole: a label at least as wide as its one line of text, a button
// at least its smallest size. In English (`english`) no caption is left in Chinese.
inline void expectCaptionsWhole(QWidget* root, bool english) {
  const auto chinese = [](const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x3000 && c.unicode() <= 0x9fff; });
  };
  for (QLabel* l : root->findChildren<QLabel*>()) {
    if (!l->isVisibleTo(root) || l->text().isEmpty() || l->text().startsWith(QLatin1Char('<'))) continue;
    if (!l->wordWrap() && !l->text().contains(QLatin1Char('\n')))
      EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->margin()) << l->text().toStdString();
    if (english) EXPECT_FALSE(chinese(l->text())) << l->text().toStdString();
  }
  for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(root) || b->text().isEmpty()) continue;
    EXPECT_GE(b->width(), b->minimumSizeHint().width()) << b->text().toStdString();
    if (english) EXPECT_FALSE(chinese(b->text())) << b->text().toStdString();
  }
}

inline void typeText(QWidget* w, const QString& text) {
  for (char32_t cp : text.toUcs4()) {
    if (cp < 0x80) {
      QTest::keyClick(w, static_cast<char>(cp));
      continue;
    }
    const QString c = QString::fromUcs4(&cp, 1);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, c);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  }
}

// A choice in a drop-down list, as picking it with the mouse makes it.
inline void choose(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  emit box->activated(index);
}

// Runs `act` on the next modal window to come up (other than the one up now).
inline void whenModal(std::function<void(QWidget*)> act) {
  QWidget* before = QApplication::activeModalWidget();
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, before, act] {
    QWidget* now = QApplication::activeModalWidget();
    if (!now || now == before || !now->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(now);
    // A window left open by a failed step is closed, so the test goes on to report.
    if (::testing::Test::HasFailure() && now->isVisible())
      if (auto* d = qobject_cast<QDialog*>(now)) d->reject();
  });
  timer->start();
}

}  // namespace mq::test
