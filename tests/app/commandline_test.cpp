#include "app/commandline.h"
#include "support/fakes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvora;
using Action = CommandLine::Action;

static CommandLine parse(const QStringList& args) { return parseCommandLine(QStringList{"kelvora"} + args); }

// The broker address is checked when publishing starts, so a bad one is
// reported there and the program runs on.
TEST(CommandLine, ParsesEveryForm) {
    const struct { QStringList args; Action action; const char *dataDir, *host; quint16 port; const char* mqtt; }
        cases[] = {
        {{}, Action::Run, "", "", 0, ""}, {{"--server=127.0.0.1:5002"}, Action::Run, "", "127.0.0.1", 5002, ""},
        {{"--data-dir", "d", "--initialize"}, Action::Initialize, "d", "", 0, ""},
        {{"--help", "--bogus"}, Action::Help, "", "", 0, ""}, {{"--version"}, Action::Version, "", "", 0, ""},
        {{"--mqtt", "mqtt://u:p@hub:1884", "--data-dir", "d"}, Action::Run, "d", "", 0, "mqtt://u:p@hub:1884"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLine cl = parse(c.args);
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
    const QStringList bad[] = {{"--data-dir"}, {"--data-dir=", "--initialize"}, {"--server", "host:0"}, {"--mqtt="},
                               {"--user-data", "--data-dir", "d"}, {"--initialize=yes"}, {"--mqqt=mqtt://u:secret@hub"},
                               {"mqtt://u:secret@hub"}, {"--server=u:secret@hub"}};
    for (const QStringList& args : bad) {
        const CommandLine cl = parse(args);
        EXPECT_EQ(cl.action, Action::Error) << args.join(' ').toStdString();
        EXPECT_TRUE(!cl.error.isEmpty() && !cl.error.contains("secret")) << cl.error.toStdString();
    }
}

// Started from the desktop menu (--user-data) the data live in the user's XDG
// data location; from a terminal in the working directory or --data-dir.
TEST(CommandLine, DataDirectoryFollowsHowKelvoraWasStarted) {
    QTemporaryDir xdg;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", xdg.path().toUtf8());
    const std::pair<QStringList, QString> cases[] = {{{"--user-data"}, QDir(xdg.path()).filePath("Kelvora")},
                                                     {{}, QDir::currentPath()},
                                                     {{"--data-dir", "rel"}, QDir::current().absoluteFilePath("rel")}};
    for (const auto& [args, expected] : cases)
        EXPECT_EQ(dataDirectoryOf(parse(args)), expected) << args.join(' ').toStdString();
    saved.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", saved);
}

// The measuring flags take no value and leave the rest of the line alone.
TEST(CommandLine, StallReportAndOpenWindowsAreFlags) {
    const struct { QStringList args; bool stall, open; Action action; } cases[] = {
        {{"--stall-report"}, true, false, Action::Run},
        {{"--open-windows", "--data-dir", "d", "--stall-report"}, true, true, Action::Run},
        {{"--stall-report=1"}, false, false, Action::Error},
    };
    for (const auto& c : cases) {
        const CommandLine cl = parse(c.args);
        EXPECT_EQ(std::tuple(cl.stallReport, cl.openWindows, cl.action), std::tuple(c.stall, c.open, c.action))
            << c.args.join(' ').toStdString();
    }
    EXPECT_TRUE(usageText().contains("--stall-report"));
}
