#include "app/commandline.h"
#include "support/fakes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvora;
using Action = CommandLine::Action;

static CommandLine parse(const QStringList& args) { return parseCommandLine(QStringList{"kelvora"} + args); }

// The broker address is checked when publishing starts, so a bad one is
// reported there and the program runs on. The measuring flags take no value.
TEST(CommandLine, ParsesEveryForm) {
    const struct { QStringList args; Action action; const char *dataDir, *host; quint16 port; const char* mqtt;
                   bool stall = false, open = false; } cases[] = {
        {{}, Action::Run, "", "", 0, ""}, {{"--server=127.0.0.1:5002"}, Action::Run, "", "127.0.0.1", 5002, ""},
        {{"--data-dir", "d", "--initialize"}, Action::Initialize, "d", "", 0, ""},
        {{"--help", "--bogus"}, Action::Help, "", "", 0, ""}, {{"--version"}, Action::Version, "", "", 0, ""},
        {{"--mqtt", "mqtt://u:p@hub:1884", "--data-dir", "d"}, Action::Run, "d", "", 0, "mqtt://u:p@hub:1884"},
        {{"--open-windows", "--data-dir", "d", "--stall-report"}, Action::Run, "d", "", 0, "", true, true},
        {{"--stall-report=1"}, Action::Error, "", "", 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLine cl = parse(c.args);
        EXPECT_EQ(cl.action, c.action);
        if (cl.action == Action::Error) continue;
        EXPECT_EQ(std::tuple(cl.dataDir, cl.serverHost, cl.serverPort, cl.mqttUrl, cl.stallReport, cl.openWindows),
                  std::tuple(QString::fromLatin1(c.dataDir), QString::fromLatin1(c.host), c.port,
                             QString::fromLatin1(c.mqtt), c.stall, c.open));
    }
    EXPECT_TRUE(usageText().contains("--stall-report"));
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
