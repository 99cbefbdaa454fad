/*
 * Each builder creates its controls through named and namedAction, so every control's object name
 * matches its TMainFrm member. It stores each control in that public member, where the members
 * stay null until the builder has run, and returns the finished row for the caller to place.
 * Signals are not connected here, apart from the Alt-letter and menu-key helpers. Each page is a
 * single horizontal row, with trailing stretch or the caption taking the spare width.
 */
#include "NamedControls.h"
#include "gui/widgets/ElidedLabel.h"
#include "TMainFrm.h"
#include "gui/widgets/KeyboardNavigation.h"
#include "gui/widgets/Mnemonics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

// The ribbon's quick-access bar and its smaller pages; the Tools page has a file of its own.
namespace kfm {

using mainfrm::named;
using mainfrm::namedAction;
using mainfrm::withShortcut;

// Fills the Save and Open split buttons with their menu actions and lays them out in front of the
// file caption.
QWidget* TMainFrm::buildQuickAccessBar()
{
    auto* bar = named<QWidget>("QuickAccessBar");
    auto* row = new QHBoxLayout(bar);
    // Zero margins keep the bar's buttons flush with the ribbon's edges.
    row->setContentsMargins(0, 0, 0, 0);

    FileSaveGMB = named<QToolButton>("FileSaveGMB");
    FileSaveGMB->setText(QStringLiteral("File Save"));
    // MenuButtonPopup splits the button: its face clicks the button itself and its arrow opens the
    // menu, so the face and the Save action are separate controls.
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
    // addMenu gives the submenu no object name, so it is set by hand below; the submenu starts
    // empty.
    mnuReOpenSystemFile = openMenu->addMenu(QStringLiteral("ReOpen"));
    mnuReOpenSystemFile->setObjectName(QStringLiteral("mnuReOpenSystemFile"));
    openMenu->addSeparator();
    // A separate QAction from NewCraneFileMNU despite the same text, so it has its own object name
    // and its own triggered signal.
    NewCraneFile1 = namedAction(openMenu, "NewCraneFile1", QStringLiteral("New Data File..."));
    FileOpenGMB->setMenu(openMenu);

    // The standard shortcuts work wherever the focus is, the menus need not be open.
    addActions({SaveMNU, FileSaveAsMNU, FileOpenMNU});
    // SetMnemonic underlines the first matching letter of the text and adds its own Alt shortcut,
    // here Alt+S and Alt+O.
    SetMnemonic(FileSaveGMB, QLatin1Char('S'));
    SetMnemonic(FileOpenGMB, QLatin1Char('O'));
    // Also gives the button strong focus, so it can be tabbed to before F4 or Down opens its menu.
    OpenMenuFromKeyboard(FileSaveGMB);
    OpenMenuFromKeyboard(FileOpenGMB);

    // A long caption (a file's path) ends in "…" rather than widening the window.
    RibbonCaption = named<ElidedLabel>("RibbonCaption");
    row->addWidget(FileSaveGMB);
    row->addWidget(FileOpenGMB);
    row->addSpacing(12);
    // Stretch factor 1 gives the caption all leftover width; ElidedLabel's small minimum size hint
    // lets it shrink below its text.
    row->addWidget(RibbonCaption, 1);
    return bar;
}

// The update and firmware-store controls in one row, packed to the left by the trailing stretch.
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
    // The letter is looked up case-insensitively, and its first occurrence is underlined: for 'L'
    // in "Download All..." that is the lowercase l at index 4. A letter missing from the text
    // would still get its shortcut, just without an underline.
    SetMnemonic(WebUpdateGB, QLatin1Char('A'));
    SetMnemonic(DropBoxConnectGB, QLatin1Char('F'));
    SetMnemonic(DisconnectDropBoxGB, QLatin1Char('D'));
    SetMnemonic(GetFolderListGB, QLatin1Char('G'));
    SetMnemonic(DownloadAllGB, QLatin1Char('L'));
    // The casts give the initializer list one element type, since the members are QPushButton* and
    // QLabel*.
    for (QWidget* w : {static_cast<QWidget*>(WebUpdateGB), static_cast<QWidget*>(DropBoxConnectGB),
                       static_cast<QWidget*>(ConnLbl), static_cast<QWidget*>(DisconnectDropBoxGB),
                       static_cast<QWidget*>(GetFolderListGB), static_cast<QWidget*>(DownloadAllGB)})
        row->addWidget(w);
    row->addStretch(1);
    return page;
}

// Two write buttons; 'R' matches the r of "Write" at index 1, not a letter of "DFU".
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

} // namespace kfm
