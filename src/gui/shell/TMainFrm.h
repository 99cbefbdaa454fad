#pragma once

#include "app/TMainFrmLogic.h"
#include "gui/widgets/WindowPlaces.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace kfm {

class MainFrmWiring;

// The main window: ribbon with quick-access bar, the main pager and the status bar. It only lays out
// controls and forwards their events; the state and the handlers live in TMainFrmLogic and the
// subsystems. Controls carry their handler names as object names.
class TMainFrm final : public QWidget
{
    Q_OBJECT

public:
    explicit TMainFrm(TMainFrmLogic& logic, QWidget* parent = nullptr);
    ~TMainFrm() override;

    // The window owns its wiring and lets it go first, while the controls it wired are all there.
    MainFrmWiring& own(std::unique_ptr<MainFrmWiring> wiring);

    // Puts a subsystem's page content into a page of the main pager; without an alignment it fills it.
    void setPageContent(tMainPage page, QWidget* content, Qt::Alignment alignment = {});
    // Has `build` put the page's content in when the page is first shown, or first asked for through
    // buildPage(): a page nobody opens costs the idle window no memory.
    void setPageBuilder(tMainPage page, std::function<void()> build);
    // Runs the page's builder now, once.
    void buildPage(tMainPage page);
    QWidget* page(tMainPage page) const;
    // The size that shows every page whole.
    QSize designedSize() const;
    // Puts the window where the user left it, or at its designed size where the screen allows, and
    // keeps its place there when it closes. Call it before the window is first shown.
    void usePlaces(const WindowPlaces* places);
    const WindowPlaces* places() const { return m_places; }
    void activatePage(tMainPage page);

    QTabWidget* AdvPager = nullptr;
    QTabWidget* AdvToolBarPager1 = nullptr;
    QLabel* RibbonCaption = nullptr;
    QToolButton* FileSaveGMB = nullptr;
    QToolButton* FileOpenGMB = nullptr;
    QAction* SaveMNU = nullptr;
    QAction* FileSaveAsMNU = nullptr;
    QAction* NewCraneFileMNU = nullptr;
    QAction* CloseFileNoSaveMNU = nullptr;
    QAction* FileOpenMNU = nullptr;
    QMenu* mnuReOpenSystemFile = nullptr;
    QAction* NewCraneFile1 = nullptr;
    QGroupBox* PCBVersionRG = nullptr;
    QPushButton* USBWriteGB = nullptr;
    QWidget* SerialNumberEDT = nullptr;
    QLineEdit* SerialNumberEdit = nullptr;
    QGroupBox* USBStickRG = nullptr;
    QPushButton* SendMailGB = nullptr;
    // The chosen stick's tools, on the Tools page and in the stick list's menu.
    QPushButton* StickContentsGB = nullptr;
    QPushButton* EjectStickGB = nullptr;
    QMenu* USBStickPUM = nullptr;
    QAction* StickContentsMNU = nullptr;
    QAction* EjectStickMNU = nullptr;
    QPushButton* WebUpdateGB = nullptr;
    QPushButton* DropBoxConnectGB = nullptr;
    QLabel* ConnLbl = nullptr;
    QPushButton* DisconnectDropBoxGB = nullptr;
    QPushButton* GetFolderListGB = nullptr;
    QPushButton* DownloadAllGB = nullptr;
    QPushButton* Write2HexGB = nullptr;
    QPushButton* Write2DfuGB = nullptr;
    // On the System Settings page, which the wiring puts in; shown on developer workstations only.
    QPushButton* WriteMenuCCodeGB = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanels[4] = {};
    QMenu* CheckUpdatesPUM = nullptr;
    QAction* CheckForUpdatesMNU = nullptr;
    QAction* AlwaysCheckOnStartupMNU = nullptr;
    QAction* DebugLoggingMNU = nullptr;
    QAction* EjectAfterWritingMNU = nullptr;

    // True while work runs that must finish before the window may close (a stick write).
    std::function<bool()> busy;

    // Replaces the entries of a radio group (the stick list, the PCB versions).
    static void fillRadioGroup(QGroupBox* group, const QStringList& items, int checked);

signals:
    void radioClicked(QGroupBox* group, int item);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildQuickAccessBar();
    QWidget* buildToolsPage();
    void reserveStickRows();
    QWidget* buildWebPage();
    QWidget* buildDevToolsPage();
    QWidget* buildMailPage();
    void buildStatusBar();
    void applyStatusBar(const MainFrmControls& controls);
    void applyControls();

    TMainFrmLogic& m_logic;
    bool m_creating = true;
    QWidget* m_ribbon = nullptr;
    const WindowPlaces* m_places = nullptr;
    bool m_placed = false;
    QSize m_autoSize; // the size the window was given, until the user gives it another
    std::array<std::function<void()>, pgEMail + 1> m_pageBuilders;
    void keepDesignedSize();
    std::unique_ptr<MainFrmWiring> m_wiring; // last: it goes first
};

} // namespace kfm
