#include "ui/fontlib/SaveFileBox.h"

#include <QFileDialog>

#include <memory>

#include "editor/dialogs/FileFilter.h"

namespace mq {

void QtSaveFileBox::ask(QWidget* parent, const QString& caption, const std::string& filter, const QString& suffix,
                        Answer done) {
  auto* box = new QFileDialog(parent, caption);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setAcceptMode(QFileDialog::AcceptSave);
  box->setOption(QFileDialog::HideNameFilterDetails, true);
  box->setDefaultSuffix(suffix);
  box->setAccessibleName(caption);
  QStringList filters;
  for (const FileFilter& f : parseFileFilter(filter)) {
    QStringList patterns;
    for (const auto& p : f.patterns) patterns << QString::fromStdString(p);
    filters << QString::fromStdString(f.description) + " (" + patterns.join(' ') + ")";
  }
  box->setNameFilters(filters);
  // One answer, whichever way the box goes: a chosen file, or cancel (rejected, or closed).
  auto answer = std::make_shared<Answer>(std::move(done));
  auto give = [answer](std::optional<std::string> path) {
    if (!*answer) return;
    Answer a = std::move(*answer);
    *answer = nullptr;
    a(std::move(path));
  };
  QObject::connect(box, &QFileDialog::finished, box, [box, give](int result) {
    const QStringList files = box->selectedFiles();
    if (result == QDialog::Accepted && !files.isEmpty()) give(files.front().toStdString());
    else give(std::nullopt);
  });
  box->open();
}

}  // namespace mq
