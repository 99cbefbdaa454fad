/*
 * Writes a generated file into a folder. On failure, it fills the file's native path and the
 * underlying error into the FileNotWritten text for the user.
 */
#include "GeneratedFile.h"

#include "LinkTexts.h"
#include "shell/FileWrite.h"

#include <QDir>

namespace kfm {

Expected<> WriteGeneratedFile(const QString& folder, const QString& fileName, const QByteArray& bytes)
{
    const QString path = QDir(folder).filePath(fileName);
    const Expected<> written = WriteFileWhole(path, bytes);
    if (written)
        return {};
    return Unexpected(
        QString::fromLatin1(LinkTexts::FileNotWritten).arg(QDir::toNativeSeparators(path), written.error()));
}

} // namespace kfm
