#pragma once
// The print windows as the program makes them, over a document of their own with the program's
// renderer, the Qt event loop, recorded messages and output pane, a save box that answers from a
// list, and a port map that only knows the lines a test gives it.
#include <algorithm>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Serial/PortMap.h"
#include "editor/PrintEntryPoints.h"
#include "model/ComConfig.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PrintJob.h"
#include "app/Application.h"
#include "tests/support/CliRun.h"
#include "tests/support/Labels.h"
#include "tests/support/SimProcess.h"
#include "tests/support/ui/Harness.h"
#include "tests/support/ui/Answers.h"
#include "ui/QtEventLoop.h"
#include "ui/print/PrintCommands.h"
#include "ui/print/PrintJobWindow.h"

namespace mq::test {

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }

struct PrintRig {
  TempDir dir{"ui-print"};
  RecordingUi ui;
  FixedClock clock{{2026, 3, 1, 8, 30, 0}};
  Application app{ui, ComConfig::atPath(dir.file("ComConfig.ini"))};
  QtEventLoop loop;
  RecordingOutput output;
  ListedSaveBox saveBox;
  PortMap map;
  std::vector<int32_t> ports;  // what the options dialog lists
  int optionsAccepted = 0;
  std::vector<std::string> changes;  // the undo steps the windows asked for (UTF-8)
  int saves = 0;
  std::unique_ptr<PrintCommands> commands;
  PrintHooks h;

  PrintRig() {
    app.initInstance({});
    map.setPattern("");
    h.clock = &clock;
    h.portMap = &map;
    h.messages = &ui;
    h.saveBox = &saveBox;
    h.listPorts = [this] { return ports; };
    h.optionsAccepted = [this] {
      ++optionsAccepted;
      // As the editor does: the command again, which takes the dialog's OK.
      EXPECT_TRUE(commands->printOptions());
    };
    h.documentChanged = [this](const std::string& label) { changes.push_back(gbkToUtf8Lossy(label)); };
    h.saveDocument = [this] { return ++saves, true; };
    make();
  }
  void make() {
    commands.reset();
    commands = std::make_unique<PrintCommands>(PrintContext{doc(), app.renderer(), loop, ui, output},
                                               app.renderer(), h);
  }
  // The windows again, recording their runs in the job store at `url` as the document `path`.
  void recordIn(const std::string& url, const std::string& path) {
    h.storeUrl = [url] { return url; };
    h.station = [] { return std::string("line1"); };
    h.documentPath = [path] { return path; };
    make();
  }
  ~PrintRig() { commands.reset(); }

  CMarquillDoc& doc() { return app.document(); }
  Renderer& r() { return app.renderer(); }
  PrintJob& job() { return commands->job(); }
  PrintJobWindow& window() { return commands->jobWindow(); }

  void add(std::unique_ptr<CText> e) { addElement(doc(), r(), std::move(e)); }
  // One head on `port`; the label a text and a counter unless the test made its own.
  void oneHead(int32_t port) {
    doc().options.headCount = 1;
    doc().heads[0].port = port;
    if (doc().printList.empty()) {
      add(textElement(r(), kKindText, "JOB", kAreaOrigin + 4, kAreaOrigin + 10, -40));
      add(counterElement(r(), 7, 0, 999999, kAreaOrigin + 100, kAreaOrigin + 10));
    }
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& m : ui.messages) out.push_back(gbkToUtf8Lossy(m.text));
    return out;
  }
  std::vector<std::string> statusLines() { return utf8(doc().statusLines); }
  QString count() { return window().countLabel()->text(); }
  QString status() { return window().statusLabel()->text(); }
};

// Every button is known to assistive tools by its caption, and every field, list and picture by
// a name of its own.
inline void expectNamedByCaptions(QWidget* root) {
  for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
    if (!b->text().isEmpty()) {
      EXPECT_EQ(accessibleName(b), b->text().remove(QLatin1Char('&')));
    }
  for (QWidget* w : root->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) ||
                         qobject_cast<QListWidget*>(w) || w->inherits("mq::PortLamp") || w->inherits("mq::JobPreview");
    if (control) {
      EXPECT_FALSE(accessibleName(w).isEmpty()) << w->metaObject()->className();
    }
  }
}

inline void press(QAbstractButton* b) {
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace mq::test
