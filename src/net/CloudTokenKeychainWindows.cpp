/*
 * Keeps the tokens as one generic credential whose blob is the text CloudTokenFile::encode makes
 * and decode reads. read copies the blob out and then frees the credential; write fills a
 * CREDENTIALW and afterwards wipes its own copy of the text.
 */
#include "CloudTokenKeychain.h"

#include <QString>

#include <windows.h>

#include <wincred.h>

// The secret store on Windows: the user's credential store (Credential Manager), a generic credential
// named "KelvorFirmwareManager/<entry>". Its calls answer at once, so no event loop is needed.
namespace kfm {

namespace {

const char* const Failed = "The secret store could not be used (%1).";

std::wstring TargetName(const QString& entry)
{
    return (QLatin1String(CloudTokenKeychain::Service) + u'/' + entry).toStdWString();
}

QString LastError()
{
    // GetLastError must still hold the failing call's code, so this runs right after that call.
    return QString::fromLatin1(Failed).arg(qt_error_string(int(GetLastError())));
}

} // namespace

CloudTokenKeychain::Outcome CloudTokenKeychain::read(CloudTokens& tokens)
{
    m_lastError.clear();
    const std::wstring target = TargetName(m_entry);
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        if (GetLastError() == ERROR_NOT_FOUND)
            return Outcome::NotFound;
        m_lastError = LastError();
        return Outcome::Unavailable;
    }
    // The QByteArray copies the blob, so CredFree can release the system's buffer on the next
    // line.
    const QByteArray text(reinterpret_cast<const char*>(credential->CredentialBlob),
                          qsizetype(credential->CredentialBlobSize));
    CredFree(credential);
    // A blob that holds no token reads as NotFound, so the combined store falls back to the file.
    return CloudTokenFile::decode(text, tokens) ? Outcome::Done : Outcome::NotFound;
}

CloudTokenKeychain::Outcome CloudTokenKeychain::write(const CloudTokens& tokens)
{
    m_lastError.clear();
    // These strings are not const because CREDENTIALW holds plain wide pointers into them, and
    // they must outlive CredWriteW.
    std::wstring target = TargetName(m_entry);
    std::wstring user = m_entry.toStdWString();
    QByteArray blob = CloudTokenFile::encode(tokens);
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.CredentialBlobSize = DWORD(blob.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE; // this user on this computer, not roaming
    const bool written = CredWriteW(&credential, 0);
    // The encoded tokens are wiped from this buffer whether or not the write succeeded.
    SecureZeroMemory(blob.data(), std::size_t(blob.size()));
    if (!written) {
        m_lastError = LastError();
        return Outcome::Unavailable;
    }
    return Outcome::Done;
}

} // namespace kfm
