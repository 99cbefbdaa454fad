#pragma once

#include "update/UpdateServer.h"
#include "update/UpdateTransport.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>

namespace kfm::CliUpdate {

// The publisher's tools and the update client for scripts. Each returns empty text when done, else
// why not as one sentence.

// Makes a new Ed25519 key pair: the secret key readable by its owner only, never over an existing file.
QString Keygen(const QString& secretPath, const QString& publicPath, QTextStream& out);

// Signs a release: each "PLATFORM=FILE" package is checked (a plain name, unpacks safely, holds the
// program marker of `version`), copied into `outFolder` unless it is there, and the description
// "KelvorFirmWareManager.INF" is written beside them.
QString SignUpdate(const QString& secretPath, const QString& version, const QStringList& packages,
                   const QString& outFolder, QTextStream& out);

// One update run, as the window's check runs it, printing each status step and the outcome. Fails
// when the run failed, and, with `install`, when a newer version could not be installed here.
QString CheckUpdate(const tUpdateProfile& profile, const QString& installFolder, bool install,
                    std::shared_ptr<UpdateTransport> transport, QTextStream& out);

} // namespace kfm::CliUpdate
