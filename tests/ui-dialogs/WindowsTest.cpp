// Every dialog window as assistive tools and keyboards meet it: its caption and font, a name equal
// to the visible caption on every control, unique names; and the external-data window driven
// through its workbook, sheet and rows, or to a code pool of the job store.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/support/ui/Harness.h"
#include "editor/dialogs/BarcodeDialogs.h"
#include "editor/dialogs/ElementDialogs.h"
#include "editor/dialogs/ExternalDataDialog.h"
#include "model/CText.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Renderer.h"
#include "ui/dialogs/BarcodeWindows.h"
#include "ui/dialogs/Choosers.h"
#include "ui/dialogs/DialogKit.h"
#include "ui/dialogs/ElementWindows.h"
#include "ui/dialogs/ExternalDataWindow.h"
#include "ui/dialogs/StorePools.h"
#include "ui/WindowLanguage.h"
#include "store/JobStore.h"

namespace mq {
namespace {

using test::accessibleName;
using test::control;

struct Windows : ::testing::Test {
  RecordingUi ui;
  Renderer renderer{ui};
  FixedClock clock{{2024, 3, 1, 0, 0, 0}};
  test::ScriptedFiles files;
  test::ScriptedFonts fonts;
  DialogServices services{ui, renderer, clock, files, fonts};
};

bool isControl(QWidget* w) {
  return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
         qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QListWidget*>(w);
}

bool hasChinese(const QString& s) {
  for (QChar c : s)
    if (c.unicode() >= 0x3000 && c.unicode() <= 0x9fff) return true;
  return false;
}

// `english`: the windows speak English, and no caption of the window may be left in Chinese.
void checkWindow(QDialog* w, const QString& caption, bool english = false) {
  SCOPED_TRACE(caption.toStdString());
  w->show();
  EXPECT_EQ(w->windowTitle(), caption);
  EXPECT_EQ(accessibleName(w), caption);
  // One CJK face at the desktop's size; sized by its controls, without minimise or maximise.
  EXPECT_EQ(w->font(), dialogFont());
  EXPECT_TRUE(w->font().families().contains(QStringLiteral("Noto Sans CJK SC")));
  EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  QSet<QString> names;
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (!c->isVisibleTo(w)) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(c); b && b->text() != "...") {
      EXPECT_EQ(accessibleName(b), b->text());
    }
    if (auto* g = qobject_cast<QGroupBox*>(c); g && !g->title().isEmpty()) {
      EXPECT_EQ(accessibleName(g), g->title());
    }
    if (auto* l = qobject_cast<QLabel*>(c); l && l->buddy()) {
      EXPECT_EQ(accessibleName(l->buddy()), l->text());
    }
    if (english) {
      if (auto* l = qobject_cast<QLabel*>(c)) EXPECT_FALSE(hasChinese(l->text())) << l->text().toStdString();
      if (auto* b = qobject_cast<QAbstractButton*>(c)) EXPECT_FALSE(hasChinese(b->text())) << b->text().toStdString();
      if (auto* g = qobject_cast<QGroupBox*>(c)) EXPECT_FALSE(hasChinese(g->title())) << g->title().toStdString();
    }
    // No caption is cut, in either language.
    if (auto* l = qobject_cast<QLabel*>(c); l && !l->text().isEmpty() && !l->wordWrap()) {
      EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->margin()) << l->text().toStdString();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(c); b && !b->text().isEmpty()) {
      EXPECT_GE(b->width(), b->minimumSizeHint().width()) << b->text().toStdString();
    }
    if (qobject_cast<QAbstractSpinBox*>(c->parentWidget()) || qobject_cast<QComboBox*>(c->parentWidget())) {
      // The text field inside a number field or a list says which field it is.
      if (qobject_cast<QLineEdit*>(c)) EXPECT_EQ(accessibleName(c), accessibleName(c->parentWidget()));
      continue;
    }
    if (!isControl(c)) continue;
    const QString name = accessibleName(c);
    EXPECT_FALSE(name.isEmpty()) << c->metaObject()->className();
    EXPECT_FALSE(names.contains(name)) << name.toStdString();
    names.insert(name);
    EXPECT_NE(c->focusPolicy() & Qt::TabFocus, 0) << name.toStdString();  // reachable from the keyboard
  }
}

TEST_F(Windows, EveryWindowIsNamedAsItReadsInEitherLanguage) {
  struct Back {  // the other tests read the windows in Chinese
    ~Back() { installWindowLanguage(Language::zh); }
  } back;
  for (Language language : {Language::zh, Language::en}) {
    ASSERT_TRUE(installWindowLanguage(language));
    const bool zh = language == Language::zh;
    auto caption = [zh](const char* chinese, const char* english) { return QString::fromUtf8(zh ? chinese : english); };
    CText e;
    FixedTextDialog text;
    text.open(e, DialogUse::Create);
    checkWindow(std::make_unique<FixedTextWindow>(services, text).get(), caption("固定文本", "Fixed text"), !zh);
    DateTimeDialog date;
    date.open(e, DialogUse::Create);
    checkWindow(std::make_unique<DateTimeWindow>(services, date).get(), caption("日期时间", "Date and time"), !zh);
    CounterDialog counter;
    counter.open(e, DialogUse::Create);
    checkWindow(std::make_unique<CounterWindow>(services, counter).get(), caption("计数器", "Counter"), !zh);
    PictureDialog picture;
    picture.open(e, DialogUse::Create);
    checkWindow(std::make_unique<PictureWindow>(services, picture).get(), caption("图形图片", "Picture"), !zh);
    MeasureDialog measure;
    measure.open(e, DialogUse::Create);
    checkWindow(std::make_unique<MeasureWindow>(services, measure).get(), caption("度量衡控件", "Measurement element"), !zh);
    TextSegmentDialog textSegment;
    checkWindow(std::make_unique<TextSegmentWindow>(services, textSegment).get(), caption("文本", "Text"), !zh);
    CounterSegmentDialog counterSegment;
    checkWindow(std::make_unique<CounterSegmentWindow>(services, counterSegment).get(), caption("流水号", "Serial number"), !zh);
    DateSegmentDialog dateSegment;
    checkWindow(std::make_unique<DateSegmentWindow>(services, dateSegment).get(), caption("时间", "Time"), !zh);
    BarcodeDataDialog data;
    checkWindow(std::make_unique<BarcodeDataWindow>(services, data).get(), caption("条码数据类型", "Barcode data type"), !zh);
    ExternalPartDialog part{{{"pool:trace", "", 1, "trace"}}, 0};
    checkWindow(std::make_unique<ExternalPartWindow>(services, part).get(), caption("外部数据元素", "External data element"), !zh);
    ExternalPartDialog noPart;
    checkWindow(std::make_unique<ExternalPartWindow>(services, noPart).get(), caption("外部数据元素", "External data element"), !zh);
    BarcodeDialog barcode;
    barcode.open(e, e, DialogUse::Create);
    checkWindow(std::make_unique<BarcodeWindow>(services, barcode).get(), caption("条码属性编辑框", "Barcode properties"), !zh);
    int32_t rows = 0;
    ExternalDataDialog external(ui, rows);
    external.init(dialogLogFont());
    checkWindow(std::make_unique<ExternalDataWindow>(services, external).get(), caption("外部数据", "External data"), !zh);
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Windows, ExternalDataFromBrowseToOk) {
  const std::string dir = std::filesystem::temp_directory_path() / ("mq-dialogs-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string csv = dir + "/rows.csv";
  std::ofstream(csv) << "a,b\nc,d\ne,f\n";

  int32_t sheetRows = 0;
  ExternalDataDialog d(ui, sheetRows);
  d.init(dialogLogFont());
  ExternalDataWindow w(services, d);
  w.show();
  QApplication::setActiveWindow(&w);
  auto* sheet = control<QLineEdit>(&w, "表单名：");
  EXPECT_EQ(sheet->text(), "Sheet1");
  files.answers = {std::string(MARQUILL_SOURCE_DIR) + "/tests/exceldata/fixtures/two_sheets.xlsx"};
  QTest::mouseClick(control<QPushButton>(&w, "浏览"), Qt::LeftButton);
  EXPECT_EQ(files.filters.at(0), gbkToUtf8Lossy(ExternalDataDialog::fileFilter()));
  // The workbook's sheets in a list, the first taken, its first rows shown.
  auto* sheets = control<QListWidget>(&w, "表单列表");
  ASSERT_EQ(sheets->count(), 2);
  EXPECT_EQ(sheets->item(1)->text(), "批次");
  EXPECT_EQ(sheet->text(), "产品");
  auto* preview = control<QTableWidget>(&w, "预览");
  ASSERT_EQ(preview->rowCount(), 3);
  EXPECT_EQ(preview->item(1, 0)->text(), "酸奶");
  EXPECT_EQ(preview->horizontalHeaderItem(1)->text(), "B");
  QTest::mouseClick(sheets->viewport(), Qt::LeftButton, {}, sheets->visualItemRect(sheets->item(1)).center());
  EXPECT_EQ(sheet->text(), "批次");
  EXPECT_EQ(preview->rowCount(), 2);
  EXPECT_EQ(control<QLineEdit>(&w, "终止行：")->text(), "2");
  EXPECT_TRUE(ui.messages.empty());

  files.answers = {csv};
  QTest::mouseClick(control<QPushButton>(&w, "浏览"), Qt::LeftButton);
  EXPECT_EQ(control<QLineEdit>(&w, "加载路径：")->text(), QString::fromStdString(csv));
  EXPECT_TRUE(sheet->hasFocus());
  // Leaving the sheet name reads the sheet's rows.
  auto* end = control<QLineEdit>(&w, "终止行：");
  end->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(end->text(), "3");
  EXPECT_EQ(control<QLineEdit>(&w, "起始行：")->text(), "1");
  EXPECT_EQ(sheetRows, 3);

  end->selectAll();
  QTest::keyClicks(end, "5");
  QTest::mouseClick(control<QPushButton>(&w, "确定"), Qt::LeftButton);
  EXPECT_EQ(ui.messages, (std::vector<RecordingUi::Message>{{gbk("你要喷印的行数大于数据库中的行数了"), gbk("提醒")}}));
  EXPECT_TRUE(w.isVisible());
  end->selectAll();
  QTest::keyClicks(end, "x");  // not a number: the field refuses it
  EXPECT_EQ(end->text(), "5");
  end->selectAll();
  QTest::keyClicks(end, "2");
  QTest::mouseClick(control<QPushButton>(&w, "确定"), Qt::LeftButton);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(d.chosenPath, csv);
  EXPECT_EQ(d.chosenSheet, "rows");  // a CSV file's one sheet, taken from the list
  EXPECT_EQ(d.endRow, 2);
  std::filesystem::remove_all(dir);
}

TEST_F(Windows, ExternalDataFromAPool) {
  int32_t sheetRows = 0;
  ExternalDataDialog d(ui, sheetRows, [] { return StorePools{{{"gs1", 500}, {"lot", std::nullopt}}, std::nullopt}; });
  d.init(dialogLogFont());
  ExternalDataWindow w(services, d);
  w.show();
  auto* path = control<QLineEdit>(&w, "加载路径：");
  auto* pools = control<QListWidget>(&w, "代码池列表");
  EXPECT_TRUE(control<QRadioButton>(&w, "表格文件")->isChecked());
  EXPECT_TRUE(path->isEnabled());
  EXPECT_FALSE(pools->isEnabled());
  QTest::mouseClick(control<QRadioButton>(&w, "代码池"), Qt::LeftButton);
  // The pools, and none of the workbook's fields, take input.
  for (const char* name : {"加载路径：", "表单名：", "起始行：", "终止行："}) EXPECT_FALSE(control<QLineEdit>(&w, name)->isEnabled()) << name;
  EXPECT_FALSE(control<QPushButton>(&w, "浏览")->isEnabled());
  EXPECT_FALSE(control<QListWidget>(&w, "表单列表")->isEnabled());
  ASSERT_TRUE(pools->isEnabled());
  ASSERT_EQ(pools->count(), 2);
  EXPECT_EQ(pools->item(0)->text(), "gs1（剩余 500）");
  QTest::mouseClick(pools->viewport(), Qt::LeftButton, {}, pools->visualItemRect(pools->item(1)).center());
  QTest::mouseClick(control<QPushButton>(&w, "确定"), Qt::LeftButton);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(d.chosenPath, "pool:lot");
  EXPECT_TRUE(ui.messages.empty());

  // A placed pool element opens on its pool; a store that cannot be opened says so beside the
  // list, and every control is still named and uncut.
  ExternalDataDialog placed(ui, sheetRows, [] { return StorePools{{}, "no such store"}; });
  placed.initFrom("pool:gs1", "Sheet1", 1, 0, 1, dialogLogFont());
  ExternalDataWindow again(services, placed);
  checkWindow(&again, "外部数据");
  EXPECT_TRUE(control<QRadioButton>(&again, "代码池")->isChecked());
  auto* listed = control<QListWidget>(&again, "代码池列表");
  ASSERT_NE(listed->currentItem(), nullptr);
  EXPECT_EQ(listed->currentItem()->text(), "gs1");
  bool told = false;
  for (QLabel* l : again.findChildren<QLabel*>()) told = told || (l->isVisible() && l->text() == "作业存储打不开：no such store");
  EXPECT_TRUE(told);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Windows, StorePoolsComeFromTheStore) {
  const std::string dir = std::filesystem::temp_directory_path() / ("mq-pools-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  const std::string url = "sqlite:" + dir + "/store.db";
  {
    std::string error;
    auto store = JobStore::open(url, &error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->importCodes("gs1", {"c1", "c2", "c3"}));
    ASSERT_TRUE(store->importCodes("lot", {"l1"}));
  }
  const StorePools found = listStorePools(url);
  EXPECT_FALSE(found.failure);
  ASSERT_EQ(found.pools.size(), 2u);
  EXPECT_EQ(found.pools[0].name, "gs1");
  EXPECT_EQ(found.pools[0].free, 3);
  EXPECT_EQ(found.pools[1].name, "lot");
  EXPECT_EQ(found.pools[1].free, 1);
  const StorePools none = listStorePools("mysql://db");
  ASSERT_TRUE(none.failure);
  EXPECT_NE(none.failure->find("is not a store"), std::string::npos);

  // Imported from a code file: the new codes, the ones already there refused; a file with a code
  // the label cannot print imports nothing.
  const std::string codes = dir + "/codes.txt";
  {
    std::ofstream(codes) << "c3\nc4\n\nc5\n";
  }
  PoolImport r = importStorePool(url, "gs1", codes, 1, nullptr);
  ASSERT_FALSE(r.failure) << *r.failure;
  EXPECT_EQ(r.imported, 2);
  EXPECT_EQ(r.refused, 1);
  EXPECT_EQ(listStorePools(url).pools[0].free, 5);
  {
    std::ofstream(codes) << "c6\nc\x01" "7\n";
  }
  r = importStorePool(url, "gs1", codes, 1, nullptr);
  ASSERT_TRUE(r.failure);
  EXPECT_NE(r.failure->find("line 2"), std::string::npos) << *r.failure;
  EXPECT_EQ(listStorePools(url).pools[0].free, 5);
  std::filesystem::remove_all(dir);
}

TEST_F(Windows, FontChooserChangesOnlyWhatIsChosen) {
  LogFont start = dialogLogFont();
  start.height = -35;
  FontChooserDialog d(start, ui);
  checkWindow(&d, "字体");
  auto* faces = control<QListWidget>(&d, "字体");
  ASSERT_FALSE(faces->selectedItems().isEmpty());
  EXPECT_EQ(faces->currentItem()->text(), "宋体");
  auto* size = control<QComboBox>(&d, "大小");
  EXPECT_EQ(size->currentText(), "26");
  size->lineEdit()->selectAll();
  QTest::keyClicks(size->lineEdit(), "12");
  auto* styles = control<QListWidget>(&d, "字形");
  styles->setCurrentRow(2);
  EXPECT_EQ(styles->currentItem()->text(), "粗体");
  auto* underline = control<QCheckBox>(&d, "下划线");
  underline->setFocus();
  QTest::keyClick(underline, Qt::Key_Space);
  QTest::mouseClick(control<QPushButton>(&d, "确定"), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.chosen().faceName, start.faceName);
  EXPECT_EQ(d.chosen().height, -16);
  EXPECT_EQ(d.chosen().weight, 700);
  EXPECT_EQ(d.chosen().underline, 1);
  EXPECT_EQ(d.chosen().charSet, start.charSet);
}

TEST_F(Windows, QtFileBoxListsTheFiltersAndGivesThePath) {
  const std::string path = test::fixture("halves.bmp");
  QStringList shown;
  test::whenModal([&](QWidget* w) {
    auto* box = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(box, nullptr);
    shown = box->nameFilters();
    box->selectFile(QString::fromStdString(path));
    QMetaObject::invokeMethod(box, "accept");
  });
  QtFileChooser files;
  EXPECT_EQ(files.openFile(nullptr, "打开", gbkToUtf8Lossy(ExternalDataDialog::fileFilter())), path);
  EXPECT_EQ(shown, (QStringList{"表格文件(*.xls *.xlsx *.csv) (*.xls *.xlsx *.csv)", "xls文件(*.xls) (*.xls)", "xlsx文件(*.xlsx) (*.xlsx)", "csv文件(*.csv) (*.csv)",
                                "所有文件(*.*) (*)"}));
  test::whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(files.openFile(nullptr, "打开", PictureDialog::fileFilter()), std::nullopt);
}

}  // namespace
}  // namespace mq
