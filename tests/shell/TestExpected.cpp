#include "shell/Expected.h"

#include <QTest>

#include <memory>

using namespace kfm;

namespace {

Expected<int> Half(int n)
{
    if (n % 2 != 0)
        return Unexpected(QStringLiteral("%1 is odd").arg(n));
    return n / 2;
}

Expected<> Check(bool ok)
{
    if (!ok)
        return Unexpected(QStringLiteral("refused"));
    return {};
}

} // namespace

class TestExpected : public QObject
{
    Q_OBJECT

private slots:
    void carriesAValueOrItsReason()
    {
        const Expected<int> half = Half(8);
        QVERIFY(half);
        QCOMPARE(*half, 4);
        QCOMPARE(half.value_or(-1), 4);
        QCOMPARE(ErrorText(half), QString());

        const Expected<int> odd = Half(7);
        QVERIFY(!odd.has_value());
        QCOMPARE(odd.error(), QStringLiteral("7 is odd"));
        QCOMPARE(odd.value_or(-1), -1);
        QCOMPARE(ErrorText(odd), QStringLiteral("7 is odd"));
    }

    // A text as the value must not be taken for a reason, nor a reason for a value.
    void aTextValueStaysApartFromItsReason()
    {
        const Expected<QString> empty = QString();
        QVERIFY(empty);
        QVERIFY(empty->isEmpty());
        const Expected<QString> failed = Unexpected(QString());
        QVERIFY(!failed);
        // Handed on as text, where empty means done, a failure without words still reads as one.
        QVERIFY(!ErrorText(failed).isEmpty());
    }

    void voidSaysOnlyWhetherItWorked()
    {
        QVERIFY(Check(true));
        const Expected<> refused = Check(false);
        QVERIFY(!refused);
        QCOMPARE(refused.error(), QStringLiteral("refused"));
    }

    void movesAValueThatCannotBeCopied()
    {
        Expected<std::unique_ptr<int>> made = std::make_unique<int>(5);
        QVERIFY(made);
        const std::unique_ptr<int> taken = std::move(made).value();
        QCOMPARE(*taken, 5);
    }
};

QTEST_GUILESS_MAIN(TestExpected)
#include "TestExpected.moc"
