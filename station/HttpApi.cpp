#include "station/HttpApi.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/Utf8.h"
#include "store/JobStore.h"
#include "station/PlantView.h"
#include "store/RecordTime.h"

namespace mq::station {
namespace {

using nlohmann::json;
using ordered = nlohmann::ordered_json;

constexpr std::size_t kEventQueue = 512;       // events one stream may fall behind by
constexpr std::size_t kMaxWebFile = 1 << 20;   // bytes of one of the page's files
constexpr std::size_t kMaxPrintsRows = 10000;  // rows one GET /api/prints returns at most

ApiResponse jsonAnswer(const ordered& j, int status = 200) {
  ApiResponse r;
  r.status = status;
  r.body = jsonText(j);
  return r;
}

int statusOf(Refusal r) {
  switch (r) {
    case Refusal::None: return 200;
    case Refusal::BadInput: return 400;
    case Refusal::NotFound: return 404;
    case Refusal::Busy:
    case Refusal::NotReady: return 409;
    case Refusal::StoreDown: return 503;
    case Refusal::TooLarge: return 413;
  }
  return 400;
}

ApiResponse refusal(const Result& r) { return HttpApi::error(statusOf(r.refusal), r.text, r.field); }

ordered statusJson(const Status& s) {
  ordered machines = ordered::array();
  for (const auto& m : s.machines)
    machines.push_back({{"machine", m.machine},
                        {"port", m.port},
                        {"device", m.device},
                        {"open", m.open},
                        {"sent", m.sent},
                        {"confirmed", m.confirmed},
                        {"lastReply", m.lastReply}});
  ordered fields = ordered::object();
  for (const auto& [k, v] : s.fields) fields[k] = v;
  return {{"state", stateName(s.state)},
          {"label", s.label},
          {"count", s.count},
          {"prepared", s.prepared},
          {"planned", s.planned},
          {"machines", machines},
          {"messages", s.messages},
          {"fault", s.fault},
          {"fields", fields},
          {"store", s.store},
          {"station", s.station}};
}

// The JSON object of a body, or the refusal to send.
std::optional<ApiResponse> readObject(const std::string& body, json& out, bool emptyIsObject) {
  if (body.empty() && emptyIsObject) {
    out = json::object();
    return std::nullopt;
  }
  out = json::parse(body, nullptr, false);
  if (out.is_discarded()) return HttpApi::error(400, "the body is not JSON");
  if (!out.is_object()) return HttpApi::error(400, "the body is not a JSON object");
  return std::nullopt;
}

std::optional<ApiResponse> stringMember(const json& o, const char* key, std::string& out) {
  const auto it = o.find(key);
  if (it == o.end()) return HttpApi::error(400, std::string("\"") + key + "\" is missing", key);
  if (!it->is_string()) return HttpApi::error(400, std::string("\"") + key + "\" is not a text", key);
  out = it->get<std::string>();
  return std::nullopt;
}

// A bearer token from the Authorization header, or empty.
std::string bearer(const std::string& header) {
  static constexpr std::string_view kScheme = "Bearer ";
  if (header.size() <= kScheme.size()) return {};
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(header[i])) != std::tolower(static_cast<unsigned char>(kScheme[i])))
      return {};
  std::string t = header.substr(kScheme.size());
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.erase(t.begin());
  return t;
}

const char* contentTypeOf(const std::string& name) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"}, {".json", "application/json"},
      {".svg", "image/svg+xml"}, {".png", "image/png"}, {".ico", "image/x-icon"}};
  for (const auto& [ext, type] : kTypes)
    if (name.size() > std::strlen(ext) && name.compare(name.size() - std::strlen(ext), std::string::npos, ext) == 0)
      return type;
  return "application/octet-stream";
}

std::string eventText(uint64_t id, const char* name, const ordered& data) {
  return "id: " + std::to_string(id) + "\nevent: " + name + "\ndata: " + jsonText(data) + "\n\n";
}

}  // namespace

// --- the event streams -------------------------------------------------------------------------

void EventStream::push(const Text* texts, std::size_t n) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    if (queue_.size() + n > capacity_) {
      overrun_ = closed_ = true;
      queue_.clear();
    } else {
      queue_.insert(queue_.end(), texts, texts + n);
    }
  }
  ready_.notify_one();
}

void EventStream::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_one();
}

bool EventStream::next(std::string& out, std::chrono::milliseconds wait) {
  out.clear();
  std::unique_lock lock(mutex_);
  ready_.wait_for(lock, wait, [&] { return closed_ || !queue_.empty(); });
  while (!queue_.empty()) {
    out += *queue_.front();
    queue_.pop_front();
  }
  return !out.empty() || !closed_;
}

bool EventStream::overrun() const {
  std::lock_guard lock(mutex_);
  return overrun_;
}

// Fans the station's events out to the streams. The loop formats each event once and hands it
// to the hub's own thread (one lock, one wake-up), which queues it on every stream: the loop's
// work per event is the same for no stream and for fifty, and it never waits on a reader.
class HttpApi::Hub final : public StationObserver {
 public:
  Hub() : thread_([this] { run(); }) {}
  ~Hub() override {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
    closeAll();
  }

  // On the loop: the stream follows from the events sent after this on.
  void add(const std::shared_ptr<EventStream>& s) { enqueue({nullptr, s}); }
  void remove(const std::shared_ptr<EventStream>& s) {
    std::lock_guard lock(streamsMutex_);
    std::erase(streams_, s);
  }
  std::size_t size() const {
    std::lock_guard lock(streamsMutex_);
    return streams_.size() + adding_;
  }
  void closeAll() {
    std::lock_guard lock(streamsMutex_);
    for (auto& s : streams_) s->close();
    streams_.clear();
  }
  uint64_t nextId() { return ++id_; }

  void stateChanged(State state) override { send("state", {{"state", stateName(state)}}); }
  void labelSelected(const std::string& name) override { send("label", {{"label", name}}); }
  void printSent(int32_t number) override { send("sent", {{"print", number}}); }
  void printConfirmed(int32_t number) override { send("confirmed", {{"print", number}}); }
  void statusText(const std::string& text) override { send("message", {{"text", text}}); }
  void fieldChanged(const std::string& name, const std::string& value, int32_t fromPrint) override {
    send("field", {{"name", name}, {"value", value}, {"fromPrint", fromPrint}});
  }
  void jobEnded(const std::string& how, const std::string& fault) override {
    send("ended", {{"how", how}, {"fault", fault}});
  }

 private:
  // An event to send, or a stream that joins: in one queue, so that a stream sees exactly the
  // events sent after it joined.
  struct Item {
    EventStream::Text text;
    std::shared_ptr<EventStream> joins;
  };
  // Events the hub's thread may fall behind by before it drops every stream (each reader then
  // starts again from the status).
  static constexpr std::size_t kBacklog = 8192;

  void send(const char* name, const ordered& data) {
    enqueue({std::make_shared<const std::string>(eventText(nextId(), name, data)), nullptr});
  }
  void enqueue(Item item) {
    {
      std::lock_guard lock(mutex_);
      if (item.joins) ++adding_;
      if (pending_.size() >= kBacklog) {
        pending_.clear();
        dropAll_ = true;
      }
      pending_.push_back(std::move(item));
    }
    wake_.notify_one();
  }
  void run() {
    std::vector<Item> items;
    std::vector<EventStream::Text> texts;
    for (;;) {
      bool drop = false;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return quit_ || !pending_.empty() || dropAll_; });
        if (quit_) return;
        items.assign(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
        pending_.clear();
        drop = std::exchange(dropAll_, false);
      }
      if (drop) closeAll();
      // Runs of events go to each stream at once; a joining stream takes those after it.
      std::size_t i = 0;
      while (i < items.size()) {
        texts.clear();
        for (; i < items.size() && items[i].text; ++i) texts.push_back(std::move(items[i].text));
        if (!texts.empty()) {
          std::lock_guard lock(streamsMutex_);
          for (auto it = streams_.begin(); it != streams_.end();) {
            (*it)->push(texts.data(), texts.size());
            // An overrun stream is dropped here; its server thread sees it end.
            if ((*it)->overrun()) it = streams_.erase(it);
            else ++it;
          }
        }
        for (; i < items.size() && !items[i].text; ++i) {
          std::lock_guard lock(streamsMutex_);
          streams_.push_back(std::move(items[i].joins));
          --adding_;
        }
      }
      items.clear();
    }
  }

  std::mutex mutex_;  // pending_, dropAll_, quit_
  std::condition_variable wake_;
  std::deque<Item> pending_;
  std::atomic<std::size_t> adding_{0};  // streams queued to join, counted against the limit
  bool dropAll_ = false, quit_ = false;
  mutable std::mutex streamsMutex_;
  std::vector<std::shared_ptr<EventStream>> streams_;
  std::atomic<uint64_t> id_{0};
  std::thread thread_;
};

// --- routes ------------------------------------------------------------------------------------

const std::vector<HttpApi::Route>& HttpApi::routes() {
  using A = Access;
  static const std::vector<Route> table = {
      {"GET", "/api/status", A::Status, Role::Viewer, false},
      {"GET", "/api/whoami", A::Token, Role::Viewer, false},
      {"GET", "/api/labels", A::Token, Role::Viewer, false},
      {"PUT", "/api/labels/*", A::Token, Role::Designer, true},
      {"POST", "/api/job/select", A::Token, Role::Designer, true},
      {"GET", "/api/fields", A::Token, Role::Viewer, false},
      {"PUT", "/api/fields/*", A::Token, Role::Operator, true},
      {"POST", "/api/job/start", A::Token, Role::Operator, true},
      {"POST", "/api/job/stop", A::Token, Role::Operator, true},
      {"GET", "/api/label/preview.png", A::Token, Role::Viewer, false},
      {"GET", "/api/prints", A::Token, Role::Viewer, false},
      {"GET", "/api/pools", A::Token, Role::Viewer, false},
      {"GET", "/api/events", A::Token, Role::Viewer, false},
      {"GET", "/api/tokens", A::Token, Role::Admin, false},
      {"POST", "/api/tokens", A::Token, Role::Admin, true},
      {"DELETE", "/api/tokens/*", A::Token, Role::Admin, false},
      {"GET", "/api/plant", A::Token, Role::Viewer, false},
      {"GET", "/api/plant/events", A::Token, Role::Viewer, false},
      {"GET", "/api/openapi.json", A::Public, Role::Viewer, false},
      {"GET", "/*", A::Public, Role::Viewer, false},  // the page's files
  };
  return table;
}

HttpApi::HttpApi(EventLoop& loop, Station& station, Tokens& tokens, const Clock& clock, HttpSettings settings,
                 LogFunction log)
    : loop_(loop),
      station_(station),
      tokens_(tokens),
      clock_(clock),
      settings_(std::move(settings)),
      log_(std::move(log)),
      uploadLimit_(static_cast<std::size_t>(std::max<int64_t>(station.settings().uploadLimit, 0))),
      hub_(std::make_shared<Hub>()) {
  // The page's files are read once: what is served is what was installed, and a name in a
  // request is only ever looked up, never joined to a path.
  const std::string folder = findWebFolder(settings_.webFolder);
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.empty() || name[0] == '.') continue;
      const std::string path = folder + "/" + name;
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (auto text = readFile(path, kMaxWebFile)) files_[name] = std::move(*text);
    }
    ::closedir(d);
  }
  if (files_.count("index.html") == 0) log(4, "the web page's files are not in " + folder);
}

HttpApi::~HttpApi() {
  lifetime_.end();
  hub_->closeAll();
}

std::string HttpApi::findWebFolder(const std::string& configured) {
  if (!configured.empty()) return configured;
  // Beside the program: share/marquill/web next to the bin folder, installed or in the build tree.
  return executableDir() + "../share/marquill/web";
}

void HttpApi::attach() {
  // Posted without waiting, so that the server may start before the loop runs; the hub is shared
  // with the task, so it outlives whatever the station still calls on it.
  loop_.post([hub = hub_, &station = station_] { station.addObserver(hub.get()); });
}

void HttpApi::detach() {
  hub_->closeAll();
  loop_.post([hub = hub_, &station = station_] { station.removeObserver(hub.get()); });
}

std::size_t HttpApi::eventStreams() const { return hub_->size(); }

// A text for an error's JSON: any byte that is not part of UTF-8 text (a name in a request, a
// file's name in another encoding) becomes U+FFFD, so that every JSON reader takes the answer.
static std::string readableText(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8Length(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

ApiResponse HttpApi::error(int status, const std::string& text, const std::string& field) {
  ordered j{{"error", readableText(text)}, {"field", field.empty() ? ordered(nullptr) : ordered(readableText(field))}};
  return jsonAnswer(j, status);
}

template <class F>
auto HttpApi::onLoop(F f) -> std::optional<decltype(f())> {
  using T = decltype(f());
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  loop_.post(lifetime_, [promise, f = std::move(f)]() mutable {
    try {
      promise->set_value(f());
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  if (future.wait_for(settings_.loopDeadline) != std::future_status::ready) return std::nullopt;
  return future.get();
}

const HttpApi::Route* HttpApi::find(const std::string& method, const std::string& path, bool* otherMethod) const {
  const std::string m = method == "HEAD" ? "GET" : method;
  *otherMethod = false;
  for (const auto& r : routes()) {
    const std::string_view pattern = r.path;
    bool match = path == pattern;
    if (pattern.back() == '*') {
      // One segment, a name: "/api/fields/lot", never "/api/fields/a/b". The page's files never
      // reach into the API's paths.
      const auto stem = pattern.substr(0, pattern.size() - 1);
      match = path.size() > stem.size() && path.compare(0, stem.size(), stem) == 0 &&
              path.find('/', stem.size()) == std::string::npos;
      if (stem == "/") match = path == "/" || (match && path.rfind("/api/", 0) != 0 && path != "/api");
    }
    if (!match) continue;
    if (r.method == m) return &r;
    *otherMethod = true;
  }
  return nullptr;
}

std::size_t HttpApi::bodyLimit(const ApiRequest& request) const {
  bool other = false;
  const Route* r = find(request.method, request.path, &other);
  if (!r || !r->body) return 0;
  return std::string_view(r->path) == "/api/labels/*" ? uploadLimit_ : settings_.jsonLimit;
}

std::size_t HttpApi::largestBody() const { return std::max(uploadLimit_, settings_.jsonLimit); }

std::optional<ApiResponse> HttpApi::admit(const ApiRequest& request) const {
  bool otherMethod = false;
  const Route* r = find(request.method, request.path, &otherMethod);
  if (!r) {
    if (otherMethod) return error(405, "this path does not take " + request.method);
    return error(404, "no such path: " + request.path);
  }
  const std::size_t limit = bodyLimit(request);
  if (request.contentLength && *request.contentLength > limit) {
    ApiResponse tooLarge = error(413, "the body is larger than " + std::to_string(limit) + " bytes");
    return tooLarge;
  }
  if (r->access == Access::Public) return std::nullopt;
  const std::string token = bearer(request.authorization);
  if (token.empty()) {
    if (r->access == Access::Status && settings_.statusWithoutToken && request.loopbackPeer) return std::nullopt;
    ApiResponse a = error(401, "a token is needed (Authorization: Bearer TOKEN)");
    a.headers.emplace_back("WWW-Authenticate", "Bearer");
    return a;
  }
  const auto who = tokens_.check(token);
  if (!who) {
    log(4, "a wrong token from " + request.peer + " for " + request.method + " " + request.path);
    ApiResponse a = error(401, "the token is not valid");
    a.headers.emplace_back("WWW-Authenticate", "Bearer error=\"invalid_token\"");
    a.wrongToken = true;
    return a;
  }
  if (!allows(who->role, r->role))
    return error(403, std::string("this needs the role ") + roleName(r->role) + "; the token " + who->name +
                          " is " + roleName(who->role));
  return std::nullopt;
}

ApiResponse HttpApi::serve(const ApiRequest& request) {
  if (auto refused = admit(request)) return *refused;
  bool other = false;
  const Route* r = find(request.method, request.path, &other);
  if (request.body.size() > bodyLimit(request))
    return error(413, "the body is larger than " + std::to_string(bodyLimit(request)) + " bytes");
  std::optional<TokenEntry> who;
  if (const std::string token = bearer(request.authorization); !token.empty()) who = tokens_.check(token);
  // A token removed since admit() looked at it.
  if (r->access == Access::Token && (!who || !allows(who->role, r->role))) return error(401, "the token is not valid");
  if (r->access == Access::Token || who) {
    if (request.method != "GET" && request.method != "HEAD")
      log(6, std::string(request.method) + " " + request.path + " by " + (who ? who->name : "-") + " from " +
                 request.peer);
  }
  return route(*r, request, who);
}

ApiResponse HttpApi::staticFile(const std::string& path) const {
  std::string name = path == "/" ? "index.html" : path.substr(1);
  // A page's name without its ending: "/plant" is plant.html.
  if (name.find('.') == std::string::npos) name += ".html";
  const auto it = files_.find(name);
  if (it == files_.end()) return error(404, "no such path: " + path);
  ApiResponse r;
  r.contentType = contentTypeOf(name);
  r.body = it->second;
  r.headers.emplace_back("Cache-Control", "no-cache");
  return r;
}

ApiResponse HttpApi::route(const Route& r, const ApiRequest& req, const std::optional<TokenEntry>& who) {
  const std::string_view path = r.path;
  const std::string method = r.method;
  const auto timeout = [] { return error(503, "the station does not answer"); };

  if (path == "/*") return staticFile(req.path);
  if (path == "/api/openapi.json") return staticFile("/openapi.json");

  if (path == "/api/plant") {
    if (!plant_) return error(404, "this station shows no plant");
    ApiResponse a;
    a.body = plant_->current().json;
    return a;
  }
  if (path == "/api/status") {
    auto s = onLoop([this] { return station_.status(); });
    return s ? jsonAnswer(statusJson(*s)) : timeout();
  }
  if (path == "/api/whoami") return jsonAnswer({{"name", who->name}, {"role", roleName(who->role)}});
  if (path == "/api/tokens" && method == "POST") {
    json body;
    std::string name, roleText, why;
    if (auto bad = readObject(req.body, body, false)) return *bad;
    if (auto bad = stringMember(body, "name", name)) return *bad;
    if (auto bad = stringMember(body, "role", roleText)) return *bad;
    const auto role = roleFromName(roleText);
    if (!role) return error(400, "no such role: " + roleText + " (viewer, operator, designer or admin)", "role");
    const auto token = tokens_.add(name, *role, &why);
    if (!token) return error(why.find("exists") != std::string::npos ? 409 : 400, why, "name");
    log(5, "token " + name + " (" + roleText + ") added by " + who->name);
    return jsonAnswer({{"name", name}, {"role", roleText}, {"token", *token}});
  }
  if (path == "/api/tokens/*") {
    const std::string name = req.path.substr(std::strlen("/api/tokens/"));
    std::string why;
    if (!tokens_.remove(name, &why)) return error(why.rfind("no token", 0) == 0 ? 404 : 503, why, "name");
    log(5, "token " + name + " removed by " + who->name);
    return jsonAnswer({{"name", name}});
  }
  if (path == "/api/tokens") {
    ordered list = ordered::array();
    for (const auto& t : tokens_.list()) list.push_back({{"name", t.name}, {"role", roleName(t.role)}});
    return jsonAnswer(list);
  }
  if (path == "/api/labels") {
    auto labels = onLoop([this] { return station_.labels(); });
    if (!labels) return timeout();
    ordered list = ordered::array();
    for (const auto& l : *labels) list.push_back({{"name", l.name}, {"size", l.size}, {"modified", l.modified}});
    return jsonAnswer(list);
  }
  if (path == "/api/labels/*") {
    const std::string name = req.path.substr(std::strlen("/api/labels/"));
    auto result = onLoop([this, name, bytes = req.body] { return station_.upload(name, bytes); });
    if (!result) return timeout();
    if (!result->ok()) return refusal(*result);
    return jsonAnswer({{"label", name}, {"size", req.body.size()}});
  }
  if (path == "/api/job/select") {
    json body;
    std::string label;
    if (auto bad = readObject(req.body, body, false)) return *bad;
    if (auto bad = stringMember(body, "label", label)) return *bad;
    auto result = onLoop([this, label] { return station_.select(label); });
    if (!result) return timeout();
    if (!result->ok()) return refusal(*result);
    return jsonAnswer({{"label", label}});
  }
  if (path == "/api/fields") {
    auto fields = onLoop([this] { return station_.fields(); });
    if (!fields) return timeout();
    ordered o = ordered::object();
    for (const auto& [k, v] : *fields) o[k] = v;
    return jsonAnswer(o);
  }
  if (path == "/api/fields/*") {
    const std::string name = req.path.substr(std::strlen("/api/fields/"));
    json body;
    std::string value;
    if (auto bad = readObject(req.body, body, false)) return *bad;
    if (auto bad = stringMember(body, "value", value)) return *bad;
    auto result = onLoop([this, name, value] {
      FieldSet where;
      Result r = station_.setField(name, value, &where);
      return std::make_pair(r, where.fromPrint);
    });
    if (!result) return timeout();
    if (!result->first.ok()) return refusal(result->first);
    return jsonAnswer({{"name", name}, {"value", value}, {"fromPrint", result->second}});
  }
  if (path == "/api/job/start") {
    json body;
    if (auto bad = readObject(req.body, body, true)) return *bad;
    int32_t prints = 0;
    if (const auto it = body.find("prints"); it != body.end() && !it->is_null()) {
      if (!it->is_number_integer() || *it < 0 || *it > INT32_MAX)
        return error(400, "\"prints\" is a whole number from 0 (until the data ends) up", "prints");
      prints = it->get<int32_t>();
    }
    auto result = onLoop([this, prints] {
      Result r = station_.start(prints);
      return std::make_pair(r, station_.status());
    });
    if (!result) return timeout();
    if (!result->first.ok()) return refusal(result->first);
    return jsonAnswer(statusJson(result->second));
  }
  if (path == "/api/job/stop") {
    auto result = onLoop([this] {
      Result r = station_.stop();
      return std::make_pair(r, station_.status());
    });
    if (!result) return timeout();
    if (!result->first.ok()) return refusal(result->first);
    return jsonAnswer(statusJson(result->second));
  }
  if (path == "/api/label/preview.png") {
    auto result = onLoop([this] {
      std::vector<uint8_t> png;
      Result r = station_.preview(png);
      return std::make_pair(r, std::move(png));
    });
    if (!result) return timeout();
    if (!result->first.ok()) return refusal(result->first);
    ApiResponse a;
    a.contentType = "image/png";
    a.body.assign(result->second.begin(), result->second.end());
    a.headers.emplace_back("Cache-Control", "no-store");
    return a;
  }
  if (path == "/api/prints") {
    ReportFilter filter;
    if (const std::string since = req.param("since"); !since.empty()) {
      filter.since = parseSinceTime(since, clock_.localNow());
      if (!filter.since)
        return error(400, "not a time: " + since + " (give 2026-03-01, 2026-03-01T08:30+08:00, today or -2h)",
                     "since");
    }
    if (const std::string state = req.param("state"); !state.empty()) {
      static const char* const kStates[] = {kSent, kPrinted, kUncertain, kNotPrinted, "withdrawn"};
      if (std::none_of(std::begin(kStates), std::end(kStates), [&](const char* s) { return state == s; }))
        return error(400, "no such state: " + state + " (sent, printed, uncertain, not printed, withdrawn)", "state");
      filter.state = state;
    }
    filter.label = req.param("label");
    filter.pool = req.param("pool");
    std::size_t limit = kMaxPrintsRows;
    if (const std::string l = req.param("limit"); !l.empty()) {
      char* end = nullptr;
      const unsigned long n = std::strtoul(l.c_str(), &end, 10);
      if (l[0] == '-' || *end != '\0' || n == 0) return error(400, "\"limit\" is a whole number from 1 up", "limit");
      limit = std::min<std::size_t>(n, kMaxPrintsRows);
    }
    // Read on this thread: the record's own connection never holds up the loop.
    std::optional<std::pair<Result, std::string>> result{std::in_place};
    result->first = station_.prints(filter, result->second);
    if (!result->first.ok()) return refusal(result->first);
    // The record's rows come oldest first; a limit keeps the newest.
    json rows = json::parse(result->second, nullptr, false);
    if (!rows.is_array()) return error(503, "the record's rows do not read");
    if (rows.size() > limit) rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(rows.size() - limit));
    ApiResponse a;
    a.body = jsonText(rows);
    return a;
  }
  if (path == "/api/pools") {
    std::optional<std::pair<Result, std::string>> result{std::in_place};
    result->first = station_.pools(result->second);
    if (!result->first.ok()) return refusal(result->first);
    ApiResponse a;
    a.body = result->second;
    return a;
  }
  return error(404, "no such path: " + req.path);
}

std::shared_ptr<EventStream> HttpApi::openEvents(ApiResponse& refused) {
  if (hub_->size() >= static_cast<std::size_t>(std::max(settings_.eventClients, 0))) {
    refused = error(503, "too many event streams are open");
    return nullptr;
  }
  auto stream = std::make_shared<EventStream>(kEventQueue);
  // Subscribed on the loop together with the status it starts from, so that no event falls
  // between the two.
  auto ok = onLoop([this, stream] {
    stream->push(eventText(hub_->nextId(), "status", statusJson(station_.status())));
    hub_->add(stream);
    return true;
  });
  if (!ok) {
    refused = error(503, "the station does not answer");
    return nullptr;
  }
  return stream;
}

bool HttpApi::openPlant(ApiResponse& refused) {
  if (!plant_) {
    refused = error(404, "this station shows no plant");
    return false;
  }
  if (++plantStreams_ > std::max(settings_.eventClients, 0)) {
    --plantStreams_;
    refused = error(503, "too many event streams are open");
    return false;
  }
  return true;
}

void HttpApi::release(const std::shared_ptr<EventStream>& stream) {
  stream->close();
  hub_->remove(stream);
}

}  // namespace mq::station
