/*
 * Tests for MnemonicStyle and SetMnemonic, which give a widget an Alt+letter shortcut and its
 * underline without putting an '&' into the caption. MarkedText is checked as a pure function on a
 * table of captions and letter positions. The other tests run under the style installed for the
 * whole application. They check that Alt+letter clicks an enabled button or focuses the checked
 * radio button in a group, and that captions and accessible names keep their written text. They
 * also check that the drawn button matches one whose caption holds the '&'.
 */
#include "gui/widgets/Mnemonics.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kfm;

class TestMnemonics : public QObject
{
    Q_OBJECT

private slots:
    // Installed once, before any test, for every widget of the application; QApplication takes
    // ownership of the style.
    void initTestCase() { QApplication::setStyle(new MnemonicStyle); }

    // position is the index of the letter to mark, so 11 in "Write to HEX" marks the X. An '&'
    // already in the text is doubled to stay literal, and -1 leaves the text as it is.
    void markedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("marked");
        QTest::newRow("first letter") << "File Save" << 0 << "&File Save";
        QTest::newRow("inside") << "File Save" << 5 << "File &Save";
        QTest::newRow("ampersand kept as text") << "Crane & Co" << 0 << "&Crane && Co";
        QTest::newRow("last letter") << "Write to HEX" << 11 << "Write to HE&X";
        QTest::newRow("no position") << "Send Mail" << -1 << "Send Mail";
    }
    void markedText()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, marked);
        QCOMPARE(MnemonicStyle::MarkedText(text, position), marked);
    }

    // Alt + the letter clicks the button at once, only while it can be clicked; its caption and
    // accessible name stay as written.
    void altLetterClicks()
    {
        QWidget window;
        auto* button = new QPushButton("Write To USB Stick", &window);
        auto* other = new QPushButton("Export Link Data", &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(other);
        SetMnemonic(button, 'W');
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&] { ++clicks; });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Alt+W clicks the button once and moves focus to it; after the button is disabled, the
        // same keys do nothing.
        QTest::keyClick(&window, Qt::Key_W, Qt::AltModifier);
        QCOMPARE(clicks, 1);
        QVERIFY(button->hasFocus());
        button->setEnabled(false);
        QTest::keyClick(&window, Qt::Key_W, Qt::AltModifier);
        QCOMPARE(clicks, 1);
        QCOMPARE(button->text(), QString("Write To USB Stick"));
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), QString("Write To USB Stick"));
    }

    void altLetterEntersTheGroup()
    {
        QWidget window;
        auto* group = new QGroupBox("USB Stick", &window);
        auto* groupLayout = new QVBoxLayout(group);
        QRadioButton* items[2] = {new QRadioButton("/media/a - A"), new QRadioButton("/media/b - B")};
        for (QRadioButton* item : items)
            groupLayout->addWidget(item);
        items[1]->setChecked(true);
        auto* outside = new QPushButton("Elsewhere", &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(outside);
        layout->addWidget(group);
        SetMnemonic(group, 'U');
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus starts outside the group, so Alt+U must move it in, to the checked item rather
        // than the first one.
        outside->setFocus();
        QTest::keyClick(&window, Qt::Key_U, Qt::AltModifier);
        QVERIFY(items[1]->hasFocus()); // the checked one
        QCOMPARE(group->title(), QString("USB Stick"));
    }

    // The underline drawn is the one an '&' in the caption would draw.
    void underlineAsAnAmpersandDrawsIt_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::newRow("push button") << false;
        QTest::newRow("tool button") << true;
    }
    void underlineAsAnAmpersandDrawsIt()
    {
        QFETCH(bool, tool);
        // The buttons are the same type and size and are never shown, so grab renders them with
        // identical geometry and only the caption differs.
        const auto make = [tool](const QString& text) -> QAbstractButton* {
            QAbstractButton* button = tool ? static_cast<QAbstractButton*>(new QToolButton) : new QPushButton;
            button->setText(text);
            button->resize(140, 30);
            return button;
        };
        std::unique_ptr<QAbstractButton> marked(make("File Save"));
        SetMnemonic(marked.get(), 'S');
        std::unique_ptr<QAbstractButton> ampersand(make("File &Save"));
        std::unique_ptr<QAbstractButton> plain(make("File Save"));
        const QImage drawn = marked->grab().toImage();
        // The marked button must render pixel for pixel like the one captioned "File &Save" and
        // differ from the plain one, which shows that the underline is really drawn.
        QCOMPARE(drawn, ampersand->grab().toImage());
        QVERIFY(drawn != plain->grab().toImage());
    }
};

QTEST_MAIN(TestMnemonics)
#include "TestMnemonics.moc"
