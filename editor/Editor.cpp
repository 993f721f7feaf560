#include "editor/Editor.h"

#include <cmath>

#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "platform/UiText.h"
#include "editor/ResolutionChange.h"

namespace mq {

Editor::Editor(Canvas::Services s, CanvasScale scale)
    : doc_(s.doc), ui_(s.ui), undo_(s.doc), canvas_(s, undo_, scale) {}

// What the output pane showed belonged to the document before.
void Editor::setPrintWindows(PrintEntryPoints* p) {
  // The windows given before may be gone already: only the new ones are told.
  print_ = p ? p : &none_;
  if (!p) {
    canvas_.setNextStartSource(nullptr);
    return;
  }
  canvas_.setNextStartSource([p](const ElementList& elements) { return p->nextStart(elements); });
  p->onNextStartChanged([this] { canvas_.nextStartChanged(); });
}

void Editor::clearStatus() {
  doc_.statusLines.clear();
  doc_.statusText.clear();
}

void Editor::newDocument() {
  clearStatus();
  doc_.newDocument();
  path_.clear();
  undo_.reset();
  canvas_.documentReplaced();
}

bool Editor::openDocument(const std::string& path, std::string* error) {
  std::string why;
  auto bytes = readFile(path, CMarquillDoc::kMaxFileBytes, &why);
  if (!bytes) {
    if (error) *error = path + ": " + why;
    return false;
  }
  clearStatus();
  const bool ok = doc_.read(*bytes, &why);
  path_ = ok ? path : std::string();
  undo_.reset();
  canvas_.documentReplaced();
  if (!ok && error) *error = path + ": " + why;
  return ok;
}

bool Editor::saveDocument(const std::string& path, std::string* error) {
  if (!doc_.saveFile(path, error)) return false;
  path_ = path;
  undo_.markSaved();
  return true;
}

std::string Editor::title() const {
  std::string name = path_.empty() ? uiText("Editor", "无标题") : path_.substr(path_.find_last_of('/') + 1);
  if (doc_.changed) name += "*";
  return name + " - Marquill";
}

bool Editor::setResolution(int32_t ppi) {
  if (!isResolution(ppi)) return false;
  if (ppi == resolution()) return true;
  if (!print_->resolutionChanged(ppi)) return false;
  canvas_.setScale(CanvasScale::fromDpi(ppi, ppi));
  // New labels are made at this scale, and codes drawn for its dot rows.
  doc_.ppi = ppi;
  doc_.renderer().layoutFor(doc_.options, ppi, ppi);
  return true;
}

double Editor::otherResolution() const {
  const double made = doc_.madeAtPpi();
  return made > 0 && std::lround(made) != resolution() ? made : 0;
}

bool Editor::convertToResolution() {
  const double from = otherResolution();
  if (from <= 0) return false;
  convertResolution(doc_, from, resolution());
  canvas_.applyZoom();
  canvas_.nextStartChanged();
  undo_.checkpoint(uiGbk("Editor", "换算分辨率"));
  return true;
}

void Editor::takeResolutionAsMade() {
  if (doc_.madeAtPpi() > 0 || doc_.printList.empty()) return;
  doc_.extras["ppi"] = std::to_string(resolution());
  // Written with the next save; no step of undo (a step back would not unsay it).
  doc_.changed = 1;
}

int32_t Editor::resolution() const { return static_cast<int32_t>(std::lround(canvas_.scale().dpiY())); }

bool Editor::printOptions() {
  if (!print_->available(PrintEntryPoints::Command::PrintOptions)) return false;
  if (!print_->printOptions()) return false;
  doc_.renderer().layoutFor(doc_.options, doc_.ppi, doc_.ppi);
  canvas_.setEditWidth(doc_.options.editWidthMm);
  canvas_.quickPanel().reset();
  canvas_.applyZoom();
  undo_.checkpoint(uiGbk("Editor", "喷印选项"));
  return true;
}

bool Editor::print() {
  if (!print_->available(PrintEntryPoints::Command::Print)) return false;
  int32_t& w = doc_.options.editWidthMm;
  if (doc_.options.autoUpdate && w > 520) w = 520;
  else if (w > 1040) w = 1040;
  else if (w <= 0) {
    ui_.warning(uiGbk("Editor", "没有数据可以喷印"), uiGbk("Editor", "提醒"));
    return false;
  }
  canvas_.quickPanel().reset();
  canvas_.setEditWidth(w);
  undo_.checkpoint(uiGbk("Editor", "编辑区宽度"));
  print_->print();
  return true;
}

void Editor::printToFile() {
  if (print_->available(PrintEntryPoints::Command::PrintToFile)) print_->printToFile();
}

void Editor::fontLibrary() {
  if (print_->available(PrintEntryPoints::Command::FontLibrary)) print_->fontLibrary();
}

}  // namespace mq
