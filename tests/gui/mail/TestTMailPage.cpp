/*
 * Tests the mail page widget against a real MailPage. Each test builds a Shown fixture: a
 * temporary folder with three empty files, fake dialogs, and a transport that runs test code in
 * the middle of a send. The fixture builds the page and its widget, shows the widget and then
 * activates the page on the folder. The tests then click, tick or type in the widget and check its
 * labels, lists, folder tree and status box. Checks on the folder tree wait up to ten seconds with
 * QTRY, because the file system model fills in its rows later than the call that asks for them.
 */
#include "fakes/FakeDialogs.h"
#include "gui/mail/TMailPage.h"
#include "mail/MailPage.h"
#include "mail/MailTestProfile.h"
#include "mail/MailTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace kfm;
using namespace kfm::test;

namespace {

// Nothing leaves the machine: send reports one server reply, then calls whileSending if a test set
// it, and returns an empty string.
class CallbackTransport final : public MailTransport
{
public:
    std::function<void()> whileSending;
    QString send(const MailServer&, const MailMessage&, const Events& events) override
    {
        // The reply goes out before the callback, so the status box already reads "Status: 220
        // ready" when the callback checks it.
        events.status(QStringLiteral("220 ready"));
        if (whileSending)
            whileSending();
        return {};
    }
};

// Members are destroyed in reverse order, so the widget goes before the page it holds by
// reference, and the temporary folder goes last.
struct Shown
{
    QTemporaryDir dir;
    FakeDialogs dialogs;
    std::shared_ptr<CallbackTransport> transport = std::make_shared<CallbackTransport>();
    std::unique_ptr<MailPage> page;
    std::unique_ptr<TMailPage> widget;

    Shown()
    {
        // Two logs and one .kvpf file. The default filter lists two of them, the first type box
        // lists only crane.kvpf, and "All Files" lists all three.
        for (const char* name : {"log1.txt", "log2.txt", "crane.kvpf"}) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
        }
        // DeskProfile supplies the two recipients the first test expects, Software Desk and
        // Technical Desk.
        page = std::make_unique<MailPage>(dialogs, DeskProfile(), MailPage::Environment{"PC", "1.0.0.0", {}, {}});
        page->setTransport(transport);
        widget = std::make_unique<TMailPage>(*page);
        widget->resize(800, 400);
        widget->show();
        // Activation comes after show(). showsTheListedFolder and
        // aPageBuiltLateShowsTheFolderAlreadyListed cover activation while the widget is hidden or
        // not yet built.
        page->activate(dir.path());
    }
};

} // namespace

class TestTMailPage : public QObject
{
    Q_OBJECT

private slots:
    void showsThePageAsTheUserMeetsIt()
    {
        Shown s;
        QCOMPARE(s.widget->AttachedFileLBL->text(), QStringLiteral("Attached File: No File Selected"));
        QCOMPARE(s.widget->MailRecipientItems[0]->text(), QStringLiteral("Software Desk (Software)"));
        QCOMPARE(s.widget->MailRecipientItems[1]->text(), QStringLiteral("Technical Desk (Technical)"));
        QCOMPARE(s.widget->FileTypeItems[2]->text(), QStringLiteral("All Files"));
        // Two rows from three files: the default filter leaves one file out.
        QCOMPARE(s.widget->CheckFileListBox->model()->rowCount(), 2);
        QVERIFY(s.widget->eMailNoteMemo->isVisible());
        QVERIFY(!s.widget->StatusMemo->isVisible());
        QVERIFY(s.widget->DriveComboBox->count() > 0);
    }

    // The folder whose files are listed is the tree's current row, scrolled to, and its path is
    // shown: at the first showing too, while the tree still reads the folders above it.
    void showsTheListedFolder()
    {
        Shown s;
        // Listed while the page is hidden, as the main window activates it before showing it.
        s.widget->hide();
        // This height leaves room for only a few tree rows, so the deep folder may start out of
        // view, and the check at 630 proves the tree scrolled to it.
        s.widget->resize(600, 220); // room for a few rows of the tree only
        QTemporaryDir other;
        QVERIFY(QDir(other.path()).mkpath("a/b/c/d"));
        s.page->activate(other.filePath("a/b/c/d"));
        s.widget->show();
        const QString folder = QFileInfo(other.filePath("a/b/c/d")).canonicalFilePath();
        QTreeView* tree = s.widget->DirectoryListBox;
        const auto* model = static_cast<const QFileSystemModel*>(tree->model());
        // Paths are compared in canonical form, so a temporary folder reached through a symbolic
        // link still compares equal.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(model->filePath(tree->currentIndex())).canonicalFilePath(), folder, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(tree->viewport()->rect().intersects(tree->visualRect(tree->currentIndex())), 10000);
        QCOMPARE(QFileInfo(s.widget->FolderLBL->text()).canonicalFilePath(), folder);
        QVERIFY(s.widget->FolderLBL->isVisible());
    }

    // The main window builds the page when it is first shown, after the page listed a folder (a stick
    // was chosen): the page shows that folder and follows its files from the start.
    void aPageBuiltLateShowsTheFolderAlreadyListed()
    {
        Shown s;
        QTemporaryDir other;
        QVERIFY(QDir(other.path()).mkpath("sub"));
        // Destroying the widget first means the page lists the folder while no widget exists.
        s.widget.reset();
        s.page->activate(other.filePath("sub"));
        s.widget = std::make_unique<TMailPage>(*s.page);
        s.widget->show();
        const QString folder = QFileInfo(other.filePath("sub")).canonicalFilePath();
        QCOMPARE(QFileInfo(s.widget->FolderLBL->text()).canonicalFilePath(), folder);
        QTreeView* tree = s.widget->DirectoryListBox;
        const auto* model = static_cast<const QFileSystemModel*>(tree->model());
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(model->filePath(tree->currentIndex())).canonicalFilePath(), folder, 10000);
        // The empty folder lists nothing. The file created below must then appear without any new
        // activation, which shows that the widget follows changes on disk.
        QCOMPARE(s.widget->CheckFileListBox->model()->rowCount(), 0);
        QFile log(other.filePath("sub/report.txt"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();
        QTRY_COMPARE_WITH_TIMEOUT(s.widget->CheckFileListBox->model()->rowCount(), 1, 10000);
    }

    void tickingAFileInTheListUpdatesTheLabel()
    {
        Shown s;
        QListView* list = s.widget->CheckFileListBox;
        const QModelIndex first = list->model()->index(0, 0);
        QVERIFY(list->model()->setData(first, Qt::Checked, Qt::CheckStateRole));
        // The label counts ticked files, so ticking one more through the keyboard at 668 must make
        // it read 2.
        QCOMPARE(s.widget->AttachedFileLBL->text(), QStringLiteral("Attached File: 1 Files Selected"));
        // The keyboard ticks too: space on the current file.
        list->setFocus();
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(s.widget->AttachedFileLBL->text(), QStringLiteral("Attached File: 2 Files Selected"));
    }

    void fileTypeBoxesChangeTheList()
    {
        Shown s;
        s.widget->FileTypeItems[0]->click();
        QCOMPARE(s.widget->CheckFileListBox->model()->rowCount(), 1);
        QCOMPARE(s.widget->CheckFileListBox->model()->index(0, 0).data().toString(), QStringLiteral("crane.kvpf"));
        s.widget->FileTypeItems[2]->click();
        QCOMPARE(s.widget->CheckFileListBox->model()->rowCount(), 3);
    }

    void recipientsAreClearedOnActivation()
    {
        Shown s;
        // Ticking a recipient is enough to enable sending here. The next activation must clear
        // both the tick and the enabled state.
        s.widget->MailRecipientItems[1]->click();
        QVERIFY(s.page->sendEnabled());
        s.page->activate(s.dir.path());
        QVERIFY(!s.widget->MailRecipientItems[1]->isChecked());
        QVERIFY(!s.page->sendEnabled());
    }

    // During a send the note stays where it is, readable, with the server's replies in a box below it,
    // where they stay until the next send.
    void theNoteStaysWhileTheServerRepliesShowBelowIt()
    {
        Shown s;
        s.widget->eMailNoteMemo->setPlainText(QStringLiteral("pump 2 trips"));
        s.widget->MailRecipientItems[0]->click();
        bool noteKept = false;
        QString seen;
        // The callback runs inside the send. It records whether both boxes are visible, the status
        // box lies wholly below the note, and both hold the expected text. seen gives a readable
        // failure message.
        s.transport->whileSending = [&] {
            const QRect note = s.widget->eMailNoteMemo->geometry();
            const QRect memo = s.widget->StatusMemo->geometry();
            noteKept = s.widget->eMailNoteMemo->isVisible() && s.widget->StatusMemo->isVisible() &&
                       !note.intersects(memo) && memo.top() >= note.bottom() &&
                       s.widget->eMailNoteMemo->toPlainText() == QStringLiteral("pump 2 trips") &&
                       s.widget->StatusMemo->toPlainText() == QStringLiteral("Status: 220 ready");
            seen.clear();
            QDebug(&seen) << "note" << s.widget->eMailNoteMemo->isVisible() << note << "memo"
                          << s.widget->StatusMemo->isVisible() << memo << s.widget->StatusMemo->toPlainText();
        };
        // The send runs to completion inside this call, so noteKept is final once it returns.
        s.page->SendMailGBClick();
        QVERIFY2(noteKept, qPrintable(seen));
        QVERIFY(s.widget->eMailNoteMemo->isVisible());
        QVERIFY(s.widget->StatusMemo->isVisible());
        QCOMPARE(s.widget->StatusMemo->accessibleName(), texts::SendStatus);
        QCOMPARE(s.page->note(), QStringLiteral("pump 2 trips"));
    }

    // The folder chosen in the tree is where the page starts the next time.
    void theNextActivationStartsInTheFolderLastChosen()
    {
        Shown s;
        QVERIFY(QDir(s.dir.path()).mkpath("reports"));
        QTreeView* tree = s.widget->DirectoryListBox;
        const auto* model = static_cast<const QFileSystemModel*>(tree->model());
        const QString reports = QDir::cleanPath(s.dir.filePath("reports"));
        // The tree must first settle on the activated folder before the keys below can move from
        // it.
        QTRY_COMPARE_WITH_TIMEOUT(QDir::cleanPath(model->filePath(tree->currentIndex())), QDir::cleanPath(s.dir.path()),
                                  10000);
        tree->setFocus();
        // The listed folder holds only the new "reports" folder, so the expanded row has one
        // child, and Down moves onto it.
        QTest::keyClick(tree, Qt::Key_Right); // opens the listed folder
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(tree->currentIndex()), 1, 10000);
        QTest::keyClick(tree, Qt::Key_Down);
        QTRY_COMPARE(s.page->files.folder(), reports);
        QTemporaryDir other;
        // Activating some other folder must leave files.folder on the one last chosen in the tree.
        s.page->activate(other.path());
        QCOMPARE(s.page->files.folder(), reports);
    }
};

QTEST_MAIN(TestTMailPage)
#include "TestTMailPage.moc"
