#pragma once

#include "FileSizeLimit.h"
#include "update/ProgramVersion.h"
#include "update/UpdateDescription.h"
#include "update/UpdateInstall.h"
#include "update/UpdatePackageTools.h"
#include "update/UpdateSignature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

namespace kfm::test {

// One entry of a package the test builds; names are written as given, unchecked.
struct PackageEntry
{
    enum Kind { File, Folder, Symlink, Hardlink, Fifo };
    QString path;
    QByteArray data{};
    Kind kind = File;
    QString target{}; // of a link
    int mode = 0644;
};

// Writes a .tar.gz or, by the name's ending, a .zip with exactly these entries. True when written.
inline bool WritePackage(const QString& path, const QList<PackageEntry>& entries)
{
    archive* a = archive_write_new();
    if (path.endsWith(QStringLiteral(".zip"))) {
        archive_write_set_format_zip(a);
    } else {
        archive_write_add_filter_gzip(a);
        archive_write_set_format_pax_restricted(a);
    }
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const PackageEntry& e : entries) {
        if (!ok)
            break;
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.path.toUtf8().constData());
        archive_entry_set_perm(entry, e.mode);
        switch (e.kind) {
        case PackageEntry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, e.data.size());
            break;
        case PackageEntry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case PackageEntry::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink_utf8(entry, e.target.toUtf8().constData());
            break;
        case PackageEntry::Hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink_utf8(entry, e.target.toUtf8().constData());
            break;
        case PackageEntry::Fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            break;
        }
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
        if (ok && e.kind == PackageEntry::File && !e.data.isEmpty())
            ok = archive_write_data(a, e.data.constData(), size_t(e.data.size())) == e.data.size();
        archive_entry_free(entry);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

inline QByteArray ProgramBytes(const ProgramVersion& version)
{
    return "program " + version.toString().toLatin1() + '\n';
}
inline QByteArray LibraryBytes(const ProgramVersion& version)
{
    return QByteArray(70000, 'k') + version.toString().toLatin1();
}

// The files of an install of `version` as a package carries them: the marker and the starter at the
// top, and the version's own folder with its marker, the program and a library. No symbolic links:
// a package may hold none.
inline QList<PackageEntry> ProgramFiles(const ProgramVersion& version)
{
    const QString own = UpdateInstall::VersionsFolder + "/" + version.toString();
    return {{UpdateInstall::MarkerFile, UpdateInstall::MarkerText(version)},
            {"kelvor-firmware-manager", "starter\n", PackageEntry::File, {}, 0755},
            {UpdateInstall::VersionsFolder, {}, PackageEntry::Folder, {}, 0755},
            {own, {}, PackageEntry::Folder, {}, 0755},
            {own + "/" + UpdateInstall::MarkerFile, UpdateInstall::MarkerText(version)},
            {own + "/kelvor-firmware-manager", ProgramBytes(version), PackageEntry::File, {}, 0755},
            {own + "/lib", {}, PackageEntry::Folder, {}, 0755},
            {own + "/lib/libkfm.so.1", LibraryBytes(version)}};
}

// An install of `version` as its package leaves it; with `onlyItsFolder`, just that version's folder
// added to an install (as an update that did not get to switch leaves it).
inline bool MakeInstall(const QString& folder, const ProgramVersion& version, bool onlyItsFolder = false)
{
    for (const PackageEntry& e : ProgramFiles(version)) {
        if (onlyItsFolder && !e.path.startsWith(UpdateInstall::VersionsFolder + "/"))
            continue;
        const QString path = QDir(folder).filePath(e.path);
        if (e.kind == PackageEntry::Folder) {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        QFile f(path);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !f.open(QIODevice::WriteOnly) ||
            f.write(e.data) != e.data.size())
            return false;
    }
    return true;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline UpdatePackage PackageOf(const QString& platform, const QString& path)
{
    const QByteArray bytes = ReadAll(path);
    return {platform, QFileInfo(path).fileName(), bytes.size(),
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

// The publisher: a key pair made for the test, and descriptions signed with it.
struct Publisher
{
    UpdateSignature::KeyPair keys = UpdateSignature::Generate();

    QByteArray describe(const ProgramVersion& version, const QList<UpdatePackage>& packages) const
    {
        const QByteArray text =
            UpdateDescription::SignedText(version, UpdateSignature::KeyId(keys.publicKey), packages);
        return UpdateDescription::WithSignature(text, UpdateSignature::Sign(text, keys.secretKey));
    }
};

inline ProgramVersion Version(const char* text)
{
    return *ProgramVersion::parse(QString::fromLatin1(text));
}

// Every file and folder below `root`, with the bytes of each file and the target of each link.
inline QMap<QString, QByteArray> Tree(const QString& root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray content = "<folder>";
        if (info.isSymLink())
            content = "-> " + info.symLinkTarget().toUtf8();
        else if (info.isFile())
            content = ReadAll(path);
        tree.insert(base.relativeFilePath(path), content);
    }
    return tree;
}

} // namespace kfm::test
