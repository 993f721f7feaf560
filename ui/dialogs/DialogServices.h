#pragma once
// What the dialog windows need from the program: where messages go, the renderer (the barcode
// library and its scratch file), the clock of the date texts, and the two choosers.
namespace mq {

class Clock;
class FileChooser;
class FontChooser;
class Renderer;
class Ui;

struct DialogServices {
  Ui& ui;
  Renderer& renderer;
  const Clock& clock;
  FileChooser& files;
  FontChooser& fonts;
};

}  // namespace mq
