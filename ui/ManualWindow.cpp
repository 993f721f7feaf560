#include "ui/ManualWindow.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "platform/Files.h"
#include "ui/dialogs/DialogKit.h"

namespace mq {

QString manualPath() {
  const QString bin = QString::fromStdString(executableDir());
  // Installed (PREFIX/bin/marquill), then the build tree (SOURCES/build/PRESET/bin/marquill).
  for (const QString& candidate : {bin + QStringLiteral("../share/doc/marquill/manual.md"),
                                   bin + QStringLiteral("../../../docs/manual.md")}) {
    QFileInfo f(candidate);
    if (f.isFile()) return f.canonicalFilePath();
  }
  return {};
}

void showManual(QWidget* parent) {
  static QPointer<QDialog> window;
  if (!window) {
    window = new QDialog(parent, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    setUpDialog(window, QCoreApplication::translate("ManualWindow", "使用手册"));
    auto* layout = new QVBoxLayout(window);
    auto* text = new QTextBrowser(window);
    text->setAccessibleName(QCoreApplication::translate("ManualWindow", "使用手册"));
    text->setOpenExternalLinks(true);
    const QString path = manualPath();
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
      text->setSearchPaths({QFileInfo(path).absolutePath()});
      text->setMarkdown(QString::fromUtf8(file.readAll()));
    } else {
      text->setPlainText(QCoreApplication::translate("ManualWindow", "找不到使用手册（manual.md）。"));
    }
    layout->addWidget(text);
    window->resize(820, 640);
  }
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace mq
