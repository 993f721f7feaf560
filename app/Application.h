#pragma once
// The application object without its windows: binds the barcode library, owns the open document
// and processes the command line, in the order the program starts.
#include <memory>
#include <string>
#include <vector>

#include "model/CMarquillDoc.h"
#include "render/Barvel.h"
#include "render/Renderer.h"

namespace mq {

class Ui;

class Application {
 public:
  Application(Ui& ui, ComConfig config);

  // Start-up: bind the barcode library (start-up goes on without it, after telling the user once
  // that barcodes cannot be drawn and why), then a new document, or the document named by the
  // first argument. False when that document cannot be opened.
  bool initInstance(const std::vector<std::string>& args, std::string* error = nullptr);

  // The file name of the barcode library that start-up binds (libBarvel.so unless changed).
  void setBarvelLibraryName(std::string fileName) { barvelName_ = std::move(fileName); }

  CMarquillDoc& document() { return doc_; }
  const BarvelBinding& barvel() const { return barvel_; }
  Renderer& renderer() { return renderer_; }
  Ui& ui() { return ui_; }

 private:
  Ui& ui_;
  std::string barvelName_ = BarvelBinding::kLibraryName;
  BarvelBinding barvel_;
  Renderer renderer_;
  CMarquillDoc doc_;
};

}  // namespace mq
