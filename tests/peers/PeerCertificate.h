#pragma once

#include "PeerPaths.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace kfm::test {

// The system's openssl, as a test starts it; empty when there is none.
inline QString OpenSslProgram()
{
#ifdef Q_OS_WIN
    return PeerProgramExists("/usr/bin/openssl") ? PeerProgram("/usr/bin/openssl") : QString();
#else
    return QStandardPaths::findExecutable("openssl");
#endif
}

// The names a loopback certificate gives its server, as openssl's subjectAltName takes them.
inline const QString LoopbackNames = QStringLiteral("IP:127.0.0.1,DNS:localhost");

// A throwaway certificate for `names` (by default 127.0.0.1 and localhost), made with openssl in
// `folder` as cert.pem and key.pem; the tests trust it as the extra CA file. Empty text when made,
// else why not.
inline QString MakeLoopbackCertificate(const QString& folder, const QString& names = LoopbackNames)
{
    QProcess openssl;
    openssl.start(OpenSslProgram(),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                   PeerPath(QDir(folder).filePath("key.pem")), "-out", PeerPath(QDir(folder).filePath("cert.pem")),
                   "-days", "2", "-subj", "/CN=kfm-test-peer", "-addext", "subjectAltName=" + names});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return "openssl could not make a certificate: " + QString::fromUtf8(openssl.readAllStandardError());
    return {};
}

} // namespace kfm::test
