#pragma once

#include "ParmStrings.h"
#include "SetupData.h"
#include "shell/Expected.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kfm {

// Why a setup file could not be read; line counts from 1, 0 when the file could not be opened.
struct SetupFileError
{
    QString fileName;
    int line = 0;
    QString reason;

    QString message() const;
};

// Fills the lines of a setup file from the data; the encoding of `strings` is kept for the write.
void CreateStringListData(const SetupData& data, ParmStrings& strings);

// A real setup file is a few kilobytes; anything near this is no setup file.
inline constexpr qint64 MaxSetupFileSize = 16 * 1024 * 1024;

// Reads a setup file into the data and replaces `strings` by its lines. Only a regular file of at
// most MaxSetupFileSize bytes is read, for the window and the command line alike. A file that cannot
// be read to its end leaves both exactly as they were. Links the file has no group for keep their
// values, as older files rely on that. On success every check flag is cleared: a file carries none.
std::optional<SetupFileError> LoadSysFile(const QString& FileName, SetupData& data, ParmStrings& strings);

// The reader on the bytes of a file already read; `fileName` only names the file in an error.
std::optional<SetupFileError> ReadSetupBytes(const QByteArray& bytes, SetupData& data, ParmStrings& strings,
                                             const QString& fileName = {});

// The reader on lines already split; `fileName` only names the file in an error.
std::optional<SetupFileError> ReadSetupLines(const QStringList& lines, SetupData& data, const QString& fileName = {});

// Line breaks CR LF, LF and CR all end a line; a break after the last line adds none.
QStringList SplitSetupLines(const QString& text);
QByteArray EncodeSetupLines(const ParmStrings& strings);

// Writes the lines whole or not at all; else why not, in the system's words.
Expected<> WriteParmStrings(const QString& fileName, const ParmStrings& strings);

} // namespace kfm
