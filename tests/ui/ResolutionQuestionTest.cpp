// A label opened at another resolution than it was made at: the frame offers the conversion with
// what it changes, and converts on 换算; a label saved before its resolution was kept is asked
// about once: 是 keeps the program's, 不知道 is remembered and not asked again.
#include <QAbstractButton>
#include <QMessageBox>

#include "editor/Editor.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "render/Renderer.h"
#include "tests/support/Labels.h"
#include "tests/support/ui/Answers.h"
#include "tests/support/ui/FrameRig.h"
#include "ui/Profile.h"

namespace mq {
namespace {

using test::control;

// A label of one text at `ppi`, saved at `path`; `keepPpi` false: as a file of before the scale was kept.
void saveLabel(test::FrameRig& rig, const std::string& path, int32_t ppi, bool keepPpi) {
  ASSERT_TRUE(rig.frame->editor().setResolution(ppi));
  CMarquillDoc& doc = rig.doc();
  doc.newDocument();
  Renderer& r = rig.app.renderer();
  test::addElement(doc, r, test::textElement(r, kKindText, "LOT", test::kAreaOrigin + 10, test::kAreaOrigin + 10, -32));
  ASSERT_TRUE(doc.saveFile(path));
  if (!keepPpi) {
    // As a program of before wrote it: no scale among the extras.
    doc.extras.erase("ppi");
    ASSERT_TRUE(writeFileAtomic(path, doc.serialize(), nullptr));
  }
  doc.changed = 0;
}

void press(QMessageBox* box, const char* caption) {
  ASSERT_NE(box, nullptr);
  auto* b = control<QAbstractButton>(box, QString::fromUtf8(caption));
  ASSERT_NE(b, nullptr) << caption;
  b->click();
}

TEST(ResolutionQuestion, ALabelMadeAtAnotherResolutionIsOfferedTheConversionWithWhatItChanges) {
  test::FrameRig rig;
  const std::string path = rig.folder.file("made96.hd");
  saveLabel(rig, path, 96, true);
  ASSERT_TRUE(rig.frame->editor().setResolution(120));
  ASSERT_TRUE(rig.frame->openPath(path, false));
  QMessageBox* ask = rig.frame->resolutionQuestion();
  ASSERT_NE(ask, nullptr);
  const std::string text = ask->text().toStdString();
  EXPECT_NE(text.find("这个标签是按96像素每英寸做的，现在是120像素每英寸"), std::string::npos) << text;
  EXPECT_NE(text.find("的字号从32像素变成40像素"), std::string::npos) << text;
  EXPECT_EQ(ask->icon(), QMessageBox::Question);
  press(ask, "换算");
  ASSERT_TRUE(test::runUntil([&] { return rig.doc().madeAtPpi() == 120; }, 3000));
  EXPECT_EQ(rig.doc().printList[0]->logFont.height, -40);
  EXPECT_EQ(rig.doc().changed, 1);
  EXPECT_NE(rig.frame->windowTitle().toStdString().find("*"), std::string::npos);
}

TEST(ResolutionQuestion, ALabelThatDoesNotSayItsResolutionIsAskedOnce) {
  test::FrameRig rig;
  const std::string kept = rig.folder.file("old-yes.hd"), unknown = rig.folder.file("old-unknown.hd");
  saveLabel(rig, kept, 120, false);
  saveLabel(rig, unknown, 120, false);

  ASSERT_TRUE(rig.frame->openPath(kept, false));
  QMessageBox* ask = rig.frame->resolutionQuestion();
  ASSERT_NE(ask, nullptr);
  EXPECT_NE(ask->text().toStdString().find("它是按现在的120像素每英寸做的吗"), std::string::npos);
  press(ask, "是");
  ASSERT_TRUE(test::runUntil([&] { return rig.doc().madeAtPpi() == 120; }, 3000));
  ASSERT_TRUE(rig.frame->fileSave());
  ASSERT_TRUE(rig.frame->openPath(kept, false));
  EXPECT_EQ(rig.frame->resolutionQuestion(), nullptr) << "saved with its resolution, the label is not asked about";
  EXPECT_EQ(rig.doc().madeAtPpi(), 120);

  ASSERT_TRUE(rig.frame->openPath(unknown, false));
  press(rig.frame->resolutionQuestion(), "不知道");
  // The answer is kept for the file.
  ASSERT_TRUE(test::runUntil(
      [&] {
        return openProfile().value(QStringLiteral("Resolution/UnknownKept")).toStringList().contains(QString::fromStdString(unknown));
      },
      3000));
  EXPECT_EQ(rig.doc().madeAtPpi(), 0);
  EXPECT_EQ(rig.doc().changed, 0);
  ASSERT_TRUE(rig.frame->openPath(unknown, false));
  EXPECT_EQ(rig.frame->resolutionQuestion(), nullptr) << "asked once";
}

}  // namespace
}  // namespace mq
