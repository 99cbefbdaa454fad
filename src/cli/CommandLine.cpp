/*
 * Maps the first argument to one entry of a table of subcommands, lets that entry declare its
 * options on a Command, parses the remaining arguments and then runs it. Each run reads and checks
 * its options, then hands off to a CLI module with `out` for its results. A Stop thrown while the
 * Command is built, declared, parsed or run is caught and becomes the exit status, with its
 * message on err. An empty text from a run means success; any other text is printed as a failure
 * with status Failed. Help and version are answered before the table is searched.
 */
#include "CommandLine.h"

#include "CliArguments.h"
#include "CliCloud.h"
#include "CliCommand.h"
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

#include <QFileInfo>
#include <QDir>
#include <QSettings>

namespace kfm {

namespace {

namespace T = CliTexts;
using cli::Command;
using cli::Stop;

// Option names shared by several commands, so that a command's declare and run spell them alike.
const QString Board = QStringLiteral("board");
const QString Stick = QStringLiteral("stick");
const QString Setup = QStringLiteral("setup");
const QString Out = QStringLiteral("out");
const QString Config = QStringLiteral("config");
const QString Root = QStringLiteral("root");

// Each command is a pair: what it takes, and what it does with it. A run returns the reason it failed,
// or an empty text.
struct Subcommand
{
    // Matched exactly against the second argument, and listed in the program's help.
    QString name;
    // Shown under the name in the program's help and handed to the Command.
    QString summary;
    // Registers the command's options and positionals on the Command; called before parsing.
    void (*declare)(Command&);
    // Called only after parsing succeeded; it may throw Stop to choose its own message and status.
    QString (*run)(Command&, QTextStream&);
};

void DeclareCatalogue(Command& c)
{
    c.option(Root, T::RootOption, QStringLiteral("DIR"));
}
QString RunCatalogue(Command& c, QTextStream& out)
{
    return CliCommands::catalogue(c.catalogueRoot(), out);
}

void DeclareVersion(Command& c)
{
    // The firmware file is the first positional, read back with positionalValue(0).
    c.positional(QStringLiteral("FILE"), T::FirmwareArgument);
    c.option(Board, T::BoardOption, QStringLiteral("BOARD"));
}
QString RunVersion(Command& c, QTextStream& out)
{
    return CliCommands::version(c.positionalValue(0), c.board(), out);
}

void DeclareSticks(Command& c)
{
    c.option(Config, T::SticksConfigOption, QStringLiteral("FILE"));
}
QString RunSticks(Command& c, QTextStream& out)
{
    return CliCommands::sticks(DeploymentConfig::load(c.configPath()).sticks, out);
}

void DeclareWriteFirmware(Command& c)
{
    c.option(Board, T::BoardOption, QStringLiteral("BOARD"));
    c.option(QStringLiteral("file"), T::FileOption, QStringLiteral("FILE"));
    c.option(Stick, T::StickOption, QStringLiteral("ROOT"));
    c.option(Setup, T::SetupOption, QStringLiteral("SETUP"));
}
QString RunWriteFirmware(Command& c, QTextStream& out)
{
    // Read into locals first because C++ leaves the order in which a call's arguments are
    // evaluated unspecified; this fixes board, then file, then stick.
    const tSystem board = c.board();
    const QString file = c.required(QStringLiteral("file"));
    return CliCommands::writeFirmware(board, file, c.required(Stick), c.value(Setup), out);
}

void DeclareWriteParams(Command& c)
{
    c.option(Setup, T::SetupOption, QStringLiteral("SETUP"));
    c.option(Stick, T::StickOption, QStringLiteral("ROOT"));
    c.option(QStringLiteral("mark"), T::MarkOption, QStringLiteral("SLOTS"));
}
QString RunWriteParams(Command& c, QTextStream& out)
{
    const QString setup = c.required(Setup);
    const QString stick = c.required(Stick);
    // A --mark text that does not parse stops the run as a usage error (status Usage), not as a
    // failed run.
    const SlotMarksResult marks = ParseSlotMarks(c.required(QStringLiteral("mark")));
    if (!marks.error.isEmpty())
        throw Stop{marks.error, T::Usage};
    return CliCommands::writeParams(setup, stick, marks.marks, out);
}

void DeclareEject(Command& c)
{
    c.option(Stick, T::EjectStickOption, QStringLiteral("DIR"));
}
QString RunEject(Command& c, QTextStream& out)
{
    const QString root = c.required(Stick);
    // The temporary ejector lives to the end of this full expression, so the reference handed to
    // eject stays valid until eject returns.
    return CliEject::eject(*CreatePlatformStickEjector(), root, out);
}

void DeclareExportLinks(Command& c)
{
    c.option(Setup, T::SetupOption, QStringLiteral("SETUP"));
    c.option(Out, T::OutFolderOption, QStringLiteral("DIR"));
}
QString RunExportLinks(Command& c, QTextStream& out)
{
    const QString setup = c.required(Setup);
    return CliCommands::exportLinks(setup, c.folderOrCurrent(Out), out);
}

void DeclareMenuDescriptors(Command& c)
{
    c.option(Out, T::OutFolderOption, QStringLiteral("DIR"));
}
QString RunMenuDescriptors(Command& c, QTextStream& out)
{
    return CliCommands::menuDescriptors(c.folderOrCurrent(Out), out);
}

void DeclareNormalize(Command& c)
{
    // The input file reuses the "setup" option name and the output the "out" name, each with its
    // own help text.
    c.option(Setup, T::InFileOption, QStringLiteral("IN"));
    c.option(Out, T::OutFileOption, QStringLiteral("OUT"));
}
QString RunNormalize(Command& c, QTextStream& out)
{
    const QString in = c.required(Setup);
    return CliCommands::normalize(in, c.required(Out), out);
}

void DeclareStickInfo(Command& c)
{
    c.option(Stick, T::StickOption, QStringLiteral("ROOT"));
    c.option(Setup, T::CompareSetupOption, QStringLiteral("SETUP"));
    c.option(Root, T::RootOption, QStringLiteral("DIR"));
}
QString RunStickInfo(Command& c, QTextStream& out)
{
    const QString stick = c.required(Stick);
    // Without a catalogue yet the PC's versions are unknown; a root named wrongly is an error.
    return CliCommands::stickInfo(stick, c.value(Setup), c.catalogueRoot(), out);
}

void DeclareCloudSync(Command& c)
{
    c.option(Config, T::ConfigOption, QStringLiteral("FILE"));
    c.option(Root, T::CloudRootOption, QStringLiteral("DIR"));
    c.addFlag(QStringLiteral("dry-run"), T::DryRunOption);
    c.addFlag(QStringLiteral("sign-in"), T::SignInOption);
}
QString RunCloudSync(Command& c, QTextStream& out)
{
    // The sync makes the catalogue's folder when it is not there yet.
    const QString root = c.isSet(Root) ? c.value(Root) : Folders::catalogueRoot();
    const DeploymentConfig deployment = DeploymentConfig::load(c.configPath());
    const std::shared_ptr<CloudStore> store = CliCloud::PrintingSignInStore(deployment.cloud, out);
    // With --sign-in any kept sign-in is dropped before the sync starts, so the store has to sign
    // in again.
    if (c.isSet(QStringLiteral("sign-in")))
        store->forgetSignIn();
    // ErrorText turns the sync's result into the text every run returns.
    return ErrorText(CliCloud::cloudSync(store, root, c.isSet(QStringLiteral("dry-run")), out));
}

void DeclareSendMail(Command& c)
{
    c.option(QStringLiteral("folder"), T::MailFolderOption, QStringLiteral("DIR"));
    c.option(QStringLiteral("types"), T::MailTypesOption, QStringLiteral("TYPES"));
    c.option(QStringLiteral("tick"), T::MailTickOption, QStringLiteral("NAME"));
    c.option(QStringLiteral("to"), T::MailToOption, QStringLiteral("WHO"));
    c.option(QStringLiteral("note"), T::MailNoteOption, QStringLiteral("TEXT"));
    c.option(QStringLiteral("note-file"), T::MailNoteFileOption, QStringLiteral("FILE"));
    c.option(Config, T::ConfigOption, QStringLiteral("FILE"));
}
// The note comes from --note or from --note-file, never both (a usage error). A path that is not a
// regular file, or that cannot be opened, stops the run with status Failed; the file's bytes are
// read as UTF-8.
QString ReadNote(const Command& c)
{
    const bool text = c.isSet(QStringLiteral("note"));
    const bool file = c.isSet(QStringLiteral("note-file"));
    if (text && file)
        throw Stop{T::NoteTwice, T::Usage};
    if (!file)
        return c.value(QStringLiteral("note"));
    QFile note(c.value(QStringLiteral("note-file")));
    // isFile rules out folders and missing paths before open is tried; the error shows the path
    // with native separators.
    if (!QFileInfo(note.fileName()).isFile() || !note.open(QIODevice::ReadOnly))
        throw Stop{T::CannotReadFile(QDir::toNativeSeparators(note.fileName())), T::Failed};
    return QString::fromUtf8(note.readAll());
}
QString RunSendMail(Command& c, QTextStream& out)
{
    // Checks run in a fixed order: folder, file types, recipients, then the note; the deployment
    // file is read only once all of them passed.
    CliMail::Request request;
    request.folder = c.required(QStringLiteral("folder"));
    // Without --types, request.fileTypes keeps the value the Request starts with.
    if (c.isSet(QStringLiteral("types"))) {
        request.fileTypes = CliMail::ParseFileTypes(c.value(QStringLiteral("types")));
        // A --types text that does not parse is a usage error.
        if (!request.fileTypes)
            throw Stop{T::BadFileTypes(c.value(QStringLiteral("types"))), T::Usage};
    }
    const auto recipients = CliMail::ParseRecipients(c.required(QStringLiteral("to")));
    // A --to text that does not parse is a usage error too.
    if (!recipients)
        throw Stop{T::BadRecipients(c.value(QStringLiteral("to"))), T::Usage};
    request.recipients = *recipients;
    request.ticks = c.values(QStringLiteral("tick"));
    request.note = ReadNote(c);
    const tMailProfile profile = DeploymentConfig::load(c.configPath()).mail;
    // Each run gets its own SMTP transport.
    return CliMail::sendMail(request, profile, std::make_shared<CurlSmtpTransport>(), out);
}

void DeclareUpdateKeygen(Command& c)
{
    c.option(QStringLiteral("secret"), T::SecretKeyOption, QStringLiteral("FILE"));
    c.option(QStringLiteral("public"), T::PublicKeyOption, QStringLiteral("FILE"));
}
QString RunUpdateKeygen(Command& c, QTextStream& out)
{
    const QString secret = c.required(QStringLiteral("secret"));
    return CliUpdate::Keygen(secret, c.required(QStringLiteral("public")), out);
}

void DeclareSignUpdate(Command& c)
{
    c.option(QStringLiteral("secret"), T::SecretKeyOption, QStringLiteral("FILE"));
    c.option(QStringLiteral("version"), T::UpdateVersionOption, QStringLiteral("V"));
    c.option(QStringLiteral("package"), T::PackageOption, QStringLiteral("PLATFORM=FILE"));
    c.option(Out, T::ReleaseFolderOption, QStringLiteral("DIR"));
}
QString RunSignUpdate(Command& c, QTextStream& out)
{
    const QString secret = c.required(QStringLiteral("secret"));
    const QString version = c.required(QStringLiteral("version"));
    const QString folder = c.required(Out);
    // --package must be given at least once; with none the run stops as a usage error before
    // anything is signed.
    if (c.values(QStringLiteral("package")).isEmpty())
        throw Stop{T::MissingOption(QStringLiteral("package")), T::Usage};
    return CliUpdate::SignUpdate(secret, version, c.values(QStringLiteral("package")), folder, out);
}

void DeclareCheckUpdate(Command& c)
{
    c.option(Config, T::ConfigOption, QStringLiteral("FILE"));
    c.addFlag(QStringLiteral("install"), T::InstallOption);
    c.option(QStringLiteral("folder"), T::ProgramFolderOption, QStringLiteral("DIR"));
}
QString RunCheckUpdate(Command& c, QTextStream& out)
{
    // Without --folder the update run works on the folder of the running program.
    const QString folder =
        c.isSet(QStringLiteral("folder")) ? c.value(QStringLiteral("folder")) : Folders::programFolder();
    // The update profile is read straight from the INI file at the config path.
    QSettings ini(c.configPath(), QSettings::IniFormat);
    // --install is passed on as a flag; without it the run only checks.
    return CliUpdate::CheckUpdate(tUpdateProfile::load(ini), folder, c.isSet(QStringLiteral("install")),
                                  std::make_shared<CurlFtpUpdateTransport>(), out);
}

// The table in help order. RunCommandLine takes the first entry whose name matches, so a duplicate
// name would make the later entry unreachable.
QList<Subcommand> Commands()
{
    return {
        {QStringLiteral("catalogue"), T::CatalogueSummary, DeclareCatalogue, RunCatalogue},
        {QStringLiteral("version"), T::VersionSummary, DeclareVersion, RunVersion},
        {QStringLiteral("sticks"), T::SticksSummary, DeclareSticks, RunSticks},
        {QStringLiteral("write-firmware"), T::WriteFirmwareSummary, DeclareWriteFirmware, RunWriteFirmware},
        {QStringLiteral("write-params"), T::WriteParamsSummary, DeclareWriteParams, RunWriteParams},
        {QStringLiteral("eject"), T::EjectSummary, DeclareEject, RunEject},
        {QStringLiteral("export-links"), T::ExportLinksSummary, DeclareExportLinks, RunExportLinks},
        {QStringLiteral("menu-descriptors"), T::MenuDescriptorsSummary, DeclareMenuDescriptors, RunMenuDescriptors},
        {QStringLiteral("normalize"), T::NormalizeSummary, DeclareNormalize, RunNormalize},
        {QStringLiteral("stick-info"), T::StickInfoSummary, DeclareStickInfo, RunStickInfo},
        {QStringLiteral("cloud-sync"), T::CloudSyncSummary, DeclareCloudSync, RunCloudSync},
        {QStringLiteral("send-mail"), T::SendMailSummary, DeclareSendMail, RunSendMail},
        {QStringLiteral("update-keygen"), T::UpdateKeygenSummary, DeclareUpdateKeygen, RunUpdateKeygen},
        {QStringLiteral("sign-update"), T::SignUpdateSummary, DeclareSignUpdate, RunSignUpdate},
        {QStringLiteral("check-update"), T::CheckUpdateSummary, DeclareCheckUpdate, RunCheckUpdate},
    };
}

// Builds the top-level help: the usage line and program summary, then each command's name with its
// summary on the next line, indented further. For example "eject" becomes "  eject" followed by "
// <summary>".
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

// arguments[0] is the program itself, arguments[1] the command, and the rest belong to the
// command.
int RunCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const QList<Subcommand> commands = Commands();
    // Writes "ProgramName: message" as one line on err and returns the status, so that each
    // failure path can return fail(...) directly.
    auto fail = [&err](const QString& message, int status) {
        err << T::ProgramName << QStringLiteral(": ") << OneLine(message) << Qt::endl;
        return status;
    };
    // value(1) is empty when there is no second argument, so a bare call reports NoCommand with
    // status Usage.
    const QString name = arguments.value(1);
    if (name.isEmpty())
        return fail(T::NoCommand(), T::Usage);
    // All three spellings print the full command list and exit with 0.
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
            // Only the arguments after the command name are parsed by the Command.
            Command command(arguments.mid(2), entry.name, entry.summary);
            entry.declare(command);
            // A false result ends the run with status 0, and the command is not run.
            if (!command.parse(out))
                return 0;
            const QString why = entry.run(command, out);
            // A non-empty reason always exits with Failed; only a Stop can choose another status.
            return why.isEmpty() ? 0 : fail(why, T::Failed);
        } catch (const Stop& stop) {
            return fail(stop.message, stop.status);
        }
    }
    // Reached only when no entry of the table has this name.
    return fail(T::UnknownCommand(name), T::Usage);
}

} // namespace kfm
