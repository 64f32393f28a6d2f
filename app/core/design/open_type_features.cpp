/*
 * Reads the single glyph substitutions of one feature from the raw bytes of a GSUB table. The byte
 * version goes from feature records to lookup indexes to subtables, where coverage() tells which
 * glyphs are affected. The font version fetches the table, calls the byte version and keeps the
 * result in a process-wide map behind a mutex.
 */
#include "core/design/open_type_features.h"

#include <QMutex>
#include <QRawFont>

namespace {
// Big-endian reads that answer 0 past the end of the table.
class Table {
public:
    explicit Table(const QByteArray &bytes) : m_bytes(bytes) {}
    bool has(qsizetype at, qsizetype length) const { return at >= 0 && length >= 0 && at + length <= m_bytes.size(); }
    quint16 u16(qsizetype at) const
    {
        if (!has(at, 2))
            return 0;
        // The casts to quint8 matter where char is signed: a byte such as 0x80 would otherwise
        // carry its sign into the high bits.
        return quint16((quint8(m_bytes[at]) << 8) | quint8(m_bytes[at + 1]));
    }
    quint32 u32(qsizetype at) const { return (quint32(u16(at)) << 16) | u16(at + 2); }
    // Reads four characters from tag, which the char[5] parameter of singleSubstitutions()
    // provides.
    bool tagAt(qsizetype at, const char *tag) const { return has(at, 4) && m_bytes.mid(at, 4) == QByteArray(tag, 4); }

private:
    // A reference, not a copy: the byte array must outlive the Table.
    const QByteArray &m_bytes;
};

// The glyphs a coverage table lists, each with its coverage index.
QList<QPair<quint32, int>> coverage(const Table &t, qsizetype at)
{
    QList<QPair<quint32, int>> out;
    const quint16 format = t.u16(at);
    if (format == 1) {
        const int count = t.u16(at + 2);
        // The whole array must fit. Otherwise the zeros read past the end would pass for entries
        // of glyph 0.
        if (!t.has(at + 4, 2 * count))
            return {};
        for (int i = 0; i < count; ++i)
            out.append({t.u16(at + 4 + 2 * i), i});
    } else if (format == 2) {
        const int ranges = t.u16(at + 2);
        if (!t.has(at + 4, 6 * ranges))
            return {};
        for (int r = 0; r < ranges; ++r) {
            const qsizetype rec = at + 4 + 6 * r;
            const quint16 first = t.u16(rec), last = t.u16(rec + 2), index = t.u16(rec + 4);
            // The counter is 32 bits wide because a 16-bit one would wrap at last = 65535 and
            // never stop. With first 10, last 12 and index 5, glyphs 10, 11 and 12 get 5, 6 and 7.
            for (quint32 g = first; g <= last; ++g)
                out.append({g, int(index + (g - first))});
        }
    }
    return out;
}

void singleSubtable(const Table &t, qsizetype at, QHash<quint32, quint32> &out)
{
    const quint16 format = t.u16(at);
    // The coverage offset counts from the start of the subtable.
    const QList<QPair<quint32, int>> covered = coverage(t, at + t.u16(at + 2));
    if (format == 1) {
        // Read as signed: 65535 means -1, so glyph 20 becomes 19.
        const qint16 delta = qint16(t.u16(at + 4));
        for (const auto &[glyph, index] : covered)
            out.insert(glyph, quint16(glyph + delta)); // modulo 65536
    } else if (format == 2) {
        const int count = t.u16(at + 4);
        for (const auto &[glyph, index] : covered)
            if (index < count)
                out.insert(glyph, t.u16(at + 6 + 2 * index));
    }
}

constexpr quint16 kSingle = 1;
constexpr quint16 kExtension = 7;
} // namespace

namespace OpenTypeFeatures {

QHash<quint32, quint32> singleSubstitutions(const QByteArray &gsub, const char (&tag)[5])
{
    QHash<quint32, quint32> out;
    const Table t(gsub);
    // Ten bytes hold the version and three list offsets. The script list at offset 4 is not
    // consulted, so matching features of all scripts are merged.
    if (!t.has(0, 10) || t.u16(0) != 1)
        return out;
    const qsizetype features = t.u16(6);
    const qsizetype lookups = t.u16(8);
    QList<quint16> wanted;
    const int featureCount = t.u16(features);
    for (int f = 0; f < featureCount; ++f) {
        const qsizetype record = features + 2 + 6 * f;
        if (!t.tagAt(record, tag))
            continue;
        // A record is a 4-byte tag and a 2-byte offset from the start of the feature list.
        const qsizetype feature = features + t.u16(record + 4);
        const int indexCount = t.u16(feature + 2);
        // Feature records of several scripts often name the same lookup, so each index is kept
        // once.
        for (int i = 0; i < indexCount; ++i)
            if (const quint16 lookup = t.u16(feature + 4 + 2 * i); !wanted.contains(lookup))
                wanted.append(lookup);
    }
    const int lookupCount = t.u16(lookups);
    for (const quint16 index : wanted) {
        if (index >= lookupCount)
            continue;
        const qsizetype lookup = lookups + t.u16(lookups + 2 + 2 * index);
        const quint16 type = t.u16(lookup);
        const int subtables = t.u16(lookup + 4);
        for (int s = 0; s < subtables; ++s) {
            const qsizetype subtable = lookup + t.u16(lookup + 6 + 2 * s);
            // An extension subtable holds its format, the wrapped type and a 32-bit offset counted
            // from itself, which lets it reach beyond 64 KB.
            if (type == kSingle)
                singleSubtable(t, subtable, out);
            else if (type == kExtension && t.u16(subtable) == 1 && t.u16(subtable + 2) == kSingle)
                singleSubtable(t, subtable + t.u32(subtable + 4), out);
        }
    }
    return out;
}

QHash<quint32, quint32> singleSubstitutions(const QRawFont &font, const char (&tag)[5])
{
    static QMutex mutex;
    static QHash<QString, QHash<quint32, quint32>> known;
    // Size is left out of the key because glyph indexes do not depend on it.
    const QString key = font.familyName() + QLatin1Char('/') + font.styleName() + QLatin1Char('/')
        + QString::number(font.weight()) + QLatin1Char('/') + QLatin1String(tag);
    // Held while parsing too, so a second thread asking for the same face waits and then finds the
    // answer.
    QMutexLocker lock(&mutex);
    const auto it = known.constFind(key);
    if (it != known.constEnd())
        return *it;
    // A font without the table gives an empty array and so an empty map, which is kept as well.
    const QHash<quint32, quint32> map = singleSubstitutions(font.fontTable("GSUB"), tag);
    known.insert(key, map);
    return map;
}

} // namespace OpenTypeFeatures
