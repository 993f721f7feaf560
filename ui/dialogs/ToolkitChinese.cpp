#include "ui/dialogs/ToolkitChinese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <cstring>

namespace mq {
namespace {

// Texts of the toolkit's file boxes that its Chinese translation does not carry.
struct Word {
  const char* context;
  const char* source;
  const char* chinese;
};
constexpr Word kMissing[] = {
    {"QAbstractFileIconProvider", "Folder", "文件夹"},
    {"QAbstractFileIconProvider", "Drive", "驱动器"},
    {"QAbstractFileIconProvider", "File", "文件"},
};

class MissingWords final : public QTranslator {
 public:
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (!context || !source) return {};
    for (const Word& w : kMissing)
      if (std::strcmp(context, w.context) == 0 && std::strcmp(source, w.source) == 0) return QString::fromUtf8(w.chinese);
    return {};
  }
  bool isEmpty() const override { return false; }
};

}  // namespace

void speakChineseInToolkit() {
  static QTranslator* installed = nullptr;
  if (installed) return;
  // Parented to the application, so they go with it.
  auto* qtbase = new QTranslator(QCoreApplication::instance());
  if (qtbase->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qtbase);
  installed = new MissingWords;
  installed->setParent(QCoreApplication::instance());
  QCoreApplication::installTranslator(installed);
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

}  // namespace mq
