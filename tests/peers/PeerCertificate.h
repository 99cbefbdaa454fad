#pragma once

#include <QDir>
#include <QProcess>
#include <QString>

namespace kfm::test {

// A throwaway certificate for 127.0.0.1 and localhost, made with openssl in `folder` as cert.pem and
// key.pem; the tests trust it as the extra CA file. Empty text when made, else why not.
inline QString MakeLoopbackCertificate(const QString& folder)
{
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                   QDir(folder).filePath("key.pem"), "-out", QDir(folder).filePath("cert.pem"), "-days", "2", "-subj",
                   "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return "openssl could not make a certificate: " + QString::fromUtf8(openssl.readAllStandardError());
    return {};
}

} // namespace kfm::test
