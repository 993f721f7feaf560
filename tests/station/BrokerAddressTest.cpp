// The broker's address as the settings give it: what is taken, and why anything else is refused.
#include <gtest/gtest.h>

#include "station/MqttPublisher.h"

namespace mq::station {
namespace {

TEST(BrokerAddress, TakesHostAndPortAndRefusesTheRestWithItsReason) {
  struct Case {
    const char* url;
    const char* host;  // null: refused, `why` in the reason
    int port;
    bool tls;
    const char* why;
  } cases[] = {
      {"mqtt://broker.plant.lan", "broker.plant.lan", 1883, false, nullptr},
      {"mqtt://10.0.0.5:1884/", "10.0.0.5", 1884, false, nullptr},
      {"mqtts://broker", "broker", 8883, true, nullptr},
      {"mqtt://[::1]:1884", "::1", 1884, false, nullptr},
      {"mqtt://[fd00::5]", "fd00::5", 1883, false, nullptr},
      {"tcp://broker:1883", nullptr, 0, false, "not a broker's address"},
      {"mqtt://user:secret@broker", nullptr, 0, false, "does not belong in the address"},
      {"mqtt://broker:0", nullptr, 0, false, "between 1 and 65535"},
      {"mqtt://broker:70000", nullptr, 0, false, "between 1 and 65535"},
      {"mqtt://broker:", nullptr, 0, false, "not a number"},
      {"mqtt://broker:18x3", nullptr, 0, false, "not a number"},
      {"mqtt://broker/topic", nullptr, 0, false, "nothing more"},
      {"mqtt://", nullptr, 0, false, "no host"},
  };
  for (const auto& c : cases) {
    std::string why;
    auto a = BrokerAddress::parse(c.url, &why);
    if (!c.host) {
      EXPECT_FALSE(a) << c.url;
      EXPECT_NE(why.find(c.why), std::string::npos) << c.url << ": " << why;
      continue;
    }
    ASSERT_TRUE(a) << c.url << ": " << why;
    EXPECT_EQ(a->host, c.host) << c.url;
    EXPECT_EQ(a->port, c.port) << c.url;
    EXPECT_EQ(a->tls, c.tls) << c.url;
  }
}

TEST(BrokerAddress, TlsWithoutACertificateAuthorityIsRefusedBeforeAnyConnection) {
  std::string why;
  MqttSettings s;
  s.broker = "mqtts://broker";
  EXPECT_FALSE(MqttPublisher::start(s, "line1", {}, &why));
  EXPECT_NE(why.find("Mqtt/CaFile"), std::string::npos) << why;
}

}  // namespace
}  // namespace mq::station
