#pragma once

#include "BoardTables.h"
#include "StickFile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kfm {

struct StickWriteResult
{
    // Refused: the bytes were not built. Refused and WriteFailed show `detail` to the user.
    enum Outcome { Written, SourceUnreadable, WriteFailed, Refused };
    Outcome outcome = WriteFailed;
    QString path;   // the file on the stick
    QString detail; // why it failed, in the system's words where it gave any
};

// One file written onto the stick, step by step, so that the window can run it on a worker thread
// and show its progress while tests run it straight through. The bytes are built from the inputs
// the job was given (copied at creation), never from state that may change meanwhile.
class StickWriteJob final
{
public:
    enum Step { BuildBytes, MakeFolder, WriteTemporary, Commit, Verify, Done };
    static constexpr int StepCount = Done;
    // The bytes to write; without them, `refused` says why, or the source could not be read.
    struct Bytes
    {
        std::optional<QByteArray> bytes;
        QString refused;
    };
    using Build = std::function<Bytes()>;
    using Progress = std::function<void(int done, int total, Step next)>;

    StickWriteJob(QString folder, QString fileName, Build build, QDateTime keepModified = {});

    // A board's firmware: the source read whole, patched for boards with a logic offset. The
    // Kelvor-180 copy keeps the source's modification time.
    static std::shared_ptr<StickWriteJob> firmware(tSystem board, const QString& sourceFile, const QString& stickRoot,
                                                   const tLinkDat& links);
    static std::shared_ptr<StickWriteJob> parameters(const QString& stickRoot, QByteArray bytes);

    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // Runs the next step; false once the job has finished (see result()).
    bool step();
    const StickWriteResult& run();
    const StickWriteResult& result() const { return m_result; }
    bool finished() const { return m_next == Done; }

private:
    bool stickStillThere() const;
    void fail(StickWriteResult::Outcome outcome, const QString& detail);

    QString m_folder;
    Build m_build;
    QDateTime m_keepModified;
    Progress m_progress;
    std::unique_ptr<StickFile> m_file;
    Step m_next = BuildBytes;
    bool m_madeFolder = false;
    std::optional<quint64> m_stickDevice; // of the stick's root when the write was asked for
    StickWriteResult m_result;
};

} // namespace kfm
