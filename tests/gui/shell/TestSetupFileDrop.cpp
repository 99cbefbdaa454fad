/*
 * Checks that a SetupFileDrop attached to a window passes one dropped setup file to its callback
 * and refuses every other drop. Each data row pairs the URLs carried by the drag with the path
 * expected at the callback, an empty path meaning nothing opens. The test sends a drag-enter and
 * then a drop to a plain label inside the window, so the window must catch drops on children that
 * take none of their own.
 */
#include "gui/shell/SetupFileDrop.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

using namespace kfm;

class TestSetupFileDrop : public QObject
{
    Q_OBJECT

private slots:
    // Dropped anywhere on the window that takes no drop of its own (a label here), one local setup
    // file is opened; anything else is refused and opens nothing.
    void oneSetupFileIsOpened_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("opened");
        const QString file = QStringLiteral("/home/tech/Mail/crane7.kvpf");
        QTest::newRow("a setup file") << QList<QUrl>{QUrl::fromLocalFile(file)} << file;
        QTest::newRow("upper-case suffix") << QList<QUrl>{QUrl::fromLocalFile("/t/CRANE7.KVPF")} << "/t/CRANE7.KVPF";
        QTest::newRow("another type") << QList<QUrl>{QUrl::fromLocalFile("/t/notes.txt")} << "";
        // Two setup files are refused together rather than opening the first, just as a web
        // address with the right suffix is.
        QTest::newRow("two setup files")
            << QList<QUrl>{QUrl::fromLocalFile("/t/a.kvpf"), QUrl::fromLocalFile("/t/b.kvpf")} << "";
        QTest::newRow("a web address") << QList<QUrl>{QUrl("https://kelvor.example/crane7.kvpf")} << "";
        QTest::newRow("nothing") << QList<QUrl>{} << "";
    }
    void oneSetupFileIsOpened()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, opened);
        QWidget window;
        auto* label = new QLabel("IO Names", &window);
        (new QVBoxLayout(&window))->addWidget(label);
        QStringList calls;
        // Each path handed to the callback is recorded here, so a refused drop leaves the list
        // empty and a repeated call would show twice.
        new SetupFileDrop(window, [&calls](const QString& file) { calls << file; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QMimeData data;
        data.setUrls(urls);
        const QPointF at = label->rect().center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &enter);
        // The drop is sent even after a refused enter, to prove that the drop alone opens nothing.
        QCOMPARE(enter.isAccepted(), !opened.isEmpty());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &drop);
        QCOMPARE(calls, opened.isEmpty() ? QStringList{} : QStringList{QDir::fromNativeSeparators(opened)});
    }
};

QTEST_MAIN(TestSetupFileDrop)
#include "TestSetupFileDrop.moc"
