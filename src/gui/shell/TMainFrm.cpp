#include "TMainFrm.h"

#include "gui/widgets/ElidedLabel.h"
#include "gui/widgets/KeyboardNavigation.h"
#include "gui/widgets/Mnemonics.h"
#include "gui/widgets/WindowFont.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace kfm {

namespace {

constexpr int ClientWidth = 988;
constexpr int ClientHeight = 655;
constexpr int RibbonHeight = 137;
constexpr int StatusBarHeight = 19;
constexpr int PanelWidths[4] = {180, 165, 130, 50};
constexpr int WriteButtonWidth = 150;
// The stick list fills columns of this many items, so that several sticks fit the ribbon's height.
constexpr int StickRowsPerColumn = 2;

template <typename W, typename... Args> W* named(const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)...);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QAction* namedAction(QMenu* menu, const char* name, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QAction* withShortcut(QAction* action, const QKeySequence& keys)
{
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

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
    AdvToolBarPager1->addTab(buildToolsPage(), QStringLiteral("Tools"));
    AdvToolBarPager1->addTab(buildWebPage(), QStringLiteral("Web Update"));
    AdvToolBarPager1->addTab(buildDevToolsPage(), QStringLiteral("Dev Tools"));
    ribbonLayout->addWidget(AdvToolBarPager1);
    layout->addWidget(ribbon);

    AdvPager = named<QTabWidget>("AdvPager");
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

QWidget* TMainFrm::buildQuickAccessBar()
{
    auto* bar = named<QWidget>("QuickAccessBar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);

    FileSaveGMB = named<QToolButton>("FileSaveGMB");
    FileSaveGMB->setText(QStringLiteral("File Save"));
    FileSaveGMB->setPopupMode(QToolButton::MenuButtonPopup);
    auto* saveMenu = new QMenu(FileSaveGMB);
    SaveMNU =
        withShortcut(namedAction(saveMenu, "SaveMNU", QStringLiteral("Save")), QKeySequence(QStringLiteral("Ctrl+S")));
    FileSaveAsMNU = withShortcut(namedAction(saveMenu, "FileSaveAsMNU", QStringLiteral("&Save As..")),
                                 QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    saveMenu->addSeparator();
    NewCraneFileMNU = namedAction(saveMenu, "NewCraneFileMNU", QStringLiteral("New Data File..."));
    saveMenu->addSeparator();
    CloseFileNoSaveMNU = namedAction(saveMenu, "CloseFileNoSaveMNU", QStringLiteral("Close File (No Save)"));
    FileSaveGMB->setMenu(saveMenu);

    FileOpenGMB = named<QToolButton>("FileOpenGMB");
    FileOpenGMB->setText(QStringLiteral("File Open"));
    FileOpenGMB->setPopupMode(QToolButton::MenuButtonPopup);
    auto* openMenu = new QMenu(FileOpenGMB);
    FileOpenMNU = withShortcut(namedAction(openMenu, "FileOpenMNU", QStringLiteral("File Open")),
                               QKeySequence(QStringLiteral("Ctrl+O")));
    openMenu->addSeparator();
    mnuReOpenSystemFile = openMenu->addMenu(QStringLiteral("ReOpen"));
    mnuReOpenSystemFile->setObjectName(QStringLiteral("mnuReOpenSystemFile"));
    openMenu->addSeparator();
    NewCraneFile1 = namedAction(openMenu, "NewCraneFile1", QStringLiteral("New Data File..."));
    FileOpenGMB->setMenu(openMenu);

    // The standard shortcuts work wherever the focus is, the menus need not be open.
    addActions({SaveMNU, FileSaveAsMNU, FileOpenMNU});
    SetMnemonic(FileSaveGMB, QLatin1Char('S'));
    SetMnemonic(FileOpenGMB, QLatin1Char('O'));
    OpenMenuFromKeyboard(FileSaveGMB);
    OpenMenuFromKeyboard(FileOpenGMB);

    RibbonCaption = named<QLabel>("RibbonCaption");
    row->addWidget(FileSaveGMB);
    row->addWidget(FileOpenGMB);
    row->addSpacing(12);
    row->addWidget(RibbonCaption, 1);
    return bar;
}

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
    serialLayout->addWidget(new QLabel(QStringLiteral("Serial #")));
    SerialNumberEdit = named<QLineEdit>("SerialNumberEdit", QStringLiteral("0000"));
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
    StickContentsMNU = namedAction(USBStickPUM, "StickContentsMNU", QStringLiteral("Stick Contents"));
    EjectStickMNU = namedAction(USBStickPUM, "EjectStickMNU", QStringLiteral("Eject Stick"));
    USBStickRG->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(USBStickRG, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { USBStickPUM->popup(USBStickRG->mapToGlobal(pos)); });
    SendMailGB = named<QPushButton>("SendMailGB", QStringLiteral("Send Mail"));
    SendMailGB->setEnabled(false);
    SetMnemonic(SendMailGB, QLatin1Char('M'));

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

QWidget* TMainFrm::buildWebPage()
{
    auto* page = named<QWidget>("WebPage");
    auto* row = new QHBoxLayout(page);
    WebUpdateGB = named<QPushButton>("WebUpdateGB", QStringLiteral("Web Update App"));
    DropBoxConnectGB = named<QPushButton>("DropBoxConnectGB", QStringLiteral("Web Update Files"));
    ConnLbl = named<QLabel>("ConnLbl", QStringLiteral("Not connected"));
    DisconnectDropBoxGB = named<QPushButton>("DisconnectDropBoxGB", QStringLiteral("Disconnect DropBox"));
    DisconnectDropBoxGB->setEnabled(false); // until a firmware store is configured
    GetFolderListGB = named<QPushButton>("GetFolderListGB", QStringLiteral("Get Folder List"));
    DownloadAllGB = named<QPushButton>("DownloadAllGB", QStringLiteral("Download All..."));
    SetMnemonic(WebUpdateGB, QLatin1Char('A'));
    SetMnemonic(DropBoxConnectGB, QLatin1Char('F'));
    SetMnemonic(DisconnectDropBoxGB, QLatin1Char('D'));
    SetMnemonic(GetFolderListGB, QLatin1Char('G'));
    SetMnemonic(DownloadAllGB, QLatin1Char('L'));
    for (QWidget* w : {static_cast<QWidget*>(WebUpdateGB), static_cast<QWidget*>(DropBoxConnectGB),
                       static_cast<QWidget*>(ConnLbl), static_cast<QWidget*>(DisconnectDropBoxGB),
                       static_cast<QWidget*>(GetFolderListGB), static_cast<QWidget*>(DownloadAllGB)})
        row->addWidget(w);
    row->addStretch(1);
    return page;
}

QWidget* TMainFrm::buildDevToolsPage()
{
    auto* page = named<QWidget>("DevToolsPage");
    auto* row = new QHBoxLayout(page);
    Write2HexGB = named<QPushButton>("Write2HexGB", QStringLiteral("Write to HEX...."));
    Write2DfuGB = named<QPushButton>("Write2DfuGB", QStringLiteral("Write to DFU...."));
    SetMnemonic(Write2HexGB, QLatin1Char('H'));
    SetMnemonic(Write2DfuGB, QLatin1Char('R'));
    row->addWidget(Write2HexGB);
    row->addWidget(Write2DfuGB);
    row->addStretch(1);
    return page;
}

QWidget* TMainFrm::buildMailPage()
{
    // The page's controls are the mail subsystem's widget, put in by the composition.
    auto* page = named<QWidget>("eMailPage");
    new QVBoxLayout(page);
    page->layout()->setContentsMargins(4, 4, 4, 4);
    return page;
}

void TMainFrm::buildStatusBar()
{
    StatusBar = named<QStatusBar>("StatusBar");
    StatusBar->setFixedHeight(StatusBarHeight);
    StatusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = named<ElidedLabel>("StatusPanel");
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The last panel reaches to the window's edge, so the longer texts of panel 3 stay readable;
        // the others grow when their text needs it.
        if (i < 3)
            StatusPanels[i]->setFixedWidth(PanelWidths[i]);
        else
            StatusPanels[i]->setMinimumWidth(PanelWidths[i]);
        StatusBar->addWidget(StatusPanels[i], i < 3 ? 0 : 1);
    }
    CheckUpdatesPUM = new QMenu(this);
    CheckUpdatesPUM->setObjectName(QStringLiteral("CheckUpdatesPUM"));
    CheckForUpdatesMNU = namedAction(CheckUpdatesPUM, "CheckForUpdatesMNU", QStringLiteral("Check for Updates"));
    AlwaysCheckOnStartupMNU =
        namedAction(CheckUpdatesPUM, "AlwaysCheckOnStartupMNU", QStringLiteral("Always Check on Startup"));
    AlwaysCheckOnStartupMNU->setCheckable(true);
    DebugLoggingMNU = namedAction(CheckUpdatesPUM, "DebugLoggingMNU", QStringLiteral("Debug Logging"));
    DebugLoggingMNU->setCheckable(true);
    CheckUpdatesPUM->addSeparator();
    EjectAfterWritingMNU = namedAction(CheckUpdatesPUM, "EjectAfterWritingMNU", QStringLiteral("Eject after Writing"));
    EjectAfterWritingMNU->setCheckable(true);
    StatusBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StatusBar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { CheckUpdatesPUM->popup(StatusBar->mapToGlobal(pos)); });
}

void TMainFrm::applyControls()
{
    const MainFrmControls& c = m_logic.controls();
    StatusPanels[0]->setText(c.statusPanel0);
    StatusPanels[1]->setText(c.statusPanel1);
    StatusPanels[3]->setText(c.statusPanel3);
    for (int i = 0; i < 3; ++i)
        StatusPanels[i]->setFixedWidth(std::max(PanelWidths[i], StatusPanels[i]->sizeHint().width()));
    StatusPanels[3]->setToolTip(c.statusPanel3); // an update's outcome can be longer than the window is wide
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
