#include "TMainFrm.h"

#include "NamedControls.h"
#include "gui/widgets/KeyboardNavigation.h"
#include "gui/widgets/Mnemonics.h"
#include "gui/widgets/WindowFont.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kfm {

using mainfrm::named;

namespace {

constexpr int ClientWidth = 988;
constexpr int ClientHeight = 655;
constexpr int RibbonHeight = 137;
constexpr int WriteButtonWidth = 150;

} // namespace

TMainFrm::TMainFrm(TMainFrmLogic& logic, QWidget* parent) : QWidget(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("TMainFrm"));
    setWindowTitle(QStringLiteral("KelvorFirmwareManager"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    setFixedSize(ClientWidth, ClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* ribbon = named<QWidget>("AdvToolBarPager1Frame");
    ribbon->setMinimumHeight(RibbonHeight);
    auto* ribbonLayout = new QVBoxLayout(ribbon);
    ribbonLayout->setContentsMargins(2, 2, 2, 0);
    ribbonLayout->setSpacing(2);
    ribbonLayout->addWidget(buildQuickAccessBar());
    AdvToolBarPager1 = named<QTabWidget>("AdvToolBarPager1");
    AdvToolBarPager1->setAccessibleName(QStringLiteral("Ribbon"));
    AdvToolBarPager1->addTab(buildToolsPage(), QStringLiteral("Tools"));
    AdvToolBarPager1->addTab(buildWebPage(), QStringLiteral("Web Update"));
    AdvToolBarPager1->addTab(buildDevToolsPage(), QStringLiteral("Dev Tools"));
    ribbonLayout->addWidget(AdvToolBarPager1);
    layout->addWidget(ribbon);

    AdvPager = named<QTabWidget>("AdvPager");
    AdvPager->setAccessibleName(QStringLiteral("Pages"));
    const char* pageNames[] = {"SysSettingsPage", "Kelvor140Page", "Kelvor180Page", "KelvorInPage", "KelvorOutPage"};
    const char* pageCaptions[] = {"System Settings", "Kelvor-140 Options", "Kelvor-180 Options", "Kelvor-In",
                                  "Kelvor-Out"};
    for (int i = 0; i < 5; ++i) {
        auto* page = named<QWidget>(pageNames[i]);
        new QVBoxLayout(page);
        page->layout()->setContentsMargins(4, 4, 4, 4);
        AdvPager->addTab(page, QString::fromLatin1(pageCaptions[i]));
    }
    AdvPager->addTab(buildMailPage(), QStringLiteral("eMail Files"));
    layout->addWidget(AdvPager, 1);

    buildStatusBar();
    layout->addWidget(StatusBar);

    connect(&m_logic, &TMainFrmLogic::controlsChanged, this, &TMainFrm::applyControls);
    connect(AdvPager, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_creating)
            m_logic.AdvPagerChange(static_cast<tMainPage>(index));
    });
    connect(DebugLoggingMNU, &QAction::triggered, &m_logic, &TMainFrmLogic::DebugLoggingClick);
    AddPageShortcuts(AdvPager, this);
    applyControls();
    m_creating = false;

    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

QWidget* TMainFrm::buildMailPage()
{
    // The page's controls are the mail subsystem's widget, put in by the composition.
    auto* page = named<QWidget>("eMailPage");
    new QVBoxLayout(page);
    page->layout()->setContentsMargins(4, 4, 4, 4);
    return page;
}

void TMainFrm::applyControls()
{
    const MainFrmControls& c = m_logic.controls();
    setWindowTitle(c.windowTitle);
    setWindowModified(c.windowModified);
    applyStatusBar(c);
    Write2HexGB->setVisible(c.write2HexVisible);
    Write2DfuGB->setVisible(c.write2DfuVisible);
    // A technician's computer has no developer tools: their page would be empty.
    AdvToolBarPager1->setTabVisible(AdvToolBarPager1->indexOf(Write2HexGB->parentWidget()),
                                    c.write2HexVisible || c.write2DfuVisible);
    PCBVersionRG->setVisible(c.pcbVersionVisible);
    SerialNumberEDT->setVisible(c.serialNumberVisible);
    SendMailGB->setVisible(c.sendMailVisible);
    AdvPager->setTabVisible(pgKelvor180, c.kelvor180TabVisible);
    WebUpdateGB->setVisible(c.webUpdateVisible);
    DownloadAllGB->setVisible(c.downloadAllVisible);
    DownloadAllGB->setEnabled(c.downloadAllEnabled);
    DownloadAllGB->setText(c.downloadAllCaption);
    DebugLoggingMNU->setChecked(c.debugLogChecked);
    AlwaysCheckOnStartupMNU->setChecked(c.alwaysCheckChecked);
    if (auto* menuButton = findChild<QWidget*>(QStringLiteral("WriteMenuCCodeGB")))
        menuButton->setVisible(c.writeMenuCCodeVisible);
    for (QPushButton* button : {USBWriteGB, SendMailGB, WebUpdateGB, DropBoxConnectGB, DisconnectDropBoxGB,
                                GetFolderListGB, DownloadAllGB, Write2HexGB, Write2DfuGB})
        GiveCaptionRoom(button, button == USBWriteGB ? WriteButtonWidth : 0);
}

void TMainFrm::setPageContent(tMainPage page, QWidget* content, Qt::Alignment alignment)
{
    auto* layout = static_cast<QBoxLayout*>(this->page(page)->layout());
    layout->addWidget(content, 1, alignment);
    applyControls();
    fitToContent();
}

void TMainFrm::fitToContent()
{
    // The window keeps its fixed size unless a page, laid out for the font in use, needs more.
    const QSize needed = layout()->totalMinimumSize();
    const QSize size = QSize(ClientWidth, ClientHeight).expandedTo(needed);
    if (size != minimumSize() || size != maximumSize())
        setFixedSize(size);
}

bool TMainFrm::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        fitToContent();
    if (event->type() == QEvent::FontChange && StatusPanels[0])
        applyControls(); // the status panels grow for their texts
    if (event->type() == QEvent::FontChange && USBStickRG)
        reserveStickRows();
    return handled;
}

QWidget* TMainFrm::page(tMainPage page) const
{
    return AdvPager->widget(page);
}

void TMainFrm::activatePage(tMainPage page)
{
    AdvPager->setCurrentIndex(page);
}

void TMainFrm::closeEvent(QCloseEvent* event)
{
    // A write in progress finishes first, so the stick never keeps a half-made temporary file.
    if (busy && busy()) {
        event->ignore();
        return;
    }
    if (m_logic.FormClose())
        event->accept();
    else
        event->ignore();
}

} // namespace kfm
