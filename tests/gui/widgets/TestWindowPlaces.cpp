#include "gui/widgets/WindowPlaces.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace kfm;

namespace {

// Openbox's frame: borders of 1 and a title bar of 21 pixels.
const QMargins Frame(1, 22, 1, 1);
const QSize Designed(988, 655);
const QSize Minimum(708, 251);

bool wholeInside(const QRect& client, const QRect& area)
{
    return area.contains(client.marginsAdded(Frame));
}

} // namespace

class TestWindowPlaces : public QObject
{
    Q_OBJECT

private slots:
    // The main window opens at its designed size centred where the screen's free area holds it, and
    // fills (maximised) what is smaller; a place the user left it is kept where it is still on a
    // screen, moved and shrunk to be whole there, and dropped where no screen shows any of it.
    void openingPlace_data()
    {
        QTest::addColumn<std::optional<WindowPlace>>("saved");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<bool>("maximized");
        const QRect fhd(0, 0, 1920, 1040);
        const QRect laptop150(0, 0, 1280, 672); // 1920x1080 at 150 %, above the task bar
        const QRect xga(0, 0, 1024, 768);       // without a task bar
        const QRect large(0, 0, 1400, 1000);
        const QRect scaled150(0, 0, 853, 448); // 1280x672 in the logical pixels of 150 %
        const QRect scaled200(0, 0, 960, 520); // 1920x1080 at 200 %, above the task bar
        const std::optional<WindowPlace> none;
        QTest::newRow("fits 1920") << none << QList<QRect>{fhd} << QRect(466, 203, 988, 655) << false;
        QTest::newRow("fits 1400x1000") << none << QList<QRect>{large} << QRect(206, 183, 988, 655) << false;
        QTest::newRow("1280x672 too low") << none << QList<QRect>{laptop150} << QRect(146, 22, 988, 649) << true;
        QTest::newRow("1024x768 fits") << none << QList<QRect>{xga} << QRect(18, 67, 988, 655) << false;
        QTest::newRow("150 % of 1280x672") << none << QList<QRect>{scaled150} << QRect(1, 22, 851, 425) << true;
        QTest::newRow("200 % of 1920x1080") << none << QList<QRect>{scaled200} << QRect(1, 22, 958, 497) << true;
        QTest::newRow("saved kept") << std::optional<WindowPlace>({QRect(100, 80, 900, 500), false})
                                    << QList<QRect>{fhd} << QRect(100, 80, 900, 500) << false;
        QTest::newRow("saved maximised kept") << std::optional<WindowPlace>({QRect(100, 80, 900, 500), true})
                                              << QList<QRect>{fhd} << QRect(100, 80, 900, 500) << true;
        QTest::newRow("saved half off the right edge")
            << std::optional<WindowPlace>({QRect(1500, 100, 988, 655), false}) << QList<QRect>{fhd}
            << QRect(931, 100, 988, 655) << false;
        QTest::newRow("saved on a second screen now gone")
            << std::optional<WindowPlace>({QRect(2200, 100, 988, 655), false}) << QList<QRect>{laptop150}
            << QRect(146, 22, 988, 649) << true;
        QTest::newRow("saved on the second screen")
            << std::optional<WindowPlace>({QRect(2200, 100, 988, 655), false})
            << QList<QRect>{fhd, QRect(1920, 0, 1280, 1024)} << QRect(2200, 100, 988, 655) << false;
        QTest::newRow("saved larger than the screen now")
            << std::optional<WindowPlace>({QRect(0, 22, 1800, 1000), false}) << QList<QRect>{xga}
            << QRect(1, 22, 1022, 745) << false;
        QTest::newRow("saved above the screen's top") << std::optional<WindowPlace>({QRect(300, -400, 988, 655), false})
                                                      << QList<QRect>{fhd} << QRect(300, 22, 988, 655) << false;
    }
    void openingPlace()
    {
        QFETCH(std::optional<WindowPlace>, saved);
        QFETCH(QList<QRect>, areas);
        QFETCH(QRect, expected);
        QFETCH(bool, maximized);
        const WindowPlace place = OpeningPlace(saved, Designed, Minimum, Frame, areas, areas.first());
        QCOMPARE(place.geometry, expected);
        QCOMPARE(place.maximized, maximized);
        bool onAScreen = false;
        for (const QRect& area : areas)
            onAScreen = onAScreen || wholeInside(place.geometry, area);
        QVERIFY(onAScreen);
    }

    // The link window goes beside the names grid, on the side with room, narrowed to the room down
    // to its minimum; with no room it covers the grid from the roomier side. Never off the screen.
    void besidePlace_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("grid");
        QTest::addColumn<QRect>("expected");
        // The grid's top is the form's where the screen has room below.
        QTest::newRow("room on the right")
            << QRect(0, 0, 1920, 1040) << QRect(300, 300, 400, 430) << QRect(701, 280, 1054, 759);
        QTest::newRow("room on the left")
            << QRect(0, 0, 1920, 1040) << QRect(1500, 300, 400, 430) << QRect(445, 280, 1054, 759);
        QTest::newRow("1280x672: left, narrowed and lower")
            << QRect(0, 0, 1280, 672) << QRect(706, 200, 400, 400) << QRect(1, 22, 704, 649);
        QTest::newRow("1024x768: left, narrowed")
            << QRect(0, 0, 1024, 768) << QRect(600, 180, 400, 500) << QRect(1, 22, 598, 745);
        QTest::newRow("1024x768: right, narrowed")
            << QRect(0, 0, 1024, 768) << QRect(0, 180, 400, 500) << QRect(401, 22, 622, 745);
        QTest::newRow("no room: covers from the left")
            << QRect(0, 0, 1400, 1000) << QRect(400, 180, 900, 500) << QRect(1, 180, 1054, 759);
        QTest::newRow("no room: covers from the right")
            << QRect(0, 0, 1400, 1000) << QRect(100, 180, 900, 500) << QRect(345, 180, 1054, 759);
    }
    void besidePlace()
    {
        QFETCH(QRect, area);
        QFETCH(QRect, grid);
        QFETCH(QRect, expected);
        const QRect placed = BesidePlace(QSize(1054, 759), QSize(500, 200), Frame, grid, area);
        QCOMPARE(placed, expected);
        QVERIFY(wholeInside(placed, area));
        if (placed.width() < 1054 && placed.width() >= 500) // narrowed beside it: none of the grid covered
            QVERIFY(!placed.marginsAdded(Frame).intersects(grid));
    }

    // A place is kept in the settings store and read back; a store without one reads nothing.
    void placesKeptInTheStore()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("settings.ini");
        const WindowPlaces places([file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); });
        QCOMPARE(places.load("MainWindow"), std::nullopt);
        places.save("MainWindow", {QRect(10, 20, 900, 600), true});
        places.save("IOLinkForm", {QRect(30, 40, 700, 500), false});
        QCOMPARE(places.load("MainWindow"), std::optional<WindowPlace>({QRect(10, 20, 900, 600), true}));
        QCOMPARE(places.load("IOLinkForm"), std::optional<WindowPlace>({QRect(30, 40, 700, 500), false}));
        QCOMPARE(WindowPlaces().load("MainWindow"), std::nullopt);
    }
};

QTEST_MAIN(TestWindowPlaces)
#include "TestWindowPlaces.moc"
