/*
 * Checks which form of an Arabic noun follows a written count. The table passes counts as text,
 * because they may carry grouping signs, a trailing plus or Arabic-Indic digits, and formAfter()
 * must see through all of these. Up to 99 the number itself decides; from 100 on its last two
 * digits do.
 */
#include "core/arabic_counted_noun.h"

#include <QTest>

using Form = ArabicCountedNoun::Form;
// Needed so that the enum can be a table column; the alias Form names the same type.
Q_DECLARE_METATYPE(ArabicCountedNoun::Form)

class ArabicCountedNounTest : public QObject {
    Q_OBJECT
private slots:
    void theCountChoosesTheForm_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<Form>("form");
        QTest::newRow("1") << "1" << Form::Singular;
        QTest::newRow("2, the dual") << "2" << Form::Dual;
        QTest::newRow("٢") << QStringLiteral("٢") << Form::Dual;
        QTest::newRow("3, the first plural") << "3" << Form::Plural;
        QTest::newRow("٣") << QStringLiteral("٣") << Form::Plural;
        QTest::newRow("10, the last plural") << "10" << Form::Plural;
        QTest::newRow("10+") << "10+" << Form::Plural;
        QTest::newRow("11, the first accusative") << "11" << Form::AccusativeSingular;
        QTest::newRow("67") << "67" << Form::AccusativeSingular;
        QTest::newRow("٦٧") << QStringLiteral("٦٧") << Form::AccusativeSingular;
        QTest::newRow("75+") << "75+" << Form::AccusativeSingular;
        QTest::newRow("99, the last accusative") << "99" << Form::AccusativeSingular;
        QTest::newRow("100, a whole hundred") << "100" << Form::Singular;
        // Past a hundred the last two digits decide; one or two after a
        // hundred take the singular, not the dual.
        QTest::newRow("101") << "101" << Form::Singular;
        QTest::newRow("102") << "102" << Form::Singular;
        QTest::newRow("103") << "103" << Form::Plural;
        QTest::newRow("110") << "110" << Form::Plural;
        QTest::newRow("111") << "111" << Form::AccusativeSingular;
        QTest::newRow("1,000, a whole thousand") << "1,000" << Form::Singular;
        // The dot groups thousands and is no decimal point: this is 1003, and its last two digits,
        // 03, ask for the plural.
        QTest::newRow("1.003 grouped") << "1.003" << Form::Plural;
        QTest::newRow("1.250+ grouped") << "1.250+" << Form::AccusativeSingular;
        // Read as 1250, so the ending 50 falls in the range 11 to 99.
        QTest::newRow("١٬٢٥٠ grouped") << QStringLiteral("١٬٢٥٠") << Form::AccusativeSingular;
        // 3600 ends in 00 and so behaves like a whole hundred.
        QTest::newRow("٣٬٦٠٠") << QStringLiteral("٣٬٦٠٠") << Form::Singular;
        QTest::newRow("22,500") << "22,500" << Form::Singular;
        // Too large for 32 bits, yet the ending 10 must still be found.
        QTest::newRow("9,876,543,210, long") << "9,876,543,210" << Form::Plural;
        // Text without a digit falls back to the singular.
        QTest::newRow("no digits") << "jilid" << Form::Singular;
        QTest::newRow("empty") << "" << Form::Singular;
    }
    void theCountChoosesTheForm()
    {
        QFETCH(QString, count);
        QFETCH(Form, form);
        QCOMPARE(ArabicCountedNoun::formAfter(count), form);
    }
};

QTEST_MAIN(ArabicCountedNounTest)
#include "arabic_counted_noun_test.moc"
