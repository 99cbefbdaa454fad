/*
 * Tests tInfo's named settings through a store opened by TestSettings. A first read writes the
 * defaults. Stored values come back as the variable's type, and text that cannot be converted
 * throws. An empty RegPath makes every call ask for it through the dialogs and leaves the store
 * untouched. Each test builds its own FakeDialogs and TestSettings, and RegPath has to be set
 * before reads and writes reach the store.
 */
#include "fakes/FakeDialogs.h"
#include "fakes/TestSettings.h"
#include "shell/tInfo.h"

#include <QTest>

using namespace kfm;
using namespace kfm::test;

class TesttInfo : public QObject
{
    Q_OBJECT

    static constexpr const char* KeyPath = "\\software\\Kelvor\\KelvorFirmwareManager";

private slots:
    void firstReadCreatesDefaults()
    {
        FakeDialogs dialogs;
        TestSettings settings;
        tInfo info(dialogs, settings.opener());
        info.RegPath = KeyPath;

        // The first read finds nothing stored, returns the default and writes it, so the store
        // holds these names afterwards.
        QCOMPARE(info.ReturnVariable(ivWEBUPDATEALWAYS), QVariant(false));
        QCOMPARE(info.ReturnVariable(ivBROWSEBASEPATH), QVariant(QString()));
        const auto store = settings.open();
        // In this store the boolean default is kept as the text 0.
        QCOMPARE(store->value("Always WebUpdate on Startup").toString(), QString("0"));
        QVERIFY(store->contains("Browse Path"));
        QCOMPARE(store->value("Browse Path").toString(), QString());
        // Creating defaults shows no dialog.
        QVERIFY(dialogs.shown.isEmpty());
    }

    void storedValuesReadAndWrite()
    {
        FakeDialogs dialogs;
        TestSettings settings;
        tInfo info(dialogs, settings.opener());
        info.RegPath = KeyPath;

        // A stored 5 reads back as true, not only 1.
        settings.open()->setValue("Log WebUpdate", 5);
        QCOMPARE(info.ReturnVariable(ivLOGWEBUPDATE), QVariant(true));

        info.SetVariable(ivWEBUPDATEALWAYS, true);
        // Writing true stores 1 and writing false stores 0. Each time the store is reopened to see
        // what was written.
        QCOMPARE(settings.open()->value("Always WebUpdate on Startup").toInt(), 1);
        info.SetVariable(ivWEBUPDATEALWAYS, false);
        QCOMPARE(settings.open()->value("Always WebUpdate on Startup").toInt(), 0);

        info.SetVariable(ivBROWSEBASEPATH, QString("/home/tech/setups/"));
        QCOMPARE(info.ReturnVariable(ivBROWSEBASEPATH).toString(), QString("/home/tech/setups/"));
        info.SetVariable(ivBROWSEBASEPATH, QString());
        QCOMPARE(info.ReturnVariable(ivBROWSEBASEPATH).toString(), QString());
        // A comma in the text survives the round trip unchanged.
        info.SetVariable(ivLASTVERSIONCHECK, QString("13/12/2026 09:30, a comma"));
        QCOMPARE(info.ReturnVariable(ivLASTVERSIONCHECK).toString(), QString("13/12/2026 09:30, a comma"));
    }

    void wrongStoredTypeRaises()
    {
        FakeDialogs dialogs;
        TestSettings settings;
        tInfo info(dialogs, settings.opener());
        info.RegPath = KeyPath;
        settings.open()->setValue("Always WebUpdate on Startup", "yes please");
        // Text that is no boolean throws std::runtime_error rather than falling back to the
        // default.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, info.ReturnVariable(ivWEBUPDATEALWAYS));
    }

    void emptyKeyPathTellsEveryCall()
    {
        FakeDialogs dialogs;
        TestSettings settings;
        tInfo info(dialogs, settings.opener());
        QVariant result = QStringLiteral("unchanged");
        // With no RegPath, result keeps its old value and each call shows one dialog asking for
        // the path.
        info.ReturnVariable(ivBROWSEBASEPATH, result);
        info.SetVariable(ivWEBUPDATEALWAYS, true);
        QCOMPARE(result, QVariant(QStringLiteral("unchanged")));
        QCOMPARE(dialogs.texts(), QStringList({"Set Info.RegPath", "Set Info.RegPath"}));
        QVERIFY(settings.open()->allKeys().isEmpty());
    }

    void namesAndDefaults()
    {
        FakeDialogs dialogs;
        tInfo info(dialogs);
        QString name = "x";
        // Index 0 names the first variable. Index 4 gives an empty name, overwriting the x.
        info.ReturnVariableName(0, name);
        QCOMPARE(name, QString("Browse Path"));
        info.ReturnVariableName(4, name);
        QCOMPARE(name, QString());
        QVariant def;
        // The defaults come back even though this tInfo was given no settings opener.
        info.ReturnVariableConst(ivLOGWEBUPDATE, def);
        QCOMPARE(def, QVariant(false));
        info.ReturnVariableConst(ivLASTVERSIONCHECK, def);
        QCOMPARE(def, QVariant(QString()));
    }
};

QTEST_GUILESS_MAIN(TesttInfo)
#include "TesttInfo.moc"
