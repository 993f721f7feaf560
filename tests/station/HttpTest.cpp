// The station's HTTP API over real sockets: who may take which route, how wrong tokens, bad and
// oversized bodies and stuck clients are answered, the page's files, the event stream, and which
// addresses the server agrees to listen on.
#include <gtest/gtest.h>

#include <future>
#include <sstream>

#include "tests/station/HttpRig.h"
#include "tests/support/CliRun.h"

namespace mq::station::test {
namespace {

using Clock = std::chrono::steady_clock;

// The token each column sends: none, one that is no token, and one of each role.
enum Who { None, Viewer, Operator, Designer, Admin };

struct RouteCase {
  const char* method;
  const char* path;
  const char* body;
  Who least;  // the least role let through; None: no token needed
};

// Every route with the least role that may take it; each is tried with every token below and
// above it. What a let-through request then gets from the station is not this table's business,
// only that it is not 401 or 403.
const RouteCase kRoutes[] = {
    {"GET", "/api/status", "", Viewer},
    {"GET", "/api/whoami", "", Viewer},
    {"GET", "/api/labels", "", Viewer},
    {"GET", "/api/fields", "", Viewer},
    {"GET", "/api/label/preview.png", "", Viewer},
    {"GET", "/api/prints", "", Viewer},
    {"GET", "/api/pools", "", Viewer},
    {"GET", "/api/plant", "", Viewer},
    {"PUT", "/api/fields/lot", R"({"value":"L1"})", Operator},
    {"POST", "/api/job/start", R"({"prints":1})", Operator},
    {"POST", "/api/job/stop", "", Operator},
    {"POST", "/api/job/select", R"({"label":"none.hd"})", Designer},
    {"PUT", "/api/labels/new.hd", "not a label", Designer},
    {"GET", "/api/tokens", "", Admin},
    {"POST", "/api/tokens", R"({"name":"mes","role":"operator"})", Admin},
    {"DELETE", "/api/tokens/nobody", "", Admin},
    {"GET", "/api/openapi.json", "", None},
    {"GET", "/", "", None},
    {"GET", "/app.js", "", None},
};

TEST(HttpRoles, EveryRouteLetsThroughItsRoleAndThoseAboveAndRefusesTheRest) {
  StationRig rig;
  const std::pair<Who, Role> roles[] = {
      {Viewer, Role::Viewer}, {Operator, Role::Operator}, {Designer, Role::Designer}, {Admin, Role::Admin}};
  for (const auto& c : kRoutes) {
    const std::string what = std::string(c.method) + " " + c.path;
    const Reply anonymous = rig.call(c.method, c.path, "", c.body);
    if (c.least == None) {
      EXPECT_EQ(anonymous.status, 200) << what;
      continue;
    }
    EXPECT_EQ(anonymous.status, 401) << what;
    EXPECT_EQ(anonymous.json().value("error", ""), "a token is needed (Authorization: Bearer TOKEN)") << what;
    for (const auto& [who, role] : roles) {
      const Reply r = rig.call(c.method, c.path, rig.token(role), c.body);
      if (who < c.least) {
        EXPECT_EQ(r.status, 403) << what << " as " << roleName(role);
        EXPECT_NE(r.json().value("error", "").find(roleName(static_cast<Role>(c.least - 1))), std::string::npos)
            << r.body;
      } else {
        EXPECT_NE(r.status, 401) << what << " as " << roleName(role) << ": " << r.body;
        EXPECT_NE(r.status, 403) << what << " as " << roleName(role) << ": " << r.body;
        EXPECT_NE(r.status, 0) << what;
      }
    }
  }
  // The event stream is a route like the others, answered as a stream.
  Connection events(rig.port());
  events.send(request("GET", "/api/events", rig.token(Role::Viewer)));
  EXPECT_NE(events.readUntil([](const std::string& b) { return b.find("event: status") != std::string::npos; })
                .find("text/event-stream"),
            std::string::npos);
  EXPECT_EQ(rig.call("GET", "/api/events").status, 401);
}

TEST(HttpRoles, TheStatusGoesWithoutATokenOnlyWhereTheConfigurationSaysSo) {
  StationRig closed;
  EXPECT_EQ(closed.call("GET", "/api/status").status, 401);
  StationRig open([](StationRig::Options& o) { o.http.statusWithoutToken = true; });
  const Reply r = open.call("GET", "/api/status");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json().value("state", ""), "idle");
  // Only the status: the rest still needs its token.
  EXPECT_EQ(open.call("GET", "/api/fields").status, 401);
}

TEST(HttpTokens, AWrongTokenIsAnsweredLateAndLoggedWithoutItWhileOthersAreServed) {
  StationRig rig;
  const std::string wrong = rig.token(Role::Admin).substr(0, 20) + "wrongwrongwrongwrong";
  Connection guess(rig.port());
  const auto sent = Clock::now();
  guess.send(request("GET", "/api/fields", wrong));
  // Another client is served while the wrong token waits for its answer.
  const Reply meanwhile = rig.call("GET", "/api/status", rig.token(Role::Viewer));
  EXPECT_EQ(meanwhile.status, 200);
  const Reply refused = guess.reply();
  EXPECT_GE(Clock::now() - sent, Tokens::kWrongTokenDelay);
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(refused.json().value("error", ""), "the token is not valid");
  const std::string log = rig.log();
  EXPECT_NE(log.find("a wrong token from 127.0.0.1:"), std::string::npos) << log;
  EXPECT_EQ(log.find(wrong), std::string::npos) << log;
  for (Role r : {Role::Viewer, Role::Operator, Role::Designer, Role::Admin})
    EXPECT_EQ(log.find(rig.token(r)), std::string::npos);
}

TEST(HttpTokens, GuessesFromOneAddressBeyondItsShareAreTurnedAwayAtOnce) {
  // Held back long enough for the third request to find both guesses still waiting.
  StationRig rig([](StationRig::Options& o) { o.http.wrongTokenDelay = std::chrono::seconds(4); });
  std::vector<std::unique_ptr<Connection>> guesses;
  for (int i = 0; i < 2; ++i) {
    guesses.push_back(std::make_unique<Connection>(rig.port()));
    guesses.back()->send(request("GET", "/api/fields", "guess" + std::to_string(i)));
  }
  // The two held back; the third guess, even with a right token, waits for nothing.
  Reply third;
  for (int tries = 0; tries < 400 && third.status != 429; ++tries) {
    third = rig.call("GET", "/api/fields", rig.token(Role::Admin));
    if (third.status == 200) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // not held back yet
  }
  EXPECT_EQ(third.status, 429);
  for (auto& g : guesses) EXPECT_EQ(g->reply().status, 401);
  // Once the answers went out, the address is served again.
  EXPECT_EQ(rig.call("GET", "/api/fields", rig.token(Role::Admin)).status, 200);
}

TEST(HttpTokens, AnAdminAddsATokenThatWorksAtOnceAndRemovesIt) {
  StationRig rig;
  const std::string admin = rig.token(Role::Admin);
  const Reply added = rig.call("POST", "/api/tokens", admin, R"({"name":"mes","role":"operator"})");
  ASSERT_EQ(added.status, 200) << added.body;
  const std::string token = added.json().value("token", "");
  EXPECT_EQ(rig.call("GET", "/api/whoami", token).json(), Json({{"name", "mes"}, {"role", "operator"}}));
  EXPECT_EQ(rig.call("POST", "/api/tokens", admin, R"({"name":"mes","role":"viewer"})").status, 409);
  EXPECT_EQ(rig.call("POST", "/api/tokens", admin, R"({"name":"x","role":"boss"})").json().value("field", ""), "role");
  const Reply list = rig.call("GET", "/api/tokens", admin);
  EXPECT_NE(list.body.find(R"({"name":"mes","role":"operator"})"), std::string::npos) << list.body;
  EXPECT_EQ(list.body.find(token), std::string::npos);
  EXPECT_EQ(rig.call("DELETE", "/api/tokens/mes", admin).status, 200);
  EXPECT_EQ(rig.call("DELETE", "/api/tokens/mes", admin).status, 404);
  EXPECT_EQ(rig.log().find(token), std::string::npos);
}

TEST(HttpErrors, BadRequestsAreAnsweredInJsonWithTheirStatus) {
  StationRig rig;
  const std::string op = rig.token(Role::Operator);
  struct Case {
    const char* method;
    const char* path;
    std::string body;
    int status;
    const char* error;  // a part of the error text
    const char* field;  // the field named, or ""
  };
  const Case cases[] = {
      {"GET", "/api/nothing", "", 404, "no such path", ""},
      {"GET", "/api/fields/a/b", "", 404, "no such path", ""},
      {"GET", "/nothing.html", "", 404, "no such path", ""},
      {"DELETE", "/api/fields", "", 405, "does not take DELETE", ""},
      {"PUT", "/api/fields/lot", "{", 400, "not JSON", ""},
      {"PUT", "/api/fields/lot", "[1]", 400, "not a JSON object", ""},
      {"PUT", "/api/fields/lot", R"({"val":"x"})", 400, "\"value\" is missing", "value"},
      {"PUT", "/api/fields/lot", R"({"value":5})", 400, "not a text", "value"},
      {"POST", "/api/job/start", R"({"prints":-1})", 400, "whole number", "prints"},
      {"POST", "/api/job/start", R"({"prints":"5"})", 400, "whole number", "prints"},
      {"POST", "/api/job/start", R"({"prints":1e99})", 400, "whole number", "prints"},
      {"GET", "/api/prints?since=yesterday-ish", "", 400, "not a time", "since"},
      {"GET", "/api/prints?state=lost", "", 400, "no such state", "state"},
      {"GET", "/api/prints?limit=-3", "", 400, "limit", "limit"},
      {"PUT", "/api/fields/lot", std::string(64 * 1024 + 1, ' '), 413, "larger than 65536 bytes", ""},
  };
  for (const auto& c : cases) {
    const Reply r = rig.call(c.method, c.path, rig.token(Role::Admin), c.body);
    const std::string what = std::string(c.method) + " " + c.path + " " + c.body.substr(0, 20);
    EXPECT_EQ(r.status, c.status) << what << ": " << r.body;
    EXPECT_EQ(r.header("content-type"), "application/json") << what;
    const Json j = r.json();
    ASSERT_TRUE(j.is_object()) << what << ": " << r.body;
    EXPECT_NE(j.value("error", "").find(c.error), std::string::npos) << what << ": " << r.body;
    if (*c.field) EXPECT_EQ(j.value("field", ""), c.field) << what;
    else EXPECT_TRUE(j["field"].is_null()) << what;
  }
}

TEST(HttpErrors, ABodyOverItsLimitIsRefusedBeforeItIsSent) {
  StationRig rig;
  Connection c(rig.port());
  // The headers alone: the refusal comes without a byte of the body, and the connection closes.
  c.send("PUT /api/labels/big.hd HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + rig.token(Role::Designer) +
         "\r\nContent-Length: 1000000000\r\n\r\n");
  const Reply r = c.reply();
  EXPECT_EQ(r.status, 413);
  EXPECT_NE(r.json().value("error", "").find("larger than"), std::string::npos) << r.body;
  EXPECT_EQ(r.header("connection"), "close");
  // Refused for its size before its token is looked at: no token, still 413.
  Connection anon(rig.port());
  anon.send("POST /api/job/start HTTP/1.1\r\nHost: x\r\nContent-Length: 999999\r\n\r\n");
  EXPECT_EQ(anon.reply().status, 413);
}

TEST(HttpErrors, AStuckClientIsCutOffWhileOthersAreServed) {
  StationRig rig([](StationRig::Options& o) { o.http.readTimeout = std::chrono::seconds(1); });
  Connection stuck(rig.port());
  stuck.send("POST /api/job/start HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n");  // and nothing more
  EXPECT_EQ(rig.call("GET", "/api/fields", rig.token(Role::Viewer)).status, 200);
  stuck.readUntil([](const std::string&) { return false; }, std::chrono::seconds(30));
  EXPECT_TRUE(stuck.closed());
}

TEST(HttpPage, ThePagesFilesAreServedByNameAndNothingBeyondThem) {
  StationRig rig;
  const Reply index = rig.call("GET", "/");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.header("content-type"), "text/html; charset=utf-8");
  EXPECT_NE(index.header("content-security-policy").find("default-src 'self'"), std::string::npos);
  EXPECT_EQ(rig.call("GET", "/app.js").header("content-type"), "text/javascript; charset=utf-8");
  const Reply plant = rig.call("GET", "/plant");
  EXPECT_EQ(plant.status, 200);
  EXPECT_EQ(plant.body, mq::test::readAll(std::string(MARQUILL_SOURCE_DIR) + "/station/web/plant.html"));
  const Reply api = rig.call("GET", "/api/openapi.json");
  ASSERT_EQ(api.status, 200);
  EXPECT_EQ(api.json().value("openapi", "").substr(0, 2), "3.");
  for (const char* path : {"/../CMakeLists.txt", "/%2e%2e/HttpRig.h", "/web/index.html", "/.hidden"})
    EXPECT_EQ(rig.call("GET", path).status, 404) << path;
}

TEST(HttpEvents, AStreamStartsFromTheStatusAndFollowsFieldChanges) {
  StationRig rig;
  Connection events(rig.port());
  events.send(request("GET", "/api/events", rig.token(Role::Viewer)));
  events.readUntil([](const std::string& b) { return b.find("event: status") != std::string::npos; });
  const Reply set = rig.call("PUT", "/api/fields/lot", rig.token(Role::Operator), R"({"value":"L-7"})");
  ASSERT_EQ(set.status, 200) << set.body;
  EXPECT_EQ(set.json().value("fromPrint", 0), 1);
  const std::string seen = events.readUntil(
      [](const std::string& b) { return b.find(R"("name":"lot","value":"L-7")") != std::string::npos; });
  EXPECT_NE(seen.find("event: field\ndata: {\"name\":\"lot\",\"value\":\"L-7\",\"fromPrint\":1}"), std::string::npos)
      << seen;
  EXPECT_EQ(rig.call("GET", "/api/fields", rig.token(Role::Viewer)).json(), Json({{"lot", "L-7"}}));
}

TEST(HttpEvents, ThePlantIsShownWhereTheStationHasItsView) {
  SystemClock clock;
  std::unique_ptr<PlantView> plant;
  StationRig rig([&](StationRig::Options& o) {
    o.plant = [&](const std::string& storeUrl) {
      PlantSettings ps;
      ps.storeUrl = storeUrl;
      plant = std::make_unique<PlantView>(ps, clock);
      return plant.get();
    };
  });
  const Reply now = rig.call("GET", "/api/plant", rig.token(Role::Viewer));
  ASSERT_EQ(now.status, 200) << now.body;
  EXPECT_TRUE(now.json().is_object()) << now.body;
  Connection stream(rig.port());
  stream.send(request("GET", "/api/plant/events", rig.token(Role::Viewer)));
  const std::string seen =
      stream.readUntil([](const std::string& b) { return b.find("event: plant\ndata: {") != std::string::npos; });
  EXPECT_NE(seen.find("event: plant\ndata: {"), std::string::npos) << seen;

  StationRig none;
  EXPECT_EQ(none.call("GET", "/api/plant", none.token(Role::Viewer)).status, 404);
  EXPECT_EQ(none.call("GET", "/api/plant/events", none.token(Role::Viewer)).status, 404);
}

TEST(HttpEvents, AReaderThatFallsBehindLosesItsStreamAndTheWriterNeverWaits) {
  EventStream s(3);
  for (int i = 0; i < 3; ++i) s.push("e" + std::to_string(i));
  EXPECT_FALSE(s.overrun());
  s.push("e3");  // past the capacity: nothing more is kept
  EXPECT_TRUE(s.overrun());
  std::string out;
  EXPECT_FALSE(s.next(out, std::chrono::milliseconds(0)));
  EXPECT_TRUE(out.empty());
}

TEST(HttpListen, AnAddressBeyondLoopbackNeedsTlsOrThePlainNetworkAllowed) {
  PollEventLoop loop;
  SystemClock clock;
  TempDir dir("listen");
  StationSettings ss;
  ss.labelFolder = dir.path();
  ss.storeUrl = "sqlite:" + dir.file("s.db");
  Station station(loop, clock, ss);
  Tokens tokens(dir.file("tokens"));
  std::thread t([&] { loop.run(); });
  struct Case {
    std::vector<std::string> listen;
    bool allowPlain;
    bool starts;
    const char* says;
  };
  const Case cases[] = {
      {{"0.0.0.0:0"}, false, false, "reachable from other machines"},
      {{"127.0.0.1:0", "[::]:0"}, false, false, "reachable from other machines"},
      {{"0.0.0.0:0"}, true, true, "plain HTTP on 0.0.0.0:0"},
      {{"[::1]:0", "127.0.0.2:0"}, false, true, ""},
      {{"127.0.0.1"}, false, false, "not an address"},
      {{"127.0.0.1:70000"}, false, false, "not an address"},
  };
  for (const auto& c : cases) {
    HttpSettings hs;
    hs.listen = c.listen;
    hs.allowPlainNetwork = c.allowPlain;
    std::string log, error;
    HttpServer server(loop, station, tokens, clock, hs, [&](int, const std::string& s) { log += s + "\n"; });
    EXPECT_EQ(server.start(&error), c.starts) << c.listen[0] << ": " << error;
    EXPECT_NE((c.starts ? log : error).find(c.says), std::string::npos) << (c.starts ? log : error);
    server.stop();
  }
  loop.quit();
  t.join();
}

TEST(HttpListen, APortInUseIsRefusedAndAHundredClientsConnectAtOnce) {
  StationRig rig;
  PollEventLoop loop;
  SystemClock clock;
  TempDir dir("in-use");
  StationSettings ss;
  ss.labelFolder = dir.path();
  ss.storeUrl = "sqlite:" + dir.file("s.db");
  Station station(loop, clock, ss);
  Tokens tokens(dir.file("tokens"));
  HttpSettings hs;
  hs.listen = {"127.0.0.1:" + std::to_string(rig.port())};
  HttpServer second(loop, station, tokens, clock, hs, nullptr);
  std::string error;
  EXPECT_FALSE(second.start(&error));
  EXPECT_NE(error.find("cannot listen on 127.0.0.1:"), std::string::npos) << error;
  // A start that fails on a later address leaves the earlier ones free again.
  HttpSettings both;
  {
    HttpSettings one;
    one.listen = {"127.0.0.1:0"};
    HttpServer first(loop, station, tokens, clock, one, nullptr);
    ASSERT_TRUE(first.start(&error)) << error;
    both.listen = {"127.0.0.1:" + std::to_string(first.ports().at(0)), "127.0.0.1:" + std::to_string(rig.port())};
  }
  HttpServer failing(loop, station, tokens, clock, both, nullptr);
  EXPECT_FALSE(failing.start(&error));
  HttpSettings again;
  again.listen = {both.listen[0]};
  HttpServer retry(loop, station, tokens, clock, again, nullptr);
  EXPECT_TRUE(retry.start(&error)) << error;

  // The kernel holds a hundred connections that wait to be taken (the library's own backlog of 5
  // would make the sixth client that connects at once wait a second for the kernel's retry).
  const auto listening = mq::test::runCommandLine("ss -Hltn 'sport = :" + std::to_string(rig.port()) + "'");
  if (listening.status == 0 && !listening.out.empty()) {
    std::istringstream words(listening.out);
    std::string state;
    long queued = 0, backlog = 0;
    words >> state >> queued >> backlog;
    EXPECT_GE(backlog, 100) << listening.out;
  }
  std::vector<std::unique_ptr<Connection>> many;
  for (int i = 0; i < 100; ++i) many.push_back(std::make_unique<Connection>(rig.port()));
  for (auto& c : many) c->send(request("GET", "/api/status", rig.token(Role::Viewer)));
  for (auto& c : many) EXPECT_EQ(c->reply().status, 200);
}

TEST(HttpListen, WithACertificateTheServerSpeaksTlsOnly) {
  TempDir dir("tls");
  const std::string cert = dir.file("cert.pem"), key = dir.file("key.pem");
  ASSERT_EQ(mq::test::runCommandLine("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout " +
                                     key + " -out " + cert + " 2>/dev/null")
                .status,
            0);
  StationRig rig([&](StationRig::Options& o) {
    o.http.tlsCertificate = cert;
    o.http.tlsKey = key;
  });
  const std::string url = "https://127.0.0.1:" + std::to_string(rig.port()) + "/api/whoami";
  const auto over = mq::test::runCommandLine("curl -s --cacert " + cert + " --resolve localhost:" +
                                             std::to_string(rig.port()) + ":127.0.0.1 -H 'Authorization: Bearer " +
                                             rig.token(Role::Operator) + "' https://localhost:" +
                                             std::to_string(rig.port()) + "/api/whoami");
  EXPECT_EQ(Json::parse(over.out, nullptr, false), Json({{"name", "operator-1"}, {"role", "operator"}})) << over.out;
  // Plain HTTP on the same port gets no answer.
  EXPECT_EQ(rig.call("GET", "/api/status", rig.token(Role::Viewer)).status, 0);
  (void)url;
}

}  // namespace
}  // namespace mq::station::test

namespace mq::station::test {
namespace {

// The description served at /api/openapi.json and installed with the documentation lists every
// route with the role it needs.
TEST(HttpPage, TheOpenApiDescriptionListsEveryRouteWithItsRole) {
  const Json doc = Json::parse(mq::test::readAll(std::string(MARQUILL_SOURCE_DIR) + "/station/web/openapi.json"));
  for (const auto& r : HttpApi::routes()) {
    std::string path = r.path;
    if (path == "/*") continue;  // the page's files
    if (path.back() == '*') path = path.substr(0, path.size() - 1) + "{name}";
    std::string method = r.method;
    for (auto& c : method) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(doc["paths"].contains(path)) << path;
    ASSERT_TRUE(doc["paths"][path].contains(method)) << r.method << " " << path;
    const std::string role = r.access == HttpApi::Access::Public ? "none" : roleName(r.role);
    EXPECT_EQ(doc["paths"][path][method].value("x-role", ""), role) << path;
  }
}

}  // namespace
}  // namespace mq::station::test
