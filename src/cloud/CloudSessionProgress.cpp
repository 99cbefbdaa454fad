/*
 * Tracks the session's running work and turns it into the line under the tree. workerProgress
 * builds the callbacks a worker hands to the store; they post progress and sign-in waits to this
 * object's thread, where showProgress and showSignIn set m_activity and emit changed. startWork
 * must run before the worker starts: it resets the shown state and makes a fresh cancel flag.
 * endWork clears that state and leaves the final activity text. The cancel clicks and cancel() set
 * the shared flag, which the worker polls through Progress::cancelled.
 */
#include "CloudSession.h"
#include "CloudTexts.h"

#include <QDateTime>
#include <QLocale>

// The session's running work: what it shows meanwhile (its file and percentage, the sign-in awaited)
// and how it is asked to end.
namespace kfm {

CloudStore::Progress CloudSession::workerProgress()
{
    CloudStore::Progress progress;
    // Queued to this object's thread when called from a worker, at once when run in place. A file is
    // reported once per thousandth at most: every block of a large download would flood the window.
    struct Last
    {
        qint64 done = -1;
        qint64 step = -1;
    };
    // Throttle trace: with total 5000, done 7 gives step 1 (7000/5000) and is posted; done 9 gives
    // step 1 again and is dropped; done 10 gives step 2 and is posted. A done below the last one
    // counts as a new file, so it is posted even at the same step. A total of 0 or less gives step
    // -1, which is never dropped.
    progress.progress = [this, last = std::make_shared<Last>()](qint64 done, qint64 total) {
        const qint64 step = total > 0 ? qBound(qint64(0), done * 1000 / total, qint64(1000)) : -1;
        const bool sameFile = done >= last->done;
        last->done = done;
        if (step >= 0 && sameFile && step == last->step)
            return;
        last->step = step;
        QMetaObject::invokeMethod(this, [this, done, total] { showProgress(done, total); });
    };
    // Copies the shared_ptr, so this lambda keeps reading this run's flag even after a later
    // startWork replaces m_cancelled.
    progress.cancelled = [cancelled = m_cancelled] { return cancelled->load(); };
    progress.signInAwaited = [this](const QUrl& address, int seconds) {
        QMetaObject::invokeMethod(this, [this, address, seconds] { showSignIn(address, seconds); });
    };
    return progress;
}

void CloudSession::startWork(bool cancellable)
{
    m_busy = true;
    m_cancellable = cancellable;
    m_cancelAsked = false;
    // Each run gets its own flag, so a cancel of an earlier run does not carry over. It starts
    // already set when cancel() has marked the session as ending.
    m_cancelled = std::make_shared<std::atomic<bool>>(m_ending);
    m_signInAddress.clear();
    m_file.clear();
    m_percent = -1;
}

void CloudSession::endWork(const QString& activity)
{
    m_busy = false;
    m_cancellable = false;
    m_signInAddress.clear();
    m_file.clear();
    m_activity = activity;
}

void CloudSession::showProgress(qint64 done, qint64 total)
{
    emit progress(done, total);
    // The progress signal always goes out. The activity line changes only for a named file with a
    // known total while no cancel is asked, so "Cancelling..." stays on screen.
    if (m_file.isEmpty() || total <= 0 || m_cancelAsked)
        return;
    // For example, done 2560 of total 10240 gives 25. The same percent again leaves the line and
    // changed() alone.
    const int percent = int(qBound(qint64(0), done * 100 / total, qint64(100)));
    if (percent == m_percent)
        return;
    m_percent = percent;
    m_activity = texts::Downloading(m_file, m_fileNumber, m_fileCount, percent);
    emit changed();
}

void CloudSession::showSignIn(const QUrl& address, int seconds)
{
    // A sign-in wait that was posted but arrives after endWork is ignored.
    if (!m_busy)
        return;
    m_signInAddress = address;
    // An empty address means the wait has ended, so the line goes back to Connecting. Otherwise
    // the deadline shown is now plus seconds, as a local short time.
    if (!m_cancelAsked)
        m_activity = address.isEmpty()
                         ? texts::Connecting
                         : texts::SignInAwaited(QLocale().toString(QDateTime::currentDateTime().addSecs(seconds).time(),
                                                                   QLocale::ShortFormat));
    emit changed();
}

void CloudSession::showFile(int number, const QString& storePath)
{
    if (!m_busy)
        return;
    // A leading slash is dropped: "/Kelvor140_mf/app.kfwf" is shown as "Kelvor140_mf/app.kfwf".
    // m_percent is reset so that showProgress(0, 1) always shows 0% for the new file.
    m_file = storePath.startsWith(u'/') ? storePath.mid(1) : storePath;
    m_fileNumber = number;
    m_percent = -1;
    showProgress(0, 1);
}

void CloudSession::CancelGBClick()
{
    if (!cancelEnabled())
        return;
    m_cancelAsked = true;
    // This is the flag the worker polls; the worker is not stopped here.
    m_cancelled->store(true);
    m_activity = texts::Cancelling;
    emit changed();
}

void CloudSession::CloseBoxClick()
{
    // When idle, the window closes at once. During work, m_closeWhenDone is set and a cancel is
    // asked, but CancelGBClick does nothing unless cancelEnabled().
    if (!m_busy) {
        CloseGBClick();
        return;
    }
    m_closeWhenDone = true;
    CancelGBClick();
}

void CloudSession::cancel()
{
    // Skips cancelEnabled and leaves the activity line unchanged. m_ending also makes every later
    // startWork begin with its flag already set.
    m_ending = true;
    m_cancelled->store(true);
}

} // namespace kfm
