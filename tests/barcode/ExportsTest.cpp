// The shared library as the program binds it: its exports, results and files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "BarcodeTestSupport.h"
#include "BarvelSymbology.h"

using namespace barvel_test;

namespace {

// A text that each symbology accepts.
const char* const kSamples[24] = {
    "1234567890", "1234", "1234", "CODE 39", "Code 39", "CODE 128", "Code 128", "123456",
    "CODE 93", "Code 93", "1234567", "12345", "1234-5678", "96385074", "5901234123457",
    "036000291452", "123456", "123456", "12", "51234", "0112345678901231", "(01)123", "0112",
    "AB1234CD"};

class BarvelExports : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    lib = &Library::get();
    ASSERT_NE(lib->make, nullptr) << dlerror();
    ASSERT_NE(lib->flagMake, nullptr);
  }
  Library* lib = nullptr;
};

// The lines a command prints, without their line ends; false when it cannot run or fails.
bool commandLines(const std::string& cmd, std::vector<std::string>& lines) {
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    lines.push_back(s);
  }
  return pclose(p) == 0;
}

TEST_F(BarvelExports, LibraryExportsExactlyMakeFlagMakeAndExplain) {
  std::vector<std::string> lines;
  ASSERT_TRUE(commandLines("nm -D --defined-only " + libraryPath(), lines));
  std::set<std::string> names;
  for (const std::string& s : lines) {
    const size_t sp = s.rfind(' ');
    names.insert(sp == std::string::npos ? s : s.substr(sp + 1));
  }
  EXPECT_EQ(names, (std::set<std::string>{"Make", "FlagMake", "Explain"}));
}

// The library stands alone: it needs the C and C++ runtimes only, and its sources include nothing
// from outside barcode/ (the program reaches it through dlopen alone).
TEST_F(BarvelExports, TheLibraryNeedsNothingButTheStandardLibrary) {
  std::vector<std::string> lines;
  ASSERT_TRUE(commandLines("readelf -d " + libraryPath(), lines));
  std::set<std::string> needed;
  for (const std::string& s : lines) {
    const size_t at = s.find("(NEEDED)"), open = s.find('['), close = s.find(']');
    if (at != std::string::npos && open != std::string::npos && close > open)
      needed.insert(s.substr(open + 1, close - open - 1));
  }
  EXPECT_FALSE(needed.empty());
  // The sanitizer build adds its runtimes, which are the build's, not the library's.
  const std::set<std::string> runtime = {"libstdc++.so.6", "libgcc_s.so.1", "libc.so.6",     "libm.so.6",
                                         "ld-linux-x86-64.so.2", "libasan.so.8", "libubsan.so.1"};
  for (const std::string& lib : needed) EXPECT_TRUE(runtime.count(lib)) << lib;

  const std::filesystem::path root = std::filesystem::path(MARQUILL_SOURCE_DIR) / "barcode";
  int sources = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    ++sources;
    std::ifstream in(entry.path());
    for (std::string l; std::getline(in, l);) {
      if (l.rfind("#include \"", 0) != 0) continue;
      const std::string name = l.substr(10, l.find('"', 10) - 10);
      EXPECT_TRUE(std::filesystem::exists(root / name) || std::filesystem::exists(root / "include" / name))
          << entry.path().filename().string() << " includes " << name;
    }
  }
  EXPECT_GT(sources, 10);
}

TEST_F(BarvelExports, TheSymbologyTableCoversEveryIndexOnceByUniqueNames) {
  std::set<std::string> names, listNames;
  for (int i = 0; i < BARVEL_SYMBOLOGY_COUNT; ++i) {
    const mq::barvel::SymbologyInfo& s = mq::barvel::kSymbologies[i];
    EXPECT_EQ(static_cast<int>(s.id), i);
    names.insert(s.name);
    listNames.insert(s.listName);
  }
  EXPECT_EQ(names.size(), 24u);
  EXPECT_EQ(listNames.size(), 24u);
  // A name the refusals give is the one the tool takes.
  EXPECT_STREQ(mq::barvel::symbologyInfo(mq::barvel::Symbology::Gs1_128C).name, "EAN128C");
}

TEST_F(BarvelExports, Ean8LengthsAndTheFileOfASuccess) {
  const std::string out = file("ean8.bmp");
  EXPECT_EQ(lib->make("96385074", 13, 30, out.c_str()), 30);
  const Picture p8 = parseBmp(readFile(out));
  EXPECT_EQ(p8.width, 67);
  EXPECT_EQ(p8.height, 30);
  EXPECT_EQ(lib->make("1234567", 13, 30, file("seven.bmp").c_str()), 30);  // its check digit appended
  EXPECT_EQ(readFile(file("seven.bmp")), [&] {
    lib->make("12345670", 13, 30, file("checked.bmp").c_str());
    return readFile(file("checked.bmp"));
  }());
  EXPECT_EQ(lib->make("123456789", 13, 30, file("nine.bmp").c_str()), -1);
  EXPECT_FALSE(std::filesystem::exists(file("nine.bmp")));
}

TEST_F(BarvelExports, RefusalsLeaveAnExistingFileAsItWas) {
  const std::string out = file("keep.bmp");
  { std::ofstream(out) << "earlier picture"; }
  const std::string longText(256, '1');
  const std::string longPath = dir.string() + "/" + std::string(256, 'p');
  EXPECT_EQ(lib->make("1", 24, 30, out.c_str()), -1);
  EXPECT_EQ(lib->make("1", -1, 30, out.c_str()), -1);
  EXPECT_EQ(lib->make("hello", 8, 30, out.c_str()), -1);   // Code 93 has no lower case
  EXPECT_EQ(lib->make("1x", 12, 30, out.c_str()), -1);     // Codabar has no x
  EXPECT_EQ(lib->make("12", 0, 0, out.c_str()), -1);       // no rows
  EXPECT_EQ(lib->make("12", 0, -5, out.c_str()), -1);
  EXPECT_EQ(lib->make(longText.c_str(), 0, 30, out.c_str()), -1);
  EXPECT_EQ(lib->make(longText.c_str() + 1, 0, 30, out.c_str()), 30);  // 255 bytes are fine
  { std::ofstream(out) << "earlier picture"; }
  EXPECT_EQ(lib->make("12", 0, 30, longPath.c_str()), -1);
  EXPECT_EQ(lib->make("12", 0, 30, (dir / "no-such-folder" / "x.bmp").c_str()), -1);
  std::ifstream in(out);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "earlier picture");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no leftovers
}

TEST_F(BarvelExports, AFailedWriteLeavesNoTruncatedFile) {
  const std::string out = file("old.bmp");
  { std::ofstream(out) << "old"; }
  chmod(out.c_str(), 0644);
  // A child with a small file size limit: the write fails part way.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{2000, 2000};
    setrlimit(RLIMIT_FSIZE, &lim);
    _exit(lib->make("5901234123457", 14, 200, out.c_str()) == -1 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as success";
  EXPECT_EQ(readFile(out), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

  // Replacing a file keeps its permissions.
  ASSERT_EQ(lib->make("5901234123457", 14, 200, out.c_str()), 200);
  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(readFile(out).size(), 1078u + 96 * 200);
}

TEST_F(BarvelExports, ReplacingAFileGivesExactlyTheNewPicture) {
  // A longer file, a linked file and a pipe all end up holding exactly the picture, and nothing
  // waits on the pipe.
  const std::string fresh = file("fresh.bmp");
  ASSERT_EQ(lib->make("5901234123457", 14, 50, fresh.c_str()), 50);
  const std::vector<uint8_t> want = readFile(fresh);

  const std::string longer = file("longer.bmp");
  { std::ofstream(longer) << std::string(100000, 'x'); }
  ASSERT_EQ(lib->make("5901234123457", 14, 50, longer.c_str()), 50);
  EXPECT_EQ(readFile(longer), want);

  const std::string linked = file("linked.bmp"), other = file("other-name.bmp");
  { std::ofstream(linked) << "shared"; }
  ASSERT_EQ(link(linked.c_str(), other.c_str()), 0);
  ASSERT_EQ(lib->make("5901234123457", 14, 50, linked.c_str()), 50);
  EXPECT_EQ(readFile(linked), want);
  EXPECT_EQ(readFile(other), (std::vector<uint8_t>{'s', 'h', 'a', 'r', 'e', 'd'}));  // the other name keeps its file

  const std::string pipe = file("pipe.bmp");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(lib->make("5901234123457", 14, 50, pipe.c_str()), 50);
  EXPECT_EQ(readFile(pipe), want);
}

TEST_F(BarvelExports, MakeWritesCode39ByteForByte) {
  const std::string out = file("c39.bmp");
  ASSERT_EQ(lib->make("-", 3, 2, out.c_str()), 2);
  // '*' is bar, wide space, bar, space, wide bar, space, wide bar, space, bar; '-' bar, wide
  // space, bar, space, bar, space, wide bar, space, wide bar.
  const std::string star = "X..X.XX.XX.X", dash = "X..X.X.XX.XX";
  const std::string row = star + "." + dash + "." + star;  // 38 pixels, stride 40
  std::vector<uint8_t> want;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) want.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  want = {'B', 'M'};
  u32(1158);  // 1078 + 40 × 2
  u32(0);
  u32(1078);
  u32(40);
  u32(38);
  u32(2);
  want.insert(want.end(), {1, 0, 8, 0});
  u32(0);
  u32(80);
  u32(0);
  u32(0);
  u32(256);
  u32(0);
  for (int i = 0; i < 256; ++i) want.insert(want.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  for (int y = 0; y < 2; ++y) {
    for (char c : row) want.push_back(c == 'X' ? 0 : 255);
    want.insert(want.end(), 2, 0);
  }
  EXPECT_EQ(readFile(out), want);
}

// Symbols that were already made right keep every byte of their files: the pictures of earlier
// versions, by a 64-bit FNV-1a of the whole BMP at height 30.
TEST_F(BarvelExports, SymbolsMadeRightKeepTheirExactBytes) {
  auto fnv1a = [](const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xcbf29ce484222325u;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3u;
    return h;
  };
  struct Golden {
    int symbology;
    const char* text;
    uint64_t fnv;
  } cases[] = {
      {0, "1234567890", 0xfa0db3f1258ff21eu},
      {0, "00", 0x4ae703aed7a92721u},
      {1, "1234", 0x57f6487603ee5ca7u},
      {2, "987654", 0xdc4bef07ed9f902fu},
      {3, "CODE 39", 0x17ada8ccdd6c834cu},
      {3, "A-B.C $/+%", 0xf00819f8074b6f67u},
      {4, "Code 39 ext", 0x477683066179a256u},
      {5, "CODE 128", 0xf7add907c864b5f7u},
      {5, "HELLO_!", 0xfb347b41588e2ab8u},
      {6, "Code 128 b~", 0x29f8819813ecd2e8u},
      {7, "123456", 0xd8fdc515737e2cf5u},
      {7, "123", 0x068ec4dbea366c91u},
      {8, "CODE 93", 0x3945d8617cdd3ab8u},
      {9, "Code 93 x", 0x227b38a6dac6197eu},
      {10, "1234567", 0x4398a8398fa3863bu},
      {12, "1234-5678", 0xcc816c56a6b43043u},
      {12, "0123456789-$:/.+", 0xef4a8377b25b5359u},
      {13, "96385074", 0xa256b6aa1eb9c24eu},
      {14, "5901234123457", 0xf431991667fabf9bu},
      {14, "0360002914522", 0x2877c24d2af4b5efu},
      {15, "036000291452", 0xe5a3e7bfa03a03efu},
      {18, "12", 0x926380bff3db8ae4u},
      {19, "51234", 0x67c1156e91541527u},
      {20, "0112345678901231", 0x2b8d125ef506b12eu},
      {21, "(01)123", 0x61dabf0147fa7217u},
      {22, "0112", 0xa5fe766afc9da199u},
      {22, "123", 0xfcd1f921c1b5ba0fu},
      {23, "AB1234CD", 0x64945c6c2d91c237u},
      {23, "AB123", 0x0bf46fc02cc3ddf6u},
      {23, "12345", 0x9ab0db850396d58fu},
      {23, "Lot 2024-05-17 #42", 0x30e501873a6cc209u},
  };
  const std::string out = file("golden.bmp");
  for (const Golden& g : cases) {
    SCOPED_TRACE(std::to_string(g.symbology) + " " + g.text);
    ASSERT_EQ(lib->make(g.text, g.symbology, 30, out.c_str()), 30);
    EXPECT_EQ(fnv1a(readFile(out)), g.fnv);
  }
}

TEST_F(BarvelExports, WideBarcodesAreDrawnWhole) {
  const std::string text(255, 'W');  // start, 255 symbols, check: 11 modules each, stop 13
  const std::string out = file("wide.bmp");
  ASSERT_EQ(lib->make(text.c_str(), 6, 25, out.c_str()), 25);
  const Picture p = parseBmp(readFile(out));
  ASSERT_EQ(p.width, 11 * 257 + 13);
  int32_t width = 0;
  EXPECT_EQ(lib->flagMake(text.c_str(), 6, 0, nullptr, &width), 1);
  EXPECT_EQ(width, p.width);
  EXPECT_LE(width, BARVEL_MAX_WIDTH);
}

TEST_F(BarvelExports, ExplainSaysWhyMakeRefuses) {
  auto explainFn = reinterpret_cast<int32_t (*)(const char*, int32_t, int32_t, char*, int32_t)>(
      dlsym(lib->handle, "Explain"));
  ASSERT_NE(explainFn, nullptr);
  char why[256];
  EXPECT_EQ(explainFn("12a4", 7, 40, why, sizeof why), -1);
  EXPECT_STREQ(why, "Code128C 只能编码数字：第3个字符 'a'");
  EXPECT_EQ(explainFn("5901234123457", 14, 40, why, sizeof why), 0);
  EXPECT_STREQ(why, "");
  EXPECT_EQ(explainFn("12", 0, 0, why, sizeof why), -1);
  EXPECT_STREQ(why, "条码高度要大于0");
  EXPECT_EQ(explainFn(std::string(256, '1').c_str(), 0, 40, why, sizeof why), -1);
  EXPECT_STREQ(why, "条码数据太长：最多255个字节");
  // A short buffer gets whole characters only; a null one nothing.
  EXPECT_EQ(explainFn("12a4", 7, 40, why, 12), -1);
  EXPECT_STREQ(why, "Code128C ");  // the first Chinese character needs three more bytes
  EXPECT_EQ(explainFn("12a4", 7, 40, nullptr, 0), -1);
  // Whatever Explain accepts, Make draws, and the other way round.
  for (int sym = 0; sym < 24; ++sym) {
    for (const char* text : {kSamples[sym], "1", "A", "a", "12345678", "", "1234567890123"}) {
      const int32_t e = explainFn(text, sym, 30, why, sizeof why);
      const int32_t m = lib->make(text, sym, 30, file("e.bmp").c_str());
      EXPECT_EQ(e == 0, m >= 0) << sym << " " << text << " " << why;
    }
  }
}

TEST_F(BarvelExports, FlagMakeEqualsRowZeroOfMakeForEverySymbology) {
  for (int sym = 0; sym < 24; ++sym) {
    SCOPED_TRACE(std::to_string(sym) + " " + kSamples[sym]);
    int32_t width = -7;
    ASSERT_GE(lib->flagMake(kSamples[sym], sym, 12345, nullptr, &width), 0);
    ASSERT_GT(width, 0);
    std::vector<uint8_t> flags(width + 8, 0xEE);
    int32_t width2 = 0;
    ASSERT_GE(lib->flagMake(kSamples[sym], sym, 0, flags.data(), &width2), 0);
    EXPECT_EQ(width2, width);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(flags[width + i], 0xEE) << "written past the width";

    const std::string out = file("row.bmp");
    ASSERT_GE(lib->make(kSamples[sym], sym, 1, out.c_str()), 0);
    const Picture p = parseBmp(readFile(out));
    ASSERT_EQ(p.width, width);
    for (int x = 0; x < width; ++x) EXPECT_EQ(flags[x], p.at(x, 0) == 0 ? 0 : 1) << x;
    // Taller pictures have the same width and the same row 0 wherever bars are full height.
    ASSERT_GE(lib->make(kSamples[sym], sym, 40, out.c_str()), 0);
    EXPECT_EQ(parseBmp(readFile(out)).width, width);
  }
  // Nothing is written on failure.
  int32_t width = -7;
  uint8_t flag = 0xEE;
  EXPECT_EQ(lib->flagMake("hello", 8, 0, &flag, &width), -1);
  EXPECT_EQ(lib->flagMake("1", 24, 0, &flag, &width), -1);
  EXPECT_EQ(width, -7);
  EXPECT_EQ(flag, 0xEE);
}

}  // namespace
