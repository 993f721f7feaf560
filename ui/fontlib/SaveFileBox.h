#pragma once
// The save box of the font library, asked without waiting: the answer comes later through a
// callback on the GUI thread, so nothing runs a loop of its own while the box is up. The program
// uses Qt's file box; tests answer in its place.
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace mq {

class SaveFileBox {
 public:
  using Answer = std::function<void(std::optional<std::string>)>;
  virtual ~SaveFileBox() = default;
  // Asks for a file to write. `filter` is "description|patterns|" pairs in UTF-8; `suffix` is
  // added to a name typed without one. `done` receives the path as the system names it (UTF-8),
  // or nullopt when the box was cancelled; it is called exactly once, never from inside ask().
  virtual void ask(QWidget* parent, const QString& caption, const std::string& filter, const QString& suffix,
                   Answer done) = 0;
};

class QtSaveFileBox final : public SaveFileBox {
 public:
  void ask(QWidget* parent, const QString& caption, const std::string& filter, const QString& suffix,
           Answer done) override;
};

}  // namespace mq
