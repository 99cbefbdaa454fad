/*
 * Walks TConfigSettingForm from its first page, through the relay-on and relay-off temperature
 * pages, to the write page, counting calls of the write callback. Writing runs the callback once
 * and hides the form. Showing the form again restores the presets and the first page, and Close
 * hides it without writing.
 */
#include "gui/firmware/TConfigSettingForm.h"

#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

using namespace kfm;

class TestTConfigSettingForm : public QObject
{
    Q_OBJECT

private slots:
    void pagesPresetsAndWrite()
    {
        int writes = 0;
        // The page buttons clicked below do not run this callback; only WriteToStickGB does, once
        // per click.
        TConfigSettingForm form([&] { ++writes; });
        form.show();
        auto* slider = form.findChild<QStackedWidget*>("MakeDFUOptionSlider");
        auto* on = form.findChild<QSpinBox*>("RelayOnTempEDT");
        auto* off = form.findChild<QSpinBox*>("RelayOffTempEDT");
        QVERIFY(slider && on && off);
        QCOMPARE(form.size(), QSize(407, 184));
        QCOMPARE(slider->currentWidget()->objectName(), QString("RelayOnTempSettingSlider"));
        QCOMPARE(on->value(), 2);
        QCOMPARE(off->value(), -2);
        QCOMPARE(off->minimum(), -10);
        QCOMPARE(on->suffix(), QString::fromUtf8("\xC2\xB0"
                                                 "C"));

        // The value is changed here so that the later show() can be seen resetting it to the
        // preset 2.
        on->setValue(40);
        QTest::mouseClick(form.findChild<QPushButton*>("RelayOnTempEDTBtn"), Qt::LeftButton);
        QCOMPARE(slider->currentWidget()->objectName(), QString("RelayOffTempSettingSlider"));
        QTest::mouseClick(form.findChild<QPushButton*>("RelayOffTempEDTBtn"), Qt::LeftButton);
        QCOMPARE(slider->currentWidget()->objectName(), QString("MakeDFUSlider"));
        QCOMPARE(writes, 0);
        QTest::mouseClick(form.findChild<QPushButton*>("WriteToStickGB"), Qt::LeftButton);
        QCOMPARE(writes, 1);
        QCOMPARE(form.result(), 7);
        QVERIFY(!form.isVisible());

        form.show(); // starts over from the presets
        QCOMPARE(on->value(), 2);
        QCOMPARE(slider->currentIndex(), 0);
        // Close hides the form and leaves the write count unchanged.
        QTest::mouseClick(form.findChild<QPushButton*>("CloseGB"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(writes, 1);
    }
};

QTEST_MAIN(TestTConfigSettingForm)
#include "TestTConfigSettingForm.moc"
