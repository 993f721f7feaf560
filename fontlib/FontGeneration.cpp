#include "fontlib/FontGeneration.h"

#include <algorithm>
#include <cctype>

#include "platform/Gbk.h"
#include "platform/Message.h"
#include "platform/Ui.h"

namespace mq {
namespace {

std::string number(int n) { return std::to_string(n); }

// "字库文件生成中：N%": the share of the characters drawn before `index`, 100 at the end.
std::string generatingText(int index, int count) {
  return sayGbk(Msg::FontGenerating, {number(count > 0 ? index * 100 / count : 100)});
}

// What one generation needs: its characters, one font per glyph size and where each glyph goes.
struct Plan {
  CharType type = CharType::English;
  const LibraryLayout* layout = nullptr;
  std::vector<std::string> characters;
  std::vector<std::shared_ptr<Font>> fonts;  // by size index
  std::vector<GlyphSlot> slots;              // by size index
  std::vector<MonoBitmap> cells;             // by size index, reused for every character
};

// Fills `plan` for the text, or says why the text is refused.
std::optional<std::string> makePlan(Plan& plan, CharType type, std::string_view text, const FontStyle& style) {
  const LibraryLayout& layout = layoutOf(libraryOf(type));
  const bool chinese = layout.kind == LibraryKind::Chinese;
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < text.size();) {
    const int position = static_cast<int>(chars.size()) + 1;
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      if (chinese)
        return sayGbk(Msg::FontSingleByteInChinese, {number(position), std::string(1, static_cast<char>(lead))});
      chars.emplace_back(1, static_cast<char>(lead));
      ++i;
      continue;
    }
    std::string_view pair = text.substr(i, 2);
    if (pair.size() < 2 || !gbkToUtf8(pair)) return sayGbk(Msg::FontNotGbk, {number(position)});
    if (!chinese)
      return sayGbk(Msg::FontDoubleByteInEnglish, {number(position), std::string(pair)});
    chars.emplace_back(pair);
    i += 2;
  }
  if (chars.empty()) return sayGbk(Msg::FontNoCharacters);
  if (static_cast<int>(chars.size()) > kLibraryRecords)
    return sayGbk(Msg::FontTooManyCharacters, {number(kLibraryRecords)});

  plan.type = type;
  plan.layout = &layout;
  plan.fonts.clear();
  plan.slots.clear();
  plan.cells.clear();
  for (int s = 0; s < layout.sizes(); ++s) {
    GlyphSlot slot = layout.slot(s);
    plan.slots.push_back(slot);
    plan.fonts.push_back(Font::create(style.logFont(slot.height)));
    plan.cells.emplace_back(slot.width, slot.height, kMonoWhite);
  }
  // A character that no face can draw would go to the machine as the face's empty box.
  const Font& font = *plan.fonts.front();
  for (std::size_t n = 0; n < chars.size(); ++n) {
    std::u32string cps = gbkToCodepoints(chars[n]);
    if (cps.size() != 1 || !font.hasGlyph(cps.front()))
      return sayGbk(Msg::FontNoGlyph, {number(static_cast<int>(n) + 1), chars[n], utf8ToGbkLossy(font.familyName())});
  }
  plan.characters = std::move(chars);
  return std::nullopt;
}

// The one way a glyph is drawn: the character at the top-left of a white cell.
void drawGlyph(const Font& font, MonoBitmap& cell, std::string_view ch) {
  cell.fill(kMonoWhite);
  font.drawLine(cell, 0, 0, ch);
}

void drawCharacter(Plan& plan, GlyphLibrary& lib, int index) {
  std::span<uint8_t> record = lib.record(index);
  const std::string& ch = plan.characters[static_cast<std::size_t>(index)];
  for (std::size_t s = 0; s < plan.slots.size(); ++s) {
    const GlyphSlot& slot = plan.slots[s];
    MonoBitmap& cell = plan.cells[s];
    drawGlyph(*plan.fonts[s], cell, ch);
    packGlyph(cell, record.subspan(slot.offset, slot.bytes));
  }
}

FontTaskResult refused(std::string message) {
  FontTaskResult r;
  r.outcome = FontTaskResult::Outcome::Refused;
  r.message = std::move(message);
  return r;
}

}  // namespace

LogFont FontStyle::logFont(int32_t height) const {
  LogFont lf;
  lf.height = height;
  lf.width = 0;
  lf.weight = bold ? 700 : 400;
  lf.italic = italic ? 1 : 0;
  lf.underline = underline ? 1 : 0;
  lf.charSet = 0;
  lf.faceName = faceName;
  return lf;
}

MonoBitmap glyphRaster(const FontStyle& style, LibraryKind kind, int32_t height, std::string_view gbkChar) {
  height = std::clamp<int32_t>(height, 1, 1024);
  MonoBitmap cell(kind == LibraryKind::Chinese ? height : std::max(1, height / 2), height, kMonoWhite);
  drawGlyph(*Font::create(style.logFont(height)), cell, gbkChar);
  return cell;
}

std::vector<std::string> splitCharacters(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = static_cast<uint8_t>(text[i]) >= 0x80 ? 2 : 1;
    out.emplace_back(text.substr(i, n));
    i += n;
  }
  return out;
}

std::optional<std::string> checkLibraryText(CharType type, std::string_view gbkText, const FontStyle& style) {
  Plan plan;
  return makePlan(plan, type, gbkText, style);
}

ResolvedFace resolveFace(const FontStyle& style) {
  auto font = Font::create(style.logFont(kChineseHeights.front()));
  ResolvedFace r{font->familyName(), font->filePath(), false};
  // Names compare as the engine compares them: ASCII case and blanks do not count.
  auto fold = [](std::string_view s) {
    std::string out;
    for (char c : s)
      if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  std::string asked = fold(gbkToUtf8Lossy(style.faceName));
  if (asked.empty()) return r;
  for (const std::string& family : installedFontFamilies())
    if (fold(family) == asked) r.asked = true;
  return r;
}

FontTaskResult GenerateFontLibrary(FontLibraries& libs, CharType type, std::string_view gbkText,
                                   const FontStyle& style, FontTaskObserver* observer) {
  Plan plan;
  if (auto why = makePlan(plan, type, gbkText, style)) {
    FontTaskResult r = refused(*why);
    if (observer) observer->finished(r);
    return r;
  }
  GlyphLibrary& lib = libs.of(plan.layout->kind);
  const int count = static_cast<int>(plan.characters.size());
  if (observer) observer->status(sayGbk(Msg::FontGenerationStarted));
  for (int i = 0; i < count; ++i) {
    drawCharacter(plan, lib, i);
    if (observer) {
      observer->status(generatingText(i, count));
      observer->progress({-1, 0, i + 1, count});
    }
  }
  FontTaskResult done;
  if (observer) {
    observer->status(generatingText(count, count));
    observer->status(sayGbk(Msg::FontGenerationDone));
    observer->finished(done);
  }
  return done;
}

struct FontGeneration::Work {
  Plan plan;
  int next = 0;
  bool cancel = false;
};

FontGeneration::FontGeneration(EventLoop& loop, FontLibraries& libs, Ui& ui, FontTaskObserver& observer)
    : loop_(loop), libs_(libs), ui_(ui), observer_(observer) {}

FontGeneration::~FontGeneration() { life_.end(); }

bool FontGeneration::start(CharType type, std::string_view gbkText, const FontStyle& style) {
  if (work_) return false;
  auto work = std::make_unique<Work>();
  if (auto why = makePlan(work->plan, type, gbkText, style)) {
    ui_.warning(*why, sayGbk(Msg::CaptionReminder));
    observer_.finished(refused(*why));
    return false;
  }
  work_ = std::move(work);
  observer_.status(sayGbk(Msg::FontGenerationStarted));
  loop_.post(life_, [this] { step(); });
  return true;
}

void FontGeneration::cancel() {
  if (work_) work_->cancel = true;
}

void FontGeneration::step() {
  if (!work_) return;
  Work& w = *work_;
  const int count = static_cast<int>(w.plan.characters.size());
  if (w.cancel) {
    FontTaskResult r;
    r.outcome = FontTaskResult::Outcome::Cancelled;
    r.record = w.next;
    r.message = sayGbk(Msg::FontGenerationCancelled);
    observer_.status(r.message);
    finish(std::move(r));
    return;
  }
  drawCharacter(w.plan, libs_.of(w.plan.layout->kind), w.next);
  observer_.status(generatingText(w.next, count));
  ++w.next;
  observer_.progress({-1, 0, w.next, count});
  if (w.next < count) {
    loop_.post(life_, [this] { step(); });
    return;
  }
  observer_.status(generatingText(count, count));
  observer_.status(sayGbk(Msg::FontGenerationDone));
  finish(FontTaskResult{});
}

void FontGeneration::finish(FontTaskResult result) {
  work_.reset();
  observer_.finished(result);
}

}  // namespace mq
