/*
 * Wraps QCommandLineParser for one subcommand. The caller declares the options and positionals,
 * calls parse, and then reads values through getters. A getter that needs a value throws Stop,
 * with a message and an exit status, when that value is missing or wrong.
 */
#include "CliCommand.h"

#include "CliArguments.h"
#include "CliTexts.h"
#include "app/DeploymentConfig.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>

namespace kfm::cli {

namespace T = CliTexts;

Command::Command(const QStringList& arguments, QString name, const QString& summary)
    : m_arguments(arguments), m_name(std::move(name))
{
    m_parser.setApplicationDescription(summary);
    // A single dash followed by a word is read as a long option, so "-board" means "--board".
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addHelpOption();
}

void Command::option(const QString& name, const QString& description, const QString& value)
{
    m_parser.addOption(QCommandLineOption(name, description, value));
}

void Command::addFlag(const QString& name, const QString& description)
{
    m_parser.addOption(QCommandLineOption(name, description));
}

void Command::positional(const QString& name, const QString& description)
{
    m_parser.addPositionalArgument(name, description);
    // The names are kept so that parse can demand exactly this many positionals and name the first
    // one missing.
    m_positionals.append(name);
}

bool Command::parse(QTextStream& out)
{
    // The program name and the command stand first, so that the usage line names both.
    QStringList arguments{T::ProgramName + QLatin1Char(' ') + m_name};
    arguments += m_arguments;
    // An unknown option or a missing option value ends the command with the usage status.
    if (!m_parser.parse(arguments))
        throw Stop{m_parser.errorText(), T::Usage};
    if (m_parser.isSet(QStringLiteral("help"))) {
        out << helpText();
        return false;
    }
    const QStringList given = m_parser.positionalArguments();
    // Suppose the positionals are "setup" and "stick". With only one given, the message names
    // "stick"; with three given, it names the third one.
    if (given.size() > m_positionals.size())
        throw Stop{T::UnexpectedArgument(given[m_positionals.size()]), T::Usage};
    if (given.size() < m_positionals.size())
        throw Stop{T::MissingArgument(m_positionals[given.size()]), T::Usage};
    return true;
}

QString Command::required(const QString& name) const
{
    // An option given with an empty value counts as missing.
    if (!m_parser.isSet(name) || m_parser.value(name).isEmpty())
        throw Stop{T::MissingOption(name), T::Usage};
    return m_parser.value(name);
}

tSystem Command::board() const
{
    const QString text = required(QStringLiteral("board"));
    const std::optional<tSystem> board = BoardFromArgument(text);
    if (!board)
        throw Stop{T::UnknownBoard(text), T::Usage};
    return *board;
}

QString Command::folderOrCurrent(const QString& name) const
{
    return m_parser.isSet(name) ? m_parser.value(name) : QDir::currentPath();
}

QString Command::catalogueRoot() const
{
    const QString root = value(QStringLiteral("root"));
    // An unset or empty --root gives the usual catalogue root.
    if (root.isEmpty())
        return Folders::catalogueRoot();
    // A path that is not a folder ends the command with the failure status rather than the usage
    // status.
    if (!QFileInfo(root).isDir())
        throw Stop{T::NoSuchFolder(QDir::toNativeSeparators(root)), T::Failed};
    return root;
}

QString Command::configPath() const
{
    const QString config = QStringLiteral("config");
    if (!isSet(config))
        return DeploymentConfig::defaultPath();
    const QString path = value(config);
    if (!QFileInfo(path).isFile())
        throw Stop{T::NoSuchFile(QDir::toNativeSeparators(path)), T::Failed};
    return path;
}

QString Command::helpText() const
{
    // QCommandLineParser names the executable by its path; the usage line names the command.
    QString text = m_parser.helpText();
    // Qt's first line is its own usage line. Everything from its newline on is kept, behind a
    // usage line that names the command and its positionals, such as "... [options] setup stick".
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    QString usage =
        QStringLiteral("Usage: ") + T::ProgramName + QLatin1Char(' ') + m_name + QStringLiteral(" [options]");
    for (const QString& name : m_positionals)
        usage += QLatin1Char(' ') + name;
    return usage + text.mid(end);
}

} // namespace kfm::cli
