#pragma once

#include "update/UpdateTransport.h"

#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>

namespace kfm::test {

// An update server in memory: the files of its update folder, whether its host answers, and what
// was asked of it. A test may hold the connection test until it releases it, to see the window stay
// live meanwhile. Safe to call from a worker.
class FakeUpdateTransport final : public UpdateTransport
{
public:
    // What an unreachable host answers to the connection test.
    static inline const QString Refused = QStringLiteral("Could not connect to the server (Connection refused).");

    Expected<> reachable(const UpdateServer&) override
    {
        if (m_holdProbe)
            m_probeGate.acquire();
        QMutexLocker lock(&m_mutex);
        ++m_probes;
        if (!m_reachable)
            return Unexpected(Refused);
        return {};
    }

    Expected<> fetch(const UpdateServer&, const QString& fileName, const Sink& sink, const Events& events) override
    {
        QByteArray data;
        {
            QMutexLocker lock(&m_mutex);
            m_fetched << fileName;
            if (!m_error.isEmpty())
                return Unexpected(m_error);
            if (!m_files.contains(fileName))
                return Unexpected(QStringLiteral("The file %1 is not on the server.").arg(fileName));
            data = m_files.value(fileName);
        }
        if (events.status)
            events.status(QStringLiteral("150 Opening data connection for %1").arg(fileName));
        // In pieces, as a network delivers it.
        for (qsizetype at = 0; at < data.size(); at += 4096) {
            if (events.cancelled && events.cancelled())
                return Unexpected(QStringLiteral("Cancelled."));
            if (!sink(data.constData() + at, std::min<qsizetype>(4096, data.size() - at)))
                return Unexpected(QStringLiteral("A received file could not be written."));
        }
        if (events.status)
            events.status(QStringLiteral("226 Transfer complete"));
        return {};
    }

    void setFile(const QString& name, const QByteArray& data)
    {
        QMutexLocker lock(&m_mutex);
        m_files.insert(name, data);
    }
    void setReachable(bool reachable)
    {
        QMutexLocker lock(&m_mutex);
        m_reachable = reachable;
    }
    void setError(const QString& error)
    {
        QMutexLocker lock(&m_mutex);
        m_error = error;
    }
    QStringList fetched() const
    {
        QMutexLocker lock(&m_mutex);
        return m_fetched;
    }
    int probes() const
    {
        QMutexLocker lock(&m_mutex);
        return m_probes;
    }
    // Until release(), every connection test waits.
    void holdProbe() { m_holdProbe = true; }
    void releaseProbe()
    {
        m_holdProbe = false;
        m_probeGate.release(100);
    }

private:
    mutable QMutex m_mutex;
    QMap<QString, QByteArray> m_files;
    QStringList m_fetched;
    QString m_error;
    bool m_reachable = true;
    int m_probes = 0;
    std::atomic<bool> m_holdProbe{false};
    QSemaphore m_probeGate;
};

} // namespace kfm::test
