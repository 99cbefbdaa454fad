/*
 * Drives MailPage through the methods its controls call, with FakeDialogs recording every dialog
 * and ScriptedTransport standing in for the SMTP client. Each test builds a Page: a temporary
 * folder holding five files, with the page attached to the transport and activated on that folder.
 * The tests follow the file list and its tick count, and which recipients enable Send. They also
 * check where browsing and activation start, and what a send leaves behind: status lines, panel
 * signals and, on failure, an error dialog.
 */
#include "fakes/FakeDialogs.h"
#include "mail/MailPage.h"
#include "mail/MailTestProfile.h"
#include "mail/MailTexts.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

// Records what it was asked to send and answers as told; the real SMTP dialogue is tested in net/.
class ScriptedTransport final : public MailTransport
{
public:
    // Each reply is passed to events.status in order, after whileSending has run.
    QStringList replies{"220 ready", "250 OK"};
    // Empty means success; any other text is returned as the failure, and the message is then not
    // recorded in sent.
    QString error;
    // Runs at the start of send, so a test can look at the page while it is sending.
    std::function<void()> whileSending;
    QList<MailMessage> sent;

    QString send(const MailServer&, const MailMessage& message, const Events& events) override
    {
        if (whileSending)
            whileSending();
        for (const QString& line : replies)
            events.status(line);
        if (error.isEmpty())
            sent.append(message);
        return error;
    }
};

struct Page
{
    // Members are built in declaration order, so dir and dialogs exist before page, whose
    // constructor uses both.
    QTemporaryDir dir;
    FakeDialogs dialogs;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    MailPage page;

    explicit Page(tMailProfile profile = DeskProfile())
        : page(dialogs, std::move(profile), {"CRANE-PC", "1.0.1.39", dir.filePath("docs"), dir.filePath("work")})
    {
        // Of these five files, the initial mask lists only the two text files.
        for (const char* name : {"b.txt", "a.TXT", "setup.kvpf", "report.kvrf", "noext"})
            write(name);
        page.setTransport(transport);
        // Activating on the temporary folder fills the file list.
        page.activate(dir.path());
    }
    void write(const QString& name)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(name.toUtf8());
    }
};

} // namespace

class TestMailPage : public QObject
{
    Q_OBJECT

private slots:
    void initialMaskListsTextFilesSortedByName()
    {
        Page p;
        QCOMPARE(p.page.files.files(), (QStringList{"a.TXT", "b.txt"}));
        QCOMPARE(p.page.attachedFileData(), texts::NoFileSelected);
    }

    void fileTypeGroupRebuildsTheMask()
    {
        Page p;
        // Index 0 ticks the setup type and index 2 all files. Unticking all falls back to the
        // setup mask, and unticking everything lists nothing rather than the initial text-file
        // mask.
        p.page.FileTypeCBCheckBoxClick(0, true);
        QCOMPARE(p.page.files.files(), QStringList{"setup.kvpf"});
        p.page.FileTypeCBCheckBoxClick(2, true);
        QCOMPARE(p.page.files.files().size(), 5);
        p.page.FileTypeCBCheckBoxClick(2, false);
        QCOMPARE(p.page.files.files(), QStringList{"setup.kvpf"});
        p.page.FileTypeCBCheckBoxClick(0, false);
        QVERIFY(p.page.files.files().isEmpty());
    }

    void tickCountShowsInTheLabel()
    {
        Page p;
        // Index 1 is b.txt in the sorted list; the label counts ticks, and with no tick it shows
        // the no-file text.
        p.page.files.setTicked(1, true);
        QCOMPARE(p.page.attachedFileData(), QStringLiteral("1 Files Selected"));
        p.page.files.setTicked(0, true);
        QCOMPARE(p.page.attachedFileData(), QStringLiteral("2 Files Selected"));
        p.page.files.setTicked(0, false);
        p.page.files.setTicked(1, false);
        QCOMPARE(p.page.attachedFileData(), texts::NoFileSelected);
    }

    void ticksSurviveARefreshButNotTheirFilesLeavingTheList()
    {
        Page p;
        p.page.files.setTicked(1, true); // b.txt
        p.write("c.txt");
        // c.txt sorts last, so b.txt keeps both its place and its tick after the refresh.
        p.page.files.refresh();
        QCOMPARE(p.page.files.files(), (QStringList{"a.TXT", "b.txt", "c.txt"}));
        QCOMPARE(p.page.files.ticked(), (QList<bool>{false, true, false}));
        p.page.FileTypeCBCheckBoxClick(0, true); // only setup files now: the tick is gone
        QCOMPARE(p.page.attachedFileData(), texts::NoFileSelected);
    }

    void sendEnabledExactlyWhenARecipientIsTicked()
    {
        Page p;
        // Send is enabled only while at least one recipient is ticked, whichever one it is.
        QVERIFY(!p.page.sendEnabled());
        p.page.MailRecipientListCGCheckBoxClick(1, true);
        QVERIFY(p.page.sendEnabled());
        p.page.MailRecipientListCGCheckBoxClick(0, true);
        p.page.MailRecipientListCGCheckBoxClick(1, false);
        QVERIFY(p.page.sendEnabled());
        p.page.MailRecipientListCGCheckBoxClick(0, false);
        QVERIFY(!p.page.sendEnabled());
        p.page.MailRecipientListCGCheckBoxClick(0, true);
        p.page.activate(p.dir.path()); // page activation clears the recipients
        QVERIFY(!p.page.sendEnabled() && !p.page.recipientTicked(0));
    }

    void browseShowsTheFileWithoutAttachingIt()
    {
        Page p;
        QDir(p.dir.path()).mkpath("work/Kelvor140_mf");
        p.dialogs.setNextFileName(p.dir.filePath("noext"));
        // The dialog opens in work/Kelvor140_mf, which exists here, with no file preset. The
        // chosen file and its folder, in native separators and with a trailing separator, show in
        // the label and in ListPathFileName.
        p.page.BrowseAttachment();
        const FileDialogSetup& setup = p.dialogs.fileDialogs.last();
        QCOMPARE(setup.title, QStringLiteral("Browse eMail Attachement"));
        QCOMPARE(setup.folder, p.dir.filePath("work/Kelvor140_mf"));
        QVERIFY(setup.fileName.isEmpty());
        const QString folder = QDir::toNativeSeparators(p.dir.path() + "/");
        QCOMPARE(p.page.attachedFileData(), "[noext] from Path [" + folder + "]");
        QCOMPARE(p.page.ListPathFileName, folder);

        p.page.MailRecipientListCGCheckBoxClick(0, true);
        p.page.SendMailGBClick();
        // The browsed file is only shown: a send with recipient 0 ticked and no file ticked
        // carries no attachment.
        QVERIFY(p.transport->sent.at(0).attachments.isEmpty());
    }

    void browseStartsInAFolderThatExists()
    {
        Page p; // neither documents nor working folder exist
        // With neither folder present, the dialog still starts in an existing folder; once
        // docs/KelvorFirmwareManager exists, it is used.
        p.page.BrowseAttachment();
        QVERIFY(QFileInfo(p.dialogs.fileDialogs.last().folder).isDir());
        QDir(p.dir.path()).mkpath("docs/KelvorFirmwareManager");
        p.page.BrowseAttachment();
        QCOMPARE(p.dialogs.fileDialogs.last().folder, p.dir.filePath("docs/KelvorFirmwareManager"));
    }

    // The folder last chosen on the page is where the next activation starts, while it exists; one
    // that went away gives way to the folder the main window names.
    void activationStartsInTheFolderLastChosen()
    {
        Page p;
        QVERIFY(QDir(p.dir.path()).mkpath("reports"));
        const QString reports = p.dir.filePath("reports");
        const QString named = p.dir.filePath("docs");
        QVERIFY(QDir(p.dir.path()).mkpath("docs"));
        p.page.activate(named);
        QCOMPARE(p.page.files.folder(), named);
        p.page.folderChosen(reports);
        QCOMPARE(p.page.files.folder(), reports);
        p.page.activate(named);
        QCOMPARE(p.page.files.folder(), reports);
        p.page.setFolder(named); // nothing holds the chosen folder while it goes
        QVERIFY(QDir(reports).removeRecursively());
        p.page.activate(named);
        QCOMPARE(p.page.files.folder(), named);
    }

    void sendShowsTheMemoWhileItRunsAndReportsSuccess()
    {
        Page p;
        p.page.files.setTicked(0, true);
        p.page.MailRecipientListCGCheckBoxClick(1, true);
        bool memoDuringSend = false;
        bool buttonDuringSend = true;
        // These are read mid-send: the status memo must be shown and Send disabled; afterwards the
        // memo is hidden and Send is enabled again.
        p.transport->whileSending = [&] {
            memoDuringSend = p.page.statusMemoShown();
            buttonDuringSend = p.page.sendEnabled();
        };
        QSignalSpy panel(&p.page, &MailPage::statusPanelText);
        p.page.SendMailGBClick();
        QVERIFY(memoDuringSend);
        QVERIFY(!buttonDuringSend);
        QVERIFY(!p.page.statusMemoShown());
        QVERIFY(p.page.sendEnabled());
        // Each transport status line is prefixed with "Status: ". The panel is signalled twice,
        // the second time naming the ticked recipient.
        QCOMPARE(p.page.statusLines(), (QStringList{"Status: 220 ready", "Status: 250 OK"}));
        QCOMPARE(panel.size(), 2);
        QCOMPARE(panel.at(1).at(0).toString(), QStringLiteral("Mail sent to Technical Desk"));
        QVERIFY(p.dialogs.shown.isEmpty());
        const MailMessage& m = p.transport->sent.at(0);
        // Tick 0 is a.TXT, first in the sorted list, and its full path is sent.
        QCOMPARE(m.attachments.at(0).path, p.dir.filePath("a.TXT"));
        QVERIFY(m.body.startsWith("Attachment List :-\r\na.TXT\r\n"));
    }

    void aFailureKeepsTheLinesAndSaysSo()
    {
        Page p;
        p.transport->error = QStringLiteral("the server refused the login");
        p.page.MailRecipientListCGCheckBoxClick(0, true);
        QSignalSpy panel(&p.page, &MailPage::statusPanelText);
        p.page.SendMailGBClick();
        QCOMPARE(p.page.statusLines().last(), QStringLiteral("ERROR: the server refused the login"));
        // Three lines: the two scripted replies, then the returned error prefixed with ERROR:.
        QCOMPARE(p.page.statusLines().size(), 3);
        QCOMPARE(panel.size(), 1);
        // On failure, the panel is signalled once with empty text, and one error dialog carries
        // the reason.
        QVERIFY(panel.at(0).at(0).toString().isEmpty());
        QCOMPARE(p.dialogs.shown.size(), 1);
        QCOMPARE(p.dialogs.shown[0].kind, MsgKind::Error);
        QVERIFY(p.dialogs.shown[0].text.startsWith("Mail not sent"));
        QVERIFY(p.dialogs.shown[0].text.contains("refused the login"));
    }

    void aMissingSettingStopsBeforeTheServer()
    {
        tMailProfile profile = DeskProfile();
        profile.server.host.clear();
        Page p(profile);
        p.page.MailRecipientListCGCheckBoxClick(0, true);
        // QFAIL inside whileSending fails the test if the transport is reached; the missing host
        // must stop the send before that.
        p.transport->whileSending = [] { QFAIL("no server may be reached without a host"); };
        p.page.SendMailGBClick();
        QVERIFY(p.page.statusLines().last().startsWith("ERROR: "));
        // The dialog names the setting by its INI section in brackets followed by the key, as in
        // [Mail] Host.
        QVERIFY(p.dialogs.texts().last().contains("[Mail] Host"));
    }
};

QTEST_GUILESS_MAIN(TestMailPage)
#include "TestMailPage.moc"
