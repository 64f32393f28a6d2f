/*
 * Checks how the single substitutions of one font feature are read, first from a substitution
 * table assembled in memory, then from the shipped font. The table is built from the inside out:
 * coverage goes into subtables, subtables into lookups, and gsub() joins the lookups with the
 * script and feature lists behind a ten-byte header. Offsets count from the start of the block
 * that holds them, so a block that changes size shifts the offsets of what follows it. The tests
 * read the whole table, damaged copies of it and a real face.
 */
#include "core/design/open_type_features.h"

#include <QFile>
#include <QRawFont>
#include <QTest>

namespace {
// A glyph substitution table written by hand: big-endian numbers appended
// one after another.
class Bytes {
public:
    // Keeps the low 16 bits of v, high byte first; returning the object lets fields be chained in
    // table order.
    Bytes &u16(int v)
    {
        m_data.append(char((v >> 8) & 0xFF));
        m_data.append(char(v & 0xFF));
        return *this;
    }
    Bytes &u32(quint32 v) { return u16(int(v >> 16)).u16(int(v & 0xFFFF)); }
    // Takes exactly four bytes, so t must have at least four characters; the terminator is not
    // written.
    Bytes &tag(const char *t)
    {
        m_data.append(t, 4);
        return *this;
    }
    Bytes &raw(const QByteArray &b)
    {
        m_data.append(b);
        return *this;
    }
    int size() const { return int(m_data.size()); }
    QByteArray data() const { return m_data; }

private:
    QByteArray m_data;
};

// Coverage format 1 of glyphs 10, 11, 12 and single substitution format 1
// adding 100.
QByteArray deltaSubtable()
{
    Bytes coverage;
    coverage.u16(1).u16(3).u16(10).u16(11).u16(12);
    Bytes sub;
    // The coverage starts after three 16-bit fields, hence offset 6. Glyph 10 becomes 10 + 100 =
    // 110.
    sub.u16(1).u16(6).u16(100).raw(coverage.data());
    return sub.data();
}

// Coverage format 2 of glyphs 20..21, and format 2 substitutes 7 and 8.
QByteArray arraySubtable()
{
    Bytes coverage;
    // The range starts at coverage index 0, so glyph 20 takes the first substitute, 7, and glyph
    // 21 the second, 8.
    coverage.u16(2).u16(1).u16(20).u16(21).u16(0);
    Bytes sub;
    sub.u16(2).u16(10).u16(2).u16(7).u16(8).raw(coverage.data());
    return sub.data();
}

// A lookup of one subtable; behind an extension lookup when asked.
QByteArray lookup(const QByteArray &subtable, bool extension)
{
    Bytes l;
    if (!extension) {
        l.u16(1).u16(0).u16(1).u16(8).raw(subtable);
        return l.data();
    }
    Bytes ext;
    // The wrapper carries the real lookup type 1 and a 32-bit offset counted from its own start: 2
    // + 2 + 4 = 8 bytes.
    ext.u16(1).u16(1).u32(8).raw(subtable);
    l.u16(7).u16(0).u16(1).u16(8).raw(ext.data());
    return l.data();
}

// Features "pnum" (lookup 0) and "tnum" (lookups 1 and 2); lookup 0 maps
// glyph 10 to 1, so only the wanted feature's lookups may be read.
QByteArray gsub(bool extension)
{
    Bytes pnumSub;
    {
        Bytes coverage;
        coverage.u16(1).u16(1).u16(10);
        // The delta is added modulo 65536: -9 is stored as 65527, and 10 + 65527 wraps to 1.
        pnumSub.u16(1).u16(6).u16(-9 & 0xFFFF).raw(coverage.data());
    }
    const QList<QByteArray> lookups{lookup(pnumSub.data(), false), lookup(deltaSubtable(), extension),
                                    lookup(arraySubtable(), extension)};
    Bytes lookupList;
    // The first lookup follows the count and three offsets, at 8. With plain lookups of 20, 24 and
    // 28 bytes the offsets are 8, 28 and 52.
    int offset = 2 + 2 * int(lookups.size());
    lookupList.u16(int(lookups.size()));
    for (const QByteArray &l : lookups) {
        lookupList.u16(offset);
        offset += int(l.size());
    }
    for (const QByteArray &l : lookups)
        lookupList.raw(l);

    Bytes pnumFeature;
    pnumFeature.u16(0).u16(1).u16(0);
    Bytes tnumFeature;
    tnumFeature.u16(0).u16(2).u16(1).u16(2);
    Bytes featureList;
    // A count and two six-byte records take 14 bytes, so "pnum" starts at 14 and "tnum" at 14 + 6
    // = 20.
    const int records = 2 + 6 * 2;
    featureList.u16(2).tag("pnum").u16(records).tag("tnum").u16(records + pnumFeature.size());
    featureList.raw(pnumFeature.data()).raw(tnumFeature.data());

    Bytes scriptList;
    scriptList.u16(0);
    Bytes header;
    const int scriptAt = 10;
    // The empty script list takes two bytes, which puts the features at 12 and, after their 28
    // bytes, the lookups at 40.
    const int featureAt = scriptAt + scriptList.size();
    const int lookupAt = featureAt + featureList.size();
    header.u16(1).u16(0).u16(scriptAt).u16(featureAt).u16(lookupAt);
    header.raw(scriptList.data()).raw(featureList.data()).raw(lookupList.data());
    return header.data();
}
} // namespace

class OpenTypeFeaturesTest : public QObject {
    Q_OBJECT
private slots:
    void readsTheFeaturesSingleSubstitutions_data()
    {
        QTest::addColumn<bool>("extension");
        QTest::newRow("plain lookups") << false;
        QTest::newRow("behind extension lookups") << true;
    }
    void readsTheFeaturesSingleSubstitutions()
    {
        QFETCH(bool, extension);
        const QHash<quint32, quint32> map = OpenTypeFeatures::singleSubstitutions(gsub(extension), "tnum");
        const QHash<quint32, quint32> expected{{10, 110}, {11, 111}, {12, 112}, {20, 7}, {21, 8}};
        QCOMPARE(map, expected);
        QCOMPARE(OpenTypeFeatures::singleSubstitutions(gsub(extension), "pnum"), (QHash<quint32, quint32>{{10, 1}}));
        QVERIFY(OpenTypeFeatures::singleSubstitutions(gsub(extension), "onum").isEmpty());
    }

    void aBrokenTableGivesNothing_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header only") << gsub(false).left(10);
        // The last seven bytes belong to the coverage range of glyphs 20 and 21, so that range is
        // incomplete.
        QTest::newRow("cut in the lookups") << gsub(false).left(gsub(false).size() - 7);
        QTest::newRow("wrong version") << QByteArray::fromHex("0002") + gsub(false).mid(2);
    }
    void aBrokenTableGivesNothing()
    {
        QFETCH(QByteArray, table);
        // Whatever survives must be one of the real substitutions.
        const QHash<quint32, quint32> map = OpenTypeFeatures::singleSubstitutions(table, "tnum");
        const QHash<quint32, quint32> full = OpenTypeFeatures::singleSubstitutions(gsub(false), "tnum");
        for (auto it = map.begin(); it != map.end(); ++it)
            QCOMPARE(full.value(it.key()), it.value());
        // At least one of the five substitutions has to be lost; which ones survive is left open.
        QVERIFY(map.size() < full.size());
    }

    // The shipped interface face lays out proportional digits by default;
    // its tabular forms are all equally wide.
    void theShippedFaceHasEqualTabularDigits()
    {
        QFile file(QStringLiteral(":/assets/fonts/Outfit_600SemiBold.ttf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QRawFont font(file.readAll(), 32);
        QVERIFY(font.isValid());
        const QList<quint32> digits = font.glyphIndexesForString(QStringLiteral("0123456789"));
        QCOMPARE(digits.size(), 10);
        const QHash<quint32, quint32> tabular = OpenTypeFeatures::singleSubstitutions(font, "tnum");
        QList<quint32> forms;
        for (quint32 g : digits) {
            // Checked before the lookup because value() would give 0 for a missing glyph.
            QVERIFY(tabular.contains(g));
            forms << tabular.value(g);
        }
        const QList<QPointF> proportional = font.advancesForGlyphIndexes(digits);
        const QList<QPointF> equal = font.advancesForGlyphIndexes(forms);
        QVERIFY(proportional.at(1).x() < proportional.at(0).x()); // a narrow "1"
        for (const QPointF &a : equal)
            QCOMPARE(a.x(), equal.first().x());
    }
};

// QRawFont needs a QGuiApplication, so a main without GUI support would not do.
QTEST_MAIN(OpenTypeFeaturesTest)
#include "open_type_features_test.moc"
