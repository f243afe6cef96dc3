#include "app/commandline.h"
#include "support/fakes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvora;
using Action = CommandLine::Action;

TEST(CommandLine, ParsesEveryForm) {
    const struct { QStringList args; Action action; const char *dataDir, *host; quint16 port; } cases[] = {
        {{"kelvora"}, Action::Run, "", "", 0},
        {{"kelvora", "--data-dir", "/tmp/x"}, Action::Run, "/tmp/x", "", 0},
        {{"kelvora", "--data-dir=/tmp/y"}, Action::Run, "/tmp/y", "", 0},
        {{"kelvora", "--server", "127.0.0.1:5001"}, Action::Run, "", "127.0.0.1", 5001},
        {{"kelvora", "--server=127.0.0.1:5002"}, Action::Run, "", "127.0.0.1", 5002},
        {{"kelvora", "--data-dir", "d", "--initialize"}, Action::Initialize, "d", "", 0},
        {{"kelvora", "--help", "--bogus"}, Action::Help, "", "", 0},
        {{"kelvora", "--version"}, Action::Version, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLine cl = parseCommandLine(c.args);
        EXPECT_EQ(cl.action, c.action);
        EXPECT_EQ(cl.dataDir, QString::fromLatin1(c.dataDir));
        EXPECT_EQ(cl.serverHost, QString::fromLatin1(c.host));
        EXPECT_EQ(cl.serverPort, c.port);
    }
    // An empty directory would be the current one: --initialize would erase it.
    const QStringList bad[] = {{"--bogus"}, {"--data-dir"}, {"--data-dir="}, {"--data-dir", ""},
                               {"--data-dir=", "--initialize"}, {"--server", "host"}, {"--server", "host:0"},
                               {"--server", "host:70000"}, {"--mqtt"}, {"--mqtt="}, {"--user-data", "--data-dir", "d"},
                               {"--initialize=yes"}};
    for (const QStringList& args : bad) {
        const CommandLine cl = parseCommandLine(QStringList{"kelvora"} + args);
        EXPECT_EQ(cl.action, Action::Error) << args.join(' ').toStdString();
        EXPECT_FALSE(cl.error.isEmpty()) << args.join(' ').toStdString();
    }
}

// Started from the desktop menu (--user-data) the data live in the user's XDG
// data location; from a terminal in the working directory or --data-dir.
TEST(CommandLine, DataDirectoryFollowsHowKelvoraWasStarted) {
    QTemporaryDir xdg;
    ASSERT_TRUE(xdg.isValid());
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", xdg.path().toUtf8());
    const struct {
        QStringList args;
        QString expected;
    } cases[] = {
        {{"kelvora", "--user-data"}, QDir(xdg.path()).filePath("Kelvora")},
        {{"kelvora"}, QDir::currentPath()},
        {{"kelvora", "--data-dir", "rel"}, QDir::current().absoluteFilePath("rel")},
        {{"kelvora", "--data-dir", "/tmp/abs"}, "/tmp/abs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLine cl = parseCommandLine(c.args);
        ASSERT_NE(cl.action, Action::Error);
        EXPECT_EQ(dataDirectoryOf(cl), c.expected);
    }
    if (saved.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", saved);
}

// The broker address is checked when publishing starts, so a bad one is
// reported there and the program runs on.
TEST(CommandLine, MqttBrokerIsKeptForThisRun) {
    for (const char* url : {"mqtt://u:p@hub:1884", "not a url"}) {
        for (const QStringList& form : {QStringList{"--mqtt", url}, QStringList{QStringLiteral("--mqtt=") + url}}) {
            const CommandLine cl = parseCommandLine(QStringList{"kelvora"} + form + QStringList{"--data-dir", "d"});
            EXPECT_EQ(cl.action, Action::Run) << url;
            EXPECT_EQ(cl.mqttUrl, QString::fromLatin1(url));
            EXPECT_EQ(cl.dataDir, "d");
        }
    }
    // A mistyped option never repeats its value, which may hold the password.
    for (const QStringList& typo : {QStringList{"--mqqt=mqtt://u:secret@hub"}, QStringList{"-mqtt=mqtt://u:secret@hub"},
                                    QStringList{"mqtt://u:secret@hub"}, QStringList{"--server=u:secret@hub"}}) {
        const CommandLine cl = parseCommandLine(QStringList{"kelvora"} + typo);
        EXPECT_EQ(cl.action, Action::Error) << typo.join(' ').toStdString();
        EXPECT_FALSE(cl.error.contains("secret")) << cl.error.toStdString();
    }
}

TEST(CommandLine, HelpDescriptionsStartInOneColumn) {
    const QStringList lines = usageText().split('\n');
    const qsizetype options = lines.indexOf("Options:");
    ASSERT_GT(options, 0);
    qsizetype column = -1;
    for (const QString& line : lines.mid(options + 1)) {
        if (line.isEmpty()) continue;
        EXPECT_LE(line.size(), 79) << line.toStdString();
        // An option line: "  --name ARG" then blanks then its text; a wrapped line: blanks then text.
        qsizetype text = line.startsWith("  --") ? line.indexOf("  ", 2) : 0;
        while (text < line.size() && line[text] == ' ') ++text;
        if (column < 0) column = text;
        EXPECT_EQ(text, column) << line.toStdString();
    }
}
