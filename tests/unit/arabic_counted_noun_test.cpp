#include "core/arabic_counted_noun.h"

#include <QTest>

class ArabicCountedNounTest : public QObject {
    Q_OBJECT
private slots:
    void theLastTwoDigitsChooseTheAccusative_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("accusative");
        QTest::newRow("67") << "67" << true;
        QTest::newRow("٦٧") << QStringLiteral("٦٧") << true;
        QTest::newRow("75+") << "75+" << true;
        QTest::newRow("٧٥+") << QStringLiteral("٧٥+") << true;
        QTest::newRow("11, the first") << "11" << true;
        QTest::newRow("99, the last") << "99" << true;
        QTest::newRow("10") << "10" << false;
        QTest::newRow("3") << "3" << false;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("100, a whole hundred") << "100" << false;
        QTest::newRow("111") << "111" << true;
        QTest::newRow("1.250+ grouped") << "1.250+" << true;
        QTest::newRow("١٬٢٥٠ grouped") << QStringLiteral("١٬٢٥٠") << true;
        QTest::newRow("٣٬٦٠٠") << QStringLiteral("٣٬٦٠٠") << false;
        QTest::newRow("22,500") << "22,500" << false;
        QTest::newRow("no digits") << "jilid" << false;
        QTest::newRow("empty") << "" << false;
    }
    void theLastTwoDigitsChooseTheAccusative()
    {
        QFETCH(QString, count);
        QFETCH(bool, accusative);
        QCOMPARE(ArabicCountedNoun::takesAccusativeSingular(count), accusative);
    }
};

QTEST_MAIN(ArabicCountedNounTest)
#include "arabic_counted_noun_test.moc"
