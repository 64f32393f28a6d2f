// Filtering the shipped catalogues while the user types: every keystroke
// filters every catalogue file by the text typed so far, with Arabic search
// normalisation, as the catalogue screen does for its one list.
#include "core/asset_bundle.h"
#include "models/canonical_book_presentation.h"
#include "services/canonical_library_service.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Cards = CanonicalLibraryService::Cards;

const std::vector<Cards> &shippedCatalogues()
{
    static const std::vector<Cards> lists = [] {
        std::vector<Cards> all;
        for (const char *path : CanonicalLibraryService::catalogAssets()) {
            try {
                all.push_back(parseDuruzuriCatalog(AssetBundle::loadBundled(QString::fromLatin1(path))));
            } catch (const std::exception &) {
                // A file not shipped yet is left out; the count below says so.
            }
        }
        return all;
    }();
    return lists;
}

qsizetype cardCount()
{
    qsizetype n = 0;
    for (const Cards &cards : shippedCatalogues())
        n += cards.size();
    return n;
}

// Typed as a user would: hamza and ta marbuta as written, then as often typed.
const QStringList &queries()
{
    static const QStringList q = {
        QStringLiteral("الأشباه والنظائر"),
        QStringLiteral("ابن حجر العسقلاني"),
        QStringLiteral("نهايه المحتاج الي شرح المنهاج"),
        QStringLiteral("al-nawawi"),
    };
    return q;
}

void typeEveryCatalogue(benchmark::State &state, const QString &deathPeriod)
{
    const std::vector<Cards> &lists = shippedCatalogues();
    if (lists.empty()) {
        state.SkipWithError("no catalogue file is shipped");
        return;
    }
    const QString query = queries().at(int(state.range(0)));
    qsizetype kept = 0;
    for (auto _ : state) {
        for (qsizetype typed = 1; typed <= query.size(); ++typed) {
            const QString prefix = query.left(typed);
            for (const Cards &cards : lists) {
                const Cards shown = CanonicalLibraryService::filterBooks(cards, prefix, deathPeriod);
                kept += shown.size();
            }
        }
    }
    benchmark::DoNotOptimize(kept);
    state.SetLabel(query.toStdString());
    state.counters["files"] = double(lists.size());
    state.counters["cards"] = double(cardCount());
    // Seconds per keystroke over every file together.
    state.counters["per_keystroke"] = benchmark::Counter(double(query.size()),
                                                         benchmark::Counter::kIsIterationInvariantRate
                                                             | benchmark::Counter::kInvert);
}

void BM_TypeQuery(benchmark::State &state) { typeEveryCatalogue(state, {}); }
BENCHMARK(BM_TypeQuery)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_TypeQueryInDeathBand(benchmark::State &state)
{
    typeEveryCatalogue(state, QString::fromUtf16(CanonicalLibraryService::kBandMutaakhkhirin));
}
BENCHMARK(BM_TypeQueryInDeathBand)->Arg(0)->Unit(benchmark::kMillisecond);

// The one-time cost behind the fast keystrokes: decoding every file and
// preparing each card's search texts.
void BM_DecodeEveryCatalogue(benchmark::State &state)
{
    std::vector<QByteArray> texts;
    for (const char *path : CanonicalLibraryService::catalogAssets()) {
        try {
            texts.push_back(AssetBundle::loadBundled(QString::fromLatin1(path)));
        } catch (const std::exception &) {
        }
    }
    for (auto _ : state) {
        for (const QByteArray &text : texts)
            benchmark::DoNotOptimize(parseDuruzuriCatalog(text));
    }
    state.counters["files"] = double(texts.size());
}
BENCHMARK(BM_DecodeEveryCatalogue)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
