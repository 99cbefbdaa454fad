#include "CommandLine.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvor"));
    QCoreApplication::setApplicationName(QStringLiteral("KelvorFirmwareManager"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return kfm::RunCommandLine(QCoreApplication::arguments(), out, err);
}
