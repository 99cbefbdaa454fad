#pragma once

#include <QList>
#include <QStorageInfo>
#include <QString>
#include <QStringList>

namespace kfm {

struct MailDrive
{
    QString root;
    QString caption;
};

// The mail page's drive list: the sticks first, in their order, then the other mounted volumes;
// system-internal mounts (snap images, memory file systems) are left out.
QList<MailDrive> MailDriveList(const QStringList& stickRoots, const QList<QStorageInfo>& volumes);
// The drive of the list that holds `folder` (the longest root that contains it); -1 when none does.
int MailDriveOf(const QList<MailDrive>& drives, const QString& folder);

} // namespace kfm
