#pragma once

#include "DiskFlush.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <memory>
#include <vector>

namespace kfm {

// Writes a file whole or not at all: a temporary file beside it, flushed to the device, then renamed
// over the real name. On failure, why the file could not be written, in the system's words ("No space
// left on device").
Expected<> WriteFileWhole(const QString& fileName, const QByteArray& bytes);

// QSaveFile alone is not enough on a full disk: a short write leaves no reason ("Unknown error"),
// and bytes that wait in its buffer fail only in commit(), which then still renames the short file
// into place and says it succeeded. These use it so that neither can happen.

// The system's words for the error `code` (an errno value): "No space left on device".
QString SystemReason(int code);

// QSaveFile gives a file the name `<name>.XXXXXX` for an instant before it renames it over `<name>`;
// a process stopped in that instant leaves that whole copy for good. Whether `candidate` is such a
// leftover of a file named `name` (names without their folders).
bool IsSaveLeftover(const QString& candidate, const QString& name);
// Removes the leftovers of `fileName`: only for files in folders that the program alone writes.
void RemoveSaveLeftovers(const QString& fileName);
// Opens `file` unbuffered, so every write reaches the system at once and fails there.
bool OpenForWhole(QSaveFile& file);
// Writes all of `data`, or says why not.
Expected<> WriteAll(QFileDevice& file, QByteArrayView data);
// Flushes the temporary file to the device, only then gives it its name, and flushes that name's
// folder. On failure before the rename the temporary file is gone and the old file is as it was.
Expected<> CommitWhole(QSaveFile& file);

// A file written under a temporary name beside its target, `<target>.XXXXXX` (a leftover that
// IsSaveLeftover() knows), that takes the target's name only when told to. Unlike QSaveFile it does
// not flush itself on the way: a batch flushes many such files at once. Gone when dropped unnamed.
class StagedFile final : public QFile
{
public:
    explicit StagedFile(QString target) : m_target(std::move(target)) {}
    ~StagedFile() override;
    Q_DISABLE_COPY_MOVE(StagedFile)

    // Makes the temporary file, unbuffered, so that every write reaches the system at once and fails there.
    bool open() { return open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    QString target() const { return m_target; }
    // Closes the file and gives it the target's name, replacing a file of that name. Flushes nothing:
    // whoever calls it has flushed the bytes. On failure, the system's reason.
    Expected<> takeName();

protected:
    // A new file of its own, made beside the target; only the mode's Unbuffered counts.
    bool open(OpenMode flags) override;

private:
    QString m_target;
    QString m_temporary;
    bool m_made = false; // a temporary file of ours is there under m_temporary
};

bool OpenForWhole(StagedFile& file);
// Flushes the file to the device, only then gives it its name, and flushes that name's folder. On
// failure the temporary file is gone and the old file is as it was.
Expected<> CommitWhole(StagedFile& file);

// Files written whole and named together. Each file waits here written and checked, closed under its
// temporary name; settle() flushes them all to the device and only then gives each its name. On Linux
// one flush of their file system writes the whole batch; elsewhere each file is flushed as it comes.
class WholeFileBatch final
{
public:
    // Settle at the latest after this many files or bytes: what waits is fetched again after a crash. A
    // sync of small files settles once, where its index records what it named.
    static constexpr qsizetype MaxFiles = 8192;
    static constexpr qint64 MaxBytes = 64 * 1024 * 1024;

    struct Outcome
    {
        QString fileName;
        QString error; // empty: the file has its name
    };

    // `file` was opened with OpenForWhole() and written with WriteAll().
    void add(std::unique_ptr<StagedFile> file);
    bool full() const { return qsizetype(m_files.size()) >= MaxFiles || m_bytes >= MaxBytes; }
    bool isEmpty() const { return m_files.empty(); }
    // Flushes and names every waiting file, in the order they came, then flushes their folders; one
    // outcome each. A file whose folder could not be flushed counts as failed.
    std::vector<Outcome> settle();

private:
    struct Waiting
    {
        std::unique_ptr<StagedFile> file;
        QString error;             // why it cannot take its name
        bool flushedAlone = false; // flushed when it came, not by the batch's flush
    };
    Expected<> flushBatch();

    std::vector<Waiting> m_files;
    qint64 m_bytes = 0;
    quint64 m_device = 0; // the file system of the first file
};

} // namespace kfm
