#pragma once

#include <QByteArray>
#include <QString>

namespace kfm {

// Writes a generated file whole into `folder`, replacing one of that name. Returns an empty text
// on success, otherwise the message for the user naming the file and why it could not be written.
QString WriteGeneratedFile(const QString& folder, const QString& fileName, const QByteArray& bytes);

} // namespace kfm
