#pragma once
// An editor on a document with scripted dialogs and a renderer whose sizes are plain arithmetic,
// so a test knows every rectangle: a text is 10 pixels a byte by 20, a picture 40 by 30, a
// barcode 60 wide and as tall as its barcodeHeight.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "editor/Editor.h"
#include "editor/PropertyDialogs.h"
#include "model/CMarquillDoc.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Ui.h"
#include "tests/support/SimProcess.h"

namespace mq::test {

class BoxRenderer : public ElementRenderer {
 public:
  void renderText(CText& e, int32_t x, int32_t y) override {
    place(e, x, y, 10 * static_cast<int32_t>(e.text.size()) + (e.logFont.weight == 700 ? 5 : 0),
          e.logFont.height ? std::abs(e.logFont.height) : 20);
  }
  void renderPicture(CText& e, int32_t x, int32_t y) override { place(e, x, y, 40, 30); }
  void renderBarcode(CText& e, int32_t x, int32_t y) override {
    if (!barcodeRefusal.empty()) return;
    place(e, x, y, 60, e.barcodeHeight);
    e.raster.module = codeModule;
  }
  bool barcodeDrawn(std::string* why) const override {
    if (why) *why = barcodeRefusal;
    return barcodeRefusal.empty();
  }
  int calls = 0;
  std::string barcodeRefusal;  // UTF-8; not empty: no barcode is drawn, for this reason
  int32_t codeModule = 0;      // above 0: barcodes are drawn as codes of this module, checked for fit

 private:
  void place(CText& e, int32_t x, int32_t y, int32_t w, int32_t h) {
    ++calls;
    const bool turned = e.rotation == 900 || e.rotation == 2700;
    if (turned) std::swap(w, h);
    MonoBitmap m(w, h, kMonoWhite);
    m.set(0, 0, kMonoBlack);
    e.raster.setMono(std::move(m));
    e.rect = e.naturalRect = {x, y, x + w, y + h};
  }
};

// Dialogs that answer from a script: each call takes the next answer, which may change the
// element(s) and says OK or cancel. Calls with no answer left cancel.
class ScriptedDialogs : public PropertyDialogs {
 public:
  using Answer = std::function<bool(CText&, CText*)>;
  struct Call {
    std::string dialog;
    DialogUse use;
    int32_t kind;
  };

  void then(Answer a) { answers.push_back(std::move(a)); }
  void thenCancel() { then([](CText&, CText*) { return false; }); }
  void thenText(std::string text) {
    then([text](CText& e, CText*) {
      e.text = text;
      e.logFont.height = -20;
      return true;
    });
  }
  void thenExternal(ExternalDataChoice c) { external.push_back(std::move(c)); }

  bool fixedText(CText& e, DialogUse u) override { return answer("fixedText", e, nullptr, u); }
  bool dateTime(CText& e, DialogUse u) override { return answer("dateTime", e, nullptr, u); }
  bool counter(CText& e, DialogUse u) override { return answer("counter", e, nullptr, u); }
  bool picture(CText& e, DialogUse u) override { return answer("picture", e, nullptr, u); }
  bool measure(CText& e, DialogUse u) override { return answer("measure", e, nullptr, u); }
  bool barcode(CText& b, CText& c, DialogUse u) override { return answer("barcode", b, &c, u); }
  bool externalData(ExternalDataChoice& choice, DialogUse u) override {
    calls.push_back({"externalData", u, kKindExternal});
    externalOpened.push_back(choice);
    if (external.empty()) return false;
    choice = external.front();
    external.pop_front();
    return true;
  }

  std::deque<Answer> answers;
  std::deque<ExternalDataChoice> external;
  std::vector<ExternalDataChoice> externalOpened;  // each choice as the dialog was opened on it
  std::vector<Call> calls;

 private:
  bool answer(const char* name, CText& e, CText* c, DialogUse u) {
    calls.push_back({name, u, e.kind});
    if (answers.empty()) return false;
    auto a = std::move(answers.front());
    answers.pop_front();
    return a(e, c);
  }
};

// What the canvas asked of its window.
class RecordingHost : public CanvasHost {
 public:
  void invalidate(const Rect& r) override { damaged.push_back(r); }
  void invalidateAll() override { ++full; }
  void setCursor(CursorRole c) override { cursor = c; }
  void setBusy(bool b) override {
    busyNow = b;
    busyTimes += b;
  }
  std::vector<Rect> damaged;
  bool busyNow = false;
  int busyTimes = 0;
  int full = 0;
  CursorRole cursor = CursorRole::Arrow;
};

struct Rig {
  RecordingUi ui;
  BoxRenderer renderer;
  TempDir folder{"editor"};  // where the settings are kept, should a dialog write them
  CMarquillDoc doc{renderer, ComConfig::atPath(folder.file("ComConfig.ini"))};
  ScriptedDialogs dialogs;
  ManualClock loopClock;
  PollEventLoop loop{loopClock};
  FixedClock clock{{2024, 1, 31, 8, 30, 0}};
  Editor editor{{doc, ui, dialogs, loop, clock}};
  RecordingHost host;

  Rig() {
    editor.canvas().setHost(&host);
    editor.newDocument();
    loop.runPending();
  }
  Canvas& canvas() { return editor.canvas(); }

  // Canvas point -> client point at the current scroll position.
  int32_t cx(int32_t x) { return x - canvas().zoom() * canvas().hscroll(); }
  int32_t cy(int32_t y) { return y - canvas().zoom() * canvas().vscroll(); }
  void down(int32_t x, int32_t y) { canvas().mouseDown(cx(x), cy(y)); }
  void move(int32_t x, int32_t y) { canvas().mouseMove(cx(x), cy(y)); }
  void up(int32_t x, int32_t y) { canvas().mouseUp(cx(x), cy(y)); }
  void click(int32_t x, int32_t y) {
    down(x, y);
    up(x, y);
  }
  void drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    down(x0, y0);
    move(x1, y1);
    up(x1, y1);
  }
  // Places a fixed text with this text at canvas point (x, y).
  void placeText(const std::string& text, int32_t x, int32_t y) {
    dialogs.thenText(text);
    canvas().setTool(kToolText);
    click(x, y);
  }
  const CText& shown(std::size_t i) const { return *doc.displayList.at(i); }
  const CText& ref(std::size_t i) const { return *doc.printList.at(i); }
  std::string bytes() const { return doc.serialize(); }
};

}  // namespace mq::test
