#include "ShownMainWindow.h"
#include "cloud/FakeCloudStore.h"
#include "gui/cloud/TCheckCloudFiles.h"
#include "gui/shell/KfmApplication.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

// The whole window as the program builds it, shown and active.
struct Program : ShownMainWindow
{
    // Where typing goes in the main window, whether or not it is the active window.
    QWidget* focus() const { return frm->focusWidget(); }
};

} // namespace

class TestMainFrmFocus : public QObject
{
    Q_OBJECT

private slots:
    // The write button is disabled while it writes; the focus must not pass on to "Serial #", whose
    // text would be selected for the next key to overwrite.
    void writeLeavesTheFocusWhereItWas()
    {
        Program p;
        QVERIFY(p.show());
        p.chooseStick();
        QVERIFY(p.frm->USBWriteGB->isEnabled());
        p.frm->USBWriteGB->setFocus(Qt::TabFocusReason);
        QTest::keyClick(p.frm->USBWriteGB, Qt::Key_Space);
        QTRY_VERIFY(p.frm->USBWriteGB->isEnabled()); // the write has ended
        QTRY_VERIFY(!p.dialogs.shown.isEmpty());     // and its message was answered
        QCOMPARE(p.focus(), p.frm->USBWriteGB);
        QVERIFY(!p.frm->SerialNumberEdit->hasSelectedText());
        QTest::keyClick(p.focus(), Qt::Key_5);
        QCOMPARE(p.frm->SerialNumberEdit->text(), QString("0000"));
    }

    // Esc closes the Web File List and shows the "Tools" ribbon page; the keyboard is on the ribbon's
    // tabs, not in "Serial #" with its text ready to be overwritten.
    void webFileListClosesToTheRibbonTabs()
    {
        Program p;
        auto store = std::make_shared<FakeCloudStore>();
        store->addFile("/Kelvor140_mf/Kelvor140_GPRS.kfwf", "140",
                       QDateTime(QDate(2026, 11, 30), QTime(8, 15), Qt::UTC));
        p.commands->cloud.setStore(store);
        QVERIFY(p.show());
        const int webPage = p.frm->AdvToolBarPager1->indexOf(p.frm->DropBoxConnectGB->parentWidget());
        p.frm->AdvToolBarPager1->setCurrentIndex(webPage);
        p.frm->DropBoxConnectGB->setFocus(Qt::TabFocusReason);
        QTest::keyClick(p.frm->DropBoxConnectGB, Qt::Key_Space);
        TCheckCloudFiles* list = p.wiring->cloudWindow();
        QTRY_VERIFY(list->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!p.commands->cloud.busy(), 10000);
        QTest::keyClick(list->focusWidget() ? list->focusWidget() : list, Qt::Key_Escape);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(p.frm->AdvToolBarPager1->currentIndex(), 0);
        QCOMPARE(p.focus(), p.frm->AdvToolBarPager1->tabBar());
        QVERIFY(!p.frm->SerialNumberEdit->hasSelectedText());
        QTest::keyClick(p.focus(), Qt::Key_5);
        QCOMPARE(p.frm->SerialNumberEdit->text(), QString("0000"));
    }
};

int main(int argc, char** argv)
{
    KfmApplication app(argc, argv);
    TestMainFrmFocus test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestMainFrmFocus.moc"
