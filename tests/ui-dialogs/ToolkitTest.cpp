// The toolkit's own file boxes speak the program's language: its column titles, buttons and the
// kinds of the entries listed.
#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ui/dialogs/ToolkitChinese.h"

namespace mq {
namespace {

TEST(Toolkit, FileBoxesListTheirColumnsButtonsAndKindsInChinese) {
  speakChineseInToolkit();
  speakChineseInToolkit();  // a second call changes nothing
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("labels")));
  const QFileInfo folder(dir.filePath(QStringLiteral("labels")));
  // The entry kind the toolkit's translation lacks.
  EXPECT_EQ(QFileIconProvider().type(folder), QStringLiteral("文件夹"));
  QFileSystemModel model;
  EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("修改日期"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("打开(&O)"));
  EXPECT_EQ(QLocale().language(), QLocale::Chinese);
}

}  // namespace
}  // namespace mq
