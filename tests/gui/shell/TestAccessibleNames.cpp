#include "fakes/TestComposition.h"
#include "gui/cloud/TCheckCloudFiles.h"
#include "gui/firmware/TConfigSettingForm.h"
#include "gui/firmware/TStickContentsForm.h"
#include "gui/links/TIOLinkFrm.h"
#include "gui/setup/SysSettingsPage.h"
#include "gui/setup/TSelReportDaysFrm.h"
#include "gui/shell/KfmApplication.h"
#include "gui/shell/MainFrmWiring.h"
#include "gui/shell/TAboutBox.h"
#include "gui/shell/TMainFrm.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

struct Program : TestComposition
{
    std::unique_ptr<TMainFrm> frm;
    MainFrmWiring* wiring = nullptr;
    TAboutBox* about = nullptr;

    Program()
    {
        frm = std::make_unique<TMainFrm>(*logic);
        wiring = &MainFrmWiring::Attach(*frm, *commands, dialogs, false);
        logic->FormCreate();
        about = new TAboutBox(commands->aboutBox, frm.get());
    }
    // Every window of the program, the main window first.
    QList<QWidget*> windows() const
    {
        return {frm.get(),
                about,
                wiring->cloudWindow(),
                wiring->configSetting(),
                wiring->sysSettings()->reportDaysDialog(),
                wiring->ioLink(),
                wiring->stickContentsWindow()};
    }
};

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// A part of a compound control that the screen reader meets as the control itself (the field of a
// spin box, a combo box's line), or a view's own viewport.
bool isPartOfAnother(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (!parent)
        return false;
    if (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent))
        return true;
    if (widget->inherits("QHeaderView") || widget->inherits("QComboBoxListView"))
        return true; // read as the header cells of its table, the items of its combo box
    if (parent->focusProxy() == widget)
        return true;
    const auto* view = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    return view && view->viewport() == parent;
}

// A name a screen reader can say for every control the keyboard reaches, and for every list, tree
// and grid.
QStringList unnamedControls(QWidget* window)
{
    QStringList unnamed;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* widget : all) {
        const bool reached = widget->focusPolicy() != Qt::NoFocus;
        const bool view = qobject_cast<QAbstractItemView*>(widget) != nullptr;
        if (!reached && !view)
            continue;
        if (isPartOfAnother(widget))
            continue;
        // A label that can take the focus is read by its text; without one it has nothing to say yet.
        if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->text().isEmpty())
            continue;
        if (accessibleName(widget).isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(widget->objectName(), widget->metaObject()->className());
    }
    return unnamed;
}

QStringList columnDescriptions(QTableView* grid)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(grid);
    QStringList descriptions;
    if (!face || !face->tableInterface())
        return {"<no table interface>"};
    QAccessibleTableInterface* table = face->tableInterface();
    for (int col = 0; col < table->columnCount(); ++col) {
        // The description, and the header cell a screen reader asks a cell for: the same text.
        const QString description = table->columnDescription(col);
        QAccessibleInterface* cell = table->cellAt(1, col);
        const QList<QAccessibleInterface*> headers = cell && cell->tableCellInterface()
                                                         ? cell->tableCellInterface()->columnHeaderCells()
                                                         : QList<QAccessibleInterface*>();
        const QString header = headers.size() == 1 ? headers.first()->text(QAccessible::Name) : "<no header cell>";
        for (QAccessibleInterface* made : headers) // made for the caller, who lets them go
            QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(made));
        descriptions << (header == description ? description : description + " / " + header);
    }
    // Its cells are kept until the view reports a change, which it does only to a listening screen
    // reader (none runs here): the next question starts from a fresh interface.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
    return descriptions;
}

} // namespace

class TestAccessibleNames : public QObject
{
    Q_OBJECT

private slots:
    void everyControlHasAName()
    {
        Program p;
        QStringList unnamed;
        for (QWidget* window : p.windows()) {
            QVERIFY(window);
            for (const QString& control : unnamedControls(window))
                unnamed << window->objectName() + ": " + control;
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join("\n")));
    }

    // A field beside its label is named by it, as a screen reader announces the field.
    void serialNumberIsNamedByItsLabel()
    {
        Program p;
        QCOMPARE(accessibleName(p.frm->SerialNumberEdit), QString("Serial #"));
        const QList<QLabel*> labels = p.frm->SerialNumberEDT->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->buddy(), p.frm->SerialNumberEdit);
    }

    // The grids' headings, drawn as their first row, are their column headers for a screen reader.
    void gridsGiveTheirHeadingsAsColumnHeaders()
    {
        Program p;
        QTableView* parms = p.wiring->sysSettings()->parmsGrid();
        QVERIFY(!accessibleName(parms).isEmpty());
        QCOMPARE(columnDescriptions(parms), (QStringList{"", "Parameter", "Parameter Value", ""}));

        QTableView* names = p.wiring->sysSettings()->namesGrid();
        QVERIFY(!accessibleName(names).isEmpty());
        QCOMPARE(columnDescriptions(names), (QStringList{"", "Input No.", "Input Name", ""}));
        p.wiring->sysSettings()->selectBlock(4); // "KvOut #1"
        QCOMPARE(columnDescriptions(names), (QStringList{"", "Output No.", "Output Name", ""}));
        p.wiring->sysSettings()->selectBlock(8); // "Kelvor140"
        QCOMPARE(columnDescriptions(names), (QStringList{"", "IO No.", "IO Name", ""}));
    }
};

int main(int argc, char** argv)
{
    KfmApplication app(argc, argv);
    TestAccessibleNames test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestAccessibleNames.moc"
