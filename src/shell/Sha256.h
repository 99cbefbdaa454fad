#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace kfm {

// SHA-256 through the system's crypto library (OpenSSL's libcrypto, Windows' CNG), which uses the
// processor's SHA instructions where it has them: several times as fast as a portable C version, and
// a download is hashed as it streams in.
class Sha256 final
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(QByteArrayView data);
    // The 32-byte digest of everything added since the last result; the hash then starts anew. Empty
    // when the crypto library failed, which no digest ever equals.
    QByteArray result();

    static QByteArray hash(QByteArrayView data);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace kfm
