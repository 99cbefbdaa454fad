#include "fakes/TestComposition.h"
#include "gui/mail/TMailPage.h"
#include "gui/shell/MainFrmWiring.h"
#include "gui/shell/TMainFrm.h"
#include "mail/MailTransport.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QSemaphore>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

// A mail server that holds every message until the test lets it answer.
class HeldMailTransport final : public MailTransport
{
public:
    explicit HeldMailTransport(QString answer) : m_answer(std::move(answer)) {}
    QString send(const MailServer&, const MailMessage&, const Events&) override
    {
        m_gate.acquire();
        return m_answer;
    }
    void release() { m_gate.release(); }

private:
    const QString m_answer;
    QSemaphore m_gate;
};

DeploymentConfig MailConfig()
{
    DeploymentConfig config;
    config.mail.server.host = "127.0.0.1";
    config.mail.SenderAddress = "fieldpc@kelvor.example";
    config.mail.MailRecipients[0] = {"Software Desk", "sw@kelvor.example"};
    return config;
}

// The window as the program builds it, on the mail page with one report file ticked.
struct Program : TestComposition
{
    std::unique_ptr<TMainFrm> frm;
    MainFrmWiring* wiring = nullptr;

    Program() : TestComposition(MailConfig())
    {
        frm = std::make_unique<TMainFrm>(*logic);
        wiring = new MainFrmWiring(*frm, *commands, dialogs, false);
        logic->FormCreate();
        frm->show();
        frm->activatePage(pgEMail);
        const QString report = dir.filePath("docs/KelvorFirmwareManager/REPORT01.TXT");
        QDir().mkpath(QFileInfo(report).path());
        QFile f(report);
        f.open(QIODevice::WriteOnly);
        f.write("report\r\n");
        f.close();
        commands->mail.activate(QFileInfo(report).path());
        commands->mail.files.setTicked(0, true);
        wiring->mailPage()->MailRecipientItems[0]->click();
    }
    QString panel3() const { return frm->findChild<QLabel*>("StatusPanel3")->text(); }
};

} // namespace

class TestCloseWhileBusy : public QObject
{
    Q_OBJECT

private slots:
    void closeWaitsForTheMail_data()
    {
        QTest::addColumn<QString>("serverAnswer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("panel");
        QTest::newRow("sent") << QString() << true << QString("Mail sent to Software Desk");
        QTest::newRow("refused") << QString("The server refused the sender.") << false
                                 << QString("Not closed: the mail was not sent");
    }
    void closeWaitsForTheMail()
    {
        QFETCH(QString, serverAnswer);
        QFETCH(bool, closes);
        QFETCH(QString, panel);
        Program p;
        auto server = std::make_shared<HeldMailTransport>(serverAnswer);
        p.commands->mail.setTransport(server);
        QTest::mouseClick(p.frm->SendMailGB, Qt::LeftButton);
        QVERIFY(p.commands->mail.sending());

        QVERIFY(!p.frm->close());
        QVERIFY(p.frm->isVisible());
        QCOMPARE(p.panel3(), QString("Closing when the mail is sent..."));
        QVERIFY(p.dialogs.shown.isEmpty()); // nothing modal in the way of the running work

        if (closes)
            p.dialogs.setNextAnswer(No); // "Save File before Exit?": no
        server->release();
        QTRY_VERIFY(!p.commands->mail.sending());
        if (closes) {
            QTRY_VERIFY(!p.frm->isVisible());
            QCOMPARE(p.dialogs.texts(), QStringList{"Save File before Exit?\nCancel to Prevent Program Close"});
        } else {
            QTRY_COMPARE(p.panel3(), panel);
            QVERIFY(p.frm->isVisible());
            QCOMPARE(p.dialogs.shown.size(), 1);
            QVERIFY(p.dialogs.shown[0].text.contains("The server refused the sender."));
            // The refused close was given up: the next close is the ordinary one, asked anew.
            p.dialogs.setNextAnswer(No);
            QVERIFY(p.frm->close());
            QCOMPARE(p.dialogs.shown.size(), 2);
        }
        if (closes)
            QCOMPARE(p.panel3(), panel);
    }
};

QTEST_MAIN(TestCloseWhileBusy)
#include "TestCloseWhileBusy.moc"
