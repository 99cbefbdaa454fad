#pragma once

#include "CrashLog.h"
#include "cli/CliRun.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#ifndef KFM_CRASH_SHIM
#error "KFM_CRASH_SHIM must name the crash shim library (tests/crash/CMakeLists.txt)"
#endif

namespace kfm::test {

// A folder's files and folders with their bytes ("<folder>" for a folder; absent = not there).
using Snapshot = QMap<QString, QByteArray>;
inline const QByteArray Absent = QByteArrayLiteral("<absent>");

inline bool CopyTree(const QString& from, const QString& to)
{
    if (!QDir(to).removeRecursively() || !QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString copy = to + u'/' + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir() ? !QDir().mkpath(copy) : !QFile::copy(path, copy))
            return false;
    }
    return true;
}

// An operation that must survive a kill at any file-system step, and what its user does next.
struct CrashScenario
{
    QString work;           // the folder the operation writes: the shim counts steps below it only
    QString start;          // the state `work` starts from, copied afresh before every run
    QStringList arguments;  // kelvor-fwm's arguments
    QStringList followUp{}; // what the user runs next; empty: the same command again
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList commitFiles{}; // below `work`: files whose new content vouches for all the rest
    // Files whose bytes differ from run to run (tokens): whether these bytes are a whole new version.
    QHash<QString, std::function<bool(const QByteArray&)>> variable{};
    // Below these, what an uninterrupted run keeps may be gone after the next run (tidied away).
    QStringList mayGo{};
    // What else must hold right after a stop; empty when it does.
    std::function<QString()> afterStop{};
};

// What one operation showed: its stop points, breaches of the power-cut model, and every failure of
// a stop (empty when each was survived).
struct CrashReport
{
    int stopPoints = 0;
    QStringList powerCut;
    QStringList failures;
    qint64 ms = 0;
};

class CrashRig final
{
public:
    explicit CrashRig(const CrashScenario& scenario) : m_s(scenario) {}

    CrashReport runAll()
    {
        CrashReport report;
        QElapsedTimer timer;
        timer.start();
        if (!CopyTree(m_s.start, m_s.work)) {
            report.failures << "the starting state could not be laid out";
            return report;
        }
        m_before = FolderSnapshot(m_s.work);
        const CliRun counted = runWithShim(0);
        if (counted.exitCode != 0 || counted.crashed) {
            report.failures << "the operation fails without a stop: " + QString::fromUtf8(counted.err);
            return report;
        }
        m_after = FolderSnapshot(m_s.work);
        report.stopPoints = readCount();
        const QStringList commits = absolute(m_s.commitFiles);
        report.powerCut = PowerCutViolations(ReadCrashLog(logFile()), commits, true);
        if (report.stopPoints == 0)
            report.failures << "the operation made no file-system step below " + m_s.work;

        for (int at = 1; at <= report.stopPoints; ++at)
            if (const QString failure = stopAt(at); !failure.isEmpty())
                report.failures << QStringLiteral("stop before step %1: %2").arg(at).arg(failure);
        report.ms = timer.elapsed();
        return report;
    }

private:
    QString logFile() const { return m_scratch.filePath("steps.log"); }

    CliRun runWithShim(int crashAt)
    {
        QFile::remove(logFile());
        QFile::remove(m_scratch.filePath("count"));
        QProcessEnvironment env = m_s.environment;
        env.insert("LD_PRELOAD", QStringLiteral(KFM_CRASH_SHIM));
        env.insert("KFM_CRASH_ROOT", m_s.work);
        env.insert("KFM_CRASH_LOG", logFile());
        env.insert("KFM_CRASH_COUNT_FILE", m_scratch.filePath("count"));
        if (crashAt > 0)
            env.insert("KFM_CRASH_AT", QString::number(crashAt));
        return RunFwm(m_s.arguments, {}, env);
    }

    int readCount() const
    {
        QFile file(m_scratch.filePath("count"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    }

    QStringList absolute(const QStringList& relative) const
    {
        QStringList paths;
        for (const QString& path : relative)
            paths << QDir(m_s.work).filePath(path);
        return paths;
    }

    // A kill before step `at`, the checks of what it left, the user's next run and the checks of
    // what that left. Empty when all held.
    QString stopAt(int at)
    {
        if (!CopyTree(m_s.start, m_s.work))
            return "the starting state could not be laid out";
        const CliRun killed = runWithShim(at);
        if (!killed.crashed)
            return QStringLiteral("the run was not stopped (it ended with %1); its steps differ from run to run")
                .arg(killed.exitCode);
        const Snapshot left = FolderSnapshot(m_s.work);
        if (const QString problem = oldOrNew(left, killed.out); !problem.isEmpty())
            return problem;
        if (m_s.afterStop)
            if (const QString problem = m_s.afterStop(); !problem.isEmpty())
                return problem;

        const CliRun next = RunFwm(m_s.followUp.isEmpty() ? m_s.arguments : m_s.followUp, {}, m_s.environment);
        if (next.exitCode != 0 || next.crashed)
            return QStringLiteral("the next run failed (%1): %2").arg(next.exitCode).arg(QString::fromUtf8(next.err));
        const Snapshot finished = FolderSnapshot(m_s.work);
        QStringList extra;
        QStringList wrong;
        for (auto it = finished.cbegin(); it != finished.cend(); ++it) {
            if (!m_after.contains(it.key()))
                extra << it.key();
            else if (!same(it.key(), it.value(), m_after.value(it.key())))
                wrong << it.key();
        }
        for (auto it = m_after.cbegin(); it != m_after.cend(); ++it)
            if (!finished.contains(it.key()) && !mayGo(it.key()))
                wrong << it.key();
        if (!extra.isEmpty())
            return "the next run left files that an uninterrupted run does not: " + extra.join(", ");
        if (!wrong.isEmpty())
            return "after the next run these differ from an uninterrupted run: " + wrong.join(", ");
        return {};
    }

    bool mayGo(const QString& path) const
    {
        return std::any_of(m_s.mayGo.cbegin(), m_s.mayGo.cend(),
                           [&path](const QString& folder) { return path == folder || path.startsWith(folder + u'/'); });
    }

    bool same(const QString& path, const QByteArray& bytes, const QByteArray& expected) const
    {
        if (const auto check = m_s.variable.constFind(path); check != m_s.variable.cend())
            return bytes == expected || (*check)(bytes);
        return bytes == expected;
    }

    // Every file the operation changes holds its old bytes or its new ones, whole; what the output
    // named as done is done; a commit file that holds its new bytes finds all it vouches for new.
    QString oldOrNew(const Snapshot& left, const QByteArray& out) const
    {
        bool committed = false;
        for (const QString& commit : m_s.commitFiles)
            committed = committed || (left.value(commit, Absent) == m_after.value(commit, Absent) &&
                                      m_before.value(commit, Absent) != m_after.value(commit, Absent));
        QSet<QString> paths;
        for (const Snapshot* tree : {&m_before, &m_after})
            for (auto it = tree->cbegin(); it != tree->cend(); ++it)
                paths.insert(it.key());
        for (const QString& path : std::as_const(paths)) {
            const QByteArray now = left.value(path, Absent);
            const QByteArray old = m_before.value(path, Absent);
            const QByteArray fresh = m_after.value(path, Absent);
            const bool isNew = same(path, now, fresh);
            if (!isNew && now != old)
                return QStringLiteral("%1 holds neither its old bytes nor its new ones: \"%2\"")
                    .arg(path, QString::fromLatin1(now.left(80).toPercentEncoding(" =[]:/.,")));
            if (isNew || fresh == Absent)
                continue;
            const QString full = QDir::toNativeSeparators(QDir(m_s.work).filePath(path));
            if (out.contains((full + '\n').toUtf8()))
                return QStringLiteral("the output named %1 before the stop, but it is not there").arg(path);
            if (committed)
                return QStringLiteral("the commit file holds its new bytes, but %1 does not").arg(path);
        }
        return {};
    }

    const CrashScenario& m_s;
    QTemporaryDir m_scratch;
    Snapshot m_before;
    Snapshot m_after;
};

} // namespace kfm::test
