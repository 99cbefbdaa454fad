#include "firmware/StickContents.h"
#include "firmware/StickContentsTexts.h"
#include "firmware/StickImage.h"
#include "gui/firmware/TStickContentsForm.h"
#include "setup/SetupData.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;

namespace {

bool Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestTStickContentsForm : public QObject
{
    Q_OBJECT

private slots:
    // What a stick carries as the user sees it: four boards, the slots on the stick with the one that
    // differs highlighted, every slot on request, the lines that give no slot, and nothing to edit.
    void showsTheStickReadOnly()
    {
        QTemporaryDir stick;
        SetupData setup;
        setup.ParmSettings[tmdServerName] = {QStringLiteral("smtp.kelvor.example"), true};
        QByteArray file = BuildParameterFile(ParameterLines(setup), TextEncoding::Ansi1252);
        file.replace("smtp.kelvor.example", "smtp.old.example");
        QVERIFY(Write(StickParameterPath(stick.path()), file + "a line of no slot\r\n"));
        const StickContents contents = ReadStickContents(stick.path(), {}, setup);

        TStickContentsForm form;
        QSignalSpy closed(&form, &TStickContentsForm::closed);
        form.setContents(contents, StickContentsTexts::StickShown(QDir::toNativeSeparators(stick.path())));
        form.showFront();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.StickLBL->text().contains(QDir::toNativeSeparators(stick.path())));
        QCOMPARE(form.FirmwareSG->model()->rowCount(), 4);
        QCOMPARE(form.ProblemsLB->count(), 1);
        QVERIFY(form.ProblemsLB->isVisible());

        const QAbstractItemModel* rows = form.SlotsSG->model();
        int differing = -1;
        for (int row = 0; row < rows->rowCount(); ++row) {
            QVERIFY(rows->index(row, 3).data().toString() != QStringLiteral("(not on the stick)"));
            if (rows->index(row, 3).data().toString() == QLatin1String("smtp.old.example"))
                differing = row;
        }
        QVERIFY(differing >= 0);
        QCOMPARE(rows->index(differing, 4).data().toString(), QStringLiteral("smtp.kelvor.example"));
        // Told apart from the rows that agree, and from a selected row.
        const QColor tint = rows->index(differing, 1).data(Qt::BackgroundRole).value<QBrush>().color();
        QVERIFY(tint.isValid());
        QVERIFY(tint != QPalette().color(QPalette::Active, QPalette::Highlight));
        QVERIFY(tint != QPalette().color(QPalette::Active, QPalette::Base));
        QVERIFY(rows->index(differing, 1).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!rows->index(differing == 0 ? 1 : 0, 1).data(Qt::BackgroundRole).isValid());
        const int onStick = rows->rowCount();
        QVERIFY(onStick < 91);
        form.AllSlotsCB->setChecked(true);
        QCOMPARE(rows->rowCount(), 91);
        QVERIFY(!(rows->flags(rows->index(0, 3)) & Qt::ItemIsEditable));
        QCOMPARE(form.SlotsSG->editTriggers(), QAbstractItemView::NoEditTriggers);

        // Every control is reached by the keyboard, and Esc closes.
        QWidget* w = form.FirmwareSG;
        QStringList order;
        for (int i = 0; i < 5; ++i) {
            w = w->nextInFocusChain();
            while (w->focusPolicy() == Qt::NoFocus || !w->isVisible())
                w = w->nextInFocusChain();
            order << w->objectName();
        }
        QCOMPARE(order.mid(0, 4), (QStringList{"ProblemsLB", "SlotsSG", "AllSlotsCB", "CloseGB"}));
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(closed.size(), 1);
    }

    // No parameter file: the line says so, no problem list, no slots until every slot is asked for.
    void aStickWithoutParameterFile()
    {
        QTemporaryDir stick;
        TStickContentsForm form;
        form.setContents(ReadStickContents(stick.path(), {}, SetupData{}),
                         StickContentsTexts::StickShown(stick.path()));
        form.showFront();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.ParameterFileLBL->text().isEmpty());
        QVERIFY(!form.ProblemsLB->isVisible());
        QCOMPARE(form.SlotsSG->model()->rowCount(), 0);
        QTest::mouseClick(form.CloseGB, Qt::LeftButton);
        QVERIFY(!form.isVisible());
    }

    // Without a stick (pulled out, or none chosen) the window says so in its top line; nothing is
    // listed as missing from the stick, nothing stands out as a difference, and no path is named.
    void withoutAStickNothingIsMissing()
    {
        const QString headline = StickContentsTexts::StickPulledOut(QStringLiteral("E:\\"));
        TStickContentsForm form;
        form.setContents(ReadStickContents(QString(), {}, SetupData{}), headline);
        form.showFront();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.StickLBL->text(), headline);
        QVERIFY(!form.ParameterFileLBL->isVisible());
        QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier); // "Show All Slots"
        QVERIFY(form.AllSlotsCB->isChecked());
        // Every column refitted to the slots now shown, none cut; the tick column no wider than it needs.
        const QHeaderView* header = form.SlotsSG->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            const int needed = qMax(static_cast<const QAbstractItemView*>(form.SlotsSG)->sizeHintForColumn(column),
                                    header->sectionSizeHint(column));
            QVERIFY2(header->sectionSize(column) >= needed, qPrintable(QString::number(column)));
            if (column == header->count() - 1)
                QCOMPARE(header->sectionSize(column), needed);
        }
        for (QTableView* grid : {form.FirmwareSG, form.SlotsSG}) {
            const QAbstractItemModel* rows = grid->model();
            QVERIFY(rows->rowCount() > 0);
            for (int row = 0; row < rows->rowCount(); ++row) {
                QVERIFY(!rows->index(row, 0).data(Qt::BackgroundRole).isValid());
                for (int column = 0; column < rows->columnCount(); ++column) {
                    const QString text = rows->index(row, column).data().toString();
                    QVERIFY2(text != QLatin1String("missing") && text != StickContentsTexts::NotOnStick,
                             qPrintable(grid->objectName() + ": " + text));
                }
            }
        }
    }
};

QTEST_MAIN(TestTStickContentsForm)
#include "TestTStickContentsForm.moc"
