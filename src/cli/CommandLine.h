#pragma once

#include <QStringList>
#include <QTextStream>

namespace kfm {

// kelvor-fwm's command line: picks the command, reads its options and runs it. Results go to `out`;
// a failure is one line on `err`. Returns the exit status (0, CliTexts::Failed or CliTexts::Usage).
int RunCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace kfm
