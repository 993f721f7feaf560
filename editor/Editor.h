#pragma once
// The program's editing side as the main frame drives it: the canvas with its panel, undo, the
// open document's file name, and the frame's commands that reach past the canvas (file
// commands' bookkeeping, printing entry points, undo and redo).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "editor/Canvas.h"
#include "editor/PrintEntryPoints.h"
#include "editor/UndoStack.h"

namespace mq {

class Editor {
 public:
  Editor(Canvas::Services services, CanvasScale scale = {});

  Canvas& canvas() { return canvas_; }
  UndoStack& undo() { return undo_; }
  CMarquillDoc& doc() { return doc_; }
  Ui& ui() { return ui_; }

  // The print windows behind the printing commands (NoPrintWindows until they are set).
  // The print windows; the canvas and its dialogs show the next start they know of.
  void setPrintWindows(PrintEntryPoints* p);
  PrintEntryPoints& printWindows() { return *print_; }

  // --- files (the frame asks to save a changed document first) ---
  // The new-document work.
  void newDocument();
  // Reads the file. A file that cannot be read leaves the document as it was; one that is not a
  // document leaves a new document. *error says why (UTF-8).
  bool openDocument(const std::string& path, std::string* error);
  bool saveDocument(const std::string& path, std::string* error);
  // The document's file (UTF-8), empty for a new one.
  const std::string& path() const { return path_; }
  bool needsSavePrompt() const { return doc_.changed != 0; }
  // "name - Marquill", with "*" after the name while there are changes to save (UTF-8).
  std::string title() const;

  // --- the resolution ---
  // The canvas, the preview and the prints at `ppi` pixels per inch (one of kResolutions). False,
  // with nothing changed, for another value or while a job prints (the print windows say so).
  bool setResolution(int32_t ppi);
  int32_t resolution() const;
  // A label made at another scale than the program's (or when it does not say, 0): its scale.
  double otherResolution() const;
  // Converts the label made at another scale to the program's (a step of undo); false when it is
  // at the program's already or does not say.
  bool convertToResolution();
  // A label that does not say its scale is taken as made at the program's (saved with it).
  void takeResolutionAsMade();

  // --- the frame's printing commands ---
  bool printOptions();
  // Limits the edit width first; false (and "没有数据可以喷印") when there is no width to print.
  bool print();
  void printToFile();
  void fontLibrary();

  // --- undo ---
  bool undoStep() { return canvas_.undo(); }
  bool redoStep() { return canvas_.redo(); }

  // Rows of the right-hand splitter for a client height: two thirds and one third.
  static std::pair<int32_t, int32_t> splitRows(int32_t height) { return {2 * (height / 3), height / 3}; }

 private:
  void clearStatus();

  CMarquillDoc& doc_;
  Ui& ui_;
  UndoStack undo_;
  Canvas canvas_;
  NoPrintWindows none_;
  PrintEntryPoints* print_ = &none_;
  std::string path_;
};

}  // namespace mq
