// Typing in the research library, which filters on every keystroke: the
// search over a module's books, the cards of what is left, and laying those
// cards out in the list (which paints only the rows on screen).
#include "base/memory_reuse.h"
#include "core/asset_bundle.h"
#include "core/idle_memory_return.h"
#include "models/zarqelin_book.h"
#include "services/zarqelin_catalog_repository.h"
#include "widgets/catalog/book_card_list.h"
#include "widgets/catalog/library_book_index.h"
#include "widgets/catalog/library_book_texts.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Every shipped catalogue as the research library reads it.
const std::vector<QList<ZarqelinBook>> &libraries()
{
    static const std::vector<QList<ZarqelinBook>> all = [] {
        std::vector<QList<ZarqelinBook>> out;
        QStringList seen;
        for (const auto &row : ZarqelinCatalogRepository::moduleCatalogAssets()) {
            const QString path = QString::fromLatin1(row.target);
            if (seen.contains(path))
                continue;
            seen << path;
            try {
                out.push_back(ZarqelinBook::decodeList(AssetBundle::loadBundled(path)));
            } catch (const std::exception &) {
            }
        }
        return out;
    }();
    return all;
}

const QList<ZarqelinBook> &largest()
{
    const QList<ZarqelinBook> *best = &libraries().front();
    for (const QList<ZarqelinBook> &books : libraries())
        if (books.size() > best->size())
            best = &books;
    return *best;
}

const QStringList &queries()
{
    static const QStringList q = {QStringLiteral("شرح المهذب"), QStringLiteral("ابن حجر العسقلاني"),
                                  QStringLiteral("fikih syafi")};
    return q;
}

// Filters every library by each prefix of the query and makes the cards of
// what is left, as one keystroke does.
void BM_LibraryKeystroke(benchmark::State &state)
{
    std::vector<LibraryBookIndex> indexes;
    for (const QList<ZarqelinBook> &books : libraries())
        indexes.emplace_back(books);
    const QString query = queries().at(int(state.range(0)));
    qsizetype kept = 0;
    for (auto _ : state) {
        for (qsizetype typed = 1; typed <= query.size(); ++typed) {
            const QString prefix = query.left(typed).toLower();
            for (const LibraryBookIndex &index : indexes) {
                const QList<int> shown = index.shown(prefix, LibraryVolumeFilter::all, LibraryBookSort::title);
                QList<BookIdentityCard> cards;
                cards.reserve(shown.size());
                for (int i = 0; i < shown.size(); ++i)
                    cards << LibraryBookTexts::card(index.books().at(shown.at(i)), i + 1);
                kept += cards.size();
            }
        }
    }
    benchmark::DoNotOptimize(kept);
    state.SetLabel(query.toStdString());
    state.counters["libraries"] = double(indexes.size());
    // Seconds per keystroke over every library together.
    state.counters["per_keystroke"] = benchmark::Counter(double(query.size()),
                                                         benchmark::Counter::kIsIterationInvariantRate
                                                             | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LibraryKeystroke)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Hands the list a new set of cards and lays out its rows, the card heights
// already known from earlier keystrokes (the list keeps them).
void BM_ListRelayout(benchmark::State &state)
{
    const QList<ZarqelinBook> &books = largest();
    QList<BookIdentityCard> all;
    for (int i = 0; i < books.size(); ++i)
        all << LibraryBookTexts::card(books.at(i), i + 1);
    BookCardList list;
    list.setLayoutDirection(Qt::RightToLeft);
    list.setSideMargin(24);
    list.setReadingMode(48);
    list.resize(int(state.range(0)), 900);
    list.show();
    list.setCards(all);
    list.doItemsLayout();
    bool half = false;
    for (auto _ : state) {
        half = !half;
        list.setCards(half ? all.mid(0, all.size() / 2) : all);
        list.doItemsLayout();
    }
    state.counters["cards"] = double(all.size());
}
BENCHMARK(BM_ListRelayout)->Arg(600)->Arg(920)->Unit(benchmark::kMillisecond);

// The first layout of a module: every card measured once.
void BM_ListFirstLayout(benchmark::State &state)
{
    const QList<ZarqelinBook> &books = largest();
    QList<BookIdentityCard> all;
    for (int i = 0; i < books.size(); ++i)
        all << LibraryBookTexts::card(books.at(i), i + 1);
    for (auto _ : state) {
        BookCardList list;
        list.setLayoutDirection(Qt::RightToLeft);
        list.setReadingMode(48);
        list.resize(920, 900);
        list.show();
        list.setCards(all);
        list.doItemsLayout();
    }
    state.counters["cards"] = double(all.size());
}
BENCHMARK(BM_ListFirstLayout)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // The process keeps its large blocks for reuse and gives back what large
    // work leaves free, as the application's entry sets it up.
    zq::keepLargeBlocksForReuse();
    QApplication app(argc, argv);
    IdleMemoryReturn::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
