#include "core/loc.h"
#include "core/text_keys.h"
#include "core/text_table.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {
QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("\\{\\d+\\}"));
    QSet<QString> out;
    for (auto it = re.globalMatch(text); it.hasNext();)
        out.insert(it.next().captured());
    return out;
}
} // namespace

class TextTableTest : public QObject {
    Q_OBJECT

private slots:
    void shippedTableIsWellFormed()
    {
        const TextTable &table = TextTable::instance();
        QVERIFY(table.rows().size() > 300);
        static const QRegularExpression textKey(QStringLiteral("^ui_[0-9a-f]{10}$"));
        static const QRegularExpression namedKey(QStringLiteral("^[a-z][A-Za-z0-9]*$"));
        for (const TextTable::Row &row : table.rows()) {
            const QString &key = row.key;
            QVERIFY2(textKey.match(key).hasMatch() || namedKey.match(key).hasMatch(), qPrintable(key));
            for (const QString &t : row.texts)
                QVERIFY2(!t.trimmed().isEmpty(), qPrintable(key));
            const QSet<QString> id = placeholders(row.texts[0]);
            QVERIFY2(placeholders(row.texts[1]) == id, qPrintable(key));
            QVERIFY2(placeholders(row.texts[2]) == id, qPrintable(key));
            // The product name is written in Arabic script in Arabic texts only.
            QVERIFY2(!row.texts[0].contains(QStringLiteral("زرقلين")), qPrintable(key));
            QVERIFY2(!row.texts[1].contains(QStringLiteral("زرقلين")), qPrintable(key));
        }
    }

    void everyKeyCodeReadsHasARow()
    {
        const TextTable &table = TextTable::instance();
        QVERIFY(TextKeys::all().size() >= 283);
        for (QLatin1String key : TextKeys::all())
            QVERIFY2(table.find(key), key.data());
        // Old keys still resolve to a row.
        for (const char *old : {"app_name", "coming_soon", "settings", "logout", "welcome", "subtitle_dash",
                                "unlimited_research", "explore_corpus", "theme_mode", "theme_system", "theme_light",
                                "theme_dark"})
            QVERIFY2(Loc::hasKey(QString::fromLatin1(old)), old);
    }

    void parsingKeepsTableOrderAndReportsBadRows()
    {
        QString error;
        const TextTable t = TextTable::fromJson(R"({"b":["1","2","3"],"a":["x","y","z"],"bad":["only","two"]})", &error);
        QCOMPARE(int(t.rows().size()), 2);
        QCOMPARE(t.rows()[0].key, QStringLiteral("b"));
        QCOMPARE(t.rows()[1].key, QStringLiteral("a"));
        QVERIFY(error.contains(QStringLiteral("bad")));
        QVERIFY(!t.find(QStringLiteral("bad")));

        error.clear();
        QVERIFY(TextTable::fromJson("[1,2]", &error).rows().empty());
        QVERIFY(!error.isEmpty());
    }

    void reverseIndexPrefersNamedRowsThenTableOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        // "Lanjut" sits first in a text-key row, then in two named rows.
        QTest::newRow("named beats earlier text key") << "Lanjut" << "keepGoing";
        QTest::newRow("first named row wins") << "Continue" << "keepGoing";
        QTest::newRow("arabic text of a text-key row") << "متابعة الآن" << "ui_0123456789";
        QTest::newRow("only in text-key rows, first wins") << "Shared" << "ui_0123456789";
    }
    void reverseIndexPrefersNamedRowsThenTableOrder()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        const TextTable t = TextTable::fromJson(R"({
            "ui_0123456789": ["Lanjut", "Shared", "متابعة الآن"],
            "ui_abcdefabcd": ["Lain", "Shared", "آخر"],
            "keepGoing": ["Lanjut", "Continue", "متابعة"],
            "continueAction": ["Lanjut", "Continue", "استمر"]
        })");
        QCOMPARE(t.keyForText(text).value_or(QString()), key);
        QVERIFY(!t.keyForText(QStringLiteral("nowhere")).has_value());
    }
};

QTEST_MAIN(TextTableTest)
#include "text_table_test.moc"
