/*
 * download runs fetch and then CommitWhole on the staged file, so the target's name only ever
 * receives a whole, checked file. A fetch failure passes on its own reason; a commit failure names
 * the target in native separators.
 */
#include "CloudStore.h"

#include "shell/FileWrite.h"

#include <QDir>

namespace kfm {

Expected<> CloudStore::download(const CloudItem& item, const QString& targetFile, const Progress& progress)
{
    Expected<std::unique_ptr<StagedFile>> fetched = fetch(item, targetFile, progress);
    if (!fetched)
        return Unexpected(std::move(fetched).error());
    if (const Expected<> committed = CommitWhole(**fetched); !committed)
        return Unexpected(QStringLiteral("The file %1 could not be saved (%2).")
                              .arg(QDir::toNativeSeparators(targetFile), committed.error()));
    return {};
}

} // namespace kfm
