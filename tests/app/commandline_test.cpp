#include "app/commandline.h"
#include "support/fakes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvora;
using Action = CommandLine::Action;

// The broker address is checked when publishing starts, so a bad one is
// reported there and the program runs on.
TEST(CommandLine, ParsesEveryForm) {
    const struct { QStringList args; Action action; const char *dataDir, *host; quint16 port; const char* mqtt; }
        cases[] = {
        {{}, Action::Run, "", "", 0, ""},
        {{"--data-dir", "/tmp/x"}, Action::Run, "/tmp/x", "", 0, ""},
        {{"--data-dir=/tmp/y"}, Action::Run, "/tmp/y", "", 0, ""},
        {{"--server", "127.0.0.1:5001"}, Action::Run, "", "127.0.0.1", 5001, ""},
        {{"--server=127.0.0.1:5002"}, Action::Run, "", "127.0.0.1", 5002, ""},
        {{"--data-dir", "d", "--initialize"}, Action::Initialize, "d", "", 0, ""},
        {{"--help", "--bogus"}, Action::Help, "", "", 0, ""},
        {{"--version"}, Action::Version, "", "", 0, ""},
        {{"--mqtt", "mqtt://u:p@hub:1884", "--data-dir", "d"}, Action::Run, "d", "", 0, "mqtt://u:p@hub:1884"},
        {{"--mqtt=not a url", "--data-dir", "d"}, Action::Run, "d", "", 0, "not a url"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLine cl = parseCommandLine(QStringList{"kelvora"} + c.args);
        EXPECT_EQ(cl.action, c.action);
        EXPECT_EQ(cl.dataDir, QString::fromLatin1(c.dataDir));
        EXPECT_EQ(cl.serverHost, QString::fromLatin1(c.host));
        EXPECT_EQ(cl.serverPort, c.port);
        EXPECT_EQ(cl.mqttUrl, QString::fromLatin1(c.mqtt));
    }
}

// An empty directory would be the current one: --initialize would erase it. A
// mistyped option never repeats its value, which may hold the password.
TEST(CommandLine, RefusesBadFormsWithoutEchoingASecret) {
    const QStringList bad[] = {{"--bogus"}, {"--data-dir"}, {"--data-dir="}, {"--data-dir", ""},
                               {"--data-dir=", "--initialize"}, {"--server", "host"}, {"--server", "host:0"},
                               {"--server", "host:70000"}, {"--mqtt"}, {"--mqtt="}, {"--user-data", "--data-dir", "d"},
                               {"--initialize=yes"}, {"--mqqt=mqtt://u:secret@hub"}, {"-mqtt=mqtt://u:secret@hub"},
                               {"mqtt://u:secret@hub"}, {"--server=u:secret@hub"}};
    for (const QStringList& args : bad) {
        const CommandLine cl = parseCommandLine(QStringList{"kelvora"} + args);
        EXPECT_EQ(cl.action, Action::Error) << args.join(' ').toStdString();
        EXPECT_FALSE(cl.error.isEmpty()) << args.join(' ').toStdString();
        EXPECT_FALSE(cl.error.contains("secret")) << cl.error.toStdString();
    }
}

// Started from the desktop menu (--user-data) the data live in the user's XDG
// data location; from a terminal in the working directory or --data-dir.
TEST(CommandLine, DataDirectoryFollowsHowKelvoraWasStarted) {
    QTemporaryDir xdg;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", xdg.path().toUtf8());
    const std::pair<QStringList, QString> cases[] = {
        {{"--user-data"}, QDir(xdg.path()).filePath("Kelvora")},
        {{}, QDir::currentPath()},
        {{"--data-dir", "rel"}, QDir::current().absoluteFilePath("rel")},
    };
    for (const auto& [args, expected] : cases) {
        const CommandLine cl = parseCommandLine(QStringList{"kelvora"} + args);
        ASSERT_NE(cl.action, Action::Error);
        EXPECT_EQ(dataDirectoryOf(cl), expected) << args.join(' ').toStdString();
    }
    if (saved.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", saved);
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
