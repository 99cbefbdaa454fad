#include "StickWriteJob.h"

#include "StickFileSystem.h"
#include "StickImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kfm {

StickWriteJob::StickWriteJob(QString folder, QString fileName, Build build, QDateTime keepModified)
    : m_folder(std::move(folder)), m_build(std::move(build)), m_keepModified(std::move(keepModified)),
      m_stickDevice(DeviceOf(QFileInfo(m_folder).absolutePath()))
{
    m_result.path = m_folder + QLatin1Char('/') + fileName;
}

bool StickWriteJob::stickStillThere() const
{
    return m_stickDevice && DeviceOf(QFileInfo(m_folder).absolutePath()) == m_stickDevice;
}

std::shared_ptr<StickWriteJob> StickWriteJob::firmware(tSystem board, const QString& sourceFile,
                                                       const QString& stickRoot, const tLinkDat& links)
{
    Build build = [board, sourceFile, links]() -> Bytes {
        QFile file(sourceFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArray image = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return {};
        if (QString why = ControlLogicRefusal(board, image.size(), links); !why.isEmpty())
            return {std::nullopt, std::move(why)};
        return {BuildFirmwareImage(board, std::move(image), links), {}};
    };
    // Only the plain copy of the Kelvor-180 keeps the source's time; saved images get the time of writing.
    const QDateTime keep = board == stKelvor180 ? QFileInfo(sourceFile).lastModified() : QDateTime();
    return std::make_shared<StickWriteJob>(StickFirmwareFolder(stickRoot, board),
                                           QString::fromLatin1(StickBinNames[board]), std::move(build), keep);
}

std::shared_ptr<StickWriteJob> StickWriteJob::parameters(const QString& stickRoot, QByteArray bytes)
{
    const QString path = StickParameterPath(stickRoot);
    return std::make_shared<StickWriteJob>(StickParameterFolder(stickRoot), QFileInfo(path).fileName(), [bytes]() {
        return Bytes{bytes, {}};
    });
}

void StickWriteJob::fail(StickWriteResult::Outcome outcome, const QString& detail)
{
    m_result.outcome = outcome;
    m_result.detail = detail;
    m_file.reset();
    m_next = Done;
    // A failed write leaves the stick as it was: the folder made for it goes again while empty.
    if (m_madeFolder)
        QDir().rmdir(m_folder);
}

bool StickWriteJob::step()
{
    QString why;
    switch (m_next) {
    case BuildBytes: {
        // The bytes are built before anything is made on the stick, so an unreadable source or a
        // refused image leaves no trace.
        Bytes built = m_build();
        if (!built.refused.isEmpty()) {
            fail(StickWriteResult::Refused, built.refused);
            break;
        }
        if (!built.bytes) {
            fail(StickWriteResult::SourceUnreadable, QStringLiteral("source can't be read"));
            break;
        }
        m_file = std::make_unique<StickFile>(m_result.path, std::move(*built.bytes), m_keepModified);
        m_next = MakeFolder;
        break;
    }
    case MakeFolder:
        // A stick pulled since the click leaves its mount point as a folder of another disk: the
        // firmware must not land there and be reported as written.
        if (!stickStillThere()) {
            fail(StickWriteResult::WriteFailed, QStringLiteral("the stick is no longer at %1").arg(m_folder));
            break;
        }
        // Only this one folder level is made; a failure shows when the file is written.
        m_madeFolder = !QFileInfo::exists(m_folder) && QDir().mkdir(m_folder);
        // The new folder's name must last as the file in it will.
        if (m_madeFolder)
            why = stickfs::flushFolder(QFileInfo(m_folder).absolutePath());
        m_next = WriteTemporary;
        break;
    case WriteTemporary:
        why = m_file->writeTemporary();
        m_next = Commit;
        break;
    case Commit:
        why = m_file->commit();
        m_next = Verify;
        break;
    case Verify:
        why = stickStillThere() ? m_file->verify() : QStringLiteral("the stick is no longer at %1").arg(m_folder);
        if (why.isEmpty()) {
            m_result.outcome = StickWriteResult::Written;
            m_file.reset();
            m_next = Done;
        }
        break;
    case Done:
        return false;
    }
    if (!why.isEmpty())
        fail(StickWriteResult::WriteFailed, why);
    if (m_progress)
        m_progress(int(m_next), StepCount, m_next);
    return m_next != Done;
}

const StickWriteResult& StickWriteJob::run()
{
    while (step()) {
    }
    return m_result;
}

} // namespace kfm
