/*
 * Builds the frameless "DFU File Options" dialog as three stacked pages: the relay-on temperature,
 * the relay-off temperature and the stick write. ConfigSettingLogic holds both temperatures and
 * decides which page shows. Each OK button copies its spin box into the logic and calls the
 * logic's handler, and sync then pulls the page and both values back. Write ends the dialog with
 * the logic's result, and Close rejects it.
 */
#include "TConfigSettingForm.h"

#include "firmware/FirmwareTexts.h"
#include "gui/widgets/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <limits>

namespace kfm {

namespace {

QString text(const char* latin1)
{
    return QString::fromUtf8(latin1);
}

// For the write page the content is itself the button, so no extra button is passed.
QWidget* page(const char* name, const char* header, QWidget* content, QPushButton* button)
{
    auto* widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(widget);
    auto* label = new QLabel(text(header));
    label->setBuddy(content); // the field's name for a screen reader
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addWidget(content);
    if (button)
        row->addWidget(button);
    layout->addLayout(row);
    return widget;
}

// Only a lower bound is set. The relay-on edit accepts any int, and the relay-off edit starts at
// RelayOffMinimum.
QSpinBox* temperatureEdit(const char* name, int minimum)
{
    auto* edit = new QSpinBox;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setRange(minimum, std::numeric_limits<int>::max());
    edit->setSuffix(text(FirmwareTexts::DegreesSuffix));
    return edit;
}

} // namespace

TConfigSettingForm::TConfigSettingForm(std::function<void()> writeToStick, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_logic(std::move(writeToStick)),
      m_slider(new QStackedWidget), m_relayOn(temperatureEdit("RelayOnTempEDT", std::numeric_limits<int>::min())),
      m_relayOff(temperatureEdit("RelayOffTempEDT", ConfigSettingLogic::RelayOffMinimum))
{
    setObjectName(QStringLiteral("ConfigSettingForm"));
    m_slider->setObjectName(QStringLiteral("MakeDFUOptionSlider"));

    auto* onOk = new QPushButton(text(FirmwareTexts::Ok));
    onOk->setObjectName(QStringLiteral("RelayOnTempEDTBtn"));
    auto* offOk = new QPushButton(text(FirmwareTexts::Ok));
    offOk->setObjectName(QStringLiteral("RelayOffTempEDTBtn"));
    auto* write = new QPushButton(text(FirmwareTexts::Write));
    write->setObjectName(QStringLiteral("WriteToStickGB"));
    auto* close = new QPushButton(text(FirmwareTexts::Close));
    close->setObjectName(QStringLiteral("CloseGB"));

    // Pages are added in the order 0, 1, 2, which must match the int values of m_logic.page() that
    // sync uses as the index.
    m_slider->addWidget(page("RelayOnTempSettingSlider", FirmwareTexts::RelayOnTemperature, m_relayOn, onOk));
    m_slider->addWidget(page("RelayOffTempSettingSlider", FirmwareTexts::RelayOffTemperature, m_relayOff, offOk));
    m_slider->addWidget(page("MakeDFUSlider", FirmwareTexts::WriteToUSBStick, write, nullptr));

    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(text(FirmwareTexts::DFUFileOptions));
    header->setObjectName(QStringLiteral("MakeDFUOptionSliderHeader"));
    layout->addWidget(header);
    layout->addWidget(m_slider);
    layout->addWidget(close, 0, Qt::AlignRight);

    // Its size at 8-point Tahoma, or larger when the captions need it at the font in use.
    setFixedSize(QSize(407, 184).expandedTo(minimumSizeHint()));

    // The typed value reaches the logic before its handler runs. sync then shows whatever page and
    // values the handler left.
    connect(onOk, &QPushButton::clicked, this, [this] {
        m_logic.RelayOnTemp = m_relayOn->value();
        m_logic.RelayOnTempEDTClickBtn();
        sync();
    });
    connect(offOk, &QPushButton::clicked, this, [this] {
        m_logic.RelayOffTemp = m_relayOff->value();
        m_logic.RelayOffTempEDTClickBtn();
        sync();
    });
    connect(write, &QPushButton::clicked, this, [this] {
        m_logic.WriteToStickGBClick();
        // Closes the dialog, and exec() returns the logic's result.
        done(m_logic.result());
    });
    connect(close, &QPushButton::clicked, this, [this] {
        m_logic.CloseGBClick();
        reject();
    });
}

void TConfigSettingForm::showEvent(QShowEvent* event)
{
    // FormShow runs before sync, so the dialog opens on the page and values the logic starts with.
    m_logic.FormShow();
    sync();
    QDialog::showEvent(event);
    PlaceOnOwner(this, parentWidget());
}

void TConfigSettingForm::sync()
{
    // The logic's page is cast straight to a stack index, so its order has to follow the addWidget
    // calls.
    m_slider->setCurrentIndex(int(m_logic.page()));
    m_relayOn->setValue(m_logic.RelayOnTemp);
    m_relayOff->setValue(m_logic.RelayOffTemp);
}

} // namespace kfm
