#pragma once

#include "setup/SetupData.h"
#include "shell/Expected.h"

#include <QByteArray>
#include <QString>

namespace kfm {

// The 50 lines of "LinkData.txt": one output record per output under comment headings, CR LF.
QByteArray BuildLinkDataText(const tLinkDat& links);

// "Export Link Data": writes "LinkData.txt" into `folder` (the current working folder in the program);
// else the message to show.
Expected<> ExportLinkDataGBClick(const tLinkDat& links, const QString& folder);

} // namespace kfm
