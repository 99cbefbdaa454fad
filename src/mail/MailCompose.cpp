/*
 * Composes the support mail from what the mail page shows and the configured mail profile, without
 * sending anything. Compose ties it together: it takes the ticked recipients and files, builds the
 * subject and body through Subject, Body and NoteText, and passes every header value through
 * HeaderSafe. MissingSetting checks a composed message against the profile before sending, and
 * SentText names its recipients afterwards. FileMask and MatchesMask filter the page's file list.
 */
#include "MailCompose.h"

#include "MailTexts.h"

#include <QDir>
#include <QRegularExpression>

namespace kfm::MailCompose {

namespace {

const QString CrLf = QStringLiteral("\r\n");

} // namespace

QString FileMask(bool setupData, bool reportFile, bool allFiles)
{
    // Each chosen type adds ';*' and its extension, so the mask begins with an empty pattern,
    // which MatchesMask skips.
    QString mask;
    if (setupData)
        mask += QStringLiteral(";*") + texts::SetupFileExtension;
    if (reportFile)
        mask += QStringLiteral(";*") + texts::ReportFileExtension;
    // All files replaces whatever the other ticks added.
    if (allFiles)
        mask = texts::AllFilesMask;
    return mask;
}

bool MatchesMask(const QString& fileName, const QString& mask)
{
    for (const QString& pattern : mask.split(QLatin1Char(';'))) {
        if (pattern.isEmpty())
            continue;
        // Compared literally first, because its wildcard form would require a dot in the name.
        if (pattern == texts::AllFilesMask)
            return true;
        // Case-insensitive, as the file names on a stick come from a FAT volume.
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(fileName).hasMatch())
            return true;
    }
    return false;
}

QString Subject(bool filesListed, const QString& fileVersion)
{
    // Only the closing bracket is added here; the chosen text supplies the start of the subject.
    return (filesListed ? texts::SubjectWithFiles : texts::SubjectNoFiles) + fileVersion + QLatin1Char(']');
}

QString NoteText(const QString& note)
{
    QString text = note;
    // CR LF is collapsed first so that the lone-CR step cannot turn it into two breaks: a CR LF b
    // CR c ends as a CR LF b CR LF c.
    text.replace(CrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), CrLf);
    return text;
}

QString Body(const MailPageState& page, const QString& computerName)
{
    QString body;
    if (!page.listedFiles.isEmpty()) {
        body = texts::AttachmentList + CrLf;
        // ticked.value(i) yields false past the end of the tick list, so a shorter list leaves
        // files out instead of failing.
        for (qsizetype i = 0; i < page.listedFiles.size(); ++i)
            if (page.ticked.value(i))
                body += page.listedFiles.at(i) + CrLf;
    } else {
        body = texts::NoAttachment + CrLf;
    }
    // With an empty note the note section is left out entirely.
    if (!page.note.isEmpty())
        body += CrLf + CrLf + texts::NotesHeading + CrLf + NoteText(page.note);
    body += CrLf + CrLf + texts::Regards + CrLf + texts::SentFrom + computerName;
    return body;
}

QString HeaderSafe(const QString& text)
{
    QString safe = text;
    safe.remove(QLatin1Char('\r'));
    safe.remove(QLatin1Char('\n'));
    return safe;
}

QStringList RecipientItems(const tMailProfile& profile)
{
    const auto item = [](const MailAddress& r, const QString& suffix) {
        // Falls back from display name to address to the not-configured text, so an item is never
        // blank.
        const QString name = !r.displayName.isEmpty() ? r.displayName
                             : !r.address.isEmpty()   ? r.address
                                                      : texts::RecipientNotConfigured;
        return name + suffix;
    };
    return {item(profile.MailRecipients[0], texts::SoftwareSuffix),
            item(profile.MailRecipients[1], texts::TechnicalSuffix)};
}

MailMessage Compose(const MailPageState& page, const tMailProfile& profile, const QString& computerName,
                    const QString& fileVersion)
{
    MailMessage message;
    // Recipients are matched by position: tick i picks MailRecipients[i].
    for (std::size_t i = 0; i < profile.MailRecipients.size(); ++i)
        if (page.recipients[i])
            message.to.append(
                {HeaderSafe(profile.MailRecipients[i].displayName), HeaderSafe(profile.MailRecipients[i].address)});
    // The computer name also serves as the sender's display name.
    message.from = {HeaderSafe(computerName), HeaderSafe(profile.SenderAddress)};
    message.subject = HeaderSafe(Subject(!page.listedFiles.isEmpty(), fileVersion));
    message.body = Body(page, computerName);
    const QDir folder(page.folder);
    for (qsizetype i = 0; i < page.listedFiles.size(); ++i)
        if (page.ticked.value(i))
            message.attachments.append({folder.filePath(page.listedFiles.at(i)), HeaderSafe(page.listedFiles.at(i))});
    return message;
}

QString SentText(const MailMessage& message)
{
    QStringList names;
    // Prefers the display name and falls back to the address, as RecipientItems does.
    for (const MailAddress& to : message.to)
        names.append(to.displayName.isEmpty() ? to.address : to.displayName);
    return texts::MailSent + QStringLiteral(" to ") + names.join(QStringLiteral(", "));
}

QString MissingSetting(const tMailProfile& profile, const MailMessage& message)
{
    // The checks run in this order and only the first failure is reported; a problem recorded on
    // the profile comes before all of them.
    if (!profile.problem.isEmpty())
        return profile.problem;
    if (profile.server.host.isEmpty())
        return QStringLiteral("no mail server is configured ([Mail] Host)");
    if (profile.SenderAddress.isEmpty())
        return QStringLiteral("no sender address is configured ([Mail] SenderAddress)");
    if (message.to.isEmpty())
        return QStringLiteral("no recipient is ticked");
    // A single ticked recipient without an address blocks the send, even when the others have one.
    for (const MailAddress& to : message.to)
        if (to.address.isEmpty())
            return QStringLiteral("a ticked recipient has no address configured ([Mail] SoftwareAddress, "
                                  "TechnicalAddress)");
    return {};
}

} // namespace kfm::MailCompose
