#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "model/Archive.h"
#include "model/CMarquillDoc.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "tests/support/RecordBytes.h"

namespace mq {
namespace {

// Renders every element as a 50 x 20 raster, counting calls by kind.
class FakeRenderer : public ElementRenderer {
 public:
  void renderText(CText& e, int32_t x, int32_t y) override { place(e, x, y), ++texts; }
  void renderPicture(CText& e, int32_t x, int32_t y) override { place(e, x, y), ++pictures; }
  void renderBarcode(CText& e, int32_t x, int32_t y) override { place(e, x, y), ++barcodes; }
  int texts = 0, pictures = 0, barcodes = 0;

 private:
  static void place(CText& e, int32_t x, int32_t y) {
    e.rect = e.naturalRect = {x, y, x + 50, y + 20};
    e.raster.setMono(MonoBitmap(50, 20, kMonoWhite));
  }
};

struct Recorder : DocListener {
  void post(uint32_t m) override { messages.push_back(m); }
  std::vector<uint32_t> messages;
};

class DocumentTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_doc_" + std::to_string(::getpid()));
  std::string ini = (dir / "ComConfig.ini").string();
  FakeRenderer renderer;
  void SetUp() override {
    std::filesystem::create_directories(dir);
    std::ofstream(ini) << "[Com]\n0=3\n1=4\n7=9\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  static CText element(int32_t kind, Rect rect, double sx = 1.0, double sy = 1.0) {
    CText e;
    e.kind = kind;
    e.text = "abc";
    e.rect = rect;
    e.naturalRect = rect;
    e.scaleX = sx;
    e.scaleY = sy;
    return e;
  }
  static std::string documentWith(std::initializer_list<CText*> elements) {
    test::Bytes d = test::documentHeader(static_cast<int32_t>(elements.size()));
    for (CText* e : elements) {
      ArchiveWriter w;
      e->write(w);
      d.raw(w.bytes());
    }
    return d.b;
  }
  static void expectNewDocument(const CMarquillDoc& doc) {
    EXPECT_EQ(doc.options, PrintOptions{});
    EXPECT_TRUE(doc.displayList.empty());
    EXPECT_TRUE(doc.printList.empty());
    EXPECT_EQ(doc.heads[0].port, 3);
    EXPECT_EQ(doc.heads[1].port, 4);
    EXPECT_EQ(doc.heads[2].port, 0);
    EXPECT_EQ(doc.heads[7].port, 9);
    EXPECT_EQ(doc.loading, 0);
    EXPECT_EQ(doc.changed, 0);
  }
};

TEST_F(DocumentTest, NewDocumentDefaultsAndPortsFromTheConfiguration) {
  CMarquillDoc doc(renderer, ComConfig::atPath(ini));
  Recorder rec;
  doc.setListener(&rec);
  doc.changed = 1;
  doc.newDocument();
  expectNewDocument(doc);
  EXPECT_EQ(doc.options.headCount, 1);
  EXPECT_EQ(doc.options.editWidthMm, 65);
  EXPECT_EQ(doc.options.delayMm, 20);
  EXPECT_EQ(doc.options.speed, 100);
  EXPECT_EQ(doc.options.idleCleanMm, 100);
  EXPECT_EQ(doc.options.spitCount, 1);
  EXPECT_EQ(rec.messages, (std::vector<uint32_t>{MSG_LIST_CHANGED}));
  // An empty document is 13 + 32 + 1 integers.
  EXPECT_EQ(doc.serialize().size(), 184u);
}

TEST_F(DocumentTest, ReadBuildsBothListsRendersByKindAndAppliesTheStretch) {
  CText text = element(kKindText, {5, 6, 999, 999}, 2.0, 1.5);
  CText picture = element(kKindPicture, {1, 2, 3, 4});
  CText caption = element(kKindCaption, {0, 0, 1, 1});
  CText barcode = element(kKindBarcode, {0, 0, 1, 1});
  CText unknown = element(42, {7, 7, 9, 9});
  CText measure = element(kKindMeasure, {0, 0, 1, 1});
  measure.measureText = "12.5";
  std::string bytes = documentWith({&text, &picture, &caption, &barcode, &unknown, &measure});

  CMarquillDoc doc(renderer, ComConfig::atPath(ini));
  Recorder rec;
  doc.setListener(&rec);
  ASSERT_TRUE(doc.read(bytes));
  EXPECT_EQ(rec.messages, (std::vector<uint32_t>{MSG_LIST_CHANGED, MSG_DOC_LOADED}));
  EXPECT_EQ(doc.loading, 1);
  ASSERT_EQ(doc.displayList.size(), 6u);
  ASSERT_EQ(doc.printList.size(), 6u);
  // The stored ports replace the configuration's.
  EXPECT_EQ(doc.heads[0].port, 103);
  EXPECT_EQ(doc.heads[7].port, 131);
  EXPECT_EQ(doc.options.accelPercent, 0);
  EXPECT_EQ(doc.options.speed, 12);

  // Rendered at the stored top-left (50 x 20), then stretched: 100 x 30, raster still 50 wide.
  const CText& t = *doc.displayList[0];
  EXPECT_EQ(t.rect, (Rect{5, 6, 105, 36}));
  EXPECT_EQ(t.naturalRect, (Rect{5, 6, 55, 26}));
  EXPECT_EQ(t.raster.width(), 50);
  EXPECT_EQ(doc.printList[0]->rect, t.rect);  // the clone keeps the stretched rectangle
  EXPECT_EQ(doc.printList[0]->raster.width(), 50);
  // Kinds outside 1..8 are kept as read and never rendered.
  EXPECT_EQ(doc.displayList[4]->kind, 42);
  EXPECT_EQ(doc.displayList[4]->rect, (Rect{7, 7, 9, 9}));
  EXPECT_EQ(doc.displayList[5]->text, "12.5");  // a measure shows its last value
  // Read renders once per element of both lists: texts 4 (text, caption, measure + clones...)
  EXPECT_EQ(renderer.pictures, 2);
  EXPECT_EQ(renderer.barcodes, 2);
  EXPECT_EQ(renderer.texts, 6);
}

TEST_F(DocumentTest, FontEscapementFollowsTheRotationOfTheFourAngles) {
  CText turned = element(kKindText, {0, 0, 1, 1});
  turned.rotation = 2700;
  turned.logFont.escapement = 5;
  CText odd = element(kKindText, {0, 0, 1, 1});
  odd.rotation = 450;
  odd.logFont.escapement = 5;
  CMarquillDoc doc(renderer, ComConfig::atPath(ini));
  ASSERT_TRUE(doc.read(documentWith({&turned, &odd})));
  EXPECT_EQ(doc.displayList[0]->logFont.escapement, 2700);
  EXPECT_EQ(doc.displayList[1]->logFont.escapement, 5);
}

TEST_F(DocumentTest, WriteThenReadReproducesEveryStoredField) {
  CText a = element(kKindCounter, {10, 10, 60, 30}, 1.25, 3.0);
  a.counterValue = 7;
  a.counterSuffix = "#";
  CText b = element(kKindDate, {0, 100, 50, 120});
  b.dateFormat = 23;
  b.weekOffset = 2;
  CMarquillDoc doc(renderer, ComConfig::atPath(ini));
  std::string original = documentWith({&a, &b});
  ASSERT_TRUE(doc.read(original));
  std::string again = doc.serialize();
  CMarquillDoc doc2(renderer, ComConfig::atPath(ini));
  ASSERT_TRUE(doc2.read(again));
  EXPECT_EQ(doc2.serialize(), again);
  for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(doc2.printList[i]->sameRecord(*doc.printList[i]));
  // Header bytes come back unchanged.
  EXPECT_EQ(again.substr(0, 184), original.substr(0, 184));
}

TEST_F(DocumentTest, BadFilesFailAndLeaveANewDocument) {
  CText a = element(kKindText, {0, 0, 1, 1});
  CText b = element(kKindPicture, {0, 0, 1, 1});
  std::string good = documentWith({&a, &b});
  struct Case {
    std::string name, bytes;
  } cases[] = {
      {"empty", ""},
      {"header cut", good.substr(0, 100)},
      {"record cut", good.substr(0, good.size() - 1)},
      {"count beyond the file", test::documentHeader(0x7FFFFFFF).b + std::string(400, '\0')},
      {"negative count", test::documentHeader(-1).b},
      {"string longer than the file", test::documentHeader(1).raw("\xFF\xFF\xFF\xF0\xFF\xFF\x7F").raw(std::string(400, 'x')).b},
  };
  for (const auto& c : cases) {
    CMarquillDoc doc(renderer, ComConfig::atPath(ini));
    doc.options.speed = 5;
    std::string error;
    EXPECT_FALSE(doc.read(c.bytes, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    expectNewDocument(doc);
  }
  // Every cut of a good file fails cleanly; only the whole file reads.
  for (size_t n = 0; n < good.size(); ++n) {
    CMarquillDoc doc(renderer, ComConfig::atPath(ini));
    ASSERT_FALSE(doc.read(std::string_view(good).substr(0, n))) << n;
  }
}

TEST_F(DocumentTest, GarbageNeverCrashes) {
  // Deterministic noise after a plausible header: counts and lengths are all over the place.
  uint32_t s = 12345;
  for (int round = 0; round < 300; ++round) {
    test::Bytes d = test::documentHeader(round % 4);
    for (int i = 0; i < 200 + round; ++i) {
      s = s * 1103515245u + 12345u;
      d.u8(static_cast<uint8_t>(s >> 16));
    }
    CMarquillDoc doc(renderer, ComConfig::atPath(ini));
    doc.read(d.b);
    EXPECT_EQ(doc.displayList.size(), doc.printList.size());
  }
}

TEST_F(DocumentTest, HostileScaleSaturatesInsteadOfOverflowing) {
  CText e = element(kKindText, {0, 0, 1, 1}, 1e300, std::nan(""));
  CMarquillDoc doc(renderer, ComConfig::atPath(ini));
  ASSERT_TRUE(doc.read(documentWith({&e})));
  EXPECT_EQ(doc.displayList[0]->rect.right, INT32_MAX);
  EXPECT_EQ(doc.displayList[0]->rect.bottom, 20);  // NaN keeps the rendered edge
}

TEST_F(DocumentTest, ADocumentJustReadHasNothingToSave) {
  CMarquillDoc doc(renderer, ComConfig::atPath(ini));
  CText a = element(kKindText, {100, 100, 150, 120});
  const std::string bytes = documentWith({&a});
  doc.changed = 1;  // edits of the document before, thrown away
  ASSERT_TRUE(doc.read(bytes));
  EXPECT_EQ(doc.changed, 0);
  EXPECT_EQ(doc.serialize(), bytes);
}

TEST_F(DocumentTest, TheLabelsIdentityFollowsTheRecordsWhereReadersOfRecordsOnlyStop) {
  CText a = element(kKindCounter, {10, 10, 60, 30});
  const std::string records = documentWith({&a});
  CMarquillDoc doc(renderer, ComConfig::atPath(ini));
  ASSERT_TRUE(doc.read(records));
  EXPECT_EQ(doc.labelId(), "");
  const std::string file = (dir / "id.hd").string();
  ASSERT_TRUE(doc.saveFile(file));
  const std::string id = doc.labelId();
  ASSERT_EQ(id.size(), 32u);
  const std::string saved = *readFile(file, 1 << 20);
  // The records are the old file's byte for byte: a reader that reads the count of records it is
  // given stops where they end, and this block follows them.
  ASSERT_GT(saved.size(), records.size());
  EXPECT_EQ(saved.substr(0, records.size()), records);
  EXPECT_EQ(saved.substr(records.size(), 4), "MQX1");
  // Read again, written again, saved again: the same identity, the same bytes; a name this build
  // does not know is kept.
  CMarquillDoc again(renderer, ComConfig::atPath(ini));
  ASSERT_TRUE(again.read(saved));
  EXPECT_EQ(again.labelId(), id);
  EXPECT_EQ(again.serialize(), saved);
  again.extras["later"] = "kept";
  const std::string more = again.serialize();
  CMarquillDoc third(renderer, ComConfig::atPath(ini));
  ASSERT_TRUE(third.read(more));
  EXPECT_EQ(third.extras.at("later"), "kept");
  EXPECT_EQ(third.serialize(), more);
  // A new label gets an identity of its own.
  third.newDocument();
  EXPECT_EQ(third.labelId(), "");
  EXPECT_NE(newLabelId(), id);

  // Trailing bytes that are not a whole block leave the records as the document, without one.
  for (const std::string& tail : {saved.substr(records.size(), 6), std::string("MQX1\xff\xff\xff\x7f"),
                                  std::string("garbage after the records")}) {
    CMarquillDoc cut(renderer, ComConfig::atPath(ini));
    ASSERT_TRUE(cut.read(records + tail));
    EXPECT_EQ(cut.labelId(), "");
    EXPECT_EQ(cut.printList.size(), 1u);
  }
}

TEST_F(DocumentTest, SaveIsAtomicAndClearsChanged) {
  CMarquillDoc doc(renderer, ComConfig::atPath(ini));
  doc.newDocument();
  doc.changed = 1;
  std::string path = (dir / "label.hd").string();
  ASSERT_TRUE(doc.saveFile(path));
  EXPECT_EQ(doc.changed, 0);
  EXPECT_EQ(readFile(path, 1000)->size(), 184u);
  std::string error;
  EXPECT_FALSE(doc.saveFile((dir / "missing" / "x.hd").string(), &error));
  EXPECT_NE(error.find("x.hd"), std::string::npos);
  // Opening a file that is not there reports it and leaves the document as it was.
  EXPECT_FALSE(doc.openFile((dir / "nothing.hd").string(), &error));
}

TEST_F(DocumentTest, OpenCommandChecksThePath) {
  for (auto name : {"a.hd", "a.txt", "a.hdx", ".hdrc"}) std::ofstream(dir / name) << "x";
  struct Case {
    std::string path;
    OpenCheck want;
  } cases[] = {
      {(dir / "a.hd").string(), OpenCheck::Open},
      {(dir / "a.txt").string(), OpenCheck::Unsupported},
      {(dir / "a.hdx").string(), OpenCheck::Open},  // ".hd" anywhere after the first character
      {(dir / "none.hd").string(), OpenCheck::Missing},
  };
  for (const auto& c : cases) EXPECT_EQ(checkOpenPath(c.path), c.want) << c.path;
  EXPECT_EQ(openCheckMessage(OpenCheck::Missing), gbk("你选择的文件不存在"));
  EXPECT_EQ(openCheckMessage(OpenCheck::Unsupported), gbk("本程序不支持选择的文件"));
  EXPECT_EQ(reminderCaption(), gbk("提醒"));
  // Save As: ".hd" is appended unless the name ends in it, so the open command takes what was saved.
  const std::pair<const char*, const char*> saved[] = {
      {"label", "label.hd"},           {"label.hd", "label.hd"},          {"label.v2", "label.v2.hd"},
      {"a.hd.bak", "a.hd.bak.hd"},     {"/x/y.hdx", "/x/y.hdx.hd"},       {"dir.hd/label", "dir.hd/label.hd"},
  };
  for (auto [given, want] : saved) EXPECT_EQ(withDocumentSuffix(given), want) << given;
  // A relative path that starts with ".hd" has it at the first character only.
  std::filesystem::current_path(dir);
  EXPECT_EQ(checkOpenPath(".hdrc"), OpenCheck::Unsupported);
}

TEST_F(DocumentTest, ConfigurationFallsBackToThePerUserFileWhenTheProgramFolderCannotBeWritten) {
  // The program's folder here is one that cannot be written (it does not exist).
  std::string shipped = (dir / "program" / "ComConfig.ini").string();
  std::string user = (dir / "home" / "marquill" / "ComConfig.ini").string();
  ComConfig c = ComConfig::withFallback(shipped, user);
  EXPECT_EQ(c.readPath(), shipped);
  EXPECT_EQ(c.writePath(), user);
  ASSERT_TRUE(c.writeHeadPorts({1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(c.readPath(), user);  // once written, the user's file is the one read
  EXPECT_EQ(c.headPorts(), (std::array<int32_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
  // A writable program folder keeps its file there.
  ComConfig beside = ComConfig::withFallback(ini, (dir / "other" / "ComConfig.ini").string());
  EXPECT_EQ(beside.writePath(), ini);
  // An installed program never writes beside itself, though root could: the per-user file is
  // written, and the shipped one is read until then.
  ComConfig installed = ComConfig::withFallback("/usr/bin/ComConfig.ini", user);
  EXPECT_EQ(installed.writePath(), user);
  ComConfig fresh = ComConfig::withFallback("/usr/bin/ComConfig.ini", (dir / "new" / "ComConfig.ini").string());
  EXPECT_EQ(fresh.readPath(), "/usr/bin/ComConfig.ini");
  EXPECT_EQ(fresh.writePath(), (dir / "new" / "ComConfig.ini").string());
  // Only the per-user folder is made; a file named in a folder that is not there is not written,
  // and no folder appears for it (not even for root, who could make one anywhere).
  const auto missing = dir / "absent" / "deeper";
  std::string error;
  EXPECT_FALSE(ComConfig::atPath((missing / "ComConfig.ini").string()).writeHeadPorts({1}, &error));
  EXPECT_FALSE(ComConfig::withFallback((missing / "ComConfig.ini").string(), "").writePlantCalendar({}, &error));
  EXPECT_FALSE(std::filesystem::exists(dir / "absent"));
}

TEST_F(DocumentTest, LineSpeedDefaultsTo115200) {
  EXPECT_EQ(ComConfig::atPath(ini).lineSpeed(), 115200);
  std::ofstream(ini, std::ios::app) << "[Zuduvi]\n1=9600\n";
  EXPECT_EQ(ComConfig::atPath(ini).lineSpeed(), 9600);
  EXPECT_EQ(ComConfig::atPath((dir / "none.ini").string()).headPorts(), (std::array<int32_t, 8>{}));
}

TEST_F(DocumentTest, PlantCalendarKeysReadWriteAndDefault) {
  const ComConfig config = ComConfig::atPath(ini);
  EXPECT_EQ(config.plantCalendar(), PlantCalendar{});  // no section: the calendar labels always had
  PlantCalendar c;
  c.dayStartMinute = 6 * 60;
  c.shifts = {{"A", 6 * 60}, {"B", 14 * 60}, {gbk("丙"), 22 * 60}};
  c.calendarMonths = true;
  ASSERT_TRUE(config.writePlantCalendar(c));
  EXPECT_EQ(config.plantCalendar(), c);
  EXPECT_EQ(config.headPorts()[0], 3);  // the rest of the file stays
  const std::string written = *readFile(ini, 1 << 20);
  EXPECT_NE(written.find("[Plant]\nDayStart=06:00\nShift1=A 06:00\nShift2=B 14:00\n"), std::string::npos) << written;
  // Fewer shifts remove the keys of those no longer in use.
  c.shifts.resize(1);
  ASSERT_TRUE(config.writePlantCalendar(c));
  EXPECT_EQ(config.plantCalendar(), c);
  EXPECT_EQ(readFile(ini, 1 << 20)->find("Shift2"), std::string::npos);

  // What a calendar cannot hold is refused before anything is written.
  struct Bad {
    std::vector<ShiftStart> shifts;
    int32_t dayStart;
  } bad[] = {{{{"A", 60}, {"B", 60}}, 0},      // two shifts start together
             {{{"", 60}}, 0},                   // no code
             {{{"A B", 60}}, 0},                // a blank in the code
             {{{"LONGCODE9", 60}}, 0},          // more than 8 bytes
             {{{"A", 24 * 60}}, 0},             // not a time of the day
             {{}, -1},
             {std::vector<ShiftStart>(9, ShiftStart{"A", 0}), 0}};
  for (const auto& b : bad) {
    PlantCalendar w;
    w.shifts = b.shifts;
    w.dayStartMinute = b.dayStart;
    EXPECT_NE(plantCalendarProblem(w), "");
    EXPECT_FALSE(config.writePlantCalendar(w));
  }
  EXPECT_EQ(config.plantCalendar(), c);

  // Keys a hand edit spoiled are left out (and named); the others still count.
  std::ofstream(ini) << "[plant]\nDayStart=25:00\nShift1=A 6:00\nShift2=B\nShift3=C 6:00\nShift4=  N  22:30\n"
                        "CalendarMonths=yes\n";
  std::vector<std::string> ignored;
  const PlantCalendar read = config.plantCalendar(&ignored);
  EXPECT_EQ(read.dayStartMinute, 0);
  EXPECT_EQ(read.shifts, (std::vector<ShiftStart>{{"A", 360}, {"N", 22 * 60 + 30}}));
  EXPECT_FALSE(read.calendarMonths);
  EXPECT_EQ(ignored, (std::vector<std::string>{"DayStart=25:00", "Shift2=B", "Shift3=C 6:00", "CalendarMonths=yes"}));
}

}  // namespace
}  // namespace mq
