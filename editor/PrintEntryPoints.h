#pragma once
// The printing commands of the main frame as the print windows take them over: print options,
// the print job, print to file and the font library. The frame does its own part (limiting the
// edit width before a print, telling the canvas a new width) and hands over here; the windows
// behind these calls live with the print engine.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "print/PreparePrint.h"

namespace mq {

class CMarquillDoc;
class ElementRenderer;
class EventLoop;
class Ui;

// The output pane and the status bar, for long operations' progress texts.
class StatusOutput {
 public:
  virtual ~StatusOutput() = default;
  // The document's statusLines or statusText changed: the output pane shows them again.
  virtual void statusChanged() = 0;
  // A text in the status bar's message pane (GBK); empty clears it.
  virtual void showMessage(const std::string& text) = 0;
};

// What the print windows may use of the program. Everything runs on the GUI thread's loop.
struct PrintContext {
  CMarquillDoc& doc;
  ElementRenderer& renderer;
  EventLoop& loop;
  Ui& ui;
  StatusOutput& output;
};

class PrintEntryPoints {
 public:
  enum class Command { PrintOptions, Print, PrintToFile, FontLibrary };

  virtual ~PrintEntryPoints() = default;

  // Whether the command can be given now; the frame greys out the others.
  virtual bool available(Command c) const = 0;
  // "喷印选项" (modal). True when it ended with OK: the frame then sends the canvas the edit width
  // from the options, the quick panel shows the options again and the change becomes a step of
  // undo.
  virtual bool printOptions() = 0;
  // "打印", after the frame limited the edit width: fill the job's elements when it is idle and
  // show the print-job window.
  virtual void print() = 0;
  // "打印到文件".
  virtual void printToFile() = 0;
  // "输出文字文件".
  virtual void fontLibrary() = 0;
  // The canvas's resolution changes to `ppi` pixels per inch: the preview and the prints follow.
  // False (after the message) while a job prints, and the resolution stays.
  virtual bool resolutionChanged(int32_t ppi) { return true; }
  // The frame is closing: the print-job window goes first. False keeps the frame open (a job
  // that must not be left running).
  virtual bool frameClosing() { return true; }
  // What the next start would send for `elements` (the document's print list), from the source the
  // print window's preview uses: the record's continuation, the next row, the next pool codes.
  // nullopt while a job runs or when nothing can be prepared.
  virtual std::optional<NextStart> nextStart(const ElementList& elements) { return std::nullopt; }
  // `changed` runs whenever that answer may have changed without the document changing: a run
  // ended, the record was opened.
  virtual void onNextStartChanged(std::function<void()> changed) {}
};

// Until the print windows are in place: every command is unavailable.
class NoPrintWindows final : public PrintEntryPoints {
 public:
  bool available(Command) const override { return false; }
  bool printOptions() override { return false; }
  void print() override {}
  void printToFile() override {}
  void fontLibrary() override {}
};

}  // namespace mq
