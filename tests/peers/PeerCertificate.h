#pragma once

#include "PeerProcess.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>

namespace kfm::test {

// The system's openssl, as PeerProcess starts it (a Linux path); empty when there is none.
inline QString OpenSslProgram()
{
#ifdef Q_OS_WIN
    return PeerProgramExists("/usr/bin/openssl") ? QString("/usr/bin/openssl") : QString();
#else
    return QStandardPaths::findExecutable("openssl");
#endif
}

// The names a loopback certificate gives its server, as openssl's subjectAltName takes them.
inline const QString LoopbackNames = QStringLiteral("IP:127.0.0.1,DNS:localhost");

// A throwaway certificate for `names` (by default 127.0.0.1 and localhost), made with openssl in
// `folder` as cert.pem and key.pem; the tests trust it as the extra CA file. Empty text when made,
// else why not (openssl's own words are on the test's error output). RSA, not ECDSA: wine's crypt32
// drops the leading zero bytes of an ECDSA signature's numbers, so about one P-256 certificate in a
// hundred failed its signature check there.
inline QString MakeLoopbackCertificate(const QString& folder, const QString& names = LoopbackNames)
{
    PeerProcess openssl;
    openssl.start(OpenSslProgram(),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                   PeerPath(QDir(folder).filePath("key.pem")), "-out", PeerPath(QDir(folder).filePath("cert.pem")),
                   "-days", "2", "-subj", "/CN=kfm-test-peer", "-addext", "subjectAltName=" + names});
    if (const int code = openssl.waitForExit(30000); code != 0)
        return QString("openssl could not make a certificate (exit code %1)").arg(code);
    return {};
}

} // namespace kfm::test
