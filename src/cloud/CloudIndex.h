#pragma once

#include "shell/Expected.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kfm {

// One file or folder of the store, as the index file and the comparison know it.
struct tFileDataDropBox
{
    QString DirFile; // "Dir", "File", or empty in the closing entry
    QString FileName;
    double LocalIndx = 0;  // store time of the copy on the PC; 0: none
    double RemoteIndx = 0; // store time at the last listing; 0 for folders
    // Not in the index file: the folder whose local copy holds the file (empty: the data folder
    // itself), and for the working list the store's item behind the entry.
    QString Folder;
    QString StorePath;
    QString ContentHash;
    qint64 Size = 0; // the listed size: no download may bring more or less
};

} // namespace kfm

// Moved as bytes when a list of thousands grows.
Q_DECLARE_TYPEINFO(kfm::tFileDataDropBox, Q_RELOCATABLE_TYPE);

namespace kfm {

// An entry list; the last entry is the empty closing entry.
struct tFileIndxData
{
    QList<tFileDataDropBox> FileRecord{tFileDataDropBox{}};
    void append(tFileDataDropBox entry);
};

namespace CloudIndex {

// Date-times as days since 1899-12-30, the fraction being the time of day, in local time.
double DayCount(const QDateTime& time);
QDateTime FromDayCount(double days);
// Equal when both fall on the same millisecond.
bool SameMillisecond(double a, double b);

// The index file's fixed 23-character number form: sign position, one digit, ".", 14 digits, "E",
// exponent sign and four exponent digits; "." whatever the locale.
QString Number(double value);
// Reads the written form (and any plain decimal number); false in *ok when it is none.
double ReadNumber(const QString& text, bool* ok);

// The index file's lines of a list, the closing entry last.
QStringList Lines(const tFileIndxData& list);
// The PC view of an index file's lines. A line is a folder line when its first field is "Dir" and a
// file line when it is "File"; the closing line and any other line make no entry. When a line does not
// read, which one.
Expected<tFileIndxData> ParseFileIndxData(const QStringList& lines);
// Sets each entry's Folder: the nearest folder line before it other than the first entry, which
// stands for the store's top folder.
void AssignFolders(tFileIndxData& list);

// Reads the index file's lines (Windows-1252, or the encoding its byte-order mark names). Three ends:
// the lines of the index; no lines at all (nullopt) when there is no index yet, as before the first
// sync; or why an index that is there cannot be read.
Expected<std::optional<QStringList>> ReadIndexFile(const QString& path);
// The index file's bytes for the list: Windows-1252 while every name fits, else UTF-8 with its mark.
QByteArray IndexBytes(const tFileIndxData& list);
// Writes IndexBytes() whole or not at all, or says why not.
Expected<> WriteIndxFile(const QString& path, const tFileIndxData& list);

} // namespace CloudIndex

} // namespace kfm
