/*
 * Keeps the fixed texts of the command-line tool in one place: the program name, the exit codes,
 * the board words, the record words of stick-info output, the help summaries and option
 * descriptions. The functions at the end build one-line error messages by putting the offending
 * text into a fixed sentence with QString::arg. They read no state, so any of them can be called
 * anywhere.
 */
#pragma once

#include <QString>

#include <array>

namespace kfm::CliTexts {

// Every hint that points to --help takes the name from here, so renaming it changes all of them at
// once.
inline const QString ProgramName = QStringLiteral("kelvor-fwm");

// Exit status: 0 success, Failed when the work could not be done, Usage when the command line is wrong.
inline constexpr int Failed = 1;
inline constexpr int Usage = 2;

// Board arguments, indexed by tSystem.
inline const std::array<QString, 4> BoardArguments = {QStringLiteral("kelvor140"), QStringLiteral("kelvor180"),
                                                      QStringLiteral("kelvorin"), QStringLiteral("kelvorout")};

// These two words are a pair for a yes-or-no field, in lower case like every other output word
// here.
inline const QString Found = QStringLiteral("found");
inline const QString NotFound = QStringLiteral("not found");

// The first field of each line of stick-info, and the words of its fields.
inline const QString FirmwareRecord = QStringLiteral("firmware");
// Each stick-info line starts with one of these record words, so a script can sort the lines by
// their first tab-separated field alone.
inline const QString ParametersRecord = QStringLiteral("parameters");
inline const QString LineRecord = QStringLiteral("line");
inline const QString SlotRecord = QStringLiteral("slot");
// The word "missing" also appears among the version comparisons in StickInfoSummary, so only the
// record word at the start of a line tells the two apart.
inline const QString NoParameterFile = QStringLiteral("missing");
inline const QString Marked = QStringLiteral("marked");
inline const QString Unmarked = QStringLiteral("unmarked");

// Command summaries, shown by --help.
inline const QString ProgramSummary =
    QStringLiteral("Prepares Kelvor USB sticks and files without the window: the same files as "
                   "KelvorFirmwareManager writes.");
inline const QString CatalogueSummary =
    QStringLiteral("Lists, for each board type, the known firmware file, whether it is found, its version, date "
                   "and time.");
inline const QString VersionSummary = QStringLiteral("Prints the version text of a firmware file for a board type.");
inline const QString SticksSummary =
    QStringLiteral("Lists the removable sticks: root, label, file system, size in bytes (tab-separated).");
// "empty links without --setup" matches writeFirmware, which takes an empty `setup` as the links
// of a new file.
inline const QString WriteFirmwareSummary =
    QStringLiteral("Writes a firmware to the stick as the window does, with the links of the setup file in a "
                   "Kelvor-140 image (empty links without --setup), and reads it back.");
inline const QString WriteParamsSummary =
    QStringLiteral("Writes the parameter file of the setup file's values to the stick, with the marked slots.");
inline const QString ExportLinksSummary = QStringLiteral("Writes \"LinkData.txt\" of the setup file's links.");
inline const QString MenuDescriptorsSummary = QStringLiteral("Writes \"MenuDescriptors.c\".");
inline const QString NormalizeSummary =
    QStringLiteral("Reads a setup file and writes it back as the window's save does, in the same encoding.");
// In the C++ literal, "\\t" puts a backslash and a t into the help text, and "\\\\" puts two
// backslashes.
inline const QString StickInfoSummary = QStringLiteral(
    "Shows what the stick carries, tab-separated: per board its firmware's version and date beside the catalogue's "
    "(older, same, newer, missing or unknown), the parameter file's encoding and slot count, each line of it that "
    "gives no slot, and each slot whose text differs from the setup's. A tab in a text shows as \\t, a backslash "
    "as \\\\. Reads only.");

// Option descriptions.
inline const QString RootOption = QStringLiteral("Catalogue root folder (default: the program's catalogue root).");
inline const QString BoardOption = QStringLiteral("Board type: kelvor140, kelvor180, kelvorin or kelvorout.");
inline const QString FileOption = QStringLiteral("Firmware file to write.");
inline const QString StickOption = QStringLiteral("Root folder of the stick (any folder).");
inline const QString SetupOption = QStringLiteral("Setup file (kvpf).");
// The range 0 to 90 named here is the same one that SlotOutOfRange reports.
inline const QString MarkOption = QStringLiteral("Slots to write: all, none, or a list like 0-14,63,90.");
inline const QString OutFolderOption = QStringLiteral("Folder to write into (default: the current folder).");
inline const QString OutFileOption = QStringLiteral("Setup file to write.");
inline const QString InFileOption = QStringLiteral("Setup file to read.");
// The default described here matches stickInfo, which holds the slots against a new file's data
// when `setup` is empty.
inline const QString CompareSetupOption =
    QStringLiteral("Setup file to hold the slots against (default: the data of a new file).");
inline const QString FirmwareArgument = QStringLiteral("Firmware file.");
inline const QString SendMailSummary =
    QStringLiteral("Mails the ticked files of a folder with a note to the service desk, as the eMail Files page "
                   "does; prints each status line of the server and ends 0 only when the server accepted the mail.");
inline const QString MailFolderOption = QStringLiteral("Folder whose files the list shows.");
// The words listed here are the ones that ParseFileTypes accepts, and they need to stay the same
// as those.
inline const QString MailTypesOption =
    QStringLiteral("File types to list: setup, report, all, comma-separated (default: the page's first \"*.txt\").");
inline const QString MailTickOption = QStringLiteral("A listed file to attach; give it once per file.");
// These three words are the ones ParseRecipients accepts; any other word makes it return nullopt.
inline const QString MailToOption = QStringLiteral("Recipients: software, technical or both.");
inline const QString MailNoteOption = QStringLiteral("Note to add to the mail.");
inline const QString MailNoteFileOption = QStringLiteral("File (UTF-8) whose text is the note.");
inline const QString ConfigOption =
    QStringLiteral("Deployment file with the server settings (default: the program's usual one).");
inline const QString CloudSyncSummary =
    QStringLiteral("Fetches every new or changed firmware file of the store into the catalogue, as \"Web Update "
                   "Files\" and \"Download All...\" do; ends 0 when every download succeeded.");
inline const QString CloudRootOption =
    QStringLiteral("Data folder of the catalogue and the index (default: the program's catalogue root).");
inline const QString DryRunOption = QStringLiteral("Only compare and list what would be fetched.");
inline const QString SignInOption = QStringLiteral(
    "Forget the stored sign-in first and connect anew (with the deployment's refresh token, else in the browser).");
inline const QString SticksConfigOption = QStringLiteral(
    "Deployment file whose [Sticks] section says which volumes count as sticks (default: the program's usual one).");
// The phrase "readable by its owner only" describes the owner-only permissions that Keygen uses
// when it creates the secret key file.
inline const QString UpdateKeygenSummary =
    QStringLiteral("Makes the publisher's Ed25519 key pair for signed updates: the secret key readable by its owner "
                   "only, the public key as one line of base64 (for KFM_UPDATE_PUBLIC_KEY or [Update] PublicKey).");
inline const QString SignUpdateSummary =
    QStringLiteral("Signs a release: checks each package, puts it into the output folder and writes the update "
                   "description KelvorFirmWareManager.INF beside it, ready for the server's folder systemfw.");
// The three successful endings listed here are the cases in which CheckUpdate returns an empty
// text: no newer version, installed, or available without --install.
inline const QString CheckUpdateSummary =
    QStringLiteral("Runs the update client once: prints each status step and the outcome; ends 0 when there is no "
                   "newer version, when one was installed, or (without --install) when one is available.");
inline const QString SecretKeyOption = QStringLiteral("The publisher's secret key file.");
inline const QString PublicKeyOption = QStringLiteral("File to write the public key to.");
inline const QString UpdateVersionOption = QStringLiteral("Version of the release, four numbers like 1.2.0.0.");
// The item is split at its first '=', so a file path that itself contains '=' still works.
inline const QString PackageOption =
    QStringLiteral("A package: PLATFORM=FILE (linux-x86_64=...tar.gz, windows-x86_64=...zip); once per platform.");
inline const QString ReleaseFolderOption = QStringLiteral("Folder to put the packages and the description into.");
inline const QString InstallOption =
    QStringLiteral("Install a newer version into the program folder (only a per-user install can be replaced).");
inline const QString ProgramFolderOption =
    QStringLiteral("The program folder to update (default: the folder of this program).");
// A plain constant and not a builder, because the message carries no value from the user.
inline const QString NoteTwice = QStringLiteral("give either --note or --note-file, not both");
inline const QString EjectSummary = QStringLiteral(
    "Ejects the stick as the window's \"Eject Stick\" does: flushes and unmounts its volume and powers the drive "
    "off where the system allows; prints \"Safe to remove\" and ends 0 only when the system confirmed it.");
inline const QString EjectStickOption = QStringLiteral("Root folder of the stick: the mount point or drive root.");

// Errors; each is printed as one line.
inline QString NoCommand()
{
    // With the default name this gives "no command given; see kelvor-fwm --help".
    return QStringLiteral("no command given; see %1 --help").arg(ProgramName);
}
inline QString UnknownCommand(const QString& c)
{
    // The two-argument arg fills %1 and %2 in one pass, so a "%2" typed inside the unknown command
    // is not replaced by the program name.
    return QStringLiteral("unknown command \"%1\"; see %2 --help").arg(c, ProgramName);
}
inline QString MissingOption(const QString& o)
{
    // The caller passes the name without dashes: "board" gives "the option --board is required".
    return QStringLiteral("the option --%1 is required").arg(o);
}
inline QString MissingArgument(const QString& a)
{
    return QStringLiteral("the argument %1 is missing").arg(a);
}
inline QString UnexpectedArgument(const QString& a)
{
    return QStringLiteral("unexpected argument \"%1\"").arg(a);
}
inline QString UnknownBoard(const QString& b)
{
    // The four words listed here are the same as those in BoardArguments.
    return QStringLiteral("unknown board \"%1\"; use kelvor140, kelvor180, kelvorin or kelvorout").arg(b);
}
inline QString NoSuchFile(const QString& f)
{
    return QStringLiteral("the file \"%1\" does not exist").arg(f);
}
inline QString CannotReadFile(const QString& f)
{
    return QStringLiteral("the file \"%1\" could not be read").arg(f);
}
inline QString NotInFileNameEncoding(const QString& shownBytes)
{
    // `shownBytes` is used just as the caller passes it; this function does not convert or escape
    // it.
    return QStringLiteral("the argument \"%1\" is not valid in the file-name encoding; as a path it would name "
                          "another file")
        .arg(shownBytes);
}
inline QString NoSuchFolder(const QString& f)
{
    return QStringLiteral("the folder \"%1\" does not exist").arg(f);
}
// The window's "File Copy Error", with the file and the reason a script's log needs.
inline QString CopyError(const QString& f, const QString& why)
{
    // For example, CopyError("a.bin", "disk full") gives: File Copy Error: "a.bin": disk full.
    return QStringLiteral("File Copy Error: \"%1\": %2").arg(f, why);
}
inline QString BadFileTypes(const QString& t)
{
    return QStringLiteral("bad --types \"%1\": use setup, report, all, comma-separated").arg(t);
}
inline QString BadRecipients(const QString& t)
{
    return QStringLiteral("bad --to \"%1\": use software, technical or both").arg(t);
}
inline QString BadMarkList(const QString& list, const QString& why)
{
    // `why` is one of the reasons below. For example, BadMarkList("0-200", SlotOutOfRange("200"))
    // gives: bad --mark list "0-200": slot 200 is not 0 to 90.
    return QStringLiteral("bad --mark list \"%1\": %2").arg(list, why);
}
// This is a reason for BadMarkList, written in lower case so it reads as the end of that sentence.
inline const QString EmptyMarkList = QStringLiteral("it is empty");
inline QString NotASlot(const QString& item)
{
    return QStringLiteral("\"%1\" is no slot number or range (all, none, or a list like 0-14,63,90)").arg(item);
}
inline QString SlotOutOfRange(const QString& item)
{
    return QStringLiteral("slot %1 is not 0 to 90").arg(item);
}
inline QString BackwardRange(const QString& item)
{
    // For example, BackwardRange("14-0") gives "the range 14-0 runs backwards".
    return QStringLiteral("the range %1 runs backwards").arg(item);
}

} // namespace kfm::CliTexts
