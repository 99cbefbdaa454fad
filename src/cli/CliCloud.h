#pragma once

#include "cloud/CloudConfig.h"
#include "cloud/CloudStore.h"

#include <QString>
#include <QTextStream>

#include <memory>

namespace kfm::CliCloud {

// Connects, lists, compares with the index in `root` and, unless `dryRun`, fetches what changed and
// writes the index, as the Web File List window does; prints each file fetched and the counts. Holds the
// catalogue's lock meanwhile: while another sync holds it, says so and fetches nothing. Done when the
// store was reached and every download succeeded, else why not.
Expected<> cloudSync(std::shared_ptr<CloudStore> store, const QString& root, bool dryRun, QTextStream& out);

// The store the window and the command line speak to, with the user's tokens; the sign-in address is
// printed for the user to open.
std::shared_ptr<CloudStore> PrintingSignInStore(const CloudConfig& config, QTextStream& out);

} // namespace kfm::CliCloud
