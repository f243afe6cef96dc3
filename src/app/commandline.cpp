#include "app/commandline.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <optional>

namespace kelvora {

namespace {

bool parseServer(const QString& text, CommandLine& cl) {
    const qsizetype colon = text.lastIndexOf(u':');
    bool ok = false;
    const uint port = colon > 0 ? text.mid(colon + 1).toUInt(&ok) : 0;
    if (!ok || port == 0 || port > 65535) {
        cl.action = CommandLine::Action::Error;
        cl.error = QStringLiteral("--server needs HOST:PORT with a port from 1 to 65535");
        return false;
    }
    cl.serverHost = text.left(colon);
    cl.serverPort = static_cast<quint16>(port);
    return true;
}

bool takesValue(const QString& option) {
    return option == QLatin1String("--data-dir") || option == QLatin1String("--server") ||
           option == QLatin1String("--mqtt");
}

bool isFlag(const QString& option) {
    return option == QLatin1String("--initialize") || option == QLatin1String("--user-data") ||
           option == QLatin1String("--stall-report") || option == QLatin1String("--open-windows");
}

// Errors name the option, never what followed it: a value may hold a
// password ("--mqtt mqtt://user:secret@hub").
CommandLine failed(CommandLine cl, const QString& why) {
    cl.action = CommandLine::Action::Error;
    cl.error = why;
    return cl;
}

QString unknownArgument(const QString& argument) {
    if (!argument.startsWith(u'-')) return QStringLiteral("unexpected argument; options begin with --");
    return QStringLiteral("unknown option: %1").arg(argument.section(u'=', 0, 0));
}

}  // namespace

CommandLine parseCommandLine(const QStringList& args) {
    CommandLine cl;
    for (qsizetype i = 1; i < args.size(); ++i) {
        // "--name=value" and "--name value" are the same option.
        QString option = args[i];
        std::optional<QString> value;
        if (const qsizetype eq = option.indexOf(u'='); option.startsWith(QLatin1String("--")) && eq > 2) {
            value = option.mid(eq + 1);
            option.truncate(eq);
        }
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            cl.action = CommandLine::Action::Help;
            return cl;
        }
        if (option == QLatin1String("--version") || option == QLatin1String("-v")) {
            cl.action = CommandLine::Action::Version;
            return cl;
        }
        if (isFlag(option)) {
            if (value) return failed(cl, QStringLiteral("%1 takes no value").arg(option));
            if (option == QLatin1String("--initialize")) cl.action = CommandLine::Action::Initialize;
            else if (option == QLatin1String("--stall-report")) cl.stallReport = true;
            else if (option == QLatin1String("--open-windows")) cl.openWindows = true;
            else cl.userData = true;
            continue;
        }
        if (!takesValue(option)) return failed(cl, unknownArgument(args[i]));
        if (!value && i + 1 < args.size()) value = args[++i];
        // An empty value is a mistake, not a default: an empty --data-dir
        // with --initialize would erase the data of the current directory.
        if (!value || value->trimmed().isEmpty()) return failed(cl, QStringLiteral("%1 needs a value").arg(option));
        if (option == QLatin1String("--data-dir")) cl.dataDir = *value;
        else if (option == QLatin1String("--mqtt")) cl.mqttUrl = *value;
        else if (!parseServer(*value, cl)) return cl;
    }
    if (cl.userData && !cl.dataDir.isEmpty())
        return failed(cl, QStringLiteral("--data-dir and --user-data name two places; give one"));
    return cl;
}

QString dataDirectoryOf(const CommandLine& cl) {
    if (!cl.dataDir.isEmpty()) return QDir(cl.dataDir).absolutePath();
    if (cl.userData) {
        // The location carries the application's name; it is set here so the
        // answer does not depend on whether the application object exists yet.
        QCoreApplication::setApplicationName(QStringLiteral("Kelvora"));
        const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!location.isEmpty()) return QDir(location).absolutePath();
    }
    return QDir::currentPath();
}

QString usageText() {
    // Each option with its description; the descriptions line up in one column.
    const QList<std::pair<QString, QString>> options = {
        {QStringLiteral("--data-dir DIR"), QStringLiteral("keep the data files in DIR (default: the current directory)")},
        {QStringLiteral("--user-data"),
         QStringLiteral("keep the data files in the user's data location (~/.local/share/Kelvora); the desktop "
                        "menu entry starts Kelvora this way")},
        {QStringLiteral("--server HOST:PORT"),
         QStringLiteral("connect to this serial server for this run, whatever the settings file holds")},
        {QStringLiteral("--mqtt URL"),
         QStringLiteral("publish to this MQTT broker for this run, whatever the Set-Up tab holds: "
                        "mqtt://[user[:password]@]host[:port], or mqtts://... for TLS (ports 1883 and 8883 "
                        "by default)")},
        {QStringLiteral("--initialize"), QStringLiteral("create every data file and the default settings in the data "
                                                        "directory, erasing the history kept there, and exit")},
        {QStringLiteral("--stall-report"),
         QStringLiteral("measure how late the user interface serves a 5 ms timer and print the longest stall and "
                        "a histogram on exit (also with KELVORA_STALL_REPORT=1)")},
        {QStringLiteral("--open-windows"), QStringLiteral("open every chart window and the meter at the start")},
        {QStringLiteral("--help"), QStringLiteral("show this text and exit")},
        {QStringLiteral("--version"), QStringLiteral("show the version and exit")},
    };
    QString text = QStringLiteral(
        "Usage: kelvora [--data-dir DIR | --user-data] [--server HOST:PORT] [--mqtt URL]\n"
        "               [--initialize] [--stall-report] [--open-windows]\n"
        "       kelvora --help | --version\n"
        "\n"
        "Kelvora monitors the electrical energy use of a household with a split-phase\n"
        "supply. It connects to the serial server in front of the meter controller\n"
        "(host and port on the Set-Up tab, kept in SetupData.ini) and keeps all of its\n"
        "data as plain text files in its data directory.\n"
        "\n"
        "Options:\n");
    qsizetype width = 0;
    for (const auto& o : options) width = std::max(width, o.first.size());
    const qsizetype column = 2 + width + 2;
    constexpr qsizetype kLineWidth = 79;
    for (const auto& [option, description] : options) {
        QString line = QStringLiteral("  ") + option.leftJustified(width + 2);
        for (const QString& word : description.split(u' ')) {
            if (line.size() > column && line.size() + 1 + word.size() > kLineWidth) {
                text += line + u'\n';
                line = QString(column, u' ');
            } else if (line.size() > column) {
                line += u' ';
            }
            line += word;
        }
        text += line + u'\n';
    }
    return text;
}

}  // namespace kelvora
