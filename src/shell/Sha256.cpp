/*
 * Computes SHA-256 digests through the platform's hash service, CNG on Windows and libcrypto
 * elsewhere, each wrapped in a State that Sha256 owns and forwards every call to. Data goes in
 * through addData in any number of pieces, and result finishes the digest and readies the State
 * for the next one, so one object can hash several texts in turn. A failed step is remembered
 * until the next result, which then returns an empty array.
 */
#include "Sha256.h"

#ifdef Q_OS_WIN
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>
#else
#include <openssl/evp.h>
#endif

namespace kfm {

#ifdef Q_OS_WIN

struct Sha256::State
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool failed = false;

    State()
    {
        failed = !BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                             BCRYPT_HASH_REUSABLE_FLAG)) ||
                 !BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, BCRYPT_HASH_REUSABLE_FLAG));
    }
    ~State()
    {
        if (hash)
            BCryptDestroyHash(hash);
        if (algorithm)
            BCryptCloseAlgorithmProvider(algorithm, 0);
    }
    void add(QByteArrayView data)
    {
        while (!failed && !data.isEmpty()) {
            // BCryptHashData takes its length as a ULONG, so 3 GiB of data goes in as three calls
            // of 1 GiB each.
            const qsizetype take = qMin<qsizetype>(data.size(), 1 << 30); // the call takes a ULONG
            failed = !BCRYPT_SUCCESS(BCryptHashData(hash, PUCHAR(data.data()), ULONG(take), 0));
            data = data.sliced(take);
        }
    }
    QByteArray finish()
    {
        if (!hash)
            return {};
        QByteArray digest(32, Qt::Uninitialized);
        // A reusable hash starts anew after its result, also after a failed step.
        const bool ok = BCRYPT_SUCCESS(BCryptFinishHash(hash, PUCHAR(digest.data()), 32, 0)) && !failed;
        failed = false;
        return ok ? digest : QByteArray();
    }
};

#else

struct Sha256::State
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool failed = false;

    State() { restart(); }
    ~State() { EVP_MD_CTX_free(context); }
    void restart() { failed = !context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1; }
    void add(QByteArrayView data)
    {
        if (!failed && !data.isEmpty())
            failed = EVP_DigestUpdate(context, data.data(), size_t(data.size())) != 1;
    }
    QByteArray finish()
    {
        QByteArray digest(32, Qt::Uninitialized);
        unsigned int length = 0;
        const bool ok = !failed &&
                        EVP_DigestFinal_ex(context, reinterpret_cast<unsigned char*>(digest.data()), &length) == 1 &&
                        length == 32;
        // Restarted whether or not the digest came out, so the next addData never extends an old
        // or broken context.
        restart();
        return ok ? digest : QByteArray();
    }
};

#endif

Sha256::Sha256() : m_state(std::make_unique<State>()) {}

Sha256::~Sha256() = default;

void Sha256::addData(QByteArrayView data)
{
    m_state->add(data);
}

QByteArray Sha256::result()
{
    return m_state->finish();
}

QByteArray Sha256::hash(QByteArrayView data)
{
    Sha256 sha;
    sha.addData(data);
    return sha.result();
}

} // namespace kfm
