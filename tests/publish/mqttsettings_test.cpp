#include "publish/homeassistant.h"
#include "publish/mqttsettings.h"

#include "model/datafiles.h"
#include "support/fakes.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kelvora;
using kelvora::testing::TempDataDir;

TEST(MqttSettings, BrokerUrlsAndWhatIsWrongWithBadOnes) {
    const struct { const char* url; const char* host; int port; const char* user; const char* password; bool tls;
                   const char* error; } cases[] = {
        {"mqtt://hub.lan", "hub.lan", 1883, "", "", false, nullptr},
        {"mqtts://hub.lan", "hub.lan", 8883, "", "", true, nullptr},
        {"mqtt://ha:p%40ss:w@10.0.0.2:1884/", "10.0.0.2", 1884, "ha", "p@ss:w", false, nullptr},
        {"MQTT://only@hub", "hub", 1883, "only", "", false, nullptr},
        {"hub.lan:1883", nullptr, 0, nullptr, nullptr, false, "scheme"},
        {"mqtt://", nullptr, 0, nullptr, nullptr, false, "no host"},
        {"mqtt://u:secret@hub:0", nullptr, 0, nullptr, nullptr, false, "port"},
        {"mqtt://u:secret@hub:70000", nullptr, 0, nullptr, nullptr, false, "malformed"},
        {"mqtt://hub/topic", nullptr, 0, nullptr, nullptr, false, "follow"},
        {"mqtt://hub?x=1", nullptr, 0, nullptr, nullptr, false, "follow"},
    };
    for (const auto& c : cases) {
        MqttSettings base;
        base.topicPrefix = QStringLiteral("home");
        const BrokerUrl r = parseBrokerUrl(QString::fromLatin1(c.url), base);
        if (!c.error) {
            ASSERT_TRUE(r.settings) << c.url << " " << qPrintable(r.error);
            EXPECT_EQ(r.settings->host, c.host);
            EXPECT_EQ(r.settings->port, c.port);
            EXPECT_EQ(r.settings->user, c.user);
            EXPECT_EQ(r.settings->password, c.password);
            EXPECT_EQ(r.settings->tls, c.tls);
            EXPECT_EQ(r.settings->topicPrefix, "home") << "kept from the saved settings";
        } else {
            EXPECT_FALSE(r.settings) << c.url;
            EXPECT_TRUE(r.error.contains(QLatin1String(c.error))) << c.url << " " << qPrintable(r.error);
            EXPECT_FALSE(r.error.contains(QLatin1String("secret"))) << c.url;
        }
    }
}

TEST(MqttSettings, SavedForTheOwnerOnlyAndReadBack) {
    TempDataDir tmp;
    MqttSettings s;
    s.host = QStringLiteral("hub.lan");
    s.port = 8883;
    s.user = QStringLiteral("ha");
    s.password = QStringLiteral(" pa,ss word ");
    s.tls = true;
    s.caFile = QStringLiteral("/etc/ssl/hub.pem");
    s.topicPrefix = QStringLiteral("house");
    s.discoveryPrefix = QStringLiteral("ha");
    s.discovery = false;
    s.nodeId = newNodeId();
    ASSERT_TRUE(saveMqttSettings(tmp.dir(), s));
    const auto perms = QFile::permissions(tmp.dir().filePath(files::MqttSetup));
    EXPECT_EQ(perms & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    MqttSettings back = readMqttSettings(tmp.dir());
    EXPECT_EQ(back, s);
    EXPECT_TRUE(back.nodeId.startsWith(QLatin1String("kelvora_")));
    // A quote cannot be kept: the save is refused rather than the password changed.
    s.password = QStringLiteral("pa\"ss");
    EXPECT_FALSE(saveMqttSettings(tmp.dir(), s));
    EXPECT_EQ(readMqttSettings(tmp.dir()), back);
}

TEST(MqttSettings, MissingOrDamagedFileGivesTheDefaults) {
    TempDataDir tmp;
    EXPECT_EQ(readMqttSettings(tmp.dir()), MqttSettings{});
    tmp.dir().writeWhole(files::MqttSetup, "\"port\",\"x\"\r\n\"topic prefix\",\"a/#\"\r\n\"host\"");
    const MqttSettings s = readMqttSettings(tmp.dir());
    EXPECT_EQ(s.port, 1883);
    EXPECT_EQ(s.topicPrefix, "kelvora");
    EXPECT_FALSE(s.configured());
}

TEST(HomeAssistant, StateNumbersUseThePointAndTotalsNeverRoundBack) {
    PublishedValues v;
    v.voltage = 240.04999, v.power = 1234.56, v.energyTotal = 0.00005;
    const QByteArray json = stateJson(v);
    EXPECT_TRUE(json.startsWith("{\"voltage\":240,\"current_a\":0,")) << json.constData();
    EXPECT_TRUE(json.contains("\"power\":1234.6,")) << json.constData();
    EXPECT_TRUE(json.endsWith("\"energy_total\":0.0001}")) << json.constData();
    // A growing total is published growing or equal, never smaller.
    double last = -1;
    for (double total = 9999.99990; total < 10000.0002; total += 0.0000137) {
        v.energyTotal = total;
        const QByteArray j = stateJson(v);
        const double shown = j.mid(j.lastIndexOf(':') + 1).chopped(1).toDouble();
        EXPECT_GE(shown, last);
        last = shown;
    }
}
