#pragma once
// The font library's windows as the program opens them, over a document of their own, the Qt
// event loop, a recorded message box and output pane, and a save box that answers from a list.
#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Serial/PortMap.h"
#include "editor/PrintEntryPoints.h"
#include "fontlib/FontDownload.h"
#include "model/CMarquillDoc.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "tests/support/SimProcess.h"
#include "tests/support/ui/Answers.h"
#include "tests/support/ui/Harness.h"
#include "ui/QtEventLoop.h"
#include "ui/fontlib/FontLibraryWindows.h"
#include "ui/fontlib/FontOutputWindow.h"
#include "ui/fontlib/FontTaskWindow.h"
#include "ui/fontlib/SaveFileBox.h"

namespace mq::test {

struct FontRig {
  TempDir dir{"ui-fontlib"};
  RecordingUi ui;
  NullRenderer renderer;
  CMarquillDoc doc{renderer, ComConfig::atPath(dir.file("ComConfig.ini"))};
  QtEventLoop loop;
  RecordingOutput output;
  std::unique_ptr<FontLibraries> libs = std::make_unique<FontLibraries>();
  ListedSaveBox saveBox;
  PortMap map;
  bool printIdle = true;
  DownloadSettings settings;
  std::unique_ptr<FontLibraryWindows> windows;

  FontRig() {
    map.setPattern("");
    settings.pause = std::chrono::milliseconds(0);
    settings.ackTimeout = std::chrono::milliseconds(3000);
    FontLibraryHooks hooks;
    hooks.printJobIdle = [this] { return printIdle; };
    hooks.downloadSettings = [this] { return settings; };
    hooks.portMap = &map;
    hooks.saveBox = &saveBox;
    windows = std::make_unique<FontLibraryWindows>(PrintContext{doc, renderer, loop, ui, output}, *libs, nullptr, hooks);
  }

  FontOutputWindow* open() {
    windows->open();
    FontOutputWindow* w = windows->outputWindow();
    EXPECT_TRUE(w && w->isVisible());
    return w;
  }
  void heads(const std::vector<int32_t>& ports) {
    doc.options.headCount = static_cast<int32_t>(ports.size());
    for (std::size_t k = 0; k < ports.size(); ++k) doc.heads[k].port = ports[k];
  }
  // Lets the loop run until the task has ended.
  bool waitIdle(int timeoutMs = 60000) {
    return runUntil([&] { return !windows->busy(); }, timeoutMs);
  }
  std::vector<std::string> statusLines() const { return utf8(doc.statusLines); }
  std::string lastMessage() const { return ui.messages.empty() ? "" : gbkToUtf8Lossy(ui.messages.back().text); }
};

inline void click(QAbstractButton* b) {
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace mq::test
