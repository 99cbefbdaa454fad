/*
 * Runs the Web File List window's sync without a window. A CloudSession is driven through the
 * window's connect and download-all handlers, its message boxes are turned into printed lines and
 * collected errors, and the problems are gathered into one Expected. The store comes from
 * PrintingSignInStore, whose sign-in step prints the address for the user to open.
 */
#include "CliCloud.h"

#include "cloud/CloudSession.h"
#include "cloud/CloudTexts.h"
#include "net/CloudTokenKeychain.h"
#include "net/DropboxStore.h"
#include "shell/Dialogs.h"

#include <QDir>

namespace kfm::CliCloud {

namespace {

// The window's message boxes as lines: information and warnings printed, errors kept for the outcome.
class PrintedMessages final : public Dialogs
{
public:
    explicit PrintedMessages(QTextStream& out) : m_out(out) {}

    QStringList errors;

    // Asks nothing: every question gets its default button, so the session carries on as though
    // the user had accepted. Error texts are kept, with newlines turned into spaces, so that they
    // fit the one-line outcome.
    MsgButton message(MsgKind kind, const QString& text, MsgButtons, MsgButton defaultButton, const QString&) override
    {
        if (kind == MsgKind::Error)
            errors.append(QString(text).replace(u'\n', u' '));
        else
            m_out << text << Qt::endl;
        return defaultButton;
    }
    // No file is ever chosen: both dialogs return an empty name.
    QString openFileName(const FileDialogSetup&) override { return {}; }
    QString saveFileName(const FileDialogSetup&) override { return {}; }

private:
    QTextStream& m_out;
};

} // namespace

Expected<> cloudSync(std::shared_ptr<CloudStore> store, const QString& root, bool dryRun, QTextStream& out)
{
    if (!QDir().mkpath(root))
        return Unexpected(QStringLiteral("the folder \"%1\" cannot be made").arg(QDir::toNativeSeparators(root)));
    PrintedMessages messages(out);
    CloudSession session(messages, root);
    session.setStore(std::move(store));
    // Only successful downloads are printed here; failed ones are counted below from failures().
    QObject::connect(&session, &CloudSession::fileDone, [&out](const QString& file, const QString& error) {
        if (error.isEmpty())
            out << QStringLiteral("fetched ") << QDir::toNativeSeparators(file) << Qt::endl;
    });

    // The lock is taken first, so a sync that is already running makes this run fail before
    // anything is listed.
    if (Expected<> locked = session.lockCatalogue(); !locked)
        return locked;
    session.DropBoxConnectGBClick();
    if (!session.lastError().isEmpty())
        return Unexpected(QStringLiteral("the firmware store could not be reached: ") + session.lastError());
    const int count = session.sync().CountFilesToDownload();
    out << texts::FilesToDownload(count) << Qt::endl;
    // Entries the store lists but the program cannot use were named with the listing; the run fetches
    // everything else and then fails, so that a script notices.
    QStringList problems;
    // A dry run only prints the target of each file it would fetch. It downloads nothing, and
    // message-box errors stay out of its outcome.
    if (dryRun) {
        for (const int entry : session.sync().filesToDownload())
            out << QStringLiteral("to fetch ") << QDir::toNativeSeparators(session.sync().targetFile(entry))
                << Qt::endl;
    } else {
        // When there is nothing to fetch, the download step is skipped.
        if (count > 0)
            session.DownloadAllGBClick();
        if (!session.failures().isEmpty())
            problems << QStringLiteral("%1 of %2 files were not fetched").arg(session.failures().size()).arg(count);
    }
    if (!session.sync().unusable().isEmpty())
        problems << texts::EntriesNotUsed(session.sync().unusable().size());
    if (!dryRun)
        problems << messages.errors;
    // The problems are joined by "; " into one message, for example "2 of 5 files were not
    // fetched" followed by the text about unusable entries.
    if (!problems.isEmpty())
        return Unexpected(problems.join(QStringLiteral("; ")));
    return {};
}

std::shared_ptr<CloudStore> PrintingSignInStore(const CloudConfig& config, QTextStream& out)
{
    return std::make_shared<DropboxStore>(config, std::make_shared<CloudTokenKeychainOrFile>(config),
                                          [&out](const QUrl& url) {
                                              out << QStringLiteral("Open this address in a browser to let "
                                                                    "kelvor-fwm read the firmware store:\n")
                                                  << url.toString(QUrl::FullyEncoded) << Qt::endl;
                                              // The callback returns true once it has printed the
                                              // address.
                                              return true;
                                          });
}

} // namespace kfm::CliCloud
