#include "station/Station.h"

#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "Serial/PortMap.h"
#include "app/Application.h"
#include "model/CMarquillDoc.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Json.h"
#include "platform/Png.h"
#include "platform/Ui.h"
#include "platform/Utf8.h"
#include "print/PreparePrint.h"
#include "print/PrintData.h"
#include "print/PrintJob.h"
#include "render/Parts.h"
#include "store/JobRecorder.h"
#include "store/PrintRun.h"

namespace mq::station {

namespace fs = std::filesystem;

const char* stateName(State s) {
  switch (s) {
    case State::Idle: return "idle";
    case State::Starting: return "starting";
    case State::Printing: return "printing";
    case State::Stopping: return "stopping";
    case State::Fault: return "fault";
  }
  return "idle";
}

namespace {

// The name the label selected last is kept under among the fields (no field name holds '#').
constexpr const char* kSelectedKey = "#label";
constexpr std::size_t kMessagesKept = 20;
constexpr std::size_t kFieldValueLimit = 1024;

bool validFieldName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-' || c == '.';
  });
}

bool isFault(JobEnd how) {
  switch (how) {
    case JobEnd::PortNotOpened:
    case JobEnd::CommunicationLost:
    case JobEnd::PortRemoved:
    case JobEnd::WorkbookUnreadable:
    case JobEnd::BarcodeRefused:
    case JobEnd::CodeRefused:
    case JobEnd::RecordFailed:
    case JobEnd::LineTooFast:
    case JobEnd::VerifyFailed: return true;
    default: return false;
  }
}

std::string modifiedTime(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return {};
  char text[32];
  std::tm tm{};
  localtime_r(&st.st_mtime, &tm);
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// The values a trial print takes: the one being set, the others as they stand.
class TrialFields final : public FieldSource {
 public:
  TrialFields(FieldSource& base, std::string name, std::string value)
      : base_(base), name_(std::move(name)), value_(std::move(value)) {}
  std::optional<std::string> fieldValue(const std::string& name) override {
    if (name == name_) return value_;
    if (auto v = base_.fieldValue(name)) return v;
    return std::string();  // a field still unset stands empty in the trial
  }

 private:
  FieldSource& base_;
  std::string name_, value_;
};

}  // namespace

class Station::Impl final : public PrintJobObserver, public FieldSource, public Ui {
 public:
  Impl(EventLoop& loop, const Clock& clock, StationSettings settings, const PortMap* map)
      : loop_(loop), clock_(clock), settings_(std::move(settings)), map_(map ? *map : PortMap::process()) {}

  ~Impl() override {
    run_.reset();
    job_.reset();
  }

  EventLoop& loop_;
  const Clock& clock_;
  StationSettings settings_;
  const PortMap& map_;
  std::vector<StationObserver*> observers_;
  std::unique_ptr<Application> app_;
  std::unique_ptr<JobStore> store_;  // the station's own connection: fields and the selected label
  // The record and the pools are read on a connection of their own, by any thread, one at a time.
  std::unique_ptr<JobStore> reader_;
  std::mutex readerMutex_;
  DotBuffer dots_;
  std::unique_ptr<PrintJob> job_;
  std::unique_ptr<PrintRun> run_;
  std::string label_;  // the selected label's name in the folder
  std::map<std::string, std::string> fields_;
  State state_ = State::Idle;
  std::string fault_;
  int32_t planned_ = 0;
  std::deque<std::string> messages_;
  std::array<std::string, kMachines> replies_{};
  bool starting_ = false;       // inside start(): a refusal is start's answer
  std::string refusal_;         // what refused it
  std::vector<std::function<void()>> whenEnded_;

  template <class F>
  void each(F f) {
    for (auto* o : std::vector<StationObserver*>(observers_)) f(*o);
  }

  void setState(State s) {
    if (s == state_) return;
    state_ = s;
    each([&](StationObserver& o) { o.stateChanged(s); });
  }

  void say(const std::string& text) {
    if (text.empty()) return;
    messages_.push_back(text);
    while (messages_.size() > kMessagesKept) messages_.pop_front();
    if (starting_) refusal_ = text;
    each([&](StationObserver& o) { o.statusText(text); });
  }

  // Ui: what the job and the preparer would show in a box.
  void message(std::string_view text, std::string_view, Severity) override { say(gbkToUtf8Lossy(text)); }

  // FieldSource: the values set, in the job's encoding.
  std::optional<std::string> fieldValue(const std::string& gbkName) override {
    const auto it = fields_.find(gbkToUtf8Lossy(gbkName));
    if (it == fields_.end()) return std::nullopt;
    return utf8ToGbkLossy(it->second);
  }

  // PrintJobObserver.
  void statusLineChanged(std::string_view text) override { say(gbkToUtf8Lossy(text)); }
  void replyLogged(int machine, std::string_view reply) override {
    if (machine >= 0 && machine < kMachines) replies_[static_cast<std::size_t>(machine)] = gbkToUtf8Lossy(reply);
  }
  void frameSent(int, FrameKind kind, std::span<const uint8_t>) override {
    if (kind == FrameKind::Data && state_ == State::Starting) setState(State::Printing);
  }
  void printPrepared(int32_t number, const ElementList&) override {
    each([&](StationObserver& o) { o.printSent(number); });
  }
  void printConfirmed(int32_t number) override {
    each([&](StationObserver& o) { o.printConfirmed(number); });
  }
  void jobEnding(JobEnd) override {
    if (state_ != State::Idle && state_ != State::Fault) setState(State::Stopping);
  }
  void jobEnded(JobEnd how) override {
    std::string fault;
    if (how == JobEnd::Refused) {
      if (run_) {
        const JobRecorder& r = run_->recorder();
        if (r.refusal() == JobRecorder::Refusal::Held)
          refusal_ = "station " + r.run().heldBy + " prints this label now (since " + r.run().heldSince + ")";
        else if (r.refusal() == JobRecorder::Refusal::Repeats)
          refusal_ = "the run would print again what this label printed before: " + JobRecorder::listRepeats(r.repeats(), false);
        else if (!r.error().empty() && refusal_.empty())
          refusal_ = r.error();
      }
      if (refusal_.empty()) refusal_ = "the job did not start";
      if (!starting_) say(refusal_);
      setState(State::Idle);
    } else if (isFault(how)) {
      fault = faultText(how);
      fault_ = fault;
      setState(State::Fault);
    } else {
      fault_.clear();
      setState(State::Idle);
    }
    each([&](StationObserver& o) { o.jobEnded(jobEndName(how), fault); });
    auto waiting = std::move(whenEnded_);
    whenEnded_.clear();
    for (auto& f : waiting) f();
  }

  std::string faultText(JobEnd how) {
    std::string text = jobEndName(how);
    if (run_ && !run_->recorder().failure().empty()) return text + ": " + run_->recorder().failure();
    for (int k = 0; k < job_->machinesInJob(); ++k)
      if (!job_->openFailure(k).empty()) return text + ": machine " + std::to_string(k + 1) + ": " + gbkToUtf8Lossy(job_->openFailure(k));
    if (!messages_.empty()) return text + ": " + messages_.back();
    return text;
  }

  bool running() const { return job_ && !job_->idle(); }

  // The label file `name` inside the folder, or why not.
  std::optional<fs::path> labelPath(const std::string& name, bool mustExist, Result& why) const {
    auto refuse = [&](const std::string& text) {
      why = Result::refused(Refusal::BadInput, text, "label");
      return std::nullopt;
    };
    if (name.empty() || name.size() > 255) return refuse("a label's name is NAME.hd");
    // A name goes into answers and into the log, one line an event: a line break or another
    // control character in it could forge a line, and bytes that are not UTF-8 spoil the answer.
    if (!isUtf8(name) || std::any_of(name.begin(), name.end(), [](char c) {
          const auto u = static_cast<unsigned char>(c);
          return u < 0x20 || u == 0x7F;
        }))
      return refuse("a label's name is one line of UTF-8 text");
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
      return refuse("a label is named by its file name in the label folder, without a folder: " + name);
    if (name == "." || name == ".." || name[0] == '.') return refuse("not a label's name: " + name);
    if (name.size() < 4 || name.compare(name.size() - 3, 3, ".hd") != 0) return refuse("a label's name ends in .hd: " + name);
    std::error_code ec;
    const fs::path folder = fs::canonical(settings_.labelFolder, ec);
    if (ec) {
      why = Result::refused(Refusal::NotFound, "the label folder " + settings_.labelFolder + " is not there: " + ec.message());
      return std::nullopt;
    }
    const fs::path p = folder / name;
    if (!mustExist) {
      // A link in the folder is never written through.
      if (fs::is_symlink(fs::symlink_status(p, ec))) return refuse("the label " + name + " is a link: it is not replaced");
      return p;
    }
    if (!fs::exists(fs::symlink_status(p, ec))) {
      why = Result::refused(Refusal::NotFound, "no such label: " + name, "label");
      return std::nullopt;
    }
    // A link is followed only while it stays in the folder.
    const fs::path real = fs::canonical(p, ec);
    if (ec || real.parent_path() != folder) return refuse("the label " + name + " leads out of the label folder");
    if (!fs::is_regular_file(real, ec)) return refuse("not a label file: " + name);
    return real;
  }

  // The job's copies of the label's elements that print field values, by field name (UTF-8).
  std::set<std::string> fieldsUsed() const {
    std::set<std::string> out;
    if (!job_) return out;
    for (const auto& e : app_->document().printList)
      if (const std::string f = fieldOf(*e); !f.empty()) out.insert(gbkToUtf8Lossy(f));
    return out;
  }

  Result select(const std::string& name) {
    if (running()) return Result::refused(Refusal::Busy, "a job is printing");
    Result why;
    const auto path = labelPath(name, true, why);
    if (!path) return why;
    run_.reset();
    job_.reset();
    label_.clear();
    CMarquillDoc& doc = app_->document();
    std::string error;
    if (!doc.openFile(path->string(), &error)) {
      doc.newDocument();
      return Result::refused(Refusal::BadInput, error, "label");
    }
    job_ = std::make_unique<PrintJob>(loop_, doc, app_->renderer(), dots_, clock_, *this, LabelGeometry{96, 96}, map_);
    job_->setStopWait(settings_.stopWait);
    job_->preparer().setFieldSource(this);
    job_->addObserver(this);
    PrintRunSetup setup{settings_.storeUrl, settings_.stationName, settings_.storeDeadline};
    setup.status = settings_.plantStatus;  // the station keeps its row itself, for its whole life
    run_ = PrintRun::open(*job_, clock_, setup, &error);
    if (!run_) {
      job_.reset();
      return Result::refused(Refusal::StoreDown, "the job store: " + error);
    }
    run_->setDocument(doc, path->string(), [this](const std::string& why) {
      say("the label's identity was not written into the file (" + why + "): it is known by its path");
    });
    job_->loadElements(doc.printList);
    label_ = name;
    fault_.clear();
    if (state_ == State::Fault) setState(State::Idle);
    if (store_) store_->putField(settings_.stationName, kSelectedKey, name, recordTime(clock_));
    each([&](StationObserver& o) { o.labelSelected(name); });
    return Result::done();
  }

  Result upload(const std::string& name, const std::string& bytes) {
    if (static_cast<int64_t>(bytes.size()) > settings_.uploadLimit)
      return Result::refused(Refusal::TooLarge, "a label may hold at most " + std::to_string(settings_.uploadLimit) + " bytes");
    Result why;
    const auto path = labelPath(name, false, why);
    if (!path) return why;
    if (name == label_ && running()) return Result::refused(Refusal::Busy, "a job is printing");
    // Read as the station would read it before a byte is written.
    CMarquillDoc probe(app_->renderer(), app_->document().config());
    std::string error;
    if (!probe.read(bytes, &error)) return Result::refused(Refusal::BadInput, "the document does not read: " + error, "label");
    if (!writeFileAtomic(path->string(), bytes, &error)) return Result::refused(Refusal::BadInput, "not written: " + error);
    // The selected label takes the new document at once while idle.
    if (name == label_) return select(name);
    return Result::done();
  }

  // Whether the selected label can print `value` for field `name`: a trial print on copies.
  Result canPrint(const std::string& name, const std::string& gbkValue) {
    if (!job_) return Result::done();
    bool uses = false;
    for (const auto& e : job_->elements()) uses = uses || gbkToUtf8Lossy(fieldOf(*e)) == name;
    if (!uses) return Result::done();
    // The longest a caption part holds: a field shown in one must fit it.
    if (gbkValue.size() + 1 >= CText::kTextCapacity)
      return Result::refused(Refusal::BadInput, "longer than the element can hold", name);
    const ElementList& list = job_->elements();
    for (std::size_t i = 0; i < list.size(); ++i) {
      const CText& c = *list[i];
      if (!c.is(ElementKind::Caption)) continue;
      for (std::size_t p = 0; p < 3; ++p) {
        if (c.partKindOf(p) != PartKind::External) continue;
        const int64_t at = externalPartSource(c, p, list);
        if (at >= 0 && gbkToUtf8Lossy(fieldOf(*list[static_cast<std::size_t>(at)])) == name &&
            gbkValue.size() + 1 >= CText::kPartTextCapacity)
          return Result::refused(Refusal::BadInput,
                                 "longer than the caption can hold (" + std::to_string(CText::kPartTextCapacity - 2) + " bytes)", name);
      }
    }
    ElementList copies;
    for (const auto& e : list) copies.push_back(CText::clone(*e, app_->renderer()));
    SilentUi quiet;
    PrintPreparer trial(app_->renderer(), clock_, quiet);
    trial.setWorkbooksAllowed(false);
    TrialFields values(*this, utf8ToGbkLossy(name), gbkValue);
    trial.setFieldSource(&values);
    const PrepareResult r = trial.prepare(copies);
    if (r.end == PrintEnd::BarcodeRefused || r.end == PrintEnd::CodeDoesNotFit)
      return Result::refused(Refusal::BadInput, r.reason.empty() ? describeEnd(r, copies) : r.reason, name);
    return Result::done();
  }

  Result setField(const std::string& name, const std::string& value, FieldSet* where) {
    if (!validFieldName(name)) return Result::refused(Refusal::BadInput, "a field's name is 1 to 64 of A-Z a-z 0-9 _ - .", name);
    if (value.size() > kFieldValueLimit)
      return Result::refused(Refusal::BadInput, "a value holds at most " + std::to_string(kFieldValueLimit) + " bytes", name);
    std::size_t bad = 0;
    const auto gbkValue = utf8ToGbk(value, &bad);
    if (!gbkValue) return Result::refused(Refusal::BadInput, "the value cannot be printed: not a GBK text (byte " + std::to_string(bad) + ")", name);
    if (value.find_first_of("\r\n") != std::string::npos)
      return Result::refused(Refusal::BadInput, "a value is one line", name);
    if (Result r = canPrint(name, *gbkValue); !r.ok()) return r;
    if (!store_->putField(settings_.stationName, name, value, recordTime(clock_)))
      return Result::refused(Refusal::StoreDown, "the job store did not keep the value: " + store_->error(), name);
    fields_[name] = value;
    const int32_t from = running() ? job_->nextPrintNumber() : 1;
    if (where) where->fromPrint = from;
    each([&](StationObserver& o) { o.fieldChanged(name, value, from); });
    return Result::done();
  }

  Result start(int32_t prints) {
    if (running()) return Result::refused(Refusal::Busy, "a job is printing");
    if (!job_) return Result::refused(Refusal::NotReady, "no label is selected");
    for (const std::string& f : fieldsUsed())
      if (!fields_.count(f)) return Result::refused(Refusal::NotReady, "the field " + f + " has no value", f);
    if (prints < 0) return Result::refused(Refusal::BadInput, "the number of prints is 1 or more", "prints");
    refusal_.clear();
    starting_ = true;
    replies_ = {};
    if (!job_->printCommand()) {
      starting_ = false;
      return Result::refused(Refusal::NotReady, refusal_.empty() ? "nothing to print" : refusal_);
    }
    planned_ = prints;
    job_->setPrintLimit(prints);
    fault_.clear();
    setState(State::Starting);
    job_->start();
    starting_ = false;
    if (job_->idle() && !job_->ending() && state_ == State::Idle) {
      // Refused before any machine heard of it.
      return Result::refused(Refusal::NotReady, refusal_.empty() ? "the job did not start" : refusal_);
    }
    return Result::done();
  }

  Result stop() {
    if (!running()) return Result::done();
    job_->stop();
    return Result::done();
  }

  Status status() const {
    Status s;
    s.state = state_;
    s.label = label_;
    s.fault = fault_;
    s.planned = planned_;
    s.messages.assign(messages_.begin(), messages_.end());
    s.fields = fields_;
    s.store = shownStoreUrl(settings_.storeUrl);
    s.station = settings_.stationName;
    if (job_) {
      s.count = job_->printsMade();
      s.prepared = job_->preparedCount();
      const CMarquillDoc& doc = app_->document();
      const int heads = std::clamp<int>(doc.options.headCount, 1, kMachines);
      for (int k = 0; k < heads && k < static_cast<int>(doc.heads.size()); ++k) {
        MachineStatus m;
        m.machine = k + 1;
        m.port = doc.heads[static_cast<std::size_t>(k)].port;
        m.device = map_.device(m.port).value_or("");
        m.open = job_->portOpen(k);
        m.sent = job_->sentTo(k);
        m.confirmed = job_->countedBy(k);
        m.lastReply = replies_[static_cast<std::size_t>(k)];
        s.machines.push_back(m);
      }
    }
    return s;
  }
};

Station::Station(EventLoop& loop, const Clock& clock, StationSettings settings, const PortMap* map)
    : impl_(std::make_unique<Impl>(loop, clock, std::move(settings), map)) {}

Station::~Station() = default;

bool Station::open(std::string* error) {
  Impl& m = *impl_;
  m.app_ = std::make_unique<Application>(m, ComConfig::standard());
  m.app_->initInstance({});
  std::string why;
  m.store_ = JobStore::open(m.settings_.storeUrl, accessToRecord(m.settings_.storeUrl), &why);
  if (!m.store_) {
    if (error) *error = "cannot open the job store " + why;
    return false;
  }
  m.store_->setDeadline(m.settings_.storeDeadline);
  m.reader_ = JobStore::open(m.settings_.storeUrl, StoreAccess::Read, &why);
  if (!m.reader_) {
    if (error) *error = "cannot open the job store " + why;
    return false;
  }
  m.reader_->setDeadline(m.settings_.storeDeadline);
  auto kept = m.store_->fields(m.settings_.stationName);
  if (!kept) {
    if (error) *error = "the job store: " + m.store_->error();
    return false;
  }
  std::string selected;
  for (auto& [name, value] : *kept) {
    if (name == kSelectedKey) selected = value;
    else m.fields_[name] = value;
  }
  // The label selected before a restart is selected again; one gone since is said, not fatal.
  if (!selected.empty()) {
    const Result r = m.select(selected);
    if (!r.ok()) m.say("the label selected before, " + selected + ", is not selected again: " + r.text);
  }
  return true;
}

void Station::addObserver(StationObserver* o) { impl_->observers_.push_back(o); }
void Station::removeObserver(StationObserver* o) {
  auto& v = impl_->observers_;
  v.erase(std::remove(v.begin(), v.end(), o), v.end());
}

std::vector<LabelInfo> Station::labels() const {
  std::vector<LabelInfo> out;
  std::error_code ec;
  const fs::path folder = fs::canonical(impl_->settings_.labelFolder, ec);
  if (ec) return out;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || name.size() < 4 || name.compare(name.size() - 3, 3, ".hd") != 0) continue;
    std::error_code e2;
    const fs::path real = fs::canonical(entry.path(), e2);
    if (e2 || real.parent_path() != folder || !fs::is_regular_file(real, e2)) continue;
    out.push_back({name, static_cast<int64_t>(fs::file_size(real, e2)), modifiedTime(real)});
  }
  std::sort(out.begin(), out.end(), [](const LabelInfo& a, const LabelInfo& b) { return a.name < b.name; });
  return out;
}

Result Station::select(const std::string& name) { return impl_->select(name); }
Result Station::upload(const std::string& name, const std::string& bytes) { return impl_->upload(name, bytes); }
Result Station::setField(const std::string& name, const std::string& value, FieldSet* where) {
  return impl_->setField(name, value, where);
}
std::optional<std::string> Station::field(const std::string& name) const {
  const auto it = impl_->fields_.find(name);
  if (it == impl_->fields_.end()) return std::nullopt;
  return it->second;
}
std::map<std::string, std::string> Station::fields() const { return impl_->fields_; }
Result Station::start(int32_t prints) { return impl_->start(prints); }
Result Station::stop() { return impl_->stop(); }

void Station::shutdown(std::function<void()> done) {
  if (!impl_->running()) {
    done();
    return;
  }
  impl_->whenEnded_.push_back(std::move(done));
  impl_->job_->stop();
}

Status Station::status() const { return impl_->status(); }
State Station::state() const { return impl_->state_; }
const StationSettings& Station::settings() const { return impl_->settings_; }

Result Station::prints(const ReportFilter& filter, std::string& json) {
  std::lock_guard lock(impl_->readerMutex_);
  auto rows = impl_->reader_->report(filter);
  if (!rows) return Result::refused(Refusal::StoreDown, "the job store: " + impl_->reader_->error());
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& r : *rows) {
    nlohmann::ordered_json o{{"time", r.time},    {"station", r.station}, {"document", r.document},
                             {"print", r.number}, {"state", r.state},     {"machines", r.machines},
                             {"run", r.run},      {"id", r.id},           {"codes", r.codes},
                             {"texts", nlohmann::json::parse(r.texts, nullptr, false)}};
    if (r.due > 0) o["repeat"] = {{"machine", r.machine}, {"due", r.due}};
    out.push_back(std::move(o));
  }
  json = jsonText(out);
  return Result::done();
}

Result Station::pools(std::string& json) {
  std::lock_guard lock(impl_->readerMutex_);
  JobStore& s = *impl_->reader_;
  auto names = s.pools();
  if (!names) return Result::refused(Refusal::StoreDown, "the job store: " + s.error());
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& name : *names) {
    auto st = s.poolStatus(name);
    if (!st) return Result::refused(Refusal::StoreDown, "the job store: " + s.error());
    out.push_back({{"pool", name},
                   {"free", st->free},
                   {"sent", st->sent},
                   {"printed", st->printed},
                   {"uncertain", st->uncertain},
                   {"notPrinted", st->notPrinted},
                   {"total", st->total()}});
  }
  json = jsonText(out);
  return Result::done();
}

Result Station::preview(std::vector<uint8_t>& png) {
  if (!impl_->job_) return Result::refused(Refusal::NotFound, "no label is selected");
  std::string error;
  const auto bytes = encodePng(impl_->job_->previewImage(), &error);
  if (!bytes) return Result::refused(Refusal::BadInput, "no preview: " + error);
  png.assign(bytes->begin(), bytes->end());
  return Result::done();
}

}  // namespace mq::station
