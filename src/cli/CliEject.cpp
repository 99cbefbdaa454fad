/*
 * Ejects the stick at `root`, printing the ejector's message on success or returning it as the
 * error.
 */
#include "CliEject.h"

namespace kfm::CliEject {

QString eject(StickEjector& ejector, const QString& root, QTextStream& out)
{
    const EjectResult result = ejector.eject(root);
    if (!result.ejected())
        return result.message;
    out << result.message << Qt::endl;
    return {};
}

} // namespace kfm::CliEject
