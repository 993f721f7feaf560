#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "model/Archive.h"
#include "model/CText.h"
#include "platform/Gbk.h"
#include "tests/support/RecordBytes.h"

namespace mq {
namespace {

using test::Bytes;

// An element record laid down field by field in the file's order, every value distinct.
Bytes handRecord() {
  Bytes r;
  r.str(gbk("固定文本\r\n第二行"));
  r.f64(2.0).f64(0.75);
  r.i32(10).i32(20).i32(110).i32(60);    // rect
  r.i32(10).i32(20).i32(60).i32(45);     // naturalRect
  r.i32(900).i32(3).i32(1);              // rotation, mirror, locked
  r.i32(-24).i32(11).i32(900).i32(901).i32(700);
  r.u8(1).u8(2).u8(3).u8(134).u8(5).u8(6).u8(7).u8(8);
  r.str(gbk("宋体"));
  r.i32(3);                              // kind
  r.i32(17);                             // dateFormat
  r.i32(6).i32(-42);                     // counterDigits, counterValue
  r.str("-A");                           // counterSuffix
  r.i32(999).i32(-5).i32(4).i32(2).i32(3).i32(1);
  r.str("c:\\pic.bmp");
  r.i32(1).i32(2).i32(3).i32(4);         // year, month, week, day
  r.i32(50).i32(23);                     // barcode height, symbology
  r.i32(1).str("P1").i32(2).str("P2").i32(3).str("P3");
  r.i32(31).i32(32).i32(33);             // partDigits
  r.i32(41).i32(42).i32(43);             // partValue
  r.str("s1").str("s2").str("s3");
  for (int k = 0; k < 33; ++k) r.i32(500 + k);
  r.i32(7).i32(8);                       // frameWidth, reserved
  r.i32(1).i32(0).i32(1);                // partDown
  r.i32(5);                              // measurePort
  r.str(gbk("米 ")).str("12.5");
  return r;
}

TEST(Record, ReadsEveryFieldFromHandLaidBytes) {
  Bytes bytes = handRecord();
  CText e;
  ArchiveReader ar(bytes.b);
  e.read(ar);
  EXPECT_EQ(ar.remaining(), 0u);

  EXPECT_EQ(e.text, gbk("固定文本\r\n第二行"));
  EXPECT_EQ(e.scaleX, 2.0);
  EXPECT_EQ(e.scaleY, 0.75);
  EXPECT_EQ(e.rect, (Rect{10, 20, 110, 60}));
  EXPECT_EQ(e.naturalRect, (Rect{10, 20, 60, 45}));
  EXPECT_EQ(e.rotation, 900);
  EXPECT_EQ(e.mirror, 3);
  EXPECT_EQ(e.locked, 1);
  LogFont lf{-24, 11, 900, 901, 700, 1, 2, 3, 134, 5, 6, 7, 8, gbk("宋体")};
  EXPECT_EQ(e.logFont, lf);
  EXPECT_EQ(e.kind, 3);
  EXPECT_EQ(e.dateFormat, 17);
  EXPECT_EQ(e.counterDigits, 6);
  EXPECT_EQ(e.counterValue, -42);
  EXPECT_EQ(e.counterSuffix, "-A");
  EXPECT_EQ(std::make_tuple(e.counterMax, e.counterMin, e.counterRepeat, e.counterRepeatCount, e.counterStep, e.counterLoop),
            std::make_tuple(999, -5, 4, 2, 3, 1));
  EXPECT_EQ(e.filePath, "c:\\pic.bmp");
  EXPECT_EQ(e.yearOffset, 1);
  EXPECT_EQ(e.monthOffset, 2);
  EXPECT_EQ(e.weekOffset, 3);  // stored between month and day
  EXPECT_EQ(e.dayOffset, 4);
  EXPECT_EQ(e.barcodeHeight, 50);
  EXPECT_EQ(e.barcodeSymbology, 23);
  EXPECT_EQ(e.partKind, (std::array<int32_t, 3>{1, 2, 3}));
  EXPECT_EQ(e.partText[0], "P1");
  EXPECT_EQ(e.partText[2], "P3");
  EXPECT_EQ(e.partDigits, (std::array<int32_t, 3>{31, 32, 33}));
  EXPECT_EQ(e.partValue, (std::array<int32_t, 3>{41, 42, 43}));
  EXPECT_EQ(e.partSuffix, (std::array<std::string, 3>{"s1", "s2", "s3"}));
  const std::array<int32_t, 3>* blocks[] = {&e.partMax, &e.partMin, &e.partRepeat, &e.partRepeatCount, &e.partStep, &e.partLoop,
                                            &e.partDateFormat, &e.partYearOffset, &e.partMonthOffset, &e.partDayOffset, &e.partWeekOffset};
  for (int b = 0; b < 11; ++b)
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*blocks[b])[i], 500 + b * 3 + i) << "block " << b << " index " << i;
  EXPECT_EQ(e.frameWidth, 7);
  EXPECT_EQ(e.reserved, 8);
  EXPECT_EQ(e.partDown, (std::array<int32_t, 3>{1, 0, 1}));
  EXPECT_EQ(e.measurePort, 5);
  EXPECT_EQ(e.measureUnit, gbk("米 "));
  EXPECT_EQ(e.measureText, "12.5");
  EXPECT_EQ(e.counterDown, 1);  // a counter's reserved slot other than 0: it counts down

  ArchiveWriter w;
  e.write(w);
  EXPECT_EQ(w.bytes(), bytes.b);
}

TEST(Record, EmptyElementWritesOneZeroByteForEachOfItsTwelveStrings) {
  CText e;
  ArchiveWriter w;
  e.write(w);
  // 12 one-byte string prefixes, 2 doubles, 2 rectangles, the font's 5 integers and 8 bytes,
  // and 67 further integers.
  EXPECT_EQ(w.bytes().size(), 12u + 16 + 32 + 20 + 8 + 4 * 67);
  ArchiveReader r(w.bytes());
  EXPECT_EQ(r.str(), "");  // text
  EXPECT_EQ(r.f64(), 1.0);
  EXPECT_EQ(r.f64(), 1.0);
}

TEST(Archive, StringLengthPrefixes) {
  struct Case {
    size_t length;
    std::string prefix;
  } cases[] = {
      {0, std::string("\x00", 1)},
      {254, "\xFE"},
      {255, std::string("\xFF\xFF\x00", 3)},
      {0xFFFD, "\xFF\xFD\xFF"},
      {0xFFFE, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
      {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
  };
  for (const auto& c : cases) {
    std::string s(c.length, 'x');
    ArchiveWriter w;
    w.str(s);
    EXPECT_EQ(w.bytes().substr(0, c.prefix.size()), c.prefix) << c.length;
    EXPECT_EQ(w.bytes().size(), c.prefix.size() + c.length);
    ArchiveReader r(w.bytes());
    EXPECT_EQ(r.str(), s);
    EXPECT_EQ(r.remaining(), 0u);
  }
}

TEST(Archive, ReadsPastTheEndThrowBeforeAllocating) {
  // A string that claims 4 GiB - 1 bytes in a 7-byte input.
  std::string huge("\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 7);
  ArchiveReader r(huge);
  EXPECT_THROW(r.str(), ArchiveEof);
  ArchiveReader three("abc");
  EXPECT_THROW(three.i32(), ArchiveEof);
  ArchiveReader seven("1234567");
  EXPECT_THROW(seven.f64(), ArchiveEof);
}

TEST(Record, LongStringsAreCutAtTheirBufferLess1) {
  Bytes b = handRecord();
  // The same record with a text longer than its buffer.
  Bytes big;
  big.str(std::string(20000, 'T'));
  big.raw(b.b.substr(1 + gbk("固定文本\r\n第二行").size()));
  CText e;
  ArchiveReader ar2(big.b);
  e.read(ar2);
  EXPECT_EQ(e.text.size(), CText::kTextCapacity - 1);
  EXPECT_EQ(e.measureText, "12.5");  // the rest of the record reads as before
  FixedString<CText::kFaceCapacity> face(std::string(40, 'F'));
  EXPECT_EQ(face.size(), 31u);
  FixedString<CText::kPartTextCapacity> part(std::string(300, 'P'));
  EXPECT_EQ(part.size(), 255u);
  FixedString<CText::kMeasureCapacity> unit(std::string(200, 'U'));
  EXPECT_EQ(unit.size(), 124u);
  FixedString<16> zero(std::string_view("ab\0cd", 5));
  EXPECT_EQ(zero, "ab");  // a zero byte ends the buffer's text
}

TEST(Record, ACounterKeepsItsDirectionInTheReservedSlot) {
  // The slot just before partDown: a counter's direction goes there, other kinds keep what it holds.
  struct Case {
    int32_t kind, counterDown, reserved;
    int32_t slot;      // what the record holds
    int32_t downBack;  // counterDown after reading it
  } cases[] = {
      {kKindCounter, 1, 0, 1, 1},
      {kKindCounter, 0, 5, 0, 0},
      {kKindCounter, 1, 5, 5, 1},  // a file's value that already says "down" is written as it was
      {kKindText, 1, 7, 7, 0},
      {kKindBarcode, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CText e;
    e.kind = c.kind;
    e.counterDown = c.counterDown;
    e.reserved = c.reserved;
    ArchiveWriter w;
    e.write(w);
    const std::string& b = w.bytes();
    // reserved, then partDown (3), measurePort and two empty strings close the record.
    const std::size_t at = b.size() - 2 - 4 - 12 - 4;
    int32_t slot = 0;
    std::memcpy(&slot, b.data() + at, 4);
    EXPECT_EQ(slot, c.slot) << "kind " << c.kind;
    CText back;
    ArchiveReader r(b);
    back.read(r);
    EXPECT_EQ(back.counterDown, c.downBack) << "kind " << c.kind;
    EXPECT_TRUE(back.sameRecord(e)) << "kind " << c.kind;
  }
}

TEST(Record, RoundTripIsBitForBit) {
  CText e;
  const Bytes bytes = handRecord();
  ArchiveReader ar(bytes.b);
  e.read(ar);
  const double odd[] = {-0.0, 1.0 / 3.0, std::numeric_limits<double>::denorm_min(), 1e300};
  for (double v : odd) {
    e.scaleX = v;
    e.scaleY = -v;
    ArchiveWriter w1;
    e.write(w1);
    CText back;
    ArchiveReader r(w1.bytes());
    back.read(r);
    ArchiveWriter w2;
    back.write(w2);
    EXPECT_EQ(w1.bytes(), w2.bytes());
    EXPECT_EQ(std::signbit(back.scaleX), std::signbit(v));
  }
}

}  // namespace
}  // namespace mq

namespace mq {
namespace {

struct CountingRenderer : ElementRenderer {
  void renderText(CText& e, int32_t x, int32_t y) override { e.rect = e.naturalRect = {x, y, x + 5, y + 5}, ++texts; }
  void renderPicture(CText&, int32_t, int32_t) override { ++pictures; }
  void renderBarcode(CText&, int32_t, int32_t) override { ++barcodes; }
  int texts = 0, pictures = 0, barcodes = 0;
};

TEST(Element, CloneCopiesTheRecordRendersAgainAndKeepsTheRectangles) {
  CText src;
  const Bytes bytes = handRecord();
  ArchiveReader ar(bytes.b);
  src.read(ar);
  src.counterDown = 1;
  src.logFont.escapement = 0;  // rotation is 900: the clone's font follows the rotation
  CountingRenderer r;
  auto c = CText::clone(src, r);
  EXPECT_EQ(r.texts, 1);
  EXPECT_EQ(c->counterDown, 1);
  EXPECT_EQ(c->rect, src.rect);              // a scaled source stays scaled
  EXPECT_EQ(c->naturalRect, src.naturalRect);
  EXPECT_EQ(c->logFont.escapement, 900);
  ASSERT_TRUE(c->font);
  c->logFont.escapement = 0;
  EXPECT_TRUE(c->sameRecord(src));

  src.kind = kKindBarcode;
  CText::clone(src, r);
  src.kind = kKindPicture;
  CText::clone(src, r);
  src.kind = 77;  // an unknown kind is copied but not drawn
  CText::clone(src, r);
  EXPECT_EQ(r.barcodes, 1);
  EXPECT_EQ(r.pictures, 1);
  EXPECT_EQ(r.texts, 1);
}

}  // namespace
}  // namespace mq
