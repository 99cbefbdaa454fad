#include "TMainFrm.h"

#include "MainFrmWiring.h"
#include "NamedControls.h"
#include "gui/widgets/KeyboardNavigation.h"
#include "gui/widgets/Mnemonics.h"
#include "gui/widgets/PageScrollArea.h"
#include "gui/widgets/WindowFont.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace kfm {

using mainfrm::named;

namespace {

constexpr int ClientWidth = 988;
constexpr int ClientHeight = 655;
constexpr int RibbonHeight = 137;
constexpr int WriteButtonWidth = 150;

QString placeName()
{
    return QStringLiteral("MainWindow");
}

} // namespace

TMainFrm::TMainFrm(TMainFrmLogic& logic, QWidget* parent) : QWidget(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("TMainFrm"));
    setWindowTitle(QStringLiteral("KelvorFirmwareManager"));
    // Resizable and maximisable: a laptop's screen at 150 % has less room than the designed size.
    setWindowFlags(Qt::Window);
    setFont(WindowFont());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* ribbon = m_ribbon = named<QWidget>("AdvToolBarPager1Frame");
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
        if (index >= 0)
            buildPage(static_cast<tMainPage>(index));
        if (!m_creating)
            m_logic.AdvPagerChange(static_cast<tMainPage>(index));
    });
    // A page laid out for the first time may ask for more room than the window has.
    connect(AdvPager, &QTabWidget::currentChanged, this, [this](int index) {
        if (QWidget* shown = AdvPager->widget(index); shown && shown->layout())
            shown->layout()->activate();
        keepDesignedSize();
    });
    connect(DebugLoggingMNU, &QAction::triggered, &m_logic, &TMainFrmLogic::DebugLoggingClick);
    AddPageShortcuts(AdvPager, this);
    applyControls();
    m_creating = false;
    resize(designedSize());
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
    if (WriteMenuCCodeGB)
        WriteMenuCCodeGB->setVisible(c.writeMenuCCodeVisible);
    for (QPushButton* button : {USBWriteGB, SendMailGB, WebUpdateGB, DropBoxConnectGB, DisconnectDropBoxGB,
                                GetFolderListGB, DownloadAllGB, Write2HexGB, Write2DfuGB})
        GiveCaptionRoom(button, button == USBWriteGB ? WriteButtonWidth : 0);
}

TMainFrm::~TMainFrm() = default;

MainFrmWiring& TMainFrm::own(std::unique_ptr<MainFrmWiring> wiring)
{
    m_wiring = std::move(wiring);
    return *m_wiring;
}

void TMainFrm::setPageContent(tMainPage page, QWidget* content, Qt::Alignment alignment)
{
    auto* scroll = new PageScrollArea(content);
    scroll->setAccessibleName(AdvPager->tabText(page)); // it takes the focus to scroll by keys
    if (alignment)
        scroll->setAlignment(alignment);
    this->page(page)->layout()->addWidget(scroll);
    scroll->show(); // at once: a layout shows what it takes into a shown window only later
    applyControls();
}

void TMainFrm::setPageBuilder(tMainPage page, std::function<void()> build)
{
    m_pageBuilders.at(page) = std::move(build);
    if (AdvPager->currentIndex() == page)
        buildPage(page);
}

void TMainFrm::buildPage(tMainPage page)
{
    const std::function<void()> build = std::exchange(m_pageBuilders.at(page), nullptr);
    if (!build)
        return;
    build();
    // The window grows for what the new page needs, as it would have from the start: setPageContent()
    // shows the content at once, so the next layout pass counts it (event() keeps the designed size).
}

QSize TMainFrm::designedSize() const
{
    // The designed size, or more where a page's content needs it whole at the font in use.
    const QSize ribbon = m_ribbon->minimumSize().expandedTo(m_ribbon->minimumSizeHint());
    const QSize pages = AdvPager->sizeHint();
    const QSize needed(std::max({ribbon.width(), pages.width(), StatusBar->minimumSizeHint().width()}),
                       ribbon.height() + pages.height() + StatusBar->minimumHeight());
    return QSize(ClientWidth, ClientHeight).expandedTo(needed);
}

void TMainFrm::usePlaces(const WindowPlaces* places)
{
    m_places = places;
    m_placed = true;
    const std::optional<WindowPlace> saved = places ? places->load(placeName()) : std::nullopt;
    const QList<QRect> areas = AvailableAreas();
    if (areas.isEmpty())
        return;
    const WindowPlace place = OpeningPlace(saved, designedSize(), minimumSizeHint(), FrameMargins(this), areas,
                                           screen() ? screen()->availableGeometry() : areas.first());
    setGeometry(place.geometry);
    setWindowState(place.maximized ? Qt::WindowMaximized : Qt::WindowNoState);
    m_autoSize = saved || place.maximized ? QSize() : place.geometry.size();
}

void TMainFrm::keepDesignedSize()
{
    // Until the user sizes it, the window grows with what its pages need (a font set later, a longer
    // caption), as far as its screen allows.
    if (!m_autoSize.isValid() || size() != m_autoSize || isMaximized()) {
        m_autoSize = QSize();
        return;
    }
    QSize wanted = size().expandedTo(designedSize());
    if (isVisible() && screen()) {
        // Within the screen's free area; a window that was never fitted to one and is larger already
        // (nothing placed it) keeps its designed size.
        const QSize room = screen()->availableGeometry().size().shrunkBy(FrameMargins(this));
        if (size().width() <= room.width())
            wanted.setWidth(std::min(wanted.width(), room.width()));
        if (size().height() <= room.height())
            wanted.setHeight(std::min(wanted.height(), room.height()));
    }
    m_autoSize = wanted;
    if (wanted != size())
        resize(wanted);
}

void TMainFrm::showEvent(QShowEvent* event)
{
    // Not placed for a screen: the designed size for the font it has now.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        m_autoSize = designedSize();
        resize(m_autoSize);
    }
    QWidget::showEvent(event);
}

bool TMainFrm::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        keepDesignedSize();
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
    if (m_places)
        m_places->save(placeName(), WindowPlaces::placeOf(this));
    if (m_logic.FormClose())
        event->accept();
    else
        event->ignore();
}

} // namespace kfm
