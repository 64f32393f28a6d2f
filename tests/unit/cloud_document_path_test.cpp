/*
 * Checks the size limit of one path segment against two functions: the predicate that judges a
 * segment and the builder that joins segments into a path. Rows sit exactly at the limit and one
 * character beyond it, and both functions must give the same verdict.
 */
#include "services/cloud_document_path.h"

#include <QTest>

class CloudDocumentPathTest : public QObject {
    Q_OBJECT

private slots:
    // A segment holds at most 1,500 bytes of UTF-8, whatever its script:
    // the limit falls at a different length for one-, two-, three- and
    // four-byte characters.
    void segmentLengthIsCountedInUtf8_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<bool>("accepted");
        const QString latin = QStringLiteral("a");
        const QString arabic = QStringLiteral("\u0646"); // two bytes
        const QString cjk = QStringLiteral("\u66F8"); // three bytes
        const QString emoji = QStringLiteral("\U0001F4D6"); // four bytes, two UTF-16 units
        QTest::newRow("1,500 Latin letters") << latin.repeated(1500) << true;
        QTest::newRow("1,501 Latin letters") << latin.repeated(1501) << false;
        QTest::newRow("750 Arabic letters") << arabic.repeated(750) << true;
        QTest::newRow("751 Arabic letters") << arabic.repeated(751) << false;
        QTest::newRow("500 three-byte characters") << cjk.repeated(500) << true;
        QTest::newRow("501 three-byte characters") << cjk.repeated(501) << false;
        // 375 characters of four bytes make 1,500 bytes but 750 UTF-16 units, so the string's own
        // length would not show that the limit is reached.
        QTest::newRow("375 characters beyond the basic plane") << emoji.repeated(375) << true;
        QTest::newRow("376 characters beyond the basic plane") << emoji.repeated(376) << false;
        // 500 times two bytes plus 500 single bytes gives 1,500; one more Latin letter tips it
        // over.
        QTest::newRow("Latin letters after 500 Arabic ones, 1,500 bytes") << arabic.repeated(500) + latin.repeated(500) << true;
        QTest::newRow("Latin letters after 500 Arabic ones, 1,501 bytes") << arabic.repeated(500) + latin.repeated(501) << false;
    }
    void segmentLengthIsCountedInUtf8()
    {
        QFETCH(QString, segment);
        QFETCH(bool, accepted);
        QCOMPARE(isCloudPathSegment(segment), accepted);
        // Stays true unless the builder throws, so a rejected segment that still produces a path
        // fails the last comparison.
        bool made = true;
        try {
            QCOMPARE(cloudPath({QStringLiteral("users"), segment}), QStringLiteral("users/") + segment);
        } catch (const CloudPathError &) {
            made = false;
        }
        QCOMPARE(made, accepted);
    }
};

QTEST_GUILESS_MAIN(CloudDocumentPathTest)
#include "cloud_document_path_test.moc"
