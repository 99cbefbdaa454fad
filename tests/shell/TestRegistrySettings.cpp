/*
 * Checks that tInfo, writing to the real Windows registry, stores each setting under the current
 * user's key with the expected value type: booleans as DWORD and everything else as strings. Read
 * fetches a raw value and Text turns its string data back into a QString. init deletes the key
 * before each test, and every test is skipped unless KFM_SCRATCH_REGISTRY is 1.
 */
#include "fakes/FakeDialogs.h"
#include "shell/tInfo.h"

#include <QTest>

#include <windows.h>

using namespace kfm;
using namespace kfm::test;

namespace {

const wchar_t* const Key = L"Software\\Kelvor\\KelvorFirmwareManager";

struct RegistryValue
{
    DWORD type = REG_NONE;
    QByteArray data;
};

// Returns nothing if the value is missing or either query fails. The first call passes no buffer
// and only learns the size in bytes. The second call fills the buffer, and truncate keeps just the
// bytes that call reports, which may be fewer.
std::optional<RegistryValue> Read(const char* name)
{
    const std::wstring value = QString::fromLatin1(name).toStdWString();
    DWORD size = 0;
    RegistryValue read;
    if (RegGetValueW(HKEY_CURRENT_USER, Key, value.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &read.type, nullptr, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    read.data.resize(size);
    if (RegGetValueW(HKEY_CURRENT_USER, Key, value.c_str(), RRF_RT_ANY | RRF_NOEXPAND, nullptr, read.data.data(),
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    read.data.truncate(size);
    return read;
}

QString Text(const RegistryValue& value)
{
    // The data is UTF-16, so the byte count halved is the character count. section up to the first
    // NUL drops the terminator, so an empty string reads back as an empty QString.
    return QString::fromWCharArray(reinterpret_cast<const wchar_t*>(value.data.constData()), value.data.size() / 2)
        .section(QChar(0), 0, 0);
}

} // namespace

// The user's settings in the Windows registry itself, the key and value names the original used.
class TestRegistrySettings : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Only a scratch registry may lose the key: the wine prefix scripts/test-windows.sh makes.
        if (qEnvironmentVariable("KFM_SCRATCH_REGISTRY") != "1")
            QSKIP("KFM_SCRATCH_REGISTRY=1 is not set; this test would replace the user's settings");
        // The key is deleted before every test, so the defaults test cannot see values that
        // valuesWrittenAreReadBack wrote.
        RegDeleteTreeW(HKEY_CURRENT_USER, Key);
    }

    void defaultsLandUnderTheProgramsKey()
    {
        FakeDialogs dialogs;
        tInfo info(dialogs);
        info.RegPath = "\\software\\Kelvor\\KelvorFirmwareManager";
        // The value checks below expect that reading every variable once leaves a stored default
        // for each name in InfoVarDefs.
        for (int i = ivBROWSEBASEPATH; i <= ivLOGWEBUPDATE; ++i)
            info.ReturnVariable(tINFOVARIABLE(i));

        for (const tInfoVarDef& def : InfoVarDefs) {
            const std::optional<RegistryValue> value = Read(def.Name);
            QVERIFY2(value, def.Name);
            QCOMPARE(value->type, DWORD(def.VarType == vtBoolean ? REG_DWORD : REG_SZ));
        }
        // The boolean default is a four-byte DWORD holding zero.
        QCOMPARE(Read("Always WebUpdate on Startup")->data, QByteArray(4, '\0'));
        QCOMPARE(Text(*Read("Browse Path")), QString());
    }

    void valuesWrittenAreReadBack()
    {
        FakeDialogs dialogs;
        tInfo info(dialogs);
        info.RegPath = "\\software\\Kelvor\\KelvorFirmwareManager";
        info.SetVariable(ivBROWSEBASEPATH, QString("C:\\Firmware\\Kelvor ä"));
        info.SetVariable(ivLOGWEBUPDATE, true);
        QCOMPARE(Text(*Read("Browse Path")), QString("C:\\Firmware\\Kelvor ä"));
        // A true boolean is the DWORD 1, stored little-endian.
        QCOMPARE(Read("Log WebUpdate")->data, QByteArray("\x01\0\0\0", 4));
        QCOMPARE(info.ReturnVariable(ivBROWSEBASEPATH).toString(), QString("C:\\Firmware\\Kelvor ä"));
        QCOMPARE(info.ReturnVariable(ivLOGWEBUPDATE).toBool(), true);
    }
};

QTEST_GUILESS_MAIN(TestRegistrySettings)
#include "TestRegistrySettings.moc"
