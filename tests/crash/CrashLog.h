#pragma once

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace kfm::test {

// One file-system step of a run, as CrashShim.cpp logs it.
struct CrashStep
{
    long seq = 0;
    QString op;        // create, write, fsync, syncfs, rename, link, unlink, rmdir, mkdir, kill
    bool done = false; // the call succeeded
    bool folder = false;
    QString id;            // dev:ino of the file written, flushed or named
    QStringList folders{}; // dev:ino of the folders whose entries the step changes
    QString path{};        // the file, or a rename's or link's source
    QString target{};      // a rename's or link's new name

    QString device() const { return id.section(u':', 0, 0); }
    QString shown() const
    {
        return QStringLiteral("step %1 (%2 %3)").arg(seq).arg(op, target.isEmpty() ? path : target);
    }
};

inline QList<CrashStep> ReadCrashLog(const QString& path)
{
    QList<CrashStep> steps;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return steps;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const QStringList fields = line.split(u' ');
        if (fields.size() < 7)
            continue;
        CrashStep step;
        step.seq = fields[0].toLong();
        step.op = fields[1];
        step.done = fields[2] == QLatin1String("0");
        step.folder = fields[3] == QLatin1String("d");
        step.id = fields[4];
        step.folders = fields[5] == QLatin1String("-") ? QStringList() : fields[5].split(u',');
        step.folders.removeDuplicates();
        const QStringList paths = fields.mid(6).join(u' ').split(u'\t');
        step.path = paths.value(0);
        step.target = paths.value(1);
        steps.append(step);
    }
    std::sort(steps.begin(), steps.end(), [](const CrashStep& a, const CrashStep& b) { return a.seq < b.seq; });
    return steps;
}

// What a power cut after any step could undo, checked on the log of one run. The device keeps a
// file's bytes only once the file (or its whole file system) was flushed, and a folder's entries
// only once that folder was flushed; until then either may be lost, in any order. So:
//  - a file gets its final name only after its last write was flushed, else the name may survive
//    with a short or empty file behind it;
//  - a commit file (one that records what the run did) gets its name only after the folders of
//    every earlier name the run gave were flushed, else the record may survive what it records;
//  - a run that ends in success has flushed the folder of every name it gave.
// Returns one text per breach, naming the step that broke the rule.
inline QStringList PowerCutViolations(const QList<CrashStep>& steps, const QStringList& commitFiles,
                                      bool endedInSuccess)
{
    QStringList violations;
    QHash<QString, long> lastWrite;   // file id -> step
    QHash<QString, long> fileFlush;   // file id -> step
    QHash<QString, long> folderFlush; // folder id -> step
    QHash<QString, long> deviceFlush; // device -> step
    QList<const CrashStep*> names;    // steps that gave a name (rename, link, mkdir)

    const auto flushedSince = [&](const QString& folder, long since) {
        return folderFlush.value(folder, 0) > since || deviceFlush.value(folder.section(u':', 0, 0), 0) > since;
    };
    // The new name's folder: a rename's source folder loses an entry, which a power cut may bring back
    // beside the new one, but that never undoes the new name.
    const auto unflushedFolder = [&](const CrashStep& named) -> QString {
        if (!named.folders.isEmpty() && !flushedSince(named.folders.first(), named.seq))
            return QFileInfo(named.target.isEmpty() ? named.path : named.target).path();
        return {};
    };
    const auto name = [](const CrashStep& step) { return step.target.isEmpty() ? step.path : step.target; };
    // A name moved on or removed later no longer stands: its folder need not keep it.
    const auto forget = [&](const QString& path) {
        names.removeIf([&](const CrashStep* named) { return name(*named) == path; });
    };

    for (const CrashStep& step : steps) {
        if (!step.done)
            continue;
        if (step.op == QLatin1String("write") || step.op == QLatin1String("create")) {
            if (step.op == QLatin1String("write"))
                lastWrite[step.id] = step.seq;
        } else if (step.op == QLatin1String("fsync")) {
            (step.folder ? folderFlush : fileFlush)[step.id] = step.seq;
        } else if (step.op == QLatin1String("syncfs")) {
            deviceFlush[step.device()] = step.seq;
        } else if (step.op == QLatin1String("rename") || step.op == QLatin1String("link") ||
                   step.op == QLatin1String("mkdir")) {
            if (const auto written = lastWrite.constFind(step.id); written != lastWrite.cend()) {
                const long flushed = std::max(fileFlush.value(step.id, 0), deviceFlush.value(step.device(), 0));
                if (flushed < *written)
                    violations << QStringLiteral("%1 names a file whose last write, step %2, was not flushed")
                                      .arg(step.shown())
                                      .arg(*written);
            }
            if (step.op == QLatin1String("rename"))
                forget(step.path);
            forget(name(step));
            if (commitFiles.contains(step.target)) {
                for (const CrashStep* earlier : std::as_const(names))
                    if (const QString folder = unflushedFolder(*earlier); !folder.isEmpty())
                        violations << QStringLiteral("%1 commits before the folder %2 of %3 was flushed")
                                          .arg(step.shown(), folder, earlier->shown());
            }
            names.append(&step);
        } else if (step.op == QLatin1String("unlink") || step.op == QLatin1String("rmdir")) {
            forget(step.path);
        }
    }
    if (endedInSuccess)
        for (const CrashStep* named : std::as_const(names))
            if (const QString folder = unflushedFolder(*named); !folder.isEmpty())
                violations << QStringLiteral("the run ended in success with the folder %1 of %2 not flushed")
                                  .arg(folder, named->shown());
    return violations;
}

} // namespace kfm::test
