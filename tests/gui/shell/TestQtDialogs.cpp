#include "gui/links/TIOLinkFrm.h"
#include "gui/shell/QtDialogs.h"
#include "gui/widgets/WindowPlacement.h"
#include "links/LinkTexts.h"
#include "setup/IONameMime.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kfm;

namespace {

// Watches every message box and file dialog the program shows: once it runs, records where it
// is and answers it, so no test ever blocks on a modal window.
class DialogWatcher final : public QObject
{
public:
    struct Seen
    {
        QString text;
        QWidget* parent = nullptr;
        QRect frame;
        bool onTop = false;
        bool modal = false;
        QString folder;
        QString fileName;
    };

    DialogWatcher() { qApp->installEventFilter(this); }
    ~DialogWatcher() override { qApp->removeEventFilter(this); }

    QList<Seen> seen;
    QMessageBox::StandardButton answer = QMessageBox::Yes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            // Looked at once its own event loop runs, when it is in place.
            QMetaObject::invokeMethod(
                box,
                [this, box] {
                    seen.append({box->text(),
                                 box->parentWidget(),
                                 box->frameGeometry(),
                                 bool(box->windowFlags() & Qt::WindowStaysOnTopHint),
                                 box->isModal(),
                                 {},
                                 {}});
                    QAbstractButton* button = box->button(answer);
                    (button ? button : box->defaultButton())->click();
                },
                Qt::QueuedConnection);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
            QMetaObject::invokeMethod(
                dialog,
                [this, dialog] {
                    const auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    seen.append({dialog->windowTitle(), dialog->parentWidget(), dialog->frameGeometry(),
                                 bool(dialog->windowFlags() & Qt::WindowStaysOnTopHint), dialog->isModal(),
                                 dialog->directory().absolutePath(), name ? name->text() : QStringLiteral("?")});
                    dialog->reject();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

// The main window's stand-in with a command that asks a question, and the link window over it.
struct Windows
{
    QtDialogs dialogs;
    SetupData data;
    QWidget main;
    QPushButton* ask = nullptr;
    std::unique_ptr<TIOLinkFrm> link;
    QTableView* grid = nullptr;

    Windows()
    {
        ClearData(data);
        main.setWindowTitle("KelvorFirmwareManager");
        main.setGeometry(300, 200, 420, 300);
        ask = new QPushButton("Ask", &main);
        ask->setGeometry(10, 10, 100, 30);
        QObject::connect(ask, &QPushButton::clicked, &main,
                         [this] { dialogs.message(MsgKind::Warning, "Asked from the main window", Ok | No, No, {}); });
        dialogs.setParent(&main);
        link = std::make_unique<TIOLinkFrm>(data, dialogs, false, &main);
        grid = link->findChild<QTableView*>("IOLinkSG");
    }
    bool show()
    {
        main.show();
        link->show();
        return QTest::qWaitForWindowExposed(&main) && QTest::qWaitForWindowExposed(link.get());
    }
    void drop(int row, IONameDrag name)
    {
        QMimeData mime;
        mime.setData(IONameMimeType, EncodeIONameDrag(name));
        const QPoint at = grid->visualRect(grid->model()->index(row, IOLinkGridModel::ColInput)).center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &drop);
    }
    // The grid's pop-up menu, opened on `row` and clicked on the entry `name`.
    void menuEntry(int row, const char* name)
    {
        grid->setCurrentIndex(grid->model()->index(row, IOLinkGridModel::ColInput));
        auto* menu = link->findChild<QMenu*>("IOLinkPUM");
        menu->popup(grid->viewport()->mapToGlobal(QPoint(20, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        auto* entry = link->findChild<QAction*>(name);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }
};

} // namespace

class TestQtDialogs : public QObject
{
    Q_OBJECT

private slots:
    // A box raised in the link window, by a drop or by its menu, belongs to it: parented to it and
    // modal in front of it, inside its frame, also the second question of a command. The link window
    // is kept on top no more, so neither is its box.
    void boxesFromTheLinkWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("input dropped without output") << "drop" << QStringList{"Set an Output first"};
        QTest::newRow("delete output") << "output" << QStringList{"Do you want to delete Output #6 ?"};
        QTest::newRow("delete the only input")
            << "input"
            << QStringList{QString::fromLatin1(LinkTexts::DeleteInputQuestion).arg("Input #1.2"),
                           "Only 1 input defined for this output - delete Input and Output?"};
    }
    void boxesFromTheLinkWindow()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, texts);
        Windows w;
        w.data.LinkData[5] = {{1}, 5, 0, 0, 0};
        QVERIFY(w.show());
        DialogWatcher watcher;
        if (command == "drop")
            w.drop(w.grid->model()->rowCount() - 1, {ioKvIn1, 2});
        else
            w.menuEntry(0, command == "output" ? "DeleteCurrentOutput1" : "DeleteCurrentInput1");
        QStringList shown;
        for (const DialogWatcher::Seen& box : watcher.seen) {
            shown << box.text;
            QCOMPARE(box.parent, w.link.get());
            QVERIFY(!box.onTop);
            QVERIFY(box.modal);
            QVERIFY2(w.link->frameGeometry().contains(box.frame), qPrintable(box.text));
        }
        QCOMPARE(shown, texts);
        if (command != "drop")
            QVERIFY(!w.data.LinkData[5].isLink()); // answered Yes: the command went through
    }

    // A box the main window raises belongs to the main window, the link window open or closed; with
    // no window kept on top, it need not stay on top either.
    void boxFromTheMainWindowInFrontOfTheLinkWindow()
    {
        Windows w;
        QVERIFY(w.show());
        DialogWatcher watcher;
        QTest::mouseClick(w.ask, Qt::LeftButton);
        w.link->close();
        QTest::mouseClick(w.ask, Qt::LeftButton);
        QCOMPARE(watcher.seen.size(), 2);
        for (const DialogWatcher::Seen& box : watcher.seen) {
            QCOMPARE(box.parent, &w.main);
            QVERIFY(w.main.frameGeometry().contains(box.frame.center()));
        }
        QVERIFY(!watcher.seen.at(0).onTop);
        QVERIFY(!watcher.seen.at(1).onTop);
    }

    // Work that no input started (a timer, a finished job) raises its box over the main window,
    // also right after the user acted in the link window and closed it.
    void boxWithoutInputGoesToTheMainWindow()
    {
        Windows w;
        QVERIFY(w.show());
        DialogWatcher watcher;
        w.drop(0, {ioKvIn1, 2}); // a box in the link window first
        w.link->close();
        bool raised = false;
        QTimer::singleShot(0, &w.main, [&] {
            w.dialogs.message(MsgKind::Information, "File Copied to USB Stick", Ok, Ok, {});
            raised = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return raised; }));
        QCOMPARE(watcher.seen.size(), 2);
        QCOMPARE(watcher.seen.at(1).parent, &w.main);
    }

    // A box no input raised (a connection that failed on its worker) while a window kept on top is
    // shown belongs to that window, so that it can never open behind it; and it comes to the front
    // again after it is shown, should that window be activated after it.
    void boxWithoutInputWhileATopWindowIsShownGoesToIt()
    {
        Windows w;
        w.link->setWindowFlag(Qt::WindowStaysOnTopHint); // as the Web File List is kept
        QVERIFY(w.show());
        DialogWatcher watcher;
        QTest::mouseClick(w.ask, Qt::LeftButton); // input in the main window first
        bool raised = false;
        QTimer::singleShot(0, &w.main, [&] {
            w.dialogs.message(MsgKind::Error, "The firmware store could not be reached", Ok, Ok, {});
            raised = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return raised; }));
        QCOMPARE(watcher.seen.size(), 2);
        const DialogWatcher::Seen& box = watcher.seen.at(1);
        QCOMPARE(box.parent, w.link.get());
        QVERIFY(box.onTop);
        QVERIFY(box.modal);
        QVERIFY(w.link->frameGeometry().contains(box.frame.center()));
    }

    // The open and save dialogs start in the folder asked for when it exists, else at home, and
    // never with a folder's name typed in as the file name.
    void fileDialogsStartInAFolderThatExists_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("save");
        QTest::newRow("open, folder exists") << true << false;
        QTest::newRow("open, folder missing") << false << false;
        QTest::newRow("save, folder missing") << false << true;
    }
    void fileDialogsStartInAFolderThatExists()
    {
        QFETCH(bool, exists);
        QFETCH(bool, save);
        Windows w;
        w.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.main));
        QTemporaryDir dir;
        const QString folder = dir.filePath("Documents");
        if (exists)
            QVERIFY(QDir().mkpath(folder));
        DialogWatcher watcher;
        const FileDialogSetup setup{"Browse Kelvor Setup File", "Kelvor Setup File (*.kvpf)", "kvpf", folder, {}};
        QCOMPARE(save ? w.dialogs.saveFileName(setup) : w.dialogs.openFileName(setup), QString());
        QCOMPARE(watcher.seen.size(), 1);
        QCOMPARE(watcher.seen.at(0).folder, exists ? folder : QDir::homePath());
        QCOMPARE(watcher.seen.at(0).fileName, QString());
        QCOMPARE(watcher.seen.at(0).parent, &w.main);
    }

    // A window is placed whole on its owner's screen, also when the owner lies at the screen's edge
    // or the window is larger than the screen.
    void placementKeepsWindowsOnTheScreen_data()
    {
        QTest::addColumn<QPoint>("ownerAt");
        QTest::addColumn<QSize>("size");
        QTest::newRow("centred") << QPoint(100, 100) << QSize(200, 100);
        QTest::newRow("owner at the right edge") << QPoint(700, 500) << QSize(300, 200);
        QTest::newRow("larger than the screen") << QPoint(0, 0) << QSize(5000, 4000);
    }
    void placementKeepsWindowsOnTheScreen()
    {
        QFETCH(QPoint, ownerAt);
        QFETCH(QSize, size);
        QWidget owner;
        owner.setGeometry(QRect(ownerAt, QSize(300, 200)));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        const QRect area = owner.screen()->availableGeometry();
        for (const bool beside : {false, true}) {
            QWidget window(&owner, Qt::Window);
            window.resize(size);
            beside ? PlaceBeside(&window, &owner) : PlaceOnOwner(&window, &owner);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY2(area.contains(window.frameGeometry()), beside ? "beside" : "on owner");
            if (!beside && size.width() < 300)
                QVERIFY((window.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength() <= 2);
        }
    }
};

QTEST_MAIN(TestQtDialogs)
#include "TestQtDialogs.moc"
