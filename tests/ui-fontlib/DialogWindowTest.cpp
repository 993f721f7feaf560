// The window "字库输出" as an operator meets it: its controls by the names assistive tools read,
// the types and their texts, the Chinese text's edit rules and count, the refusal of a short
// text, and the dot-matrix preview drawn as generation draws.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "fontlib/FontGeneration.h"
#include "tests/ui-fontlib/Rig.h"
#include "ui/WindowLanguage.h"
#include "ui/fontlib/MatrixPreview.h"

namespace mq {
namespace {

using test::accessibleName;
using test::click;
using test::control;
using test::FontRig;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

struct FontDialogWindow : ::testing::Test {
  FontRig rig;
  FontOutputWindow* w = nullptr;
  void SetUp() override { w = rig.open(); }
  QPlainTextEdit* text() { return control<QPlainTextEdit>(w, q("字库文字")); }
  QString count() {
    for (QLabel* l : w->findChildren<QLabel*>())
      if (l->isVisible() && (l->text().startsWith(q("还可输入")) || l->text().startsWith(q("共有")))) return accessibleName(l);
    return {};
  }
  void chooseType(int i) { test::choose(control<QComboBox>(w, q("字符类型")), i); }
};

TEST_F(FontDialogWindow, OpensWithItsChoicesAndEveryControlNamedByItsCaption) {
  EXPECT_EQ(w->windowTitle(), q("字库输出"));
  EXPECT_EQ(accessibleName(w), q("字库输出"));
  EXPECT_EQ(control<QComboBox>(w, q("字体"))->currentText(), q("宋体"));
  EXPECT_EQ(control<QComboBox>(w, q("字号"))->currentText(), q("16"));
  QComboBox* types = control<QComboBox>(w, q("字符类型"));
  ASSERT_EQ(types->count(), 3);
  EXPECT_EQ(types->itemText(0), q("英文字符"));
  EXPECT_EQ(types->itemText(1), q("中文字符"));
  EXPECT_EQ(types->itemText(2), q("点阵字符"));
  EXPECT_EQ(types->currentIndex(), 0);
  EXPECT_TRUE(text()->isReadOnly());
  EXPECT_EQ(text()->toPlainText().size(), 95);
  EXPECT_EQ(count(), q("共有95个字符"));

  // Buttons and boxes read as they are captioned; a field reads as the label that names it.
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) EXPECT_EQ(accessibleName(b), b->text());
  for (QLabel* l : w->findChildren<QLabel*>())
    if (l->buddy()) EXPECT_EQ(accessibleName(l->buddy()), l->text());
  for (const char* caption : {"粗体", "斜体", "下划线"}) EXPECT_FALSE(control<QCheckBox>(w, q(caption))->isChecked());
  for (const char* caption : {"输出到文件", "输出到串口", "取消"}) EXPECT_TRUE(control<QPushButton>(w, q(caption))->isEnabled());
  EXPECT_FALSE(control<QGroupBox>(w, q("点阵预览"))->isVisible());
}

TEST(FontDialogLanguage, EveryCaptionShowsWholeInEitherLanguage) {
  for (Language language : {Language::en, Language::zh}) {  // Chinese last: the other tests read it
    SCOPED_TRACE(std::string(languageCode(language)));
    ASSERT_TRUE(installWindowLanguage(language));
    FontRig rig;
    FontOutputWindow* w = rig.open();
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), language == Language::zh ? q("字库输出") : QStringLiteral("Font library output"));
    test::expectCaptionsWhole(w, language == Language::en);
    EXPECT_EQ(control<QComboBox>(w, language == Language::zh ? q("字体") : QStringLiteral("Font"))->currentText(), q("宋体"));
  }
}

TEST_F(FontDialogWindow, ChineseTextKeepsToOneHundredDoubleByteCharactersAndRefusesFewer) {
  chooseType(1);
  QPlainTextEdit* box = text();
  EXPECT_FALSE(box->isReadOnly());
  const QString full = box->toPlainText();
  EXPECT_EQ(full.size(), 100);
  EXPECT_EQ(count(), q("还可输入0个字"));

  box->setFocus();
  box->moveCursor(QTextCursor::End);
  // A Latin letter, a line break, and a 101st character are each taken back.
  QTest::keyClick(box, 'A');
  QTest::keyClick(box, Qt::Key_Return);
  test::typeText(box, q("码"));
  EXPECT_EQ(box->toPlainText(), full);

  QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_EQ(box->toPlainText().size(), 99);
  EXPECT_EQ(count(), q("还可输入1个字"));

  click(control<QPushButton>(w, q("输出到文件")));
  ASSERT_FALSE(rig.ui.messages.empty());
  EXPECT_EQ(rig.lastMessage(), "字的个数不够，还需输入1个字！");
  EXPECT_EQ(gbkToUtf8Lossy(rig.ui.messages.back().caption), "提醒");
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(rig.windows->busy());
  EXPECT_TRUE(rig.saveBox.filters.empty());

  // The hundredth character comes back, typed in the middle: the caret then goes to the end.
  box->moveCursor(QTextCursor::Start);
  test::typeText(box, q("码"));
  EXPECT_EQ(box->toPlainText(), q("码") + full.left(99));
  EXPECT_EQ(box->textCursor().position(), 100);
  EXPECT_EQ(count(), q("还可输入0个字"));
}

TEST_F(FontDialogWindow, MatrixPreviewShowsTheGlyphsGenerationDraws) {
  chooseType(2);
  EXPECT_FALSE(text()->isVisible());
  EXPECT_TRUE(control<QGroupBox>(w, q("点阵预览"))->isVisible());
  MatrixPreview* preview = w->preview();
  ASSERT_EQ(preview->glyphCount(), 100);

  const std::vector<std::string> chars = splitCharacters(FontOutputDialog::defaultChineseText());
  auto expectGlyph = [&](int i, const FontStyle& style, int32_t height) {
    const MonoBitmap want = glyphRaster(style, LibraryKind::Chinese, height, chars[static_cast<std::size_t>(i)]);
    const QImage& got = preview->glyph(i);
    ASSERT_EQ(got.width(), want.width());
    ASSERT_EQ(got.height(), want.height());
    int dots = 0;
    for (int y = 0; y < want.height(); ++y)
      for (int x = 0; x < want.width(); ++x) {
        const bool dot = want.at(x, y) == kMonoBlack;
        dots += dot;
        ASSERT_EQ(qGray(got.pixel(x, y)) == 0, dot) << "glyph " << i << " at " << x << "," << y;
      }
    EXPECT_GT(dots, 0) << "glyph " << i << " is blank";
  };
  FontStyle style{gbk("宋体")};
  expectGlyph(0, style, 16);

  test::choose(control<QComboBox>(w, q("字号")), 4);  // 32
  click(control<QCheckBox>(w, q("粗体")));
  style.bold = true;
  expectGlyph(99, style, 32);
  EXPECT_GE(preview->scale(), 2);

  // Back to Chinese: the text box again, in the chosen size.
  chooseType(1);
  EXPECT_TRUE(text()->isVisible());
  EXPECT_FALSE(control<QGroupBox>(w, q("点阵预览"))->isVisible());
  EXPECT_TRUE(text()->font().bold());
  EXPECT_LE(QFontMetrics(text()->font()).height(), 32);
}

}  // namespace
}  // namespace mq
