#include "SetupFileCommands.h"

#include "RecentFiles.h"
#include "SetupFile.h"
#include "SetupTexts.h"
#include "shell/tInfo.h"

#include <QDir>
#include <QFileInfo>

namespace kfm {

namespace T = SetupTexts;

SetupFileCommands::SetupFileCommands(SetupData& data, ParmStrings& strings, tInfo& info, Dialogs& dialogs,
                                     RecentFiles& recent, QString documentsFolder, QString workingFolder, Hooks hooks,
                                     QObject* parent)
    : QObject(parent), m_data(data), m_strings(strings), m_info(info), m_dialogs(dialogs), m_recent(recent),
      m_documentsFolder(std::move(documentsFolder)), m_workingFolder(std::move(workingFolder)),
      m_hooks(std::move(hooks))
{}

bool SetupFileCommands::isSetupFileName(const QString& fileName)
{
    return fileName.endsWith(QStringLiteral(".") + T::SetupFileSuffix, Qt::CaseInsensitive);
}

QString SetupFileCommands::startingFolder() const
{
    // A folder that is gone (a stored path, a fresh account without documents) would open the dialog
    // one level up with the folder's name typed in as the file name.
    const QStringList candidates{
        m_info.ReturnVariable(ivBROWSEBASEPATH).toString(),
        QDir(m_documentsFolder).filePath(T::ProgramDocumentsFolder + u'/' + T::Kelvor140Folder),
        QDir(m_workingFolder).filePath(T::Kelvor140Folder),
        m_documentsFolder,
    };
    for (const QString& folder : candidates)
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}

FileDialogSetup SetupFileCommands::setupDialog() const
{
    return {T::SetupFileDialogTitle, T::SetupFileFilter, T::SetupFileSuffix, startingFolder(), QString()};
}

void SetupFileCommands::selectFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    ListPathFileName = QDir::toNativeSeparators(info.absolutePath() + u'/');
    emit captionChanged(T::SelectedFileCaption(info.fileName(), ListPathFileName));
}

bool SetupFileCommands::readFile(const QString& fileName)
{
    if (const auto error = LoadSysFile(fileName, m_data, m_strings)) {
        m_dialogs.error(error->message());
        return false;
    }
    return true;
}

void SetupFileCommands::showReadData()
{
    call(m_hooks.dataRead);
    call(m_hooks.redisplayLinks);
}

void SetupFileCommands::setCurrentFile(const QString& fileName)
{
    if (fileName == CurrentSetupFile)
        return;
    CurrentSetupFile = fileName;
    emit currentFileChanged(fileName);
}

bool SetupFileCommands::BrowseSetupFile()
{
    call(m_hooks.takeFirstStick);
    setCurrentFile({});
    emit openDialogPathChanged(QString());
    const QString fileName = m_dialogs.openFileName(setupDialog());
    if (fileName.isEmpty())
        return false;
    return open(fileName);
}

bool SetupFileCommands::OpenGivenFile(const QString& fileName)
{
    call(m_hooks.takeFirstStick);
    setCurrentFile({});
    return open(QFileInfo(fileName).absoluteFilePath());
}

bool SetupFileCommands::open(const QString& fileName)
{
    emit openDialogPathChanged(fileName);
    // Nothing of the window changes for a file that does not read: it never becomes the target of
    // a later save, the caption, folder and recent list go on showing the file that is loaded.
    if (!readFile(fileName))
        return false;
    selectFile(fileName);
    m_info.SetVariable(ivBROWSEBASEPATH, ListPathFileName);
    m_recent.add(fileName);
    setCurrentFile(fileName);
    emit setupStored();
    showReadData();
    return true;
}

SetupFileCommands::SaveOutcome SetupFileCommands::write(const QString& fileName)
{
    if (const Expected<> written = WriteParmStrings(fileName, m_strings); !written) {
        m_dialogs.error(T::CannotWriteFile(QDir::toNativeSeparators(fileName), written.error()));
        return {SaveResult::Failed, fileName};
    }
    return {SaveResult::Written, fileName};
}

SetupFileCommands::SaveOutcome SetupFileCommands::SaveFileGBClick()
{
    if (!CurrentSetupFile.isEmpty()) {
        CreateStringListData(m_data, m_strings);
        const SaveOutcome outcome = write(CurrentSetupFile);
        if (outcome.result == SaveResult::Written)
            emit setupStored();
        return outcome;
    }
    // A file saved without a name asked for must be one File Open lists, and the next save goes to
    // it again instead of asking once more.
    const SaveOutcome outcome = FileSaveAsMNUClick();
    if (outcome.result == SaveResult::Written) {
        selectFile(outcome.fileName);
        m_recent.add(outcome.fileName);
        setCurrentFile(outcome.fileName);
    }
    return outcome;
}

SetupFileCommands::SaveOutcome SetupFileCommands::FileSaveAsMNUClick()
{
    CreateStringListData(m_data, m_strings);
    QString fileName = m_dialogs.saveFileName(setupDialog());
    if (fileName.isEmpty())
        return {};
    // The dialog adds the suffix only to a name without any; "crane.7" would stay unlisted by File Open.
    if (!isSetupFileName(fileName))
        fileName += QStringLiteral(".") + T::SetupFileSuffix;
    if (QFileInfo::exists(fileName)) {
        if (m_dialogs.message(MsgKind::Information, T::FileExistsOverwrite, Ok | Cancel, Cancel) != Ok) {
            m_dialogs.inform(T::FileNotSaved);
            return {SaveResult::Cancelled, fileName};
        }
    }
    const SaveOutcome outcome = write(fileName);
    // A copy under another name keeps the work as safely as a save does.
    if (outcome.result == SaveResult::Written)
        emit setupStored();
    return outcome;
}

void SetupFileCommands::NewCraneFile1Click()
{
    ClearData(m_data);
    call(m_hooks.clearCurrentBlockChecks);
    // Forgetting the file keeps a later save from writing the cleared data over it unasked.
    setCurrentFile({});
    // A fresh start: the file last opened still holds its own data, nothing is lost.
    emit setupStored();
    call(m_hooks.redisplayLinks);
}

bool SetupFileCommands::adpMRUFilesClick(const QString& fileName)
{
    // The board pages' lists hold firmware files: those go to the board page, never into the reader.
    if (!isSetupFileName(fileName)) {
        if (m_hooks.firmwareEntryChosen)
            m_hooks.firmwareEntryChosen(fileName);
        return false;
    }
    setCurrentFile({});
    emit openDialogPathChanged(fileName);
    if (!readFile(fileName))
        return false;
    selectFile(fileName);
    setCurrentFile(fileName);
    emit setupStored();
    showReadData();
    return true;
}

} // namespace kfm
