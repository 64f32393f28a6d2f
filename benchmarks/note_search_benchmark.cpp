// Searching 10,000 saved notes while the user types: every keystroke filters
// the whole list by the text typed so far under Arabic search rules, as the
// saved-notes screen does, and the first screenful of card texts is worked out.
#include "models/bookmark_model.h"
#include "widgets/notes/note_list_model.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <benchmark/benchmark.h>

namespace {

QList<BookmarkModel> tenThousandNotes()
{
    // The note builder picks a body with i % 3, so adding or removing an entry here means changing
    // that divisor too.
    const QString bodies[] = {
        QStringLiteral("قسّم أبو شجاع المياه في متنه أربعة أقسام: طاهر مطهر غير مكروه، وطاهر مطهر مكروه وهو "
                       "الماء المشمَّس، وطاهر غير مطهر، وماء نجس."),
        QStringLiteral("Ringkasan dari Safinatun Najah: syarat sah salat ada delapan, di antaranya suci dari hadas "
                       "dan najis, menutup aurat dan menghadap kiblat."),
        QStringLiteral("## Siapa yang menulis Tafsir al-Jalalain?\n\nJalaluddin al-Mahalli (w. 864 H) dan muridnya "
                       "Jalaluddin as-Suyuthi (w. 911 H)."),
    };
    QList<BookmarkModel> notes;
    for (int i = 0; i < 10000; ++i) {
        BookmarkModel::Fields f;
        f.id = QStringLiteral("note_%1").arg(i);
        f.title = QStringLiteral("Catatan kajian %1").arg(i);
        // The agent title alternates by 2 and the body by 3, so the mix repeats every six notes:
        // note 5 gets the fiqh agent and, as 5 % 3 is 2, the Markdown answer.
        f.agentTitle = i % 2 ? QStringLiteral("AI Fikih Syafi'i") : QStringLiteral("Catatan Pribadi");
        f.fullAnswer = bodies[i % 3];
        f.documentKind = i % 3 == 2 ? BookmarkDocumentKind::aiAnswer : BookmarkDocumentKind::personalNote;
        notes << BookmarkModel(f);
    }
    return notes;
}

void BM_TypeQueryOverTenThousandNotes(benchmark::State &state)
{
    NoteListModel model;
    model.setNotes(tenThousandNotes());
    // Six letters, so six prefixes a round. The first body spells the word with vowel marks, which
    // this query leaves out.
    const QString typed = QStringLiteral("المشمس");
    // Both figures run across all rounds, so one slow keystroke anywhere sets the worst.
    double worstMs = 0;
    double totalMs = 0;
    for (auto _ : state) {
        for (int n = 1; n <= typed.size(); ++n) {
            const auto start = std::chrono::steady_clock::now();
            model.setFilter(QStringLiteral("Semua"), typed.left(n));
            // A prefix with fewer than eight matches asks for just those rows, and one with none
            // asks for nothing. The clock is read after this loop, so the snippets count towards
            // the keystroke.
            for (int row = 0; row < std::min(8, model.shownCount()); ++row)
                benchmark::DoNotOptimize(model.data(model.index(row), NoteListModel::SnippetRole));
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            totalMs += ms;
            worstMs = std::max(worstMs, ms);
        }
        // The next round types the query afresh.
        state.PauseTiming();
        // Without this reset the next round's first letter would start from the list narrowed by
        // the full word.
        model.setFilter(QStringLiteral("Semua"), QString());
        state.ResumeTiming();
    }
    state.counters["keystrokes"] = benchmark::Counter(double(typed.size()) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
    // Milliseconds per keystroke, beside the worst one and the goal.
    state.counters["ms_per_keystroke"] = totalMs / std::max<double>(1, double(typed.size()) * state.iterations());
    state.counters["worst_keystroke_ms"] = worstMs;
    // Only reported beside the results; missing it fails nothing.
    state.counters["goal_ms"] = 1.0;
}
BENCHMARK(BM_TypeQueryOverTenThousandNotes)->Unit(benchmark::kMillisecond);

void BM_LoadTenThousandNotes(benchmark::State &state)
{
    const QList<BookmarkModel> notes = tenThousandNotes();
    for (auto _ : state) {
        // Made inside the loop, so building and destroying the model are timed with the load,
        // while making the notes is not.
        NoteListModel model;
        model.setNotes(notes);
        benchmark::DoNotOptimize(model.shownCount());
    }
}
BENCHMARK(BM_LoadTenThousandNotes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
