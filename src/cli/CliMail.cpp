/*
 * Turns command-line choices into the same page state the mail page builds, then composes and
 * sends the mail. Options are parsed first into small bool arrays, then sendMail runs in order: it
 * checks the folder, lists it with the chosen mask, ticks the named files, composes the message,
 * checks its settings and runs the send job. Each step that fails returns its message at once, so
 * nothing is sent unless every earlier step passed.
 */
#include "CliMail.h"

#include "mail/MailCompose.h"
#include "mail/MailFileListModel.h"
#include "mail/MailSendJob.h"
#include "mail/MailTexts.h"
#include "platform/Folders.h"
#include "shell/BuildInfo.h"

#include <QDir>
#include <QFileInfo>

namespace kfm::CliMail {

// Each word's position in `names` is its slot in the result: "setup, ALL" gives {true, false,
// true}. A repeated word just sets its slot again. An empty list or a trailing comma yields an
// empty item, which is not found, so the result is nullopt.
std::optional<std::array<bool, 3>> ParseFileTypes(const QString& list)
{
    static const QStringList names{QStringLiteral("setup"), QStringLiteral("report"), QStringLiteral("all")};
    std::array<bool, 3> types{false, false, false};
    for (const QString& item : list.split(QLatin1Char(','))) {
        const qsizetype index = names.indexOf(item.trimmed().toLower());
        if (index < 0)
            return std::nullopt;
        types[static_cast<std::size_t>(index)] = true;
    }
    return types;
}

std::optional<std::array<bool, 2>> ParseRecipients(const QString& to)
{
    // Slot 0 is the software desk and slot 1 the technical desk, so "both" sets both.
    const QString which = to.trimmed().toLower();
    if (which == QLatin1String("software"))
        return std::array<bool, 2>{true, false};
    if (which == QLatin1String("technical"))
        return std::array<bool, 2>{false, true};
    if (which == QLatin1String("both"))
        return std::array<bool, 2>{true, true};
    return std::nullopt;
}

QString sendMail(const Request& request, const tMailProfile& profile, std::shared_ptr<MailTransport> transport,
                 QTextStream& out)
{
    // Checked before listing, so a wrong path reports a missing folder rather than an empty list.
    if (!QFileInfo(request.folder).isDir())
        return QStringLiteral("the folder \"%1\" does not exist").arg(QDir::toNativeSeparators(request.folder));
    // The three types are passed in their parsed order; without --types the page's initial mask is
    // used instead.
    const QString mask = request.fileTypes ? MailCompose::FileMask((*request.fileTypes)[0], (*request.fileTypes)[1],
                                                                   (*request.fileTypes)[2])
                                           : texts::InitialFileMask;
    MailPageState page;
    page.folder = request.folder;
    page.listedFiles = MailFileListModel::List(request.folder, mask);
    // One flag per listed row, all false, so only the named files are attached.
    page.ticked = QList<bool>(page.listedFiles.size(), false);
    for (const QString& name : request.ticks) {
        // The match is exact, so a name must be spelled as the listing shows it; ticking the same
        // name twice just sets its row again.
        const qsizetype row = page.listedFiles.indexOf(name);
        if (row < 0)
            return QStringLiteral("\"%1\" is not in the file list of \"%2\" (mask \"%3\")")
                .arg(name, QDir::toNativeSeparators(request.folder), mask);
        page.ticked[row] = true;
    }
    page.recipients = request.recipients;
    page.note = request.note;

    MailMessage message =
        MailCompose::Compose(page, profile, Folders::computerName(), QString::fromLatin1(FileVersion));
    // This runs before any transport use, so a profile with a missing setting never opens a
    // connection.
    if (const QString missing = MailCompose::MissingSetting(profile, message); !missing.isEmpty())
        return texts::MailNotSent + QStringLiteral(": ") + missing;
    MailSendJob job(std::move(transport), profile.server, std::move(message));
    job.setStatus([&out](const QString& line) { out << texts::StatusPrefix << line << Qt::endl; });
    job.run();
    if (!job.result().sent)
        return texts::MailNotSent + QStringLiteral(": ") + job.result().error;
    out << MailCompose::SentText(job.message()) << Qt::endl;
    return {};
}

} // namespace kfm::CliMail
