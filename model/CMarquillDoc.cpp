#include "model/CMarquillDoc.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "model/Archive.h"
#include "model/RasterBudget.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Message.h"

namespace mq {
namespace {

// The smallest record an element can have (all strings empty): bounds an element count by what
// the file can hold before anything is allocated for it.
std::size_t minimumRecordSize() {
  static const std::size_t n = [] {
    ArchiveWriter w;
    CText().write(w);
    return w.bytes().size();
  }();
  return n;
}

template <class IO, class Options, class Heads>
void walkHeader(IO&& io, Options& o, Heads& heads) {
  for (auto* f : {&o.accelPercent, &o.reverseHeadOrder, &o.autoUpdate, &o.encoder, &o.continuousOn, &o.continuousMm,
                  &o.idleCleanMm, &o.spitCount, &o.delayMm, &o.headConfig, &o.headCount, &o.editWidthMm, &o.speed})
    io(*f);
  for (auto& h : heads)
    for (auto* f : {&h.upsideDown, &h.mirror, &h.offsetMm, &h.port}) io(*f);
}

std::string extrasBlock(const std::map<std::string, std::string>& extras) {
  ArchiveWriter w;
  for (char c : kExtrasMagic) w.u8(static_cast<uint8_t>(c));
  w.i32(static_cast<int32_t>(extras.size()));
  for (const auto& [name, value] : extras) {
    w.str(name);
    w.str(value);
  }
  return w.take();
}

// The named values after the records. Bytes that do not make a whole, well-formed block (a file
// cut short while they were written, or something else's) are left as nothing: the records
// before them are the document.
std::map<std::string, std::string> readExtras(ArchiveReader& ar) {
  std::map<std::string, std::string> out;
  if (ar.remaining() < kExtrasMagic.size() + 4) return out;
  for (char c : kExtrasMagic)
    if (ar.u8() != static_cast<uint8_t>(c)) return out;
  try {
    const int32_t n = ar.i32();
    // Each name and value take a byte at least.
    if (n < 0 || static_cast<uint64_t>(n) * 2 > ar.remaining()) return {};
    for (int32_t i = 0; i < n; ++i) {
      std::string name = ar.str();
      out[std::move(name)] = ar.str();
    }
  } catch (const ArchiveEof&) {
    return {};
  }
  return out;
}

}  // namespace

CMarquillDoc::CMarquillDoc(ElementRenderer& renderer, ComConfig config)
    : renderer_(renderer), config_(std::move(config)) {
  auto ports = config_.headPorts();
  for (size_t i = 0; i < heads.size(); ++i) heads[i].port = ports[i];
}

void CMarquillDoc::clearLists() {
  displayList.clear();
  printList.clear();
}

void CMarquillDoc::newDocument() {
  clearLists();
  auto ports = config_.headPorts();
  for (size_t i = 0; i < heads.size(); ++i) heads[i] = HeadSetting{0, 0, 0, ports[i]};
  options = PrintOptions{};
  extras.clear();
  renderer_.layoutFor(options, ppi, ppi);
  loading = 0;
  post(MSG_LIST_CHANGED);
  changed = 0;
}

bool CMarquillDoc::read(std::string_view bytes, std::string* error) {
  loading = 1;
  post(MSG_LIST_CHANGED);
  clearLists();
  // Every raster of both lists is charged to one budget while the document is read.
  RasterBudget budget;
  RasterBudget::Scope scope(budget);
  auto checkBudget = [&] {
    if (budget.exceeded())
      throw std::runtime_error(say(Msg::DocumentTooManyDots, budget.limit() >> 20));
  };
  try {
    ArchiveReader ar(bytes);
    PrintOptions o;
    HeadSettings h{};
    walkHeader([&](int32_t& v) { v = ar.i32(); }, o, h);
    const int32_t n = ar.i32();
    if (n < 0 || static_cast<uint64_t>(n) * minimumRecordSize() > ar.remaining())
      throw std::runtime_error(say(Msg::DocumentCountMismatch, n));
    options = o;
    heads = h;
    // Codes are drawn for the dot rows these options give at the program's scale.
    renderer_.layoutFor(options, ppi, ppi);
    displayList.reserve(static_cast<size_t>(n));
    printList.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      auto e = std::make_unique<CText>();
      e->read(ar);
      const Rect storedNatural = e->naturalRect;
      const int32_t x = e->rect.left, y = e->rect.top;
      if (e->is(ElementKind::Picture)) {
        renderer_.renderPicture(*e, x, y);
      } else if (e->is(ElementKind::Barcode)) {
        renderer_.renderBarcode(*e, x, y);
      } else if (e->isText()) {
        if (e->knownTurn())
          e->recreateFont();
        else
          e->createFontAsStored();
        if (e->is(ElementKind::Measure)) e->fillMeasureText();
        renderer_.renderText(*e, x, y);
      }
      // A raster of the size the file gives keeps the file's natural rectangle, whose corner an
      // editor may have left where the element was placed: saving again gives the same bytes.
      if (e->naturalRect.width() == storedNatural.width() && e->naturalRect.height() == storedNatural.height())
        e->naturalRect = storedNatural;
      e->applyStoredStretch();
      checkBudget();
      printList.push_back(CText::clone(*e, renderer_));
      displayList.push_back(std::move(e));
      checkBudget();
    }
    extras = readExtras(ar);
  } catch (const std::exception& ex) {
    if (error) *error = ex.what();
    newDocument();
    return false;
  }
  // What was just read is what the file holds: nothing to save, whatever was changed before.
  changed = 0;
  post(MSG_DOC_LOADED);
  return true;
}

std::string CMarquillDoc::serialize() const {
  ArchiveWriter w;
  PrintOptions o = options;
  auto h = heads;
  walkHeader([&](int32_t& v) { w.i32(v); }, o, h);
  w.i32(static_cast<int32_t>(printList.size()));
  for (const auto& e : printList) e->write(w);
  std::string out = w.take();
  if (!extras.empty()) out += extrasBlock(extras);
  return out;
}

bool stampLabelId(const std::string& path, const std::string& id, std::string* error) {
  std::string why;
  auto bytes = readFile(path, CMarquillDoc::kMaxFileBytes, &why);
  std::size_t records = 0;
  std::map<std::string, std::string> extras;
  if (bytes) {
    try {
      ArchiveReader ar(*bytes);
      for (int i = 0; i < 13 + 32; ++i) ar.i32();
      const int32_t n = ar.i32();
      if (n < 0 || static_cast<uint64_t>(n) * minimumRecordSize() > ar.remaining()) throw ArchiveEof();
      for (int32_t i = 0; i < n; ++i) CText().read(ar);
      records = ar.position();
      extras = readExtras(ar);
    } catch (const std::exception&) {
      why = say(Msg::NotALabel, path);
      bytes.reset();
    }
  }
  if (!bytes) {
    if (error) *error = path + ": " + why;
    return false;
  }
  if (extras.count("label") && extras["label"] == id) return true;
  extras["label"] = id;
  const std::string block = extrasBlock(extras);
  if (records == bytes->size()) {
    // Appended where the file is, so that its hard links see it too. A write cut short leaves a
    // block that readers pass over, and the records before it as they were.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    bool ok = fd >= 0 && ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size()) && ::fsync(fd) == 0;
    if (!ok && error) *error = path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return ok;
  }
  if (!writeFileAtomic(path, bytes->substr(0, records) + block, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

std::string CMarquillDoc::labelId() const {
  auto it = extras.find("label");
  return it == extras.end() ? std::string() : it->second;
}

void CMarquillDoc::setLabelId(const std::string& id) {
  if (id.empty()) extras.erase("label");
  else extras["label"] = id;
}

double CMarquillDoc::madeAtPpi() const {
  auto it = extras.find("ppi");
  if (it == extras.end() || it->second.empty() || it->second.size() > 16) return 0;
  char* end = nullptr;
  const double v = std::strtod(it->second.c_str(), &end);
  return end && *end == '\0' && v >= 10 && v <= 10000 ? v : 0;
}

double CMarquillDoc::layoutPpi() const {
  const double made = madeAtPpi();
  return made > 0 ? made : ppi;
}

std::string newLabelId() {
  std::random_device source;
  std::string id;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
    id += part;
  }
  return id;
}

bool CMarquillDoc::openFile(const std::string& path, std::string* error) {
  std::string why;
  auto bytes = readFile(path, kMaxFileBytes, &why);
  if (!bytes) {
    if (error) *error = path + ": " + why;
    return false;
  }
  if (!read(*bytes, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

bool CMarquillDoc::saveFile(const std::string& path, std::string* error) {
  std::string why;
  // A label is given its identity when it is first written; its copies keep it. A document
  // without elements is no label yet, and stays the bare header.
  if (labelId().empty() && !printList.empty()) setLabelId(newLabelId());
  // The scale it is laid out at goes with it, once: a label made at one keeps saying so.
  if (!printList.empty() && madeAtPpi() <= 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", ppi);
    extras["ppi"] = text;
  }
  if (!writeFileAtomic(path, serialize(), &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  changed = 0;
  return true;
}

OpenCheck checkOpenPath(const std::string& path) {
  if (!fileExists(path)) return OpenCheck::Missing;
  auto at = path.find(".hd");
  return at != std::string::npos && at > 0 ? OpenCheck::Open : OpenCheck::Unsupported;
}

std::string withDocumentSuffix(const std::string& path) {
  static constexpr std::string_view suffix = ".hd";
  const bool has = path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
  return has ? path : path + std::string(suffix);
}

std::string openCheckMessage(OpenCheck check) {
  switch (check) {
    case OpenCheck::Missing: return utf8ToGbkLossy(say(Msg::DocumentMissing));
    case OpenCheck::Unsupported: return utf8ToGbkLossy(say(Msg::DocumentUnsupported));
    case OpenCheck::Open: break;
  }
  return {};
}

std::string reminderCaption() { return utf8ToGbkLossy(say(Msg::CaptionReminder)); }

}  // namespace mq
