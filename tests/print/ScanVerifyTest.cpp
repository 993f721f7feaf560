// Matching what a scanner reads to the products a head made: which read belongs to which
// product, what counts as the same data, and when the line must stop.
#include <gtest/gtest.h>

#include "platform/Gbk.h"
#include "platform/Ini.h"
#include "print/ScanVerify.h"

namespace mq {
namespace {

TEST(ScanVerify, ReadsCompareAsTheDataTheyCarry) {
  struct Case {
    const char* expected;
    bool gs1;
    const char* read;
    bool same;
  } cases[] = {
      {"LOT000041", false, "LOT000041", true},
      {"LOT000041", false, "]C0LOT000041", true},  // a Code 128 symbology identifier
      {"LOT000041", false, "LOT000042", false},
      {"LOT000041", false, "lot000041", false},
      {"(01)09501101530003(21)000031(17)270702", true, "]d2010950110153000321000031\x1d" "17270702", true},
      {"(01)09501101530003(21)000031(17)270702", true, "010950110153000321000031\x1d" "17270702", true},
      {"(01)09501101530003(21)000031(17)270702", true, "]Q3(01)09501101530003(21)000031(17)270702", true},
      {"(01)09501101530003(21)000031(17)270702", true, "\x1d" "010950110153000321000031\x1d" "17270702", true},
      // The serial's last digit misread: the element string no longer reads as the same fields.
      {"(01)09501101530003(21)000031(17)270702", true, "]d2010950110153000321000032\x1d" "17270702", false},
      // Without the separator the serial runs on into the date.
      {"(01)09501101530003(21)000031(17)270702", true, "0109501101530003210000311727070", false},
      // An unknown identifier letter is data.
      {"]W1AB", false, "]W1AB", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    EXPECT_EQ(comparableData(stripAimPrefix(c.read), c.gs1) == comparableData(c.expected, c.gs1), c.same);
  }
}

TEST(ScanVerify, LinesEndAtTheTerminatorAndStrayLineEndsAreDropped) {
  struct Case {
    LineEnd end;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  } cases[] = {
      {LineEnd::CRLF, {"LOT1\r\nLO", "T2\r", "\nNOREAD\r\n"}, {"LOT1", "LOT2", "NOREAD"}},
      {LineEnd::CR, {"LOT1\rLOT2\r\n", "LOT3\r"}, {"LOT1", "LOT2", "LOT3"}},  // a scanner set to CR LF
      {LineEnd::LF, {"LOT1\n\n\nLOT2\r\n", "LOT3"}, {"LOT1", "LOT2"}},       // the last not ended yet
  };
  for (const Case& c : cases) {
    ScanLines lines(c.end);
    std::vector<std::string> got;
    for (const auto& chunk : c.chunks)
      for (auto& l : lines.append(chunk)) got.push_back(l);
    EXPECT_EQ(got, c.lines) << lineEndName(c.end);
  }
}

ScannerSetting setting(int32_t distance, int32_t stopAfter = 3) {
  ScannerSetting s;
  s.port = "5";
  s.distance = distance;
  s.stopAfter = stopAfter;
  return s;
}

std::string serial(int n) { return "LOT" + std::to_string(1000 + n); }

// Products and reads in any interleaving: the n-th read is product n - distance's, the first
// `distance` reads belong to products of before the run.
TEST(ScanVerify, TheNthReadIsTheProductDistanceBeforeIt) {
  for (int distance : {0, 1, 3}) {
    for (bool readsFirst : {false, true}) {
      SCOPED_TRACE(std::to_string(distance) + (readsFirst ? " reads first" : " products first"));
      ScanMatcher m(1, setting(distance));
      std::vector<ScanResult> out;
      for (int p = 1; p <= 10; ++p) m.expect(p, serial(p), false);
      // The scanner reads `distance` products of before the run, then products 1..7 (8..10 are
      // still on their way when the line stops).
      std::vector<std::string> reads(static_cast<std::size_t>(distance), "OLD");
      for (int p = 1; p <= 7; ++p) reads.push_back(serial(p));
      std::size_t r = 0;
      for (int p = 1; p <= 10; ++p) {
        auto read = [&] {
          if (r < reads.size() && (r < static_cast<std::size_t>(distance) || static_cast<int>(r) - distance < p))
            m.lineRead(reads[r++], out);
        };
        if (readsFirst) read();
        m.productMade(p, out);
        if (!readsFirst) read();
        if (p > 3) read();  // the scanner catches up
      }
      while (r < reads.size()) m.lineRead(reads[r++], out);
      ASSERT_EQ(out.size(), 7u);
      for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].print, static_cast<int>(i) + 1);
        EXPECT_EQ(out[i].outcome, ScanOutcome::Verified) << out[i].read;
      }
      EXPECT_EQ(m.early(), distance);
      EXPECT_EQ(m.unread(), 3);
      EXPECT_EQ(m.verified(), 7);
    }
  }
}

TEST(ScanVerify, FailuresInARowStopTheLineAndAVerifiedReadStartsTheCountAgain) {
  ScanMatcher m(1, setting(0, 3));
  std::vector<ScanResult> out;
  const char* reads[] = {"NOREAD", "LOTX", "LOT1003", "NOREAD", "LOT9999", "NOREAD"};
  for (int p = 1; p <= 6; ++p) {
    m.expect(p, serial(p), false);
    m.productMade(p, out);
    m.lineRead(reads[p - 1], out);
  }
  ASSERT_EQ(out.size(), 6u);
  const ScanOutcome want[] = {ScanOutcome::NoRead, ScanOutcome::Mismatch, ScanOutcome::Verified,
                              ScanOutcome::NoRead, ScanOutcome::Mismatch, ScanOutcome::NoRead};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(out[static_cast<std::size_t>(i)].outcome, want[i]) << i;
    EXPECT_EQ(out[static_cast<std::size_t>(i)].stops, i == 5) << i;
  }
  EXPECT_EQ(out[1].read, "LOTX");  // a mismatch keeps what was read
  EXPECT_EQ(out[5].failuresInRow, 3);
  EXPECT_EQ(gbkToUtf8Lossy(scanFailureText(out[4])), "第2台扫描器：第5个产品读到 LOT9999，应为 LOT1005");
  EXPECT_EQ(gbkToUtf8Lossy(scanStopText(out[5])),
            "第2台扫描器：第6个产品没有读到条码（NOREAD），应为 LOT1006。连续3个产品没有通过扫描校验，喷印已停止。");
  EXPECT_EQ(m.verified(), 1);
  EXPECT_EQ(m.mismatched(), 2);
  EXPECT_EQ(m.noReads(), 3);
}

// Old data printed again reads as a serial the head made already: the line stops at once, also
// when the setting would let failures pass; a misread that happens to be no earlier serial does not.
TEST(ScanVerify, AReadOfAnEarlierPrintsDataStopsAtOnce) {
  ScanMatcher m(0, setting(0, 0));
  std::vector<ScanResult> out;
  for (int p = 1; p <= 4; ++p) m.expect(p, serial(p), false);
  m.productMade(1, out);
  m.lineRead(serial(1), out);
  m.productMade(2, out);
  m.lineRead(serial(5), out);  // misread: no serial printed before
  m.productMade(3, out);
  m.lineRead(serial(1), out);  // print 1's data again
  ASSERT_EQ(out.size(), 3u);
  EXPECT_FALSE(out[1].stops);
  EXPECT_EQ(out[1].repeatOf, 0);
  EXPECT_TRUE(out[2].stops);
  EXPECT_EQ(out[2].repeatOf, 1);
  EXPECT_EQ(gbkToUtf8Lossy(scanStopText(out[2])),
            "第1台扫描器：第3个产品读到 LOT1001，应为 LOT1003。读到的是第1个产品的数据，上一条数据又喷印了一次，喷印已停止。");
}

TEST(ScanVerify, SettingsReadFromTheVerifySection) {
  const IniFile f = IniFile::parse(
      "[Verify]\r\nPort1=5\r\nDistance1=3\r\nNoRead1=ERR\r\nStopAfter1=1\r\nTerminator1=CR\r\nCode1=4\r\n"
      "Port2=tcp:10.0.0.9:2001\r\nDistance2=x\r\nTerminator2=crlf\r\nPort3=0\r\nPort4=COM1\r\n");
  std::vector<std::string> ignored;
  const ScannerSettings s = readScanners(f, &ignored);
  EXPECT_EQ(s[0].port, "5");
  EXPECT_EQ(s[0].distance, 3);
  EXPECT_EQ(s[0].noRead, "ERR");
  EXPECT_EQ(s[0].stopAfter, 1);
  EXPECT_EQ(s[0].terminator, LineEnd::CR);
  EXPECT_EQ(s[0].code, 4);
  EXPECT_EQ(s[1].port, "tcp:10.0.0.9:2001");
  EXPECT_EQ(s[1].distance, 0);
  EXPECT_EQ(s[1].noRead, "NOREAD");
  EXPECT_EQ(s[1].stopAfter, 3);
  EXPECT_FALSE(s[2].enabled());
  EXPECT_FALSE(s[3].enabled());
  EXPECT_EQ(ignored, (std::vector<std::string>{"Distance2=x", "Terminator2=crlf", "Port4=COM1"}));
  // Written back, they read the same; a head without a scanner leaves no keys.
  IniFile g = IniFile::parse("[Verify]\r\nPort7=9\r\n");
  writeScanners(g, s);
  EXPECT_EQ(readScanners(g), s);
  EXPECT_FALSE(g.get(kVerifySection, "Port7"));
}

}  // namespace
}  // namespace mq
