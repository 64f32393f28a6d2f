/*
 * Passes a two-line log and a list of secrets to LogScan::scan and compares the findings with the
 * data row: their kinds, the exact text matched and the line it stood in. The lists are compared
 * in order, so a line with several hits also fixes the sequence of the findings.
 */
#include "log_scan.h"

#include <QTest>

// What the journey's log scan reports: given secrets, bearer tokens and
// e-mail addresses written in full, and nothing for masked addresses or
// ordinary lines.
class LogScanTest : public QObject {
    Q_OBJECT

private slots:
    void findsWhatMustNotBeLogged_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QStringList>("matches");

        // Has to equal the secret given to scan in the test body, or the rows that use it would
        // find nothing.
        const QString secret = QStringLiteral("zq-session-51f0");
        QTest::newRow("nothing") << QStringLiteral("[Host] Native services registered") << QStringList() << QStringList();
        QTest::newRow("secret") << QStringLiteral("[WebView] cookie SID=zq-session-51f0; Path=/")
                                << QStringList{QStringLiteral("secret")} << QStringList{secret};
        QTest::newRow("bearer") << QStringLiteral("Authorization: Bearer ya29.a0AfB_byC-1x")
                                << QStringList{QStringLiteral("bearer token")}
                                << QStringList{QStringLiteral("Bearer ya29.a0AfB_byC-1x")};
        // The word is found in lower case too, and the match is returned as the log has it.
        QTest::newRow("bearer in lower case") << QStringLiteral("header bearer abcdef123456")
                                              << QStringList{QStringLiteral("bearer token")}
                                              << QStringList{QStringLiteral("bearer abcdef123456")};
        // Here the word is followed by ordinary text, which must not be reported as a token.
        QTest::newRow("the word alone") << QStringLiteral("[Auth] no bearer token yet") << QStringList() << QStringList();
        QTest::newRow("e-mail") << QStringLiteral("[GoogleSessionAuth] Signed in as aisyah.rahma@gmail.com")
                                << QStringList{QStringLiteral("e-mail address")}
                                << QStringList{QStringLiteral("aisyah.rahma@gmail.com")};
        QTest::newRow("e-mail in a page's console")
            << QStringLiteral("[console:0] https://notebook.provider.test/:12 user=ahmad_fauzi+kajian@mail.example.co.id")
            << QStringList{QStringLiteral("e-mail address")}
            << QStringList{QStringLiteral("ahmad_fauzi+kajian@mail.example.co.id")};
        // The part after the stars looks like a short address by itself, so a match that simply
        // began behind them would fail this row.
        QTest::newRow("masked e-mail") << QStringLiteral("[GoogleSessionAuth] Signed in as a***a@gmail.com")
                                       << QStringList() << QStringList();
        QTest::newRow("address without a domain") << QStringLiteral("@media print; user@localhost") << QStringList()
                                                  << QStringList();
        QTest::newRow("all three") << QStringLiteral("zq-session-51f0 Bearer abc.def.ghi for siti@example.org")
                                   << QStringList{QStringLiteral("secret"), QStringLiteral("bearer token"),
                                                  QStringLiteral("e-mail address")}
                                   << QStringList{secret, QStringLiteral("Bearer abc.def.ghi"),
                                                  QStringLiteral("siti@example.org")};
    }

    void findsWhatMustNotBeLogged()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, kinds);
        QFETCH(QStringList, matches);
        // The unrelated first line must add no finding. The empty second secret must be passed
        // over: an empty string is contained in every string, so taken literally it would be
        // reported for both lines, and even the row "nothing" would fail.
        const QList<LogScan::Finding> found =
            LogScan::scan({QStringLiteral("unrelated line"), line}, {QStringLiteral("zq-session-51f0"), QString()});
        QStringList foundKinds;
        QStringList foundMatches;
        for (const LogScan::Finding &f : found) {
            foundKinds << f.kind;
            foundMatches << f.match;
            QCOMPARE(f.line, line);
        }
        QCOMPARE(foundKinds, kinds);
        QCOMPARE(foundMatches, matches);
    }
};

// The scan works on strings alone, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(LogScanTest)
#include "log_scan_test.moc"
