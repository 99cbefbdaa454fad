#include "NamedControls.h"
#include "TMainFrm.h"
#include "gui/widgets/Mnemonics.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

// The ribbon's Tools page: the write button, the serial number, the stick list and its tools.
namespace kfm {

using mainfrm::named;
using mainfrm::namedAction;

namespace {

// The stick list fills columns of this many items, so that several sticks fit the ribbon's height.
constexpr int StickRowsPerColumn = 2;

} // namespace

void TMainFrm::fillRadioGroup(QGroupBox* group, const QStringList& items, int checked)
{
    auto* buttons = group->findChild<QButtonGroup*>();
    for (QAbstractButton* old : buttons->buttons()) {
        buttons->removeButton(old);
        delete old;
    }
    auto* grid = static_cast<QGridLayout*>(group->layout());
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), group);
        radio->setObjectName(group->objectName() + QString::number(i));
        radio->setChecked(i == checked);
        buttons->addButton(radio, i);
        grid->addWidget(radio, i % StickRowsPerColumn, i / StickRowsPerColumn);
    }
}

QWidget* TMainFrm::buildToolsPage()
{
    auto* page = named<QWidget>("ToolsPage");
    auto* row = new QHBoxLayout(page);
    const auto radioGroup = [this](const char* name, const QString& title) {
        auto* group = named<QGroupBox>(name, title);
        new QGridLayout(group);
        auto* buttons = new QButtonGroup(group);
        connect(buttons, &QButtonGroup::idClicked, this, [this, group](int id) { emit radioClicked(group, id); });
        return group;
    };
    PCBVersionRG = radioGroup("PCBVersionRG", QStringLiteral("PCB Version"));
    USBWriteGB = named<QPushButton>("USBWriteGB", QStringLiteral("Write To USB Stick"));
    USBWriteGB->setEnabled(false);
    SetMnemonic(USBWriteGB, QLatin1Char('W'));

    SerialNumberEDT = named<QWidget>("SerialNumberEDT");
    auto* serialLayout = new QVBoxLayout(SerialNumberEDT);
    auto* serialLabel = new QLabel(QStringLiteral("Serial #"));
    serialLayout->addWidget(serialLabel);
    SerialNumberEdit = named<QLineEdit>("SerialNumberEdit", QStringLiteral("0000"));
    serialLabel->setBuddy(SerialNumberEdit); // the field's name for a screen reader
    SerialNumberEdit->setValidator(new QIntValidator(0, 9999, SerialNumberEdit));
    serialLayout->addWidget(SerialNumberEdit);

    USBStickRG = radioGroup("USBStickRG", QStringLiteral("USB Stick"));
    USBStickRG->setMinimumWidth(220);
    SetMnemonic(USBStickRG, QLatin1Char('U'));
    StickContentsGB = named<QPushButton>("StickContentsGB", QStringLiteral("Stick Contents"));
    StickContentsGB->setEnabled(false);
    SetMnemonic(StickContentsGB, QLatin1Char('T'));
    EjectStickGB = named<QPushButton>("EjectStickGB", QStringLiteral("Eject Stick"));
    EjectStickGB->setEnabled(false);
    SetMnemonic(EjectStickGB, QLatin1Char('J'));
    auto* stickTools = named<QWidget>("StickToolsPanel");
    auto* stickColumn = new QVBoxLayout(stickTools);
    stickColumn->setContentsMargins(0, 0, 0, 0);
    stickColumn->addWidget(StickContentsGB);
    stickColumn->addWidget(EjectStickGB);
    stickColumn->addStretch(1);
    // The same commands on the stick list itself.
    USBStickPUM = new QMenu(this);
    USBStickPUM->setObjectName(QStringLiteral("USBStickPUM"));
    // A menu's letters are its own: the same as the buttons' Alt keys.
    StickContentsMNU = namedAction(USBStickPUM, "StickContentsMNU", QStringLiteral("S&tick Contents"));
    EjectStickMNU = namedAction(USBStickPUM, "EjectStickMNU", QStringLiteral("E&ject Stick"));
    USBStickRG->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(USBStickRG, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { USBStickPUM->popup(USBStickRG->mapToGlobal(pos)); });
    SendMailGB = named<QPushButton>("SendMailGB", QStringLiteral("Send Mail"));
    SendMailGB->setEnabled(false);
    SetMnemonic(SendMailGB, QLatin1Char('M'));

    // The serial number and the mail button come and go with the pages; their room stays, so the
    // stick list and its tools keep their place.
    for (QWidget* comesAndGoes : {SerialNumberEDT, static_cast<QWidget*>(SendMailGB)}) {
        QSizePolicy policy = comesAndGoes->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        comesAndGoes->setSizePolicy(policy);
    }
    row->addWidget(PCBVersionRG);
    row->addWidget(USBWriteGB);
    row->addWidget(SerialNumberEDT);
    row->addWidget(USBStickRG);
    row->addWidget(stickTools);
    row->addWidget(SendMailGB);
    row->addStretch(1);
    reserveStickRows();
    return page;
}

void TMainFrm::reserveStickRows()
{
    // The stick list has room for a full column from the start, measured with stand-ins as the style
    // and font lay one out: the ribbon, and the pages below it, keep their place as sticks come and go.
    auto* grid = static_cast<QGridLayout*>(USBStickRG->layout());
    const int column = grid->columnCount();
    std::vector<std::unique_ptr<QRadioButton>> standIns;
    for (int row = 0; row < StickRowsPerColumn; ++row) {
        auto& standIn = standIns.emplace_back(std::make_unique<QRadioButton>(QStringLiteral("X"), USBStickRG));
        QSizePolicy policy = standIn->sizePolicy();
        policy.setRetainSizeWhenHidden(true); // counted while never shown
        standIn->setSizePolicy(policy);
        grid->addWidget(standIn.get(), row, column);
    }
    grid->invalidate();
    USBStickRG->setMinimumHeight(0);
    USBStickRG->setMinimumHeight(USBStickRG->minimumSizeHint().height());
}

} // namespace kfm
