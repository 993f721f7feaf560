#include "platform/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>

#include "platform/Gbk.h"

namespace mq {
namespace {

// Windows face names that label documents carry, and the installed face each one stands for.
// The same table becomes the fontconfig rules (so every lookup through fontconfig sees them) and
// decides whether a match is what was asked for. A rule puts the stand-in right after the name,
// so a machine that has the Windows face itself still gets it.
struct Alias {
  const char* target;
  std::vector<const char*> names;
};

const std::vector<Alias>& aliases() {
  static const std::vector<Alias> table = {
      {"AR PL UMing CN", {"宋体", "SimSun", "新宋体", "NSimSun", "宋体-18030", "SimSun-18030"}},
      {"WenQuanYi Zen Hei", {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei"}},
      {"AR PL UMing CN", {"楷体", "KaiTi", "楷体_GB2312", "KaiTi_GB2312", "仿宋", "FangSong", "仿宋_GB2312", "FangSong_GB2312"}},
      {"Liberation Sans", {"Arial"}},
      {"Liberation Serif", {"Times New Roman"}},
      {"Liberation Mono", {"Courier New"}},
  };
  return table;
}

// The face an empty or unknown face name gives, and the face that supplies the Chinese glyphs a
// chosen face lacks.
constexpr const char* kDefaultFace = "宋体";

// Sizes beyond this are clamped: a document is outside input and its height must not be able to
// ask for a glyph bitmap of gigabytes.
constexpr int32_t kMaxPpem = 2048;
// Glyph bitmaps kept per font before the cache starts over.
constexpr size_t kMaxGlyphCacheBytes = 8u << 20;

std::string xmlEscape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string aliasConfigXml() {
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
  for (const Alias& a : aliases()) {
    for (const char* name : a.names) {
      xml += "  <match target=\"pattern\"><test name=\"family\" qual=\"any\"><string>" + xmlEscape(name) +
             "</string></test><edit name=\"family\" mode=\"append\" binding=\"strong\"><string>" +
             xmlEscape(a.target) + "</string></edit></match>\n";
    }
  }
  xml += "</fontconfig>\n";
  return xml;
}

// Family names compare as fontconfig compares them: ASCII case and blanks ignored.
std::string foldName(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == ' ') continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

const char* aliasTarget(const std::string& folded) {
  for (const Alias& a : aliases())
    for (const char* name : a.names)
      if (foldName(name) == folded) return a.target;
  return nullptr;
}

int64_t roundDiv(int64_t num, int64_t den) {
  // den > 0; rounds half away from zero
  return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

// An open face with the metrics the font rules need, in font units.
struct Face {
  FT_Face ft = nullptr;
  std::string path;
  int index = 0;
  std::string family;
  int32_t upem = 1000;
  int32_t winAscent = 800, winDescent = 200;
  int32_t avgCharWidth = 0;
  int32_t underlinePos = 0, underlineThick = 0;
  int32_t strikePos = 0, strikeThick = 0;
  bool bold = false, italic = false;
};

class Engine {
 public:
  static Engine& get() {
    // Never destroyed: fonts held in static objects may outlive any destruction order.
    static Engine* engine = new Engine;
    return *engine;
  }

  std::recursive_mutex& mutex() { return mutex_; }
  FT_Library library() const { return library_; }

  // Resolves a face name (UTF-8) for a style; never null unless no font is installed at all.
  Face* resolve(const std::string& name, bool bold, bool italic) {
    return resolveName(fixedFace_.empty() ? name : fixedFace_, bold, italic);
  }
  Face* resolveName(const std::string& name, bool bold, bool italic) {
    std::string folded = foldName(name);
    auto key = std::make_tuple(folded, bold, italic);
    if (auto it = lookups_.find(key); it != lookups_.end()) return it->second;
    Face* face = lookup(name.empty() ? kDefaultFace : name, bold, italic);
    if (!face && folded != foldName(kDefaultFace)) face = resolveName(kDefaultFace, bold, italic);
    lookups_[key] = face;
    return face;
  }

  void clearLookups() { lookups_.clear(); }
  void fixFace(const std::string& name) {
    fixedFace_ = name;
    lookups_.clear();
  }
  bool faceFixed() const { return !fixedFace_.empty(); }


  // `chinese`: only the families whose faces cover Simplified Chinese.
  std::vector<std::string> families(bool chinese = false) {
    std::set<std::string> names;
    if (!config_) return {};
    FcPattern* pat = FcPatternCreate();
    if (chinese) {
      FcLangSet* langs = FcLangSetCreate();
      FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
      FcPatternAddLangSet(pat, FC_LANG, langs);
      FcLangSetDestroy(langs);
    }
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(config_, pat, os);
    if (set) {
      for (int i = 0; i < set->nfont; ++i) {
        FcChar8* fam = nullptr;
        for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &fam) == FcResultMatch; ++n)
          names.insert(reinterpret_cast<const char*>(fam));
      }
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    // The Windows names whose faces are installed, so a chosen face is stored as documents name it.
    std::set<std::string> folded;
    for (const std::string& n : names) folded.insert(foldName(n));
    for (const Alias& a : aliases())
      if (folded.count(foldName(a.target)))
        for (const char* n : a.names) names.insert(n);
    return {names.begin(), names.end()};
  }

 private:
  Engine() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    config_ = FcInitLoadConfig();
    if (config_) {
      std::string xml = aliasConfigXml();
      FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue);
      FcConfigBuildFonts(config_);
    }
    // The configuration goes at exit, after which lookups find nothing. Faces stay: fonts in
    // static objects may still be destroyed later. (fontconfig keeps some of its blocks by offset,
    // so a configuration left alive at exit shows up as a leak under the sanitizers.)
    std::atexit([] {
      Engine& engine = get();
      std::lock_guard lock(engine.mutex_);
      if (engine.config_) FcConfigDestroy(engine.config_);
      engine.config_ = nullptr;
      engine.lookups_.clear();
    });
  }

  Face* lookup(const std::string& name, bool bold, bool italic) {
    if (!config_ || !library_) return nullptr;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config_, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config_, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return nullptr;

    // fontconfig always finds something; only a face of the asked (or aliased) family counts.
    std::string want = foldName(name);
    const char* target = aliasTarget(want);
    std::string wantTarget = target ? foldName(target) : std::string();
    bool accepted = false;
    std::string family;
    FcChar8* fam = nullptr;
    bool englishName = false;
    for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &fam) == FcResultMatch; ++n) {
      std::string f = reinterpret_cast<const char*>(fam);
      // The reported name is the English one whatever the locale puts first.
      FcChar8* lang = nullptr;
      bool english = FcPatternGetString(match, FC_FAMILYLANG, n, &lang) == FcResultMatch &&
                     std::string_view(reinterpret_cast<const char*>(lang)) == "en";
      if (n == 0 || (english && !englishName)) family = f;
      englishName = englishName || english;
      std::string ff = foldName(f);
      if (ff == want || (!wantTarget.empty() && ff == wantTarget)) accepted = true;
    }
    FcChar8* file = nullptr;
    int index = 0;
    Face* face = nullptr;
    if (accepted && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      face = open(reinterpret_cast<const char*>(file), index, family);
    }
    FcPatternDestroy(match);
    return face;
  }

  Face* open(const std::string& path, int index, const std::string& family) {
    auto key = std::make_pair(path, index);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    FT_Face ft = nullptr;
    if (FT_New_Face(library_, path.c_str(), index, &ft) != 0) return nullptr;
    auto face = std::make_unique<Face>();
    face->ft = ft;
    face->path = path;
    face->index = index;
    face->family = family;
    if (ft->units_per_EM > 0) face->upem = ft->units_per_EM;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
    bool haveOs2 = os2 && os2->version != 0xFFFF;
    if (haveOs2 && (os2->usWinAscent != 0 || os2->usWinDescent != 0)) {
      face->winAscent = os2->usWinAscent;
      face->winDescent = os2->usWinDescent;
    } else if (hhea) {
      face->winAscent = hhea->Ascender;
      face->winDescent = -hhea->Descender;
    } else if (ft->ascender != 0 || ft->descender != 0) {
      face->winAscent = ft->ascender;
      face->winDescent = -ft->descender;
    } else {
      face->winAscent = face->upem * 4 / 5;
      face->winDescent = face->upem - face->winAscent;
    }
    if (face->winAscent + face->winDescent <= 0) {
      face->winAscent = face->upem * 4 / 5;
      face->winDescent = face->upem - face->winAscent;
    }
    if (haveOs2) {
      face->avgCharWidth = os2->xAvgCharWidth;
      face->strikePos = os2->yStrikeoutPosition;
      face->strikeThick = os2->yStrikeoutSize;
    }
    // FreeType's own underline position is moved to the stem's centre; the post table is what
    // the drawing rule below wants.
    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST))) {
      face->underlinePos = post->underlinePosition;
      face->underlineThick = post->underlineThickness;
    } else {
      face->underlinePos = ft->underline_position;
      face->underlineThick = ft->underline_thickness;
    }
    face->bold = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0 || (haveOs2 && os2->usWeightClass >= 600);
    face->italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    Face* raw = face.get();
    faces_[key] = std::move(face);
    return raw;
  }

  std::recursive_mutex mutex_;
  FT_Library library_ = nullptr;
  FcConfig* config_ = nullptr;
  std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
  std::map<std::tuple<std::string, bool, bool>, Face*> lookups_;
  std::string fixedFace_;
};

// One rendered glyph: advance in whole pixels and an ink mask (1 = black) placed relative to the
// pen position on the baseline.
struct Glyph {
  int32_t advance = 0;
  int32_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> ink;
};

// A face at the size of one font, with the styles that must be made up for it.
struct SizedFace {
  Face* face = nullptr;
  FT_Size size = nullptr;
  bool synthBold = false, synthItalic = false;
  bool useBitmaps = true;
  FT_Pos boldStrength = 0;  // 26.6
};

class FontImpl final : public Font {
 public:
  explicit FontImpl(const LogFont& lf) {
    Engine& engine = Engine::get();
    std::lock_guard lock(engine.mutex());
    wantBold_ = lf.weight > 550;
    wantItalic_ = lf.italic != 0;
    std::string name = gbkToUtf8Lossy(lf.faceName);
    Face* face = engine.resolve(name, wantBold_, wantItalic_);
    computeMetrics(face, lf);
    if (face) primary_ = makeSized(face);
    if (face && foldName(face->family) != foldName(chineseFamily())) {
      fallbackFace_ = engine.resolve(kDefaultFace, wantBold_, wantItalic_);
      if (fallbackFace_ == face) fallbackFace_ = nullptr;
    }
  }

  ~FontImpl() override {
    std::lock_guard lock(Engine::get().mutex());
    if (primary_.size) FT_Done_Size(primary_.size);
    if (fallback_.size) FT_Done_Size(fallback_.size);
  }

  TextExtent measure(std::string_view gbk) const override {
    std::lock_guard lock(Engine::get().mutex());
    int64_t width = 0;
    for (char32_t cp : gbkToCodepoints(gbk)) width += glyph(cp).advance;
    return {clampInt(width), lineHeight()};
  }

  int32_t ascent() const override { return ascent_; }
  int32_t descent() const override { return descent_; }

  void drawLine(MonoBitmap& target, int32_t x, int32_t y, std::string_view gbk) const override {
    std::lock_guard lock(Engine::get().mutex());
    std::u32string cps = gbkToCodepoints(gbk);
    int64_t width = 0;
    for (char32_t cp : cps) width += glyph(cp).advance;
    int64_t right = static_cast<int64_t>(x) + width;
    int64_t bottom = static_cast<int64_t>(y) + lineHeight();
    target.fillRect(Rect{x, y, clampInt(right), clampInt(bottom)}, kMonoWhite);

    int64_t pen = x;
    int64_t baseline = static_cast<int64_t>(y) + ascent_;
    for (char32_t cp : cps) {
      const Glyph& g = glyph(cp);
      blit(target, pen + g.left, baseline - g.top, g);
      pen += g.advance;
    }
    if (underline_) {
      int64_t top = baseline + underlineTop_;
      target.fillRect(Rect{x, clampInt(top), clampInt(right), clampInt(top + underlineThick_)}, kMonoBlack);
    }
    if (strikeOut_) {
      int64_t top = baseline + strikeTop_;
      target.fillRect(Rect{x, clampInt(top), clampInt(right), clampInt(top + strikeThick_)}, kMonoBlack);
    }
  }

  bool hasGlyph(char32_t cp) const override {
    std::lock_guard lock(Engine::get().mutex());
    if (primary_.face && FT_Get_Char_Index(primary_.face->ft, cp) != 0) return true;
    return cp >= 0x20 && fallbackFace_ && FT_Get_Char_Index(fallbackFace_->ft, cp) != 0;
  }

  std::string familyName() const override { return primary_.face ? primary_.face->family : std::string(); }
  std::string filePath() const override { return primary_.face ? primary_.face->path : std::string(); }

 private:
  static int32_t clampInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  }

  static const std::string& chineseFamily() {
    static const std::string family = [] {
      const char* t = aliasTarget(foldName(kDefaultFace));
      return std::string(t ? t : "");
    }();
    return family;
  }

  void computeMetrics(const Face* face, const LogFont& lf) {
    int32_t upem = face ? face->upem : 1000;
    int64_t wa = face ? face->winAscent : 800, wd = face ? face->winDescent : 200;
    auto cellAt = [&](int64_t ppem) { return roundDiv(wa * ppem, upem) + roundDiv(wd * ppem, upem); };
    int64_t ppem = 16;
    // Heights far past the largest size all give the largest size; bounded first, so that a
    // document's 2^31 - 1 costs no more arithmetic than 2048 does.
    const int64_t height = std::clamp<int64_t>(lf.height, -int64_t{kMaxPpem} * 64, int64_t{kMaxPpem} * 64);
    if (height < 0) {
      ppem = -height;
    } else if (height > 0 && wa + wd > 0) {
      ppem = roundDiv(static_cast<int64_t>(upem) * height, wa + wd);
      while (ppem > 1 && cellAt(ppem) > height) --ppem;
    }
    ppem_ = static_cast<int32_t>(std::clamp<int64_t>(ppem, 1, kMaxPpem));
    ascent_ = static_cast<int32_t>(roundDiv(wa * ppem_, upem));
    descent_ = static_cast<int32_t>(roundDiv(wd * ppem_, upem));

    // A width asks for glyphs stretched so that the face's average character width becomes it.
    xSize26_ = static_cast<FT_F26Dot6>(ppem_) * 64;
    if (lf.width != 0 && face && face->avgCharWidth > 0) {
      const int64_t avgPx = roundDiv(static_cast<int64_t>(face->avgCharWidth) * ppem_, upem);
      if (avgPx > 0) {
        int64_t w = std::abs(static_cast<int64_t>(lf.width));
        int64_t x26 = (static_cast<int64_t>(ppem_) * 64 * w + avgPx / 2) / avgPx;
        xSize26_ = static_cast<FT_F26Dot6>(std::clamp<int64_t>(x26, 1, static_cast<int64_t>(kMaxPpem) * 64));
      }
    }

    // Underline and strike-out: filled lines centred on the positions of the face's tables, at
    // least one pixel thick, kept inside the cell so that a cell-sized raster shows them.
    underline_ = lf.underline != 0;
    strikeOut_ = lf.strikeOut != 0;
    auto px = [&](int64_t units) { return static_cast<int32_t>(roundDiv(units * ppem_, upem)); };
    underlineThick_ = std::max(1, face && face->underlineThick > 0 ? px(face->underlineThick) : ppem_ / 14);
    int32_t ulPos = face && face->underlinePos != 0 ? px(face->underlinePos) : -std::max(1, descent_ / 2);
    underlineTop_ = keepInCell(-ulPos - underlineThick_ / 2, underlineThick_);
    strikeThick_ = std::max(1, face && face->strikeThick > 0 ? px(face->strikeThick) : underlineThick_);
    int32_t stPos = face && face->strikePos > 0 ? px(face->strikePos) : ascent_ / 3;
    strikeTop_ = keepInCell(-stPos - strikeThick_ / 2, strikeThick_);
  }

  // A line's top relative to the baseline (downwards positive), moved inside the cell.
  int32_t keepInCell(int32_t top, int32_t thick) const {
    top = std::min(top, descent_ - thick);
    return std::max(top, -ascent_);
  }

  SizedFace makeSized(Face* face) const {
    SizedFace s;
    s.face = face;
    s.synthBold = wantBold_ && !face->bold;
    s.synthItalic = wantItalic_ && !face->italic;
    s.useBitmaps = !s.synthBold && !s.synthItalic && xSize26_ == static_cast<FT_F26Dot6>(ppem_) * 64;
    s.boldStrength = static_cast<FT_Pos>(ppem_) * 64 / 24;
    if (FT_New_Size(face->ft, &s.size) == 0) {
      FT_Activate_Size(s.size);
      FT_Set_Char_Size(face->ft, xSize26_, static_cast<FT_F26Dot6>(ppem_) * 64, 72, 72);
    } else {
      s.size = nullptr;
    }
    return s;
  }

  const Glyph& glyph(char32_t cp) const {
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second;
    if (cacheBytes_ > kMaxGlyphCacheBytes) {
      glyphs_.clear();
      cacheBytes_ = 0;
    }
    Glyph g = render(cp);
    cacheBytes_ += g.ink.size() + sizeof(Glyph) + 16;
    return glyphs_.emplace(cp, std::move(g)).first->second;
  }

  Glyph render(char32_t cp) const {
    Glyph g;
    const SizedFace* sized = &primary_;
    if (!sized->face || !sized->size) return g;
    FT_UInt index = FT_Get_Char_Index(primary_.face->ft, cp);
    if (index == 0 && cp >= 0x20 && fallbackFace_) {
      FT_UInt other = FT_Get_Char_Index(fallbackFace_->ft, cp);
      if (other != 0) {
        if (!fallback_.face) fallback_ = makeSized(fallbackFace_);
        if (fallback_.size) {
          sized = &fallback_;
          index = other;
        }
      }
    }
    FT_Face ft = sized->face->ft;
    FT_Activate_Size(sized->size);
    FT_Int32 flags = FT_LOAD_TARGET_MONO | (sized->useBitmaps ? 0 : FT_LOAD_NO_BITMAP);
    if (FT_Load_Glyph(ft, index, flags) != 0) return g;
    FT_GlyphSlot slot = ft->glyph;
    g.advance = static_cast<int32_t>(std::max<FT_Pos>(0, (slot->advance.x + 63) >> 6));
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (sized->synthBold) FT_Outline_Embolden(&slot->outline, sized->boldStrength);
      if (sized->synthItalic) {
        FT_Matrix shear{0x10000, 0x4000, 0, 0x10000};  // x' = x + 0.25 y
        FT_Outline_Transform(&slot->outline, &shear);
      }
    }
    if (sized->synthBold) g.advance += 1;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int32_t>(bm.width);
    g.height = static_cast<int32_t>(bm.rows);
    g.ink.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.height), 0);
    for (int32_t row = 0; row < g.height; ++row) {
      const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
      if (bm.pitch < 0) src = bm.buffer + static_cast<ptrdiff_t>(g.height - 1 - row) * -bm.pitch;
      uint8_t* dst = g.ink.data() + static_cast<size_t>(row) * static_cast<size_t>(g.width);
      for (int32_t col = 0; col < g.width; ++col) {
        bool on = false;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) on = (src[col >> 3] >> (7 - (col & 7))) & 1;
        else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) on = src[col] >= 128;
        dst[col] = on ? 1 : 0;
      }
    }
    return g;
  }

  static void blit(MonoBitmap& target, int64_t x0, int64_t y0, const Glyph& g) {
    int64_t rowFrom = std::max<int64_t>(0, -y0), rowTo = std::min<int64_t>(g.height, target.height() - y0);
    int64_t colFrom = std::max<int64_t>(0, -x0), colTo = std::min<int64_t>(g.width, target.width() - x0);
    for (int64_t r = rowFrom; r < rowTo; ++r) {
      const uint8_t* src = g.ink.data() + r * g.width;
      uint8_t* dst = target.row(static_cast<int32_t>(y0 + r)) + x0;
      for (int64_t c = colFrom; c < colTo; ++c)
        if (src[c]) dst[c] = kMonoBlack;
    }
  }

  bool wantBold_ = false, wantItalic_ = false;
  int32_t ppem_ = 16, ascent_ = 0, descent_ = 0;
  FT_F26Dot6 xSize26_ = 16 * 64;
  bool underline_ = false, strikeOut_ = false;
  int32_t underlineTop_ = 0, underlineThick_ = 1, strikeTop_ = 0, strikeThick_ = 1;
  SizedFace primary_;
  Face* fallbackFace_ = nullptr;
  mutable SizedFace fallback_;
  mutable std::unordered_map<char32_t, Glyph> glyphs_;
  mutable size_t cacheBytes_ = 0;
};

// Fonts made recently, shared by equal descriptions so that their glyphs are rendered once (a
// label's elements mostly use a handful of fonts, and are re-created on every load and edit).
// Sharing is safe: a font never changes after creation and all use goes through the engine lock.
class FontCache {
 public:
  using Key = std::tuple<int32_t, int32_t, bool, bool, bool, bool, std::string>;

  static FontCache& get() {
    static FontCache* cache = new FontCache;
    return *cache;
  }

  std::shared_ptr<Font> find(const Key& key) {
    auto it = fonts_.find(key);
    if (it == fonts_.end()) return nullptr;
    it->second.lastUse = ++clock_;
    return it->second.font;
  }

  void add(const Key& key, std::shared_ptr<Font> font) {
    if (fonts_.size() >= kCapacity) {
      auto oldest = std::min_element(fonts_.begin(), fonts_.end(),
                                     [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
      fonts_.erase(oldest);
    }
    fonts_[key] = Entry{std::move(font), ++clock_};
  }

  void clear() { fonts_.clear(); }

 private:
  static constexpr size_t kCapacity = 64;
  struct Entry {
    std::shared_ptr<Font> font;
    uint64_t lastUse = 0;
  };
  std::map<Key, Entry> fonts_;
  uint64_t clock_ = 0;
};

}  // namespace

std::shared_ptr<Font> Font::create(const LogFont& lf) {
  Engine& engine = Engine::get();
  std::lock_guard lock(engine.mutex());
  // Only what changes the glyphs or the metrics tells fonts apart; the turn is the caller's. With
  // one face for every name, the name tells nothing apart.
  FontCache::Key key{lf.height,          lf.width,          lf.weight > 550, lf.italic != 0, lf.underline != 0,
                     lf.strikeOut != 0, engine.faceFixed() ? std::string() : lf.faceName};
  if (auto font = FontCache::get().find(key)) return font;
  auto font = std::make_shared<FontImpl>(lf);
  FontCache::get().add(key, font);
  return font;
}

std::vector<std::string> installedFontFamilies() {
  Engine& engine = Engine::get();
  std::lock_guard lock(engine.mutex());
  return engine.families();
}

std::vector<std::string> installedChineseFontFamilies() {
  Engine& engine = Engine::get();
  std::lock_guard lock(engine.mutex());
  return engine.families(true);
}

void useOneFaceOnly(const std::string& gbkFace) {
  Engine& engine = Engine::get();
  std::lock_guard lock(engine.mutex());
  engine.fixFace(gbkToUtf8Lossy(gbkFace));
  FontCache::get().clear();
}

void clearFontLookupCache() {
  Engine& engine = Engine::get();
  std::lock_guard lock(engine.mutex());
  engine.clearLookups();
  FontCache::get().clear();
}

}  // namespace mq
