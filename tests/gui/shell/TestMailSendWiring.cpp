/*
 * Checks the main window's mail sending against a local SMTP peer. Program points the mail profile
 * at the peer and builds the window on the mail page. It ticks one report file and chooses the
 * first recipient. One test stalls the server and counts timer ticks while the send runs, to show
 * the window's event loop keeps running; it then checks that one message arrived and the status
 * text. The other removes the ticked file before sending and checks the not-sent dialog, the
 * memo's error line and that the peer got nothing.
 */
#include "fakes/TestComposition.h"
#include "gui/mail/TMailPage.h"
#include "gui/shell/MainFrmWiring.h"
#include "gui/shell/TMainFrm.h"
#include "net/SmtpTransport.h"
#include "peers/SmtpPeer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kfm;
using namespace kfm::test;

namespace {

const QString Account = QStringLiteral("desk+kelvor.example");
const QString Password = QStringLiteral("pw-4711x");

DeploymentConfig PointingAt(const SmtpPeer& peer)
{
    DeploymentConfig config;
    tMailProfile& mail = config.mail;
    // The server entry uses the loopback host, the peer's port and credentials, required
    // encryption and the peer's CA file.
    mail.server = {"127.0.0.1", peer.port(), Account, Password, MailEncryption::Required, peer.caFile(), 10, 10};
    mail.SenderAddress = "fieldpc@kelvor.example";
    mail.MailRecipients[0] = {"Software Desk", "sw@kelvor.example"};
    mail.MailRecipients[1] = {"Technical Desk", "tech@kelvor.example"};
    return config;
}

// The window as the program builds it, on the mail page with one report file ticked.
struct Program : TestComposition
{
    std::unique_ptr<TMainFrm> frm;
    MainFrmWiring* wiring = nullptr;
    QString report;

    // The order matters. The transport is set before any send, and FormCreate runs after Attach.
    // The report file exists before the mail page is activated on its folder, so index 0 can be
    // ticked.
    explicit Program(const SmtpPeer& peer) : TestComposition(PointingAt(peer))
    {
        commands->mail.setTransport(std::make_shared<CurlSmtpTransport>());
        frm = std::make_unique<TMainFrm>(*logic);
        wiring = &MainFrmWiring::Attach(*frm, *commands, dialogs, false);
        logic->FormCreate();
        frm->show();
        frm->activatePage(pgEMail);
        report = dir.filePath("docs/KelvorFirmwareManager/REPORT01.TXT");
        QDir().mkpath(QFileInfo(report).path());
        QFile f(report);
        f.open(QIODevice::WriteOnly);
        f.write("report\r\n");
        f.close();
        commands->mail.activate(QFileInfo(report).path());
        commands->mail.files.setTicked(0, true);
        wiring->mailPage()->MailRecipientItems[0]->click();
    }
};

} // namespace

class TestMailSendWiring : public QObject
{
    Q_OBJECT

private slots:
    // The whole run fails with the reason when the peer cannot be run.
    void initTestCase() { QVERIFY2(SmtpPeer::unavailable().isEmpty(), qPrintable(SmtpPeer::unavailable())); }

    void theWindowStaysLiveWhileTheServerStalls()
    {
        // The server stalls for two seconds, so a send that ran on the window's thread would block
        // every tick for that long.
        SmtpPeer peer({.user = Account, .password = Password, .stallSeconds = 2});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        Program p(peer);
        QVERIFY(p.frm->SendMailGB->isVisible() && p.frm->SendMailGB->isEnabled());

        // The ticker fires every 20 ms, so the two-second stall leaves room for about 100 counted
        // ticks; the check asks for only 5.
        int eventsWhileSending = 0;
        QTimer ticker;
        ticker.setInterval(20);
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (p.commands->mail.sending())
                ++eventsWhileSending;
        });
        ticker.start();
        QTest::mouseClick(p.frm->SendMailGB, Qt::LeftButton);
        // Right after the click the send is under way and the send button is disabled.
        QVERIFY(p.commands->mail.sending());
        QVERIFY(!p.frm->SendMailGB->isEnabled());
        QVERIFY(p.wiring->mailPage()->StatusMemo->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->mail.sending(), 30000);
        // A send on the window's thread would have let no timer event through until it ended.
        QVERIFY2(eventsWhileSending >= 5, qPrintable(QString::number(eventsWhileSending)));

        // On success no dialog is shown.
        QVERIFY2(p.dialogs.shown.isEmpty(), qPrintable(p.dialogs.texts().join('|')));
        QCOMPARE(peer.waitForMessages(1).size(), 1);
        QCOMPARE(p.frm->findChild<QLabel*>("StatusPanel3")->text(), QStringLiteral("Mail sent to Software Desk"));
        QVERIFY(p.frm->SendMailGB->isEnabled());
        QVERIFY(p.wiring->mailPage()->eMailNoteMemo->isVisible());
    }

    void aTickedFileGoneBeforeTheSendSaysMailNotSent()
    {
        SmtpPeer peer({.user = Account, .password = Password});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        Program p(peer);
        // The file is removed after it was ticked, so the send itself must find it gone.
        QFile::remove(p.report);
        QTest::mouseClick(p.frm->SendMailGB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->mail.sending(), 30000);
        QCOMPARE(p.dialogs.shown.size(), 1);
        QVERIFY(p.dialogs.shown[0].text.startsWith("Mail not sent"));
        QVERIFY(p.dialogs.shown[0].text.contains("REPORT01.TXT"));
        // The memo's lines stay for the next look, the error last.
        QVERIFY(p.wiring->mailPage()->StatusMemo->toPlainText().split('\n').last().startsWith("ERROR: "));
        QVERIFY(peer.messages().isEmpty());
        // The status panel stays empty, unlike the "Mail sent" text after a success.
        QVERIFY(p.frm->findChild<QLabel*>("StatusPanel3")->text().isEmpty());
    }
};

QTEST_MAIN(TestMailSendWiring)
#include "TestMailSendWiring.moc"
