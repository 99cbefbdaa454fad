#pragma once

#include "cloud/CloudTokens.h"
#include "net/CurlHttp.h"
#include "net/DropboxStore.h"
#include "peers/CloudPeer.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrlQuery>

#include <mutex>
#include <thread>

namespace kfm::test {

// A missing peer is a failure: the test command installs what the peers need.
#define REQUIRE_CLOUD_PEER(peer) QVERIFY2((peer).started(), qPrintable((peer).error()))

// The store's listing into `top` (left as it was on a failure), and why it failed or an empty text.
inline QString ListInto(CloudStore& store, QList<CloudItem>& top, const CloudStore::Progress& progress = {})
{
    Expected<QList<CloudItem>> listed = store.list(progress);
    if (!listed)
        return listed.error();
    top = std::move(listed).value();
    return {};
}

// Tokens kept in memory, counting the saves.
class MemoryTokens final : public CloudTokenStore
{
public:
    explicit MemoryTokens(CloudTokens tokens = {}, bool stored = false) : m_tokens(std::move(tokens)), m_stored(stored)
    {}
    bool load(CloudTokens& tokens) override
    {
        if (m_stored)
            tokens = m_tokens;
        return m_stored;
    }
    QString save(const CloudTokens& tokens) override
    {
        m_tokens = tokens;
        m_stored = true;
        ++m_saves;
        return {};
    }
    CloudTokens tokens() const { return m_tokens; }
    int saves() const { return m_saves; }

private:
    CloudTokens m_tokens;
    bool m_stored = false;
    int m_saves = 0;
};

// The user's browser, played by the test: given the sign-in address, it fetches it on a thread of its
// own (the store waits for the return meanwhile), notes where the store sends it, and follows there.
class TestBrowser final
{
public:
    ~TestBrowser() { finish(); }

    // `strayQueries`: requests another page on this PC sends to the return address before the
    // browser gets there ("code=x&state=y").
    std::function<bool(const QUrl&)> opener(bool visit = true, QStringList strayQueries = {})
    {
        m_strayQueries = std::move(strayQueries);
        return [this, visit](const QUrl& url) {
            finish();
            m_opened << url;
            if (visit)
                m_thread = std::thread([this, url] { walk(url); });
            return true;
        };
    }
    // Waits for the visit to end; everything below is read after it.
    void finish()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    QList<QUrl> opened() const { return m_opened; }
    QUrl redirect() const { return m_redirect; }
    QByteArray page() const { return m_page; }
    long pageStatus() const { return m_pageStatus; }
    QList<long> strayStatuses() const { return m_strayStatuses; }

private:
    void walk(const QUrl& url)
    {
        HttpCall call;
        call.url = url.toEncoded();
        call.post = false;
        call.connectSeconds = call.stallSeconds = 10;
        const HttpReply store = PerformHttp(call);
        m_redirect = QUrl::fromEncoded(store.headers.value("location"));
        if (store.status != 302 || !m_redirect.isValid())
            return;
        for (const QString& query : std::as_const(m_strayQueries)) {
            QUrl stray = m_redirect;
            stray.setQuery(query);
            call.url = stray.toEncoded();
            m_strayStatuses << PerformHttp(call).status;
        }
        call.url = m_redirect.toEncoded();
        const HttpReply back = PerformHttp(call);
        m_page = back.body;
        m_pageStatus = back.status;
    }

    QList<QUrl> m_opened;
    QStringList m_strayQueries;
    QList<long> m_strayStatuses;
    std::thread m_thread;
    QUrl m_redirect;
    QByteArray m_page;
    long m_pageStatus = 0;
};

// None of `secrets` (tokens, key, code, state) in `text`.
inline bool FreeOfSecrets(const QString& text, const QStringList& secrets)
{
    for (const QString& secret : secrets)
        if (!secret.isEmpty() && text.contains(secret, Qt::CaseInsensitive))
            return false;
    return true;
}

inline QByteArray WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return bytes;
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that differ from one position to the next and from one seed to another.
inline QByteArray Pattern(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}

} // namespace kfm::test
