#include "CliArguments.h"
#include "CliTexts.h"
#include "CommandLine.h"
#include "platform/Folders.h"
#include "shell/ProcessLock.h"
#include "update/UpdateInstall.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvor"));
    QCoreApplication::setApplicationName(QStringLiteral("KelvorFirmwareManager"));
    // No update removes the folder this program runs from while it runs.
    const auto inUse = kfm::UpdateInstall::MarkRunning(kfm::Folders::programFolder());
    QTextStream out(stdout);
    QTextStream err(stderr);
    // arguments() is argv (as Qt left it) decoded; bytes that do not survive that would silently
    // become another path, so such a command line is refused whole.
    QList<QByteArray> raw;
    for (int i = 0; i < argc; ++i)
        raw.append(QByteArray(argv[i]));
    if (const QString why = kfm::UnrepresentableArgument(raw); !why.isEmpty()) {
        err << kfm::CliTexts::ProgramName << QStringLiteral(": ") << why << Qt::endl;
        return kfm::CliTexts::Usage;
    }
    return kfm::RunCommandLine(QCoreApplication::arguments(), out, err);
}
