#pragma once

#include "cloud/FakeCloudStore.h"
#include "fakes/TestComposition.h"
#include "gui/cloud/TCheckCloudFiles.h"
#include "gui/shell/MainFrmWiring.h"
#include "gui/shell/TMainFrm.h"

#include <QSemaphore>
#include <QTabWidget>
#include <QThread>

#include <atomic>

// The main window with its "Web File List" on a store of three files whose downloads the test holds.
namespace kfm::test {

const QDateTime Monday(QDate(2026, 11, 30), QTime(8, 15), Qt::UTC);

// A store whose downloads wait until the test lets them go, to look at the window meanwhile.
class HeldStore final : public CloudStore
{
public:
    FakeCloudStore inner;
    QSemaphore go;
    QString refusal; // a connection fails with it while set
    Expected<> connect(const Progress& p) override
    {
        if (!refusal.isEmpty())
            return Unexpected(refusal);
        return inner.connect(p);
    }
    Expected<QList<CloudItem>> list(const Progress& p) override { return inner.list(p); }
    Expected<std::unique_ptr<StagedFile>> fetch(const CloudItem& item, const QString& target,
                                                const Progress& p) override
    {
        const InUse use(*this);
        p.progress(item.size / 2, item.size); // half of it arrived when the test looks
        while (!go.tryAcquire(1, 10))
            if (p.cancelled && p.cancelled())
                return Unexpected(QStringLiteral("Cancelled."));
        return inner.fetch(item, target, p);
    }
    Expected<> saveTokens() override
    {
        const InUse use(*this);
        savedOn = QThread::currentThread();
        ++saved;
        return {};
    }
    void disconnect() override {}
    void forgetSignIn() override { ++forgotten; }
    QString serviceName() const override { return QStringLiteral("Dropbox"); }
    std::atomic<int> forgotten = 0;
    std::atomic<int> saved = 0;
    std::atomic<QThread*> savedOn = nullptr;
    // The store's rule: one thread at a time. A call that begins while another runs is counted.
    std::atomic<int> calls = 0;
    std::atomic<int> overlaps = 0;
    struct InUse
    {
        explicit InUse(HeldStore& s) : store(s)
        {
            if (store.calls.fetch_add(1) > 0)
                ++store.overlaps;
        }
        ~InUse() { --store.calls; }
        HeldStore& store;
    };
};

struct Program : TestComposition
{
    std::unique_ptr<TMainFrm> frm;
    MainFrmWiring* wiring = nullptr;
    std::shared_ptr<HeldStore> store = std::make_shared<HeldStore>();

    Program()
    {
        store->inner.addFile("/Kelvor140_mf/Kelvor140_GPRS.kfwf", "140", Monday);
        store->inner.addFile("/Kelvor140_mf/old/v1.kfwf", "v1", Monday);
        store->inner.addFile("/KelvorIn_mf/KelvorIn.kfwf", "in", Monday);
        commands->cloud.setStore(store);
        frm = std::make_unique<TMainFrm>(*logic);
        wiring = &MainFrmWiring::Attach(*frm, *commands, dialogs, false);
        logic->FormCreate();
        frm->show();
        frm->AdvToolBarPager1->setCurrentIndex(1);
    }
    TCheckCloudFiles* window() const { return wiring->cloudWindow(); }
};

} // namespace kfm::test
