// marquill-cli print FILE.hd [--prints N] [--json] [--journal FILE] [--save-back] [--store URL]
// [--station NAME] [--restart-counters]: a real print run on the machines the document's head
// ports map to, recorded in the job store before every print goes out, continuing where the
// label's last run left it.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <climits>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Gbk.h"
#include "platform/Json.h"
#include "platform/Ui.h"
#include "print/NoReplyWatch.h"
#include "print/PrintJob.h"
#include "print/PrintJournal.h"
#include "app/Application.h"
#include "Serial/PortMap.h"
#include "store/JobRecorder.h"
#include "store/JobState.h"
#include "store/JobStatusFeed.h"
#include "store/PrintRun.h"
#include "store/StationBeacon.h"
#include "station/MqttPublisher.h"
#include "tools/cli/Cli.h"
#include "tools/common/CommandLine.h"
#include "tools/cli/StoreOptions.h"

namespace mq::cli {
namespace {

using nlohmann::ordered_json;

// The prints a run can make before its data or a counter ends it, as far as the label says.
int64_t printsPlanned(const ElementList& list) {
  int64_t planned = INT64_MAX;
  for (const auto& e : list) {
    // A pool's codes are counted by the store, not by the element's rows.
    if (readsRows(*e)) planned = std::min<int64_t>(planned, std::max<int64_t>(0, int64_t{e->endRow()} - e->nextRow() + 1));
    if (e->is(ElementKind::Counter) && !e->counterLoop && e->counterStep > 0) {
      const int64_t room = e->counterDown ? int64_t{e->counterValue} - e->counterMin : int64_t{e->counterMax} - e->counterValue;
      const int64_t repeat = std::max<int64_t>(0, e->counterRepeat) + 1;
      planned = std::min<int64_t>(planned, std::max<int64_t>(0, (room / e->counterStep + 1) * repeat - std::max(0, e->counterRepeatCount)));
    }
  }
  return planned;
}

// The values --field NAME=VALUE set, for the label's "field:NAME" elements.
class GivenFields final : public FieldSource {
 public:
  std::map<std::string, std::string> values;  // GBK
  std::optional<std::string> fieldValue(const std::string& name) override {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
};

class CliRun : public PrintJobObserver {
 public:
  CliRun(PrintJob& job, PollEventLoop& loop, bool json, int64_t wanted)
      : job_(job), loop_(loop), json_(json), wanted_(wanted) {}

  std::optional<JobEnd> how;
  int64_t planned = INT64_MAX;
  const JobRecorder* recorder = nullptr;
  std::string file;

  // What the record found for the run, before its first print.
  void jobStarted() override {
    if (!recorder) return;
    const RunStart& begun = recorder->run();
    if (recorder->restarted())
      tell(msg(Msg::CliCountersRestarted));
    else if (begun.newStart)
      tell(msg(Msg::CliRecordNewStart));
    else if (!begun.resume.empty())
      tell(msg(Msg::CliContinuing));
    if (begun.uncertainBefore > 0)
      tell(msg(Msg::CliUncertainBefore, begun.uncertainBefore, file));
  }

  void statusSaid(const Message& m) override {
    const std::string t = m.text();
    if (json_) emit({{"event", "status"}, {"id", m.name()}, {"text", t}});
    else std::fprintf(stderr, "%s\n", t.c_str());
  }
  void countTextChanged(std::string_view text) override {
    if (json_ && !text.empty()) emit({{"event", "count"}, {"text", gbkToUtf8Lossy(text)}});
  }
  void replyLogged(int machine, std::string_view reply) override {
    if (json_) emit({{"event", "reply"}, {"machine", machine + 1}, {"text", gbkToUtf8Lossy(reply)}});
  }
  void frameSent(int machine, FrameKind kind, std::span<const uint8_t> bytes) override {
    if (!json_) return;
    static const char* names[] = {"hello", "params", "data", "start", "stop", "other"};
    ordered_json j{{"event", "frame"}, {"machine", machine + 1}, {"kind", names[static_cast<int>(kind)]}, {"bytes", bytes.size()}};
    if (kind != FrameKind::Data) {
      std::string hex;
      for (uint8_t b : bytes) {
        char h[4];
        std::snprintf(h, sizeof h, "%02X", b);
        hex += h;
      }
      j["hex"] = hex;
    }
    emit(j);
  }
  void printPrepared(int32_t number, const ElementList&) override {
    if (json_) emit({{"event", "prepared"}, {"print", number}});
  }
  void printConfirmed(int32_t made) override {
    // A product is made when every machine has printed its band of it.
    const int64_t of = std::min(wanted_, planned);
    if (json_) {
      emit({{"event", "printed"}, {"print", made}});
    } else if (of == INT64_MAX) {
      tell(msg(Msg::CliPrintsMadeSoFar, made));
    } else {
      tell(msg(Msg::CliPrintsMadeOf, made, of));
    }
  }
  void scanned(const ScanResult& r) override {
    if (!json_) return;
    emit({{"event", "scan"},
          {"machine", r.machine + 1},
          {"print", r.print},
          {"outcome", scanOutcomeName(r.outcome)},
          {"expected", gbkToUtf8Lossy(r.expected)},
          {"read", gbkToUtf8Lossy(r.read)}});
  }
  void jobEnded(JobEnd end) override {
    if (json_) emit({{"event", "end"}, {"how", jobEndName(end)}});
    how = end;
    loop_.quit();
  }

 private:
  // A reader that went away (print --json | head) ends the run as TERM does: the program lives on
  // to stop the machines and commit the record.
  void emit(const ordered_json& j) {
    if (stdoutGone_) return;
    std::printf("%s\n", jsonText(j).c_str());
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      stdoutGone_ = true;
      loop_.post([this] { job_.stop(); });
    }
  }

  PrintJob& job_;
  PollEventLoop& loop_;
  bool json_;
  int64_t wanted_;
  bool stdoutGone_ = false;
};

// What the run's end says, machine by machine: each one's prints sent and confirmed, and whether it
// answered "$S0!". Empty when every machine stopped and confirmed every print it was sent, all
// alike; otherwise why the run did not end as planned.
std::string runFaults(const PrintJob& job, JobEnd how) {
  std::string faults;
  auto add = [&](const Message& why) { faults += (faults.empty() ? "" : say(Msg::CliFaultSeparator)) + why.text(); };
  if (how != JobEnd::Finished && how != JobEnd::Completed) add(jobEndMessage(how));
  for (int k = 0; k < job.machinesInJob(); ++k) {
    const int m = k + 1;
    // A machine whose port did not open was never started, and never asked to stop.
    const bool unanswered = job.stopSent(k) && !job.stopAnswered(k);
    tell(msg(Msg::CliMachineSummary, m, job.sentTo(k), job.countedBy(k),
             job.repeatedBy(k) ? say(Msg::CliOldDataAgainNote, job.repeatedBy(k)) : std::string(),
             unanswered ? say(Msg::CliNoStopAnswerNote) : std::string()));
    if (job.openFailureMessage(k)) add(msg(Msg::CliMachineOpenFailure, m, *job.openFailureMessage(k)));
    if (const ScanMatcher* sc = job.scanner(k)) {
      tell(msg(Msg::CliScannerSummary, k + 1, sc->verified(), sc->mismatched(), sc->noReads(), sc->unread()));
      if (!job.scannerFailure(k).empty()) add(msg(Msg::CliScannerFailure, k + 1, gbkToUtf8Lossy(job.scannerFailure(k))));
    }
    else if (!job.stopSent(k) && how == JobEnd::PortNotOpened) continue;
    else if (unanswered) add(msg(Msg::CliMachineNoStopAnswer, m));
    else if (job.repeatedBy(k) > 0) add(msg(Msg::CliMachineRepeated, m, job.repeatedBy(k)));
    else if (job.countedBy(k) != job.sentTo(k) || job.sentTo(k) != job.preparedCount())
      add(msg(Msg::CliMachineShort, m, job.sentTo(k), job.preparedCount(), job.countedBy(k)));
  }
  return faults;
}

Registrar reg([](CLI::App& app) {
  auto* sub = app.add_subcommand("print", "Print a label on the machines its head ports map to");
  auto file = std::make_shared<std::string>();
  auto prints = std::make_shared<int64_t>(0);
  auto json = std::make_shared<bool>(false);
  auto journal = std::make_shared<std::string>();
  auto saveBack = std::make_shared<bool>(false);
  auto dpi = std::make_shared<double>(96.0);
  auto stopMs = std::make_shared<int>(3000);
  auto noReplyS = std::make_shared<int>(static_cast<int>(NoReplyWatch::kDefaultLimit.count()));
  addDocumentArgument(sub, *file);
  sub->add_option("--prints", *prints, "stop after N prints, one product each (default: until the data ends)")
      ->check(CLI::Range(int64_t{1}, int64_t{INT32_MAX}));
  sub->add_flag("--json", *json, "one JSON line per event: frames sent, replies, prints, status texts");
  sub->add_option("--journal", *journal, "append one line per print prepared to FILE");
  sub->add_flag("--save-back", *saveBack, "write the document back with its counters and rows where the run left them");
  addDpiOption(sub, *dpi);
  sub->add_option("--stop-wait-ms", *stopMs, "how long the machines get to answer \"$S0!\" (default 3000)")
      ->check(CLI::Range(1, 600000));
  auto store = std::make_shared<StoreOptions>();
  store->add(sub);
  auto deadlineMs = std::make_shared<int>(0);
  sub->add_option("--store-deadline-ms", *deadlineMs,
                  "how long a print may wait for its record in the job store before every machine is stopped; "
                  "shorter than the line's cycle (default: the \"Store\" setting \"DeadlineMs\", else 1000)")
      ->check(CLI::Range(1, 600000));
  auto mqtt = std::make_shared<std::string>();
  sub->add_option("--mqtt", *mqtt,
                  "publish the run's state, each print made and each alarm to this MQTT broker: mqtt://HOST:PORT or "
                  "mqtts://HOST:PORT (default: the \"Mqtt\" setting \"Broker\"; none); the run never waits for it");
  auto restart = std::make_shared<bool>(false);
  sub->add_flag("--restart-counters", *restart,
                "start the counters and rows from the document's values even where the label printed them before "
                "(they print again; the record notes it)");
  sub->add_option("--no-reply-warning-s", *noReplyS,
                  "say so when a machine holding data has not answered for this many seconds, and keep waiting "
                  "(default 30; 0: never)")
      ->check(CLI::Range(0, 86400));
  auto fields = std::make_shared<std::vector<std::string>>();
  sub->add_option("--field", *fields, "the value of a variable field the label prints (its \"field:NAME\" elements), as NAME=VALUE; "
                                      "may be given again for another field")
      ->type_name("NAME=VALUE");
  sub->callback([=] {
    // Ctrl-C, TERM and HUP (the terminal went) are Stop: taken by a thread of their own, handled on
    // the loop. A closed output is an error on the write, never a signal that kills the program.
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    StderrUi ui;
    Application application(ui, ComConfig::standard());
    CMarquillDoc& doc = openDocument(application, *file);
    std::string error;
    failuresAsJson(*json);
    for (const auto& problem : PortMap::process().problems()) note(msg(Msg::CliFailed, reasonIn(problem)));
    PollEventLoop loop;
    SystemClock clock;
    usePlantCalendar(clock, doc.config());
    DotBuffer dots;
    PrintJob job(loop, doc, application.renderer(), dots, clock, ui, LabelGeometry{*dpi, *dpi});
    job.setNoReplyWarning(std::chrono::seconds(*noReplyS));
    GivenFields given;
    for (const std::string& f : *fields) {
      const auto eq = f.find('=');
      if (eq == std::string::npos || eq == 0) throw CLI::RuntimeError("marquill-cli: --field is NAME=VALUE, not " + f, mq::tools::kExitUsage);
      const auto value = utf8ToGbk(f.substr(eq + 1));
      if (!value) fail("--field " + f.substr(0, eq) + ": the value is no text a label can print (not GBK)");
      given.values[utf8ToGbkLossy(f.substr(0, eq))] = *value;
    }
    // A run does not start while a field its label prints has no value.
    for (const auto& e : doc.printList)
      if (const std::string name = fieldOf(*e); !name.empty() && !given.values.count(name))
        fail("the label prints the field " + gbkToUtf8Lossy(name) + ", which has no value: --field " + gbkToUtf8Lossy(name) + "=VALUE");
    job.preparer().setFieldSource(&given);
    PrintJournal trace(clock);
    if (!journal->empty() && !trace.open(*journal, &error)) fail(msg(Msg::CliJournalNotOpened, reasonIn(error)));
    // Nothing goes to a line before the print is in the journal and in the store.
    PrintRunSetup setup{store->chosenUrl(), store->stationName(),
                        chooseStoreDeadline(*deadlineMs, ComConfig::standard().readPath()), &loop, {}, MARQUILL_VERSION};
    auto printRun = PrintRun::open(job, clock, setup, &error);
    if (!printRun) fail(msg(Msg::CliCannotOpenStore, reasonIn(error)));
    if (!journal->empty()) printRun->setJournal(&trace);
    JobRecorder& recorder = printRun->recorder();
    printRun->setDocument(doc, *file, [](const std::string& why) {
      note(msg(Msg::CliIdentityNotWritten, reasonIn(why)));
    });
    if (*restart) recorder.setStartFrom(StartFrom::Document);
    CliRun run(job, loop, *json, *prints > 0 ? *prints : INT64_MAX);
    run.recorder = &recorder;
    run.file = *file;
    job.addObserver(&run);
    job.setPrintLimit(static_cast<int32_t>(*prints));
    job.setStopWait(std::chrono::milliseconds(*stopMs));
    // The run shows among the stations of its store while it goes on (a store that does not take
    // the row is said once; the run prints all the same).
    StationStatus& status = *printRun->status();
    if (!printRun->beacon())
      note(msg(Msg::CliNotAmongStations, reasonIn(printRun->rowFailure())));
    else printRun->beacon()->onTrouble([](const std::string& why) {
      if (!why.empty()) note(msg(Msg::CliStationRowNotWritten, reasonIn(why)));
    });
    station::MqttSettings broker = station::mqttSettingsFrom(ComConfig::standard().readPath());
    if (!mqtt->empty()) broker.broker = *mqtt;
    std::unique_ptr<station::MqttPublisher> publisher;
    if (!broker.broker.empty()) {
      std::string why;
      publisher = station::MqttPublisher::start(broker, store->stationName(), [](int, const std::string& text) {
        note(msg(Msg::CliFailed, reasonIn(text)));
      }, &why);
      if (!publisher) fail(msg(Msg::CliMqttBroker, reasonIn(why)));
      status.addListener(publisher.get());
    }
    if (!job.printCommand()) fail(msg(Msg::CliNothingPrinted));
    run.planned = printsPlanned(job.elements());

    std::atomic<bool> over{false};
    std::thread watcher([&] {
      const timespec wait{0, 200'000'000};
      while (!over.load()) {
        if (sigtimedwait(&signals, nullptr, &wait) > 0) loop.post([&] { job.stop(); });
      }
    });
    loop.post([&] { job.start(); });
    loop.run();
    over = true;
    watcher.join();

    if (run.how == JobEnd::Refused) {
      switch (recorder.refusal()) {
        case JobRecorder::Refusal::Held:
          fail(msg(Msg::CliLabelHeld, recorder.run().heldBy, recorder.run().heldSince));
        case JobRecorder::Refusal::Repeats:
          fail(msg(Msg::CliWouldRepeat, JobRecorder::listRepeats(recorder.repeats(), false)));
        case JobRecorder::Refusal::None: break;
      }
    }

    // The run is over: its row and the broker's retained state say so.
    status.setState("off");
    if (publisher) {
      status.removeListener(publisher.get());
      if (publisher->dropped() > 0)
        note(msg(Msg::CliMqttDropped, publisher->dropped()));
      publisher.reset();
    }
    printRun->endRow();

    std::string failure = recorder.failure();
    if (!failure.empty()) note(msg(Msg::CliFailed, reasonIn(failure)));
    if (*saveBack && job.preparedCount() > 0) {
      // The document takes the values the store holds: after the last print sent, so a print that
      // went out and was never confirmed is not made again, and one refused by the record is.
      std::string why;
      if (recorder.keepPosition(job.elements(), doc, why) && !doc.saveFile(*file, &why) && why.empty()) why = say(Msg::CliNotWritten);
      if (why.empty() && !recorder.positionSaved(doc)) why = say(Msg::CliWriteBackNotNoted, reasonIn(recorder.error()));
      if (!why.empty()) {
        note(msg(Msg::CliCannotWriteBack, reasonIn(why)));
        if (failure.empty()) failure = say(Msg::CliCannotWriteBack, reasonIn(why));
      } else {
        tell(msg(Msg::CliWroteBack, *file));
      }
    }
    if (!trace.ok()) note(msg(Msg::CliJournalIncomplete, reasonIn(trace.error())));
    tell(msg(Msg::CliPrintsMade, job.printsMade(), job.preparedCount()));
    if (recorder.withdrawn() > 0)
      tell(msg(Msg::CliWithdrawn, recorder.withdrawn()));
    if (!recorder.uncertain().empty()) {
      tell(msg(Msg::CliUncertainHeading));
      for (const auto& u : recorder.uncertain()) std::fprintf(stderr, "  %s\n", u.c_str());
    }
    const JobEnd how = run.how.value_or(JobEnd::Stopped);
    if (!failure.empty()) fail(msg(Msg::CliFailed, reasonIn(failure)));
    const std::string faults = runFaults(job, how);
    if (how == JobEnd::Stopped) throw CLI::RuntimeError("", 130);
    if (!faults.empty())
      fail(msg(how == JobEnd::Finished || how == JobEnd::Completed ? Msg::CliRunNotAsPlanned : Msg::CliRunEndedEarly,
               faults));
  });
});

}  // namespace
}  // namespace mq::cli
