#include "CommandLine.h"

#include "CliCloud.h"
#include "CliCommands.h"
#include "CliEject.h"
#include "CliMail.h"
#include "CliTexts.h"
#include "CliUpdate.h"
#include "app/DeploymentConfig.h"
#include "net/FtpUpdateTransport.h"
#include "net/SmtpTransport.h"
#include "platform/Folders.h"
#include "platform/StickEjectorFactory.h"
#include "shell/BuildInfo.h"

#include <QCommandLineParser>
#include <QDir>
#include <QSettings>

#include <functional>

namespace kfm {

namespace {

namespace T = CliTexts;

// A failure that ends the command: its message and the exit status.
struct Stop
{
    QString message;
    int status = T::Failed;
};

class Command final
{
public:
    Command(const QStringList& arguments, QString name, const QString& summary)
        : m_arguments(arguments), m_name(std::move(name))
    {
        m_parser.setApplicationDescription(summary);
        m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        m_parser.addHelpOption();
    }

    void option(const QString& name, const QString& description, const QString& value)
    {
        m_parser.addOption(QCommandLineOption(name, description, value));
    }
    void addFlag(const QString& name, const QString& description)
    {
        m_parser.addOption(QCommandLineOption(name, description));
    }
    void positional(const QString& name, const QString& description)
    {
        m_parser.addPositionalArgument(name, description);
        m_positionals.append(name);
    }

    // False when only the help was asked for (and shown).
    bool parse(QTextStream& out)
    {
        // The program name and the command stand first, so that the usage line names both.
        QStringList arguments{T::ProgramName + QLatin1Char(' ') + m_name};
        arguments += m_arguments;
        if (!m_parser.parse(arguments))
            throw Stop{m_parser.errorText(), T::Usage};
        if (m_parser.isSet(QStringLiteral("help"))) {
            out << helpText();
            return false;
        }
        const QStringList given = m_parser.positionalArguments();
        if (given.size() > m_positionals.size())
            throw Stop{T::UnexpectedArgument(given[m_positionals.size()]), T::Usage};
        if (given.size() < m_positionals.size())
            throw Stop{T::MissingArgument(m_positionals[given.size()]), T::Usage};
        return true;
    }

    QString positionalValue(int index) const { return m_parser.positionalArguments().value(index); }
    QString value(const QString& name) const { return m_parser.value(name); }
    QStringList values(const QString& name) const { return m_parser.values(name); }
    bool isSet(const QString& name) const { return m_parser.isSet(name); }
    QString required(const QString& name) const
    {
        if (!m_parser.isSet(name) || m_parser.value(name).isEmpty())
            throw Stop{T::MissingOption(name), T::Usage};
        return m_parser.value(name);
    }
    tSystem board() const
    {
        const QString text = required(QStringLiteral("board"));
        const std::optional<tSystem> board = BoardFromArgument(text);
        if (!board)
            throw Stop{T::UnknownBoard(text), T::Usage};
        return *board;
    }
    QString folderOrCurrent(const QString& name) const
    {
        return m_parser.isSet(name) ? m_parser.value(name) : QDir::currentPath();
    }

private:
    QString helpText() const
    {
        // QCommandLineParser names the executable by its path; the usage line names the command.
        QString text = m_parser.helpText();
        const qsizetype end = text.indexOf(QLatin1Char('\n'));
        QString usage =
            QStringLiteral("Usage: ") + T::ProgramName + QLatin1Char(' ') + m_name + QStringLiteral(" [options]");
        for (const QString& name : m_positionals)
            usage += QLatin1Char(' ') + name;
        return usage + text.mid(end);
    }

    QStringList m_arguments;
    QString m_name;
    QCommandLineParser m_parser;
    QStringList m_positionals;
};

using Runner = std::function<QString(Command&, QTextStream&)>;

struct Subcommand
{
    QString name;
    QString summary;
    std::function<void(Command&)> declare;
    Runner run;
};

const QString Board = QStringLiteral("board");
const QString Stick = QStringLiteral("stick");
const QString Setup = QStringLiteral("setup");
const QString Out = QStringLiteral("out");
const QString Config = QStringLiteral("config");

// Every network command reads the deployment file that --config names, else the usual one.
QString ConfigPath(const Command& c)
{
    if (!c.isSet(Config))
        return DeploymentConfig::defaultPath();
    const QString path = c.value(Config);
    if (!QFileInfo(path).isFile())
        throw Stop{T::NoSuchFile(QDir::toNativeSeparators(path)), T::Failed};
    return path;
}

QString ReadNote(const Command& c)
{
    const bool text = c.isSet(QStringLiteral("note"));
    const bool file = c.isSet(QStringLiteral("note-file"));
    if (text && file)
        throw Stop{T::NoteTwice, T::Usage};
    if (!file)
        return c.value(QStringLiteral("note"));
    QFile note(c.value(QStringLiteral("note-file")));
    if (!QFileInfo(note.fileName()).isFile() || !note.open(QIODevice::ReadOnly))
        throw Stop{T::CannotReadFile(QDir::toNativeSeparators(note.fileName())), T::Failed};
    return QString::fromUtf8(note.readAll());
}

QList<Subcommand> Commands()
{
    return {
        {QStringLiteral("catalogue"), T::CatalogueSummary,
         [](Command& c) { c.option(QStringLiteral("root"), T::RootOption, QStringLiteral("DIR")); },
         [](Command& c, QTextStream& out) {
             QString root = c.value(QStringLiteral("root"));
             if (root.isEmpty())
                 root = Folders::catalogueRoot();
             else if (!QFileInfo(root).isDir())
                 return T::NoSuchFolder(QDir::toNativeSeparators(root));
             return CliCommands::catalogue(root, out);
         }},
        {QStringLiteral("version"), T::VersionSummary,
         [](Command& c) {
             c.positional(QStringLiteral("FILE"), T::FirmwareArgument);
             c.option(Board, T::BoardOption, QStringLiteral("BOARD"));
         },
         [](Command& c, QTextStream& out) { return CliCommands::version(c.positionalValue(0), c.board(), out); }},
        {QStringLiteral("sticks"), T::SticksSummary,
         [](Command& c) { c.option(Config, T::SticksConfigOption, QStringLiteral("FILE")); },
         [](Command& c, QTextStream& out) {
             return CliCommands::sticks(DeploymentConfig::load(ConfigPath(c)).sticks, out);
         }},
        {QStringLiteral("write-firmware"), T::WriteFirmwareSummary,
         [](Command& c) {
             c.option(Board, T::BoardOption, QStringLiteral("BOARD"));
             c.option(QStringLiteral("file"), T::FileOption, QStringLiteral("FILE"));
             c.option(Stick, T::StickOption, QStringLiteral("ROOT"));
             c.option(Setup, T::SetupOption, QStringLiteral("SETUP"));
         },
         [](Command& c, QTextStream& out) {
             const tSystem board = c.board();
             const QString file = c.required(QStringLiteral("file"));
             return CliCommands::writeFirmware(board, file, c.required(Stick), c.value(Setup), out);
         }},
        {QStringLiteral("write-params"), T::WriteParamsSummary,
         [](Command& c) {
             c.option(Setup, T::SetupOption, QStringLiteral("SETUP"));
             c.option(Stick, T::StickOption, QStringLiteral("ROOT"));
             c.option(QStringLiteral("mark"), T::MarkOption, QStringLiteral("SLOTS"));
         },
         [](Command& c, QTextStream& out) {
             const QString setup = c.required(Setup);
             const QString stick = c.required(Stick);
             const SlotMarksResult marks = ParseSlotMarks(c.required(QStringLiteral("mark")));
             if (!marks.error.isEmpty())
                 throw Stop{marks.error, T::Usage};
             return CliCommands::writeParams(setup, stick, marks.marks, out);
         }},
        {QStringLiteral("eject"), T::EjectSummary,
         [](Command& c) { c.option(Stick, T::EjectStickOption, QStringLiteral("DIR")); },
         [](Command& c, QTextStream& out) {
             const QString root = c.required(Stick);
             return CliEject::eject(*CreatePlatformStickEjector(), root, out);
         }},
        {QStringLiteral("export-links"), T::ExportLinksSummary,
         [](Command& c) {
             c.option(Setup, T::SetupOption, QStringLiteral("SETUP"));
             c.option(Out, T::OutFolderOption, QStringLiteral("DIR"));
         },
         [](Command& c, QTextStream& out) {
             const QString setup = c.required(Setup);
             return CliCommands::exportLinks(setup, c.folderOrCurrent(Out), out);
         }},
        {QStringLiteral("menu-descriptors"), T::MenuDescriptorsSummary,
         [](Command& c) { c.option(Out, T::OutFolderOption, QStringLiteral("DIR")); },
         [](Command& c, QTextStream& out) { return CliCommands::menuDescriptors(c.folderOrCurrent(Out), out); }},
        {QStringLiteral("normalize"), T::NormalizeSummary,
         [](Command& c) {
             c.option(Setup, T::InFileOption, QStringLiteral("IN"));
             c.option(Out, T::OutFileOption, QStringLiteral("OUT"));
         },
         [](Command& c, QTextStream& out) {
             const QString in = c.required(Setup);
             return CliCommands::normalize(in, c.required(Out), out);
         }},
        {QStringLiteral("stick-info"), T::StickInfoSummary,
         [](Command& c) {
             c.option(Stick, T::StickOption, QStringLiteral("ROOT"));
             c.option(Setup, T::CompareSetupOption, QStringLiteral("SETUP"));
             c.option(QStringLiteral("root"), T::RootOption, QStringLiteral("DIR"));
         },
         [](Command& c, QTextStream& out) {
             const QString stick = c.required(Stick);
             // Without a catalogue yet the PC's versions are unknown; a root named wrongly is an error.
             QString root = c.value(QStringLiteral("root"));
             if (root.isEmpty())
                 root = Folders::catalogueRoot();
             else if (!QFileInfo(root).isDir())
                 return T::NoSuchFolder(QDir::toNativeSeparators(root));
             return CliCommands::stickInfo(stick, c.value(Setup), root, out);
         }},
        {QStringLiteral("cloud-sync"), T::CloudSyncSummary,
         [](Command& c) {
             c.option(Config, T::ConfigOption, QStringLiteral("FILE"));
             c.option(QStringLiteral("root"), T::CloudRootOption, QStringLiteral("DIR"));
             c.addFlag(QStringLiteral("dry-run"), T::DryRunOption);
             c.addFlag(QStringLiteral("sign-in"), T::SignInOption);
         },
         [](Command& c, QTextStream& out) {
             const QString root =
                 c.isSet(QStringLiteral("root")) ? c.value(QStringLiteral("root")) : Folders::catalogueRoot();
             const DeploymentConfig deployment = DeploymentConfig::load(ConfigPath(c));
             const std::shared_ptr<CloudStore> store = CliCloud::PrintingSignInStore(deployment.cloud, out);
             if (c.isSet(QStringLiteral("sign-in")))
                 store->forgetSignIn();
             return CliCloud::cloudSync(store, root, c.isSet(QStringLiteral("dry-run")), out);
         }},
        {QStringLiteral("send-mail"), T::SendMailSummary,
         [](Command& c) {
             c.option(QStringLiteral("folder"), T::MailFolderOption, QStringLiteral("DIR"));
             c.option(QStringLiteral("types"), T::MailTypesOption, QStringLiteral("TYPES"));
             c.option(QStringLiteral("tick"), T::MailTickOption, QStringLiteral("NAME"));
             c.option(QStringLiteral("to"), T::MailToOption, QStringLiteral("WHO"));
             c.option(QStringLiteral("note"), T::MailNoteOption, QStringLiteral("TEXT"));
             c.option(QStringLiteral("note-file"), T::MailNoteFileOption, QStringLiteral("FILE"));
             c.option(Config, T::ConfigOption, QStringLiteral("FILE"));
         },
         [](Command& c, QTextStream& out) {
             CliMail::Request request;
             request.folder = c.required(QStringLiteral("folder"));
             if (c.isSet(QStringLiteral("types"))) {
                 request.fileTypes = CliMail::ParseFileTypes(c.value(QStringLiteral("types")));
                 if (!request.fileTypes)
                     throw Stop{T::BadFileTypes(c.value(QStringLiteral("types"))), T::Usage};
             }
             const auto recipients = CliMail::ParseRecipients(c.required(QStringLiteral("to")));
             if (!recipients)
                 throw Stop{T::BadRecipients(c.value(QStringLiteral("to"))), T::Usage};
             request.recipients = *recipients;
             request.ticks = c.values(QStringLiteral("tick"));
             request.note = ReadNote(c);
             const tMailProfile profile = DeploymentConfig::load(ConfigPath(c)).mail;
             return CliMail::sendMail(request, profile, std::make_shared<CurlSmtpTransport>(), out);
         }},
        {QStringLiteral("update-keygen"), T::UpdateKeygenSummary,
         [](Command& c) {
             c.option(QStringLiteral("secret"), T::SecretKeyOption, QStringLiteral("FILE"));
             c.option(QStringLiteral("public"), T::PublicKeyOption, QStringLiteral("FILE"));
         },
         [](Command& c, QTextStream& out) {
             const QString secret = c.required(QStringLiteral("secret"));
             return CliUpdate::Keygen(secret, c.required(QStringLiteral("public")), out);
         }},
        {QStringLiteral("sign-update"), T::SignUpdateSummary,
         [](Command& c) {
             c.option(QStringLiteral("secret"), T::SecretKeyOption, QStringLiteral("FILE"));
             c.option(QStringLiteral("version"), T::UpdateVersionOption, QStringLiteral("V"));
             c.option(QStringLiteral("package"), T::PackageOption, QStringLiteral("PLATFORM=FILE"));
             c.option(Out, T::ReleaseFolderOption, QStringLiteral("DIR"));
         },
         [](Command& c, QTextStream& out) {
             const QString secret = c.required(QStringLiteral("secret"));
             const QString version = c.required(QStringLiteral("version"));
             const QString folder = c.required(Out);
             if (c.values(QStringLiteral("package")).isEmpty())
                 throw Stop{T::MissingOption(QStringLiteral("package")), T::Usage};
             return CliUpdate::SignUpdate(secret, version, c.values(QStringLiteral("package")), folder, out);
         }},
        {QStringLiteral("check-update"), T::CheckUpdateSummary,
         [](Command& c) {
             c.option(Config, T::ConfigOption, QStringLiteral("FILE"));
             c.addFlag(QStringLiteral("install"), T::InstallOption);
             c.option(QStringLiteral("folder"), T::ProgramFolderOption, QStringLiteral("DIR"));
         },
         [](Command& c, QTextStream& out) {
             const QString folder =
                 c.isSet(QStringLiteral("folder")) ? c.value(QStringLiteral("folder")) : Folders::programFolder();
             QSettings ini(ConfigPath(c), QSettings::IniFormat);
             return CliUpdate::CheckUpdate(tUpdateProfile::load(ini), folder, c.isSet(QStringLiteral("install")),
                                           std::make_shared<CurlFtpUpdateTransport>(), out);
         }},
    };
}

QString ProgramHelp(const QList<Subcommand>& commands)
{
    QString text =
        QStringLiteral("Usage: %1 <command> [options]\n%2\n\nCommands:\n").arg(T::ProgramName, T::ProgramSummary);
    for (const Subcommand& command : commands)
        text += QStringLiteral("  %1\n      %2\n").arg(command.name, command.summary);
    text += QStringLiteral("\nSee %1 <command> --help for the options of a command; %1 --version prints the "
                           "program's version.\n")
                .arg(T::ProgramName);
    return text;
}

} // namespace

int RunCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const QList<Subcommand> commands = Commands();
    auto fail = [&err](const QString& message, int status) {
        err << T::ProgramName << QStringLiteral(": ") << OneLine(message) << Qt::endl;
        return status;
    };
    const QString name = arguments.value(1);
    if (name.isEmpty())
        return fail(T::NoCommand(), T::Usage);
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        out << ProgramHelp(commands);
        return 0;
    }
    if (name == QLatin1String("--version")) {
        out << T::ProgramName << u' ' << FileVersion << Qt::endl;
        return 0;
    }
    for (const Subcommand& entry : commands) {
        if (entry.name != name)
            continue;
        try {
            Command command(arguments.mid(2), entry.name, entry.summary);
            entry.declare(command);
            if (!command.parse(out))
                return 0;
            const QString why = entry.run(command, out);
            return why.isEmpty() ? 0 : fail(why, T::Failed);
        } catch (const Stop& stop) {
            return fail(stop.message, stop.status);
        }
    }
    return fail(T::UnknownCommand(name), T::Usage);
}

} // namespace kfm
