/*
 * Builds the mail page's drive list and finds which listed drive holds a folder. MailDriveList
 * puts each stick root first, in the given order, captioned with the name of the volume mounted at
 * the same cleaned path, then adds the other mounted volumes, skipping internal or unready mounts
 * and any root already listed. MailDriveOf then searches that list for the longest root that
 * equals the folder or is a path prefix of it.
 */
#include "MailDrives.h"

#include <QDir>

namespace kfm {

namespace {

bool internalMount(const QStorageInfo& volume)
{
    static const QList<QByteArray> internal{"squashfs", "tmpfs", "devtmpfs", "ramfs", "efivarfs", "fuse.portal"};
    // A volume that is invalid or not ready counts as internal too, so it never gets into the
    // list.
    return !volume.isValid() || !volume.isReady() || internal.contains(volume.fileSystemType());
}

QString caption(const QString& root, const QString& label)
{
    const QString shown = QDir::toNativeSeparators(root);
    // Root "/media/stick" with label "DATA" gives "/media/stick - DATA"; with an empty label the
    // caption is the native root alone.
    return label.isEmpty() ? shown : shown + QStringLiteral(" - ") + label;
}

} // namespace

QList<MailDrive> MailDriveList(const QStringList& stickRoots, const QList<QStorageInfo>& volumes)
{
    QList<MailDrive> drives;
    QStringList seen;
    for (const QString& root : stickRoots) {
        const QString clean = QDir::cleanPath(root);
        QString label;
        // When several volumes share the root, the last one's name wins; with none, the stick is
        // still listed.
        for (const QStorageInfo& volume : volumes)
            if (QDir::cleanPath(volume.rootPath()) == clean)
                label = volume.name();
        drives.append({clean, caption(clean, label)});
        seen.append(clean);
    }
    for (const QStorageInfo& volume : volumes) {
        const QString root = QDir::cleanPath(volume.rootPath());
        if (internalMount(volume) || seen.contains(root))
            continue;
        drives.append({root, caption(root, volume.name())});
        seen.append(root);
    }
    return drives;
}

int MailDriveOf(const QList<MailDrive>& drives, const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < drives.size(); ++i) {
        const QString& root = drives.at(i).root;
        // The slash is added so "/media/st" does not claim "/media/stick/x"; a root already ending
        // in '/', such as "/", is used as it stands.
        const bool holds = clean == root || clean.startsWith(root.endsWith(u'/') ? root : root + u'/');
        // Only a strictly longer root replaces the match, so among equal roots the first listed
        // keeps it.
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

} // namespace kfm
