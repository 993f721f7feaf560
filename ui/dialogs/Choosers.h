#pragma once
// The file box and the font chooser the dialogs open. The program uses the Qt ones; tests put in
// their own answers.
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "editor/dialogs/FontChoice.h"
#include "platform/Font.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QWidget;

namespace mq {

class Ui;

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // A file to open: its path as the system names it (UTF-8), or nullopt on cancel. `filter` is
  // "description|patterns|" pairs in UTF-8.
  virtual std::optional<std::string> openFile(QWidget* parent, const QString& caption, const std::string& filter) = 0;
};

class FontChooser {
 public:
  virtual ~FontChooser() = default;
  // The font chosen starting from `start`, or nullopt on cancel.
  virtual std::optional<LogFont> chooseFont(QWidget* parent, const LogFont& start) = 0;
};

class QtFileChooser : public FileChooser {
 public:
  std::optional<std::string> openFile(QWidget* parent, const QString& caption, const std::string& filter) override;
};

// Screen fonts with effects: face, style, size and the two effects, with a sample.
class FontChooserDialog : public QDialog {
  Q_OBJECT
 public:
  // `ppi`: the scale the label's pixels are of, which its sizes in points are taken at.
  FontChooserDialog(const LogFont& start, Ui& ui, QWidget* parent = nullptr, int32_t ppi = 96);
  const LogFont& chosen() const { return chosen_; }
  void accept() override;

 private:
  FontChoice current() const;
  void updateSample();

  Ui& ui_;
  LogFont start_, chosen_;
  int32_t ppi_ = 96;
  QListWidget *faces_, *styles_;
  QComboBox* size_;
  QCheckBox *strikeOut_, *underline_;
  QLabel* sample_;
};

class QtFontChooser : public FontChooser {
 public:
  explicit QtFontChooser(Ui& ui) : ui_(ui) {}
  std::optional<LogFont> chooseFont(QWidget* parent, const LogFont& start) override;
  // The scale the label's pixels are of, for its sizes in points (96 when not given).
  void setLabelPpi(std::function<int32_t()> ppi) { ppi_ = std::move(ppi); }

 private:
  Ui& ui_;
  std::function<int32_t()> ppi_;
};

}  // namespace mq
