/*
 * Checks how DeploymentConfig::load reads the ListAllFatVolumes key of the Sticks section. Each
 * row writes its ini text into a fresh temporary folder and compares the loaded flag. The expected
 * values count true, True with spaces around it, 1 and yes as on; false, no, 0, an empty value,
 * the key in another section, an empty file and a missing file all count as off.
 */
#include "app/DeploymentConfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;

class TestDeploymentConfig : public QObject
{
    Q_OBJECT

private slots:
    // Listing every FAT volume is off unless the file says yes in so many words.
    void listAllFatVolumes_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("expected");
        QTest::newRow("no file content") << QByteArray() << false;
        QTest::newRow("other section") << QByteArray("[Mail]\nListAllFatVolumes=true\n") << false;
        QTest::newRow("true") << QByteArray("[Sticks]\nListAllFatVolumes=true\n") << true;
        QTest::newRow("True, spaced") << QByteArray("[Sticks]\nListAllFatVolumes = True \n") << true;
        QTest::newRow("1") << QByteArray("[Sticks]\nListAllFatVolumes=1\n") << true;
        QTest::newRow("yes") << QByteArray("[Sticks]\nListAllFatVolumes=yes\n") << true;
        QTest::newRow("false") << QByteArray("[Sticks]\nListAllFatVolumes=false\n") << false;
        QTest::newRow("no") << QByteArray("[Sticks]\nListAllFatVolumes=no\n") << false;
        QTest::newRow("0") << QByteArray("[Sticks]\nListAllFatVolumes=0\n") << false;
        QTest::newRow("empty") << QByteArray("[Sticks]\nListAllFatVolumes=\n") << false;
    }
    void listAllFatVolumes()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, expected);
        QTemporaryDir dir;
        QFile file(dir.filePath("deploy.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();
        // load() takes a path, so the bytes go through a real file, closed first so that they are
        // on disk when it is read.
        QCOMPARE(DeploymentConfig::load(file.fileName()).sticks.listAllFatVolumes, expected);
    }

    void missingFileListsOnlySticks()
    {
        QTemporaryDir dir;
        // The file is never created: the flag falls back to off.
        QVERIFY(!DeploymentConfig::load(dir.filePath("none.ini")).sticks.listAllFatVolumes);
    }
};

QTEST_GUILESS_MAIN(TestDeploymentConfig)
#include "TestDeploymentConfig.moc"
