#pragma once

#include "shell/Expected.h"

#include <QByteArray>
#include <QString>

namespace kfm {

// Writes a generated file whole into `folder`, replacing one of that name; else the message for the
// user naming the file and why it could not be written.
Expected<> WriteGeneratedFile(const QString& folder, const QString& fileName, const QByteArray& bytes);

} // namespace kfm
