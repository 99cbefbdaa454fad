#pragma once

#include "usb/StickEjector.h"

#include <QString>
#include <QTextStream>

namespace kfm::CliEject {

// kelvor-fwm eject: prints the system's "Safe to remove" and returns an empty text only when the system
// confirmed the eject; else returns why not (the stick was not ejectable, or the system refused).
QString eject(StickEjector& ejector, const QString& root, QTextStream& out);

} // namespace kfm::CliEject
