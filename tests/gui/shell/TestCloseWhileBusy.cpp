#include "cloud/CloudStore.h"
#include "fakes/TestComposition.h"
#include "gui/mail/TMailPage.h"
#include "gui/shell/MainFrmWiring.h"
#include "gui/shell/TMainFrm.h"
#include "mail/MailTransport.h"
#include "shell/FileWrite.h"
#include "update/UpdateTransport.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QSemaphore>
#include <QTest>

#include <atomic>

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

// Work that runs until it is asked to end (or, so that a fault fails the test instead of hanging it,
// for 20 s), and says so.
struct Endless
{
    std::atomic<bool> started{false};
    std::atomic<bool> askedToEnd{false};
    std::atomic<bool> returned{false};

    QString run(const std::function<bool()>& cancelled)
    {
        started = true;
        const QDeadlineTimer limit(20000);
        while (!limit.hasExpired() && !(cancelled && cancelled()))
            QThread::msleep(5);
        askedToEnd = cancelled && cancelled();
        returned = true;
        return QStringLiteral("Cancelled.");
    }
};

class EndlessMail final : public MailTransport
{
public:
    Endless work;
    QString send(const MailServer&, const MailMessage&, const Events& events) override
    {
        return work.run(events.cancelled);
    }
};

class EndlessUpdate final : public UpdateTransport
{
public:
    Endless work;
    Expected<> reachable(const UpdateServer&) override { return {}; }
    Expected<> fetch(const UpdateServer&, const QString&, const Sink&, const Events& events) override
    {
        return Unexpected(work.run(events.cancelled));
    }
};

class EndlessStore final : public CloudStore
{
public:
    Endless work;
    Expected<> connect(const Progress& progress) override { return Unexpected(work.run(progress.cancelled)); }
    Expected<QList<CloudItem>> list(const Progress&) override { return Unexpected(QStringLiteral("not listed")); }
    Expected<std::unique_ptr<StagedFile>> fetch(const CloudItem&, const QString&, const Progress&) override
    {
        return Unexpected(QStringLiteral("not fetched"));
    }
    void disconnect() override {}
    QString serviceName() const override { return QStringLiteral("Endless"); }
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
        wiring = &MainFrmWiring::Attach(*frm, *commands, dialogs, false);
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
    // An unsaved change, so that a close asks whether to save it.
    void editSetup()
    {
        commands->parms.ParmsSGEditCellDone(ParmGridModel::ValueColumn, commands->parms.rowOf(tmdSystemName),
                                            "Crane 7");
    }
};

const QString SaveQuestion = QStringLiteral("Save File before Exit?\nCancel to Prevent Program Close");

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
        p.editSetup();
        auto server = std::make_shared<HeldMailTransport>(serverAnswer);
        p.commands->mail.setTransport(server);
        QTest::mouseClick(p.frm->SendMailGB, Qt::LeftButton);
        QVERIFY(p.commands->mail.sending());

        // The question comes at the click, not when the work has ended: who clicks and walks away
        // comes back to a program that ended.
        p.dialogs.setNextAnswer(No); // "Save File before Exit?": no
        QVERIFY(!p.frm->close());
        QVERIFY(p.frm->isVisible());
        QCOMPARE(p.dialogs.texts(), QStringList{SaveQuestion});
        QCOMPARE(p.panel3(), QString("Closing when the mail is sent..."));

        server->release();
        QTRY_VERIFY(!p.commands->mail.sending());
        if (closes) {
            QTRY_VERIFY(!p.frm->isVisible());
            QCOMPARE(p.dialogs.texts(), QStringList{SaveQuestion}); // not asked twice
            QCOMPARE(p.panel3(), panel);
        } else {
            QTRY_COMPARE(p.panel3(), panel);
            QVERIFY(p.frm->isVisible());
            QCOMPARE(p.dialogs.shown.size(), 2);
            QVERIFY(p.dialogs.shown[1].text.contains("The server refused the sender."));
            // The refused close was given up: the next close is the ordinary one, asked anew.
            p.dialogs.setNextAnswer(No);
            QVERIFY(p.frm->close());
            QCOMPARE(p.dialogs.shown.size(), 3);
        }
    }

    // Cancel on the question keeps the program, and the status bar promises no close.
    void cancelledCloseDuringWorkPromisesNothing()
    {
        Program p;
        p.editSetup();
        auto server = std::make_shared<HeldMailTransport>(QString());
        p.commands->mail.setTransport(server);
        QTest::mouseClick(p.frm->SendMailGB, Qt::LeftButton);
        QVERIFY(p.commands->mail.sending());
        p.logic->setStatusPanel3("No New Version Found");
        QVERIFY(!p.frm->close()); // Cancel is the default
        QCOMPARE(p.dialogs.texts(), QStringList{SaveQuestion});
        QCOMPARE(p.panel3(), QString("No New Version Found"));
        server->release();
        QTRY_VERIFY(!p.commands->mail.sending());
        QTRY_COMPARE(p.panel3(), QString("Mail sent to Software Desk"));
        QTest::qWait(50); // a close queued by mistake would have run by now
        QVERIFY(p.frm->isVisible());
        QCOMPARE(p.dialogs.shown.size(), 1);
    }

    // Nothing unsaved: the close waits for the work without asking anything.
    void closeWithoutChangesWaitsSilently()
    {
        Program p;
        auto server = std::make_shared<HeldMailTransport>(QString());
        p.commands->mail.setTransport(server);
        QTest::mouseClick(p.frm->SendMailGB, Qt::LeftButton);
        QVERIFY(!p.frm->close());
        QCOMPARE(p.panel3(), QString("Closing when the mail is sent..."));
        server->release();
        QTRY_VERIFY(!p.frm->isVisible());
        QVERIFY(p.dialogs.shown.isEmpty());
    }

    // When the window goes, no worker lives on: running work is asked to end and joined, so the
    // program's process ends with its window.
    void theWindowsEndEndsItsWorkers()
    {
        Program p;
        auto mail = std::make_shared<EndlessMail>();
        auto update = std::make_shared<EndlessUpdate>();
        auto store = std::make_shared<EndlessStore>();
        p.commands->mail.setTransport(mail);
        p.commands->webUpdate.setTransport(update);
        UpdateRunSettings settings = p.commands->webUpdate.settings();
        settings.server.host = QStringLiteral("127.0.0.1");
        p.commands->webUpdate.setSettings(settings);
        p.commands->cloud.setStore(store);
        QTest::mouseClick(p.frm->SendMailGB, Qt::LeftButton);
        QVERIFY(p.commands->webUpdate.DoThreadUpdate());
        p.commands->cloud.DropBoxConnectGBClick();
        for (Endless* work : {&mail->work, &update->work, &store->work})
            QTRY_VERIFY(work->started);

        p.frm.reset(); // the window takes its wiring with it
        for (Endless* work : {&mail->work, &update->work, &store->work}) {
            QVERIFY(work->returned);
            QVERIFY(work->askedToEnd);
        }
        QVERIFY(p.dialogs.shown.isEmpty()); // the ends of work asked to end show nothing
    }
};

QTEST_MAIN(TestCloseWhileBusy)
#include "TestCloseWhileBusy.moc"
