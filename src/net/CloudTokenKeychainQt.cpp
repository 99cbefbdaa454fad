#include "CloudTokenKeychain.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

// The secret store through QtKeychain: the desktop's secret service on Linux.
namespace kfm {

namespace {

const char* const NoLoop = "The secret store cannot be used without the program's event loop.";
const char* const NoAnswer = "The secret store did not answer in time.";
const char* const Failed = "The secret store could not be used (%1).";

// Runs `job` to its end or the time out. The job deletes itself when it finishes, even after a time
// out: destroying it while the secret service still works on it is not safe.
QKeychain::Error Run(QKeychain::Job* job, int timeoutMs, QString& errorText, QString* text = nullptr)
{
    QEventLoop loop;
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    // The connection ends with `loop`, so a job that finishes late writes into nothing.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        finished = true;
        error = done->error();
        errorText = done->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done); read && text)
            *text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        errorText = NoAnswer;
        return QKeychain::OtherError;
    }
    return error;
}

} // namespace

CloudTokenKeychain::Outcome CloudTokenKeychain::read(CloudTokens& tokens)
{
    m_lastError.clear();
    if (!QCoreApplication::instance()) {
        m_lastError = NoLoop;
        return Outcome::Unavailable;
    }
    auto* job = new QKeychain::ReadPasswordJob(QLatin1String(Service));
    job->setInsecureFallback(false); // never a clear-text settings file behind the user's back
    job->setKey(m_entry);
    QString text;
    QString errorText;
    const QKeychain::Error error = Run(job, m_timeoutMs, errorText, &text);
    if (error == QKeychain::EntryNotFound)
        return Outcome::NotFound;
    if (error != QKeychain::NoError) {
        m_lastError = errorText == QLatin1String(NoAnswer) ? errorText : QString(Failed).arg(errorText);
        return Outcome::Unavailable;
    }
    return CloudTokenFile::decode(text.toUtf8(), tokens) ? Outcome::Done : Outcome::NotFound;
}

CloudTokenKeychain::Outcome CloudTokenKeychain::write(const CloudTokens& tokens)
{
    m_lastError.clear();
    if (!QCoreApplication::instance()) {
        m_lastError = NoLoop;
        return Outcome::Unavailable;
    }
    auto* job = new QKeychain::WritePasswordJob(QLatin1String(Service));
    job->setInsecureFallback(false);
    job->setKey(m_entry);
    job->setTextData(QString::fromUtf8(CloudTokenFile::encode(tokens)));
    QString errorText;
    if (const QKeychain::Error error = Run(job, m_timeoutMs, errorText); error != QKeychain::NoError) {
        m_lastError = errorText == QLatin1String(NoAnswer) ? errorText : QString(Failed).arg(errorText);
        return Outcome::Unavailable;
    }
    return Outcome::Done;
}

} // namespace kfm
