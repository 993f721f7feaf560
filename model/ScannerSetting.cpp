#include "model/ScannerSetting.h"

#include <charconv>

#include "platform/Gbk.h"
#include "platform/Ini.h"

namespace mq {
namespace {

std::optional<int32_t> wholeNumber(const std::string& v) {
  int32_t n = 0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
  if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return std::nullopt;
  return n;
}

bool tcpForm(const std::string& p) {
  // tcp:HOST:PORT with a port 1..65535 after the last colon and a host before it.
  if (p.rfind("tcp:", 0) != 0) return false;
  const auto colon = p.rfind(':');
  if (colon <= 4) return false;
  const auto port = wholeNumber(p.substr(colon + 1));
  return port && *port >= 1 && *port <= 65535;
}

}  // namespace

const char* lineEndName(LineEnd e) {
  switch (e) {
    case LineEnd::CR: return "CR";
    case LineEnd::LF: return "LF";
    case LineEnd::CRLF: return "CRLF";
  }
  return "CRLF";
}

std::string scannerSettingProblem(const ScannerSetting& s) {
  if (s.enabled() && !tcpForm(s.port)) {
    const auto n = wholeNumber(s.port);
    if (!n || *n < 1 || *n > 1024) return gbk("扫描器的端口应是1到1024的串口号或 tcp:主机:端口");
  }
  if (s.distance < 0 || s.distance > kMaxScanDistance) return gbk("距离应在0到1000个产品之间");
  if (s.noRead.empty() || s.noRead.size() > 64) return gbk("读取失败字符串应有1到64个字符");
  for (unsigned char c : s.noRead)
    if (c < ' ') return gbk("读取失败字符串不能含控制字符");
  if (s.stopAfter < 0 || s.stopAfter > 1000) return gbk("连续失败停机次数应在0到1000之间");
  if (s.code < 0) return gbk("条码序号不能为负");
  if (s.speed < 0) return gbk("扫描器的波特率不能为负");
  return {};
}

ScannerSettings readScanners(const IniFile& f, std::vector<std::string>* ignored) {
  ScannerSettings out;
  for (int h = 0; h < 8; ++h) {
    ScannerSetting& s = out[static_cast<std::size_t>(h)];
    const std::string n = std::to_string(h + 1);
    auto skip = [&](const std::string& key, const std::string& value) {
      if (ignored) ignored->push_back(key + n + "=" + value);
    };
    if (auto v = f.get(kVerifySection, "Port" + n); v && !v->empty() && *v != "0") {
      ScannerSetting t;
      t.port = *v;
      if (scannerSettingProblem(t).empty()) s.port = *v;
      else skip("Port", *v);
    }
    auto number = [&](const char* key, int32_t& to, int32_t low, int32_t high) {
      auto v = f.get(kVerifySection, key + n);
      if (!v) return;
      const auto x = wholeNumber(*v);
      if (x && *x >= low && *x <= high) to = *x;
      else skip(key, *v);
    };
    number("Distance", s.distance, 0, kMaxScanDistance);
    number("StopAfter", s.stopAfter, 0, 1000);
    number("Code", s.code, 0, 1000000);
    number("Speed", s.speed, 0, 4000000);
    if (auto v = f.get(kVerifySection, "NoRead" + n)) {
      ScannerSetting t;
      t.noRead = *v;
      if (scannerSettingProblem(t).empty()) s.noRead = *v;
      else skip("NoRead", *v);
    }
    if (auto v = f.get(kVerifySection, "Terminator" + n)) {
      if (*v == "CR") s.terminator = LineEnd::CR;
      else if (*v == "LF") s.terminator = LineEnd::LF;
      else if (*v == "CRLF") s.terminator = LineEnd::CRLF;
      else skip("Terminator", *v);
    }
  }
  return out;
}

void writeScanners(IniFile& f, const ScannerSettings& all) {
  for (int h = 0; h < 8; ++h) {
    const ScannerSetting& s = all[static_cast<std::size_t>(h)];
    const std::string n = std::to_string(h + 1);
    for (const char* key : {"Port", "Distance", "NoRead", "StopAfter", "Terminator", "Code", "Speed"})
      f.remove(kVerifySection, key + n);
    if (!s.enabled()) continue;
    f.set(kVerifySection, "Port" + n, s.port);
    f.setInt(kVerifySection, "Distance" + n, s.distance);
    f.set(kVerifySection, "NoRead" + n, s.noRead);
    f.setInt(kVerifySection, "StopAfter" + n, s.stopAfter);
    f.set(kVerifySection, "Terminator" + n, lineEndName(s.terminator));
    f.setInt(kVerifySection, "Code" + n, s.code);
    f.setInt(kVerifySection, "Speed" + n, s.speed);
  }
}

}  // namespace mq
