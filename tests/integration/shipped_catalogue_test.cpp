/*
 * Counts the shipped book catalogues a second time and compares the result with what the
 * repository reports. The helpers read one record's volume text, add up volumes and pages over a
 * file, and find a module key for a file name. The tests then hold the two catalogue readers, the
 * published figures and the editions shared between catalogues against each other. Each test makes
 * its own TestEnvironment before it reaches the services, and waits for every load through
 * awaitOutcome, which gives a value or a failure message.
 */
#include "core/arabic_catalog.h"
#include "core/catalog_section_label.h"
#include "models/zarqelin_book.h"
#include "services/canonical_library_service.h"
#include "services/zarqelin_catalog_repository.h"
#include "task_outcome.h"
#include "test_environment.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

using Repository = ZarqelinCatalogRepository;

// Browsing and filtering mean something only with several dozen books.
constexpr int kFewestBooks = 40;
// The figures estimate pages at this many per counted volume when a record
// gives no page count (see scripts/library_figures.py).
constexpr qint64 kPagesPerVolume = 300;

// The assistants the screens ask figures for (the specialist list, the
// dashboard, the research library).
const QStringList kAssistantIds = {
    "fiqh_vavezedaze", "fiqh_syafii",   "fiqh_hanafi", "fiqh_maliki",   "fiqh_hanbali",   "fiqh_muqaran",
    "hadits",          "tafsir",        "ushul_fiqh",  "nahwu_sharaf",  "aqidah",         "tarikh",
    "tasawwuf",        "tajwid_qiraat", "musthalah_hadits", "syarah_hadits", "thabaqat_rijal", "bibliografi_faharis",
};

// Maps the Arabic-Indic digits U+0660 to U+0669 to ASCII, because the patterns below match only
// [0-9]: U+0664 minus U+0660 is 4, which gives '4'. Other characters stay as they are.
QString westernDigits(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669)
            c = QChar(u'0' + (c.unicode() - 0x0660));
    }
    return text;
}

// An inexact count is still a usable number, but it puts a "+" on the file's total. That differs
// from no VolumeCount at all, which means the text gave no number.
struct VolumeCount {
    qint64 count = 0;
    bool exact = false;
};

// A volume text as the figures count it: "8", "12 مجلدًا", "مجلد واحد" are
// exact; "4+" is a lower bound; a range "1-11" is a printed set of eleven.
std::optional<VolumeCount> volumeCount(const QString &raw)
{
    const QString text = westernDigits(raw).trimmed();
    if (!ArabicCatalog::isPresent(text))
        return std::nullopt;
    // These two wordings, "one volume" and "one part", hold no digit, so the pattern below would
    // refuse them.
    if (text == QStringLiteral("مجلد واحد") || text == QStringLiteral("جزء واحد"))
        return VolumeCount{1, true};
    // Group 1 is the first number, group 2 a plus sign, group 3 the end of a range. Words may
    // follow only after a space, so "12 مجلدًا" matches with group 1 alone, while "12 13" is
    // refused.
    static const QRegularExpression count(QStringLiteral("^([0-9]+)\\s*(?:(\\+)|-\\s*([0-9]+))?(\\s+[^0-9].*)?$"));
    const auto match = count.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 first = match.captured(1).toLongLong();
    // Both ends of a range count: "1-11" gives 11 - 1 + 1 = 11. A range that runs backwards, such
    // as "5-3", gives -1 and is treated as no count.
    if (match.hasCaptured(3)) {
        const qint64 span = match.captured(3).toLongLong() - first + 1;
        return span >= 1 ? std::optional(VolumeCount{span, true}) : std::nullopt;
    }
    return VolumeCount{first, !match.hasCaptured(2)};
}

// A work printed in the margin of a set ("مطبوعة بهامش تحفة المحتاج") that the
// same catalogue lists from the same publisher: its volumes are that set's.
bool printedInAListedSetsMargin(const ZarqelinBook &book, const QList<ZarqelinBook> &books)
{
    static const QRegularExpression note(QStringLiteral("^مطبوعة\\s+بهامش\\s+(\\S.*)$"));
    const auto margin = note.match(book.editor);
    // Without this check on the publisher, two records that both lack one would compare as equal
    // and pass for the same edition.
    if (!margin.hasMatch() || book.publisher.isEmpty())
        return false;
    const QString set = margin.captured(1).trimmed();
    // The book is told apart from the others by address, so it must be an element of this very
    // list, not a copy. A set that is itself a margin work does not qualify; otherwise two such
    // works could name each other and both drop out of the totals.
    return std::any_of(books.begin(), books.end(), [&](const ZarqelinBook &other) {
        return &other != &book && !note.match(other.editor).hasMatch() && other.publisher == book.publisher
               && (other.title == set || other.shortName == set);
    });
}

// Volumes are kept as the finished text, such as "13+ jilid", so that they compare directly with
// the repository's totalVolumes.
struct FileFigures {
    qint64 books = 0;
    QString volumes;
    qint64 pages = 0;
};

// Three records as an example: "8" volumes with 2000 pages, "4+" without pages, and one with
// neither. Volumes are 8 + 4 + 1 = 13, pages 2000 + 1200 + 300 = 3500, and the text is "13+
// jilid".
FileFigures figuresOf(const QList<ZarqelinBook> &books)
{
    FileFigures f;
    // Taken before the loop, so a margin work still counts as a book although its volumes and
    // pages are skipped.
    f.books = books.size();
    qint64 volumes = 0;
    bool lowerBound = false;
    static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
    for (const ZarqelinBook &book : books) {
        if (printedInAListedSetsMargin(book, books))
            continue;
        const auto counted = volumeCount(book.volumes);
        volumes += counted ? counted->count : 1;
        // One record with a missing or open count is enough to make the whole total a lower bound.
        lowerBound = lowerBound || !counted || !counted->exact;
        const QString pages = westernDigits(book.pages);
        // Only a text made of digits alone is a page count; an empty one or one with words falls
        // back to the estimate.
        if (whole.match(pages).hasMatch())
            f.pages += pages.toLongLong();
        else
            f.pages += (counted ? counted->count : 1) * kPagesPerVolume;
    }
    f.volumes = QString::number(volumes) + (lowerBound ? QStringLiteral("+") : QString()) + QStringLiteral(" jilid");
    return f;
}

// A module key of the research library that reads this file.
QString moduleKeyFor(const QString &asset)
{
    // The first matching row wins. Several keys may read one file, and any of them leads to the
    // same records.
    for (const auto &row : Repository::moduleCatalogAssets()) {
        if (asset == QLatin1String(row.target))
            return QString::fromLatin1(row.key);
    }
    return {};
}

} // namespace

class ShippedCatalogueTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the test of the same name, once for all rows. With a row per file,
    // a failure in one catalogue does not keep the others from being checked.
    void everyCatalogueFileReads_data()
    {
        QTest::addColumn<QString>("asset");
        for (const char *asset : CanonicalLibraryService::catalogAssets())
            QTest::newRow(asset) << QString::fromLatin1(asset);
    }
    void everyCatalogueFileReads()
    {
        QFETCH(QString, asset);
        TestEnvironment env;
        const auto cards = awaitOutcome(CanonicalLibraryService::instance().loadCatalogFromAsset(asset));
        QVERIFY2(!cards.failed(), qPrintable(cards.message));
        const auto books = awaitOutcome(Repository::instance().loadBooksForModule(moduleKeyFor(asset)));
        QVERIFY2(!books.failed(), qPrintable(books.message));
        // Both readers see every record.
        QCOMPARE(cards.value->size(), books.value->size());
        QVERIFY2(cards.value->size() >= kFewestBooks, qPrintable(QString::number(cards.value->size())));

        // Made anew for each file, so ids must be unique within a catalogue but may recur in
        // another.
        QSet<QString> ids;
        const auto &rows = CatalogSectionLabel::rows();
        for (const CanonicalBookPresentation &card : *cards.value) {
            const QString where = card.id() + QLatin1Char(' ') + card.title();
            QVERIFY2(!ids.contains(card.id()), qPrintable("id twice: " + where));
            ids.insert(card.id());
            // The texts refused here and in the next check mean "untitled" and "unknown"; a test
            // for an empty string would let them pass.
            QVERIFY2(card.title() != QStringLiteral("بدون عنوان"), qPrintable(where));
            QVERIFY2(card.author() != QStringLiteral("غير معروف"), qPrintable(where));
            // Must come before the label search, which dereferences the section.
            QVERIFY2(card.section().has_value(), qPrintable(where));
            const bool labelled = std::any_of(rows.begin(), rows.end(), [&](const auto &row) {
                return card.section()->startsWith(QString::fromUtf16(row.prefix));
            });
            QVERIFY2(labelled, qPrintable("section without a label: " + where + " / " + *card.section()));
            // A missing death year is accepted; one that is given must lie between 1 and 1499.
            if (card.deathYearHijri())
                QVERIFY2(*card.deathYearHijri() > 0 && *card.deathYearHijri() < 1500, qPrintable(where));
        }
    }

    void figuresMatchTheFiles()
    {
        TestEnvironment env;
        auto &repository = Repository::instance();
        const auto figures = awaitOutcome(repository.loadAllMetadata());
        QVERIFY2(!figures.failed(), qPrintable(figures.message));

        QSet<QString> filesCounted;
        for (const auto &[key, m] : figures.value->entries()) {
            const auto asset = Repository::catalogAssetForModule(key);
            QVERIFY2(asset, qPrintable(key));
            // One entry per file, so totals over all entries count no book twice.
            QVERIFY2(!filesCounted.contains(*asset), qPrintable("file counted twice: " + *asset));
            filesCounted.insert(*asset);

            const auto books = awaitOutcome(repository.loadBooksForModule(key));
            QVERIFY2(!books.failed(), qPrintable(books.message));
            const FileFigures expected = figuresOf(*books.value);
            QCOMPARE(m.moduleId, key);
            QVERIFY(!m.displayName.isEmpty());
            QVERIFY(!m.arabicName.isEmpty());
            QCOMPARE(m.totalBooks, expected.books);
            // Compared as text, so the "+" of a lower bound has to agree as well as the number.
            QCOMPARE(m.totalVolumes, expected.volumes);
            QCOMPARE(m.totalPages, expected.pages);
            QVERIFY2(!m.totalLectures, "the catalogues hold no lectures");
        }
        // Repeats were refused in the loop, so a smaller count here means a catalogue file without
        // figures.
        QCOMPARE(filesCounted.size(), qsizetype(CanonicalLibraryService::catalogAssets().size()));
    }

    // The pages stand for the volumes the figures count: a few hundred a
    // volume, in every module, whether or not its records give a volume count.
    void thePagesCoverEveryCountedVolume()
    {
        TestEnvironment env;
        const auto figures = awaitOutcome(Repository::instance().loadAllMetadata());
        QVERIFY2(!figures.failed(), qPrintable(figures.message));
        // Takes 13 from "13+ jilid"; the plus sign and the word are ignored.
        static const QRegularExpression leadingCount(QStringLiteral("^([0-9]+)"));
        for (const auto &[key, m] : figures.value->entries()) {
            const auto volumes = leadingCount.match(m.totalVolumes);
            QVERIFY2(volumes.hasMatch(), qPrintable(key + QLatin1String(": ") + m.totalVolumes));
            const qint64 count = volumes.captured(1).toLongLong();
            // Also keeps the division below from dividing by zero.
            QVERIFY2(count > 0, qPrintable(key));
            // Whole-number division: 3500 pages over 13 volumes give 269, which is within the
            // limits.
            const qint64 perVolume = m.totalPages / count;
            QVERIFY2(perVolume >= 100 && perVolume <= 1000,
                     qPrintable(QStringLiteral("%1: %2 pages over %3 volumes").arg(key).arg(m.totalPages).arg(count)));
        }
    }

    // A work listed in two catalogues from the same edition gives the same
    // number of volumes in both (where both give one).
    void anEditionListedTwiceCountsTheSameVolumes()
    {
        TestEnvironment env;
        auto &repository = Repository::instance();
        QHash<QString, std::pair<QString, qint64>> seen; // edition -> (where, volumes)
        int twice = 0;
        QSet<QString> files;
        for (const auto &row : Repository::moduleCatalogAssets()) {
            // Several module keys may read one file.
            if (files.contains(QString::fromLatin1(row.target)))
                continue;
            files.insert(QString::fromLatin1(row.target));
            const QString key = QString::fromLatin1(row.key);
            const auto books = awaitOutcome(repository.loadBooksForModule(key));
            QVERIFY2(!books.failed(), qPrintable(books.message));
            for (const ZarqelinBook &book : *books.value) {
                const auto counted = volumeCount(book.volumes);
                // A record without a volume count has nothing to compare, and one without a
                // publisher does not identify an edition.
                if (!counted || book.publisher.trimmed().isEmpty())
                    continue;
                // The three texts are joined as written, so a difference in spelling makes a
                // separate edition. A repeat within one file is compared too.
                const QString edition = book.title + QLatin1Char('|') + book.publisher + QLatin1Char('|') + book.edition;
                const QString where = key + QLatin1Char(' ') + book.title;
                const auto it = seen.constFind(edition);
                if (it == seen.constEnd()) {
                    seen.insert(edition, {where, counted->count});
                    continue;
                }
                // Later records are held against the first one seen, which stays in the table.
                // Only the numbers are compared, so "4+" agrees with "4".
                ++twice;
                QVERIFY2(it->second == counted->count,
                         qPrintable(QStringLiteral("%1 gives %2 volumes, %3 gives %4")
                                        .arg(it->first)
                                        .arg(it->second)
                                        .arg(where)
                                        .arg(counted->count)));
            }
        }
        // Without a single repeated edition the loop would have compared nothing and the test
        // would pass without meaning.
        QVERIFY(twice > 0);
    }

    void everyAssistantHasFigures()
    {
        TestEnvironment env;
        auto &repository = Repository::instance();
        const AiLibraryMetadataMap map = *awaitOutcome(repository.loadAllMetadata()).value;
        for (const QString &id : kAssistantIds) {
            const auto exact = Repository::exactMetadata(map, id);
            QVERIFY2(exact, qPrintable(id));
            // The research library finds the same figures, and reads the
            // catalogue those figures count.
            const auto found = awaitOutcome(repository.getMetadataForModule(id));
            // Two levels are checked: the load must give a value, and that value must hold figures
            // for this id. The next line dereferences both.
            QVERIFY2(found.value && found.value->has_value(), qPrintable(id));
            QCOMPARE(**found.value, *exact);
            // The figures may carry another module id than the one asked for, so both ids are
            // resolved to their files before comparing.
            QCOMPARE(Repository::catalogAssetForModule(id), Repository::catalogAssetForModule(exact->moduleId));
        }
    }
};

// Supplies the main function. The generated .moc file is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(ShippedCatalogueTest)
#include "shipped_catalogue_test.moc"
