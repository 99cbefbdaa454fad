#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

thread_local int t_mark = 0;
std::atomic<int> s_markAtDestruction{-1};
QSemaphore s_destroyed;

// A thread-local object whose destructor reads another thread-local value of its thread.
struct Witness
{
    bool used = false;
    ~Witness()
    {
        s_markAtDestruction = t_mark;
        s_destroyed.release();
    }
};
thread_local Witness t_witness;

} // namespace

// At a worker's end its thread-local objects are destroyed while its thread-local storage still
// holds: a destructor that ran on freed storage (as it did on Windows) could fault in the thread's
// end, and the process then hung at exit.
class TestThreadExitOrder : public QObject
{
    Q_OBJECT

private slots:
    void aThreadLocalObjectIsDestroyedBeforeItsThreadsStorage()
    {
        for (int run = 1; run <= 3; ++run) {
            std::unique_ptr<QThread> worker(QThread::create([run] {
                t_mark = run; // the storage first, as the code of a job would use it
                t_witness.used = true;
            }));
            worker->start();
            QVERIFY(worker->wait(10000));
            // A finished thread may still be in its end when wait() returns: the destructor tells.
            QVERIFY2(s_destroyed.tryAcquire(1, 10000), "the thread-local object was never destroyed");
            QCOMPARE(s_markAtDestruction.load(), run);
        }
    }
};

QTEST_GUILESS_MAIN(TestThreadExitOrder)
#include "TestThreadExitOrder.moc"
