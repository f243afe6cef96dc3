#include "publish/homeassistant.h"
#include "publish/mqttsettings.h"

#include "model/datafiles.h"
#include "support/fakes.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <gtest/gtest.h>

using namespace kelvora;
using kelvora::testing::TempDataDir;

namespace {
MqttSettings broker(const char* host, quint16 port = kMqttPort, const char* user = "", const char* password = "") {
    MqttSettings s;
    s.host = host, s.port = port, s.user = user, s.password = password, s.tls = port == kMqttTlsPort;
    s.topicPrefix = "home";  // kept from the saved settings
    return s;
}
}  // namespace

TEST(MqttSettings, BrokerUrlsAndWhatIsWrongWithBadOnes) {
    const struct { const char* url; MqttSettings good; const char* error; } cases[] = {
        {"mqtt://hub.lan", broker("hub.lan"), nullptr}, {"mqtts://hub.lan", broker("hub.lan", kMqttTlsPort), nullptr},
        {"mqtt://ha:p%40ss:w@10.0.0.2:1884/", broker("10.0.0.2", 1884, "ha", "p@ss:w"), nullptr},
        {"MQTT://only@hub", broker("hub", kMqttPort, "only"), nullptr},
        {"hub.lan:1883", {}, "scheme"}, {"mqtt://", {}, "no host"}, {"mqtt://u:secret@hub:0", {}, "port"},
        {"mqtt://u:secret@hub:70000", {}, "malformed"}, {"mqtt://hub?x=1", {}, "follow"}};
    for (const auto& c : cases) {
        const BrokerUrl r = parseBrokerUrl(QString::fromLatin1(c.url), broker(""));
        if (!c.error) {
            ASSERT_TRUE(r.settings) << c.url << " " << qPrintable(r.error);
            EXPECT_EQ(*r.settings, c.good) << c.url;
        } else {
            EXPECT_FALSE(r.settings) << c.url;
            EXPECT_TRUE(r.error.contains(QLatin1String(c.error))) << c.url << " " << qPrintable(r.error);
            EXPECT_FALSE(r.error.contains(QLatin1String("secret"))) << c.url;
        }
    }
}

// Saved for the owner only and read back; a missing or damaged file gives the
// defaults. A quote cannot be kept: the save is refused rather than the
// password changed.
TEST(MqttSettings, SavedForTheOwnerOnlyAndReadBack) {
    TempDataDir tmp;
    MqttSettings s{"hub.lan", 8883, "ha", " pa,ss word ", true, "/etc/ssl/hub.pem", "house", "ha", false, newNodeId()};
    ASSERT_TRUE(saveMqttSettings(tmp.dir(), s));
    const auto perms = QFile::permissions(tmp.dir().filePath(files::MqttSetup));
    EXPECT_EQ(perms & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(readMqttSettings(tmp.dir()), s);
    s.password = QStringLiteral("pa\"ss");
    EXPECT_FALSE(saveMqttSettings(tmp.dir(), s));
    EXPECT_EQ(readMqttSettings(tmp.dir()).password, " pa,ss word ");
    tmp.dir().writeWhole(files::MqttSetup, "\"port\",\"x\"\r\n\"topic prefix\",\"a/#\"\r\n\"host\"");
    EXPECT_EQ(readMqttSettings(tmp.dir()), MqttSettings{});
}

TEST(HomeAssistant, StateNumbersUseThePointAndTotalsNeverRoundBack) {
    PublishedValues v;
    v.energyTotal = 0.00005, v.price = 0.12345;
    EXPECT_TRUE(stateJson(v).endsWith("\"price\":0.1235,\"energy_total\":0.0001,\"data_saving\":\"ok\"}"))
        << stateJson(v).constData();
    // A growing total is published growing or equal, never smaller.
    double last = -1;
    for (v.energyTotal = 9999.99990; v.energyTotal < 10000.0002; v.energyTotal += 0.0000137) {
        const double shown = QJsonDocument::fromJson(stateJson(v)).object()["energy_total"].toDouble(-2);
        EXPECT_GE(shown, last);
        last = shown;
    }
    EXPECT_GE(last, 10000.0002 - 0.0000137);
}

// The amounts are announced in the currency of the settings, the price per kWh.
TEST(HomeAssistant, DiscoveryAnnouncesAmountsInTheCurrency) {
    MqttSettings s;
    s.nodeId = QStringLiteral("node");
    for (const char* code : {"USD", "EUR"}) {
        QMap<QString, QJsonObject> configs;
        for (const MqttMessage& m : discoveryMessages(s, QLatin1String(code)))
            configs.insert(m.topic.section(u'/', -2, -2), QJsonDocument::fromJson(m.payload).object());
        EXPECT_EQ(configs["cost_month"]["unit_of_measurement"].toString(), QLatin1String(code));
        EXPECT_EQ(configs["price"]["unit_of_measurement"].toString(), QLatin1String(code) + "/kWh");
        EXPECT_EQ(configs["price"]["value_template"].toString(), "{{ value_json.price }}");
        EXPECT_FALSE(configs["price"].contains("device_class"));  // "monetary" takes a plain currency only
    }
}
