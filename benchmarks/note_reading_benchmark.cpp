// Reading a saved note: the note reader opened from the saved-notes screen,
// a resize step while its text reflows, a resize of a wide window, and the
// note editor's switches to the preview and back to writing, with notes of
// 2, 6, 20 and 60 KB (Indonesian and Arabic Markdown with headings, lists,
// quotes and tables). The real screens run offscreen in a 1280 x 800 window.
//
// Each row times every turn of the event loop until the action settled and
// prints, as the median (and worst) of its runs:
//   first_frame_ms  from the action to the end of the first turn that painted
//   hold_ms         the longest turn after the first frame (for the resize
//                   rows and the way back to writing: the longest of all)
//   action_ms       the action's own turn
// each beside its goal, and for the reader and the preview the same figures
// of a plain QTextBrowser showing the same Markdown in one document
// (floor_*), the toolkit's own floor for this work.
//
// The output is Google Benchmark's JSON unless --benchmark_format says
// otherwise. ZQ_TRACE_TURNS=1 prints every turn over 16 ms as it happens.
#include "bench_helpers.h"
#include "base/memory_reuse.h"
#include "core/idle_memory_return.h"
#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/zq_colors.h"
#include "core/navigation_guard.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "hold_watch.h"
#include "models/answer_shaping.h"
#include "screens/bookmark_screen.h"
#include "screens/note_editor_sheet.h"
#include "screens/note_reader_screen.h"
#include "test_environment.h"
#include "widgets/zq_chip.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr QSize kWindow(1280, 800);
// Narrow enough that the reader's column follows the window.
constexpr int kReflowWidth = 720;
constexpr int kStepPx = 20;
constexpr int kRuns = 8;

// A chapter of a study note on purification in the Shafi'i school: the
// Arabic passages are the words of Matn Abi Syuja'.
const char *const kSections[] = {
    "## Air yang sah untuk bersuci\n\n"
    "Menurut **Matan Abi Syuja'** (Al-Ghayah wat-Taqrib), air yang boleh dipakai untuk bersuci ada tujuh macam. "
    "Semuanya disebut dengan asal-usulnya, karena air yang turun dari langit dan air yang keluar dari bumi sama-sama "
    "suci dan menyucikan selama sifat aslinya tidak berubah.\n\n"
    "المياه التي يجوز التطهير بها سبع مياه: ماء السماء، وماء البحر، وماء النهر، وماء البئر، وماء العين، وماء "
    "الثلج، وماء البرد.\n\n"
    "- Air hujan, air laut dan air sungai\n"
    "- Air sumur dan air mata air\n"
    "- Air salju dan air hujan es\n\n"
    "> Penjelasannya dapat ditelusuri dalam *Fathul Qarib* karya Ibnu Qasim al-Ghazzi, yang mensyarah matan ini "
    "kalimat demi kalimat.\n\n"
    "| Asal air | Contoh | Hukum |\n"
    "|---|---|---|\n"
    "| Dari langit | hujan, salju, hujan es | suci menyucikan |\n"
    "| Dari bumi | laut, sungai, sumur, mata air | suci menyucikan |\n\n",

    "## Empat bagian air\n\n"
    "Setelah menyebut tujuh macam air, Abu Syuja' membaginya menurut hukumnya menjadi empat bagian. Pembagian ini "
    "menjadi dasar bab-bab thaharah berikutnya, sehingga santri biasanya menghafalnya lebih dahulu.\n\n"
    "ثم المياه على أربعة أقسام: طاهر مطهر غير مكروه وهو الماء المطلق، وطاهر مطهر مكروه وهو الماء المشمس، "
    "وطاهر غير مطهر وهو الماء المستعمل والمتغير بما خالطه من الطاهرات، وماء نجس وهو الذي حلت فيه نجاسة وهو "
    "دون القلتين أو كان قلتين فتغير.\n\n"
    "1. Suci menyucikan dan tidak makruh: air mutlak\n"
    "2. Suci menyucikan tetapi makruh: air musyammas, yang dipanaskan matahari\n"
    "3. Suci tetapi tidak menyucikan: air musta'mal dan air yang berubah karena bercampur benda suci\n"
    "4. Air najis: air kurang dari dua kulah yang kemasukan najis, atau dua kulah yang berubah karenanya\n\n"
    "> Istilah الماء المطلق berarti air yang masih disebut air tanpa tambahan keterangan apa pun.\n\n"
    "| Bagian | Dipakai bersuci? | Keterangan |\n"
    "|---|---|---|\n"
    "| Air mutlak | ya | tanpa makruh |\n"
    "| Air musyammas | ya | makruh |\n"
    "| Air musta'mal | tidak | tetap suci |\n"
    "| Air najis | tidak | tidak suci |\n\n",

    "## Fardu wudu\n\n"
    "Bab berikutnya dalam matan yang sama membahas wudu. Yang wajib dikerjakan di dalamnya ada enam, dan wudu tidak "
    "sah bila salah satunya tertinggal.\n\n"
    "وفروض الوضوء ستة أشياء: النية عند غسل الوجه، وغسل الوجه، وغسل اليدين إلى المرفقين، ومسح بعض الرأس، "
    "وغسل الرجلين إلى الكعبين، والترتيب على ما ذكرناه.\n\n"
    "- Niat ketika membasuh wajah\n"
    "- Membasuh wajah\n"
    "- Membasuh kedua tangan sampai siku\n"
    "- Mengusap sebagian kepala\n"
    "- Membasuh kedua kaki sampai mata kaki\n"
    "- Tertib, berurutan seperti yang disebutkan\n\n"
    "> Cukup mengusap sebagian kepala, walau hanya beberapa helai rambut yang berada di batas kepala.\n\n",

    "## Yang membatalkan wudu\n\n"
    "Abu Syuja' lalu menyebut hal-hal yang membatalkan wudu. Di antaranya ada yang disepakati para ulama dan ada "
    "yang khas mazhab Syafi'i, seperti batalnya wudu karena bersentuhan kulit dengan lawan jenis yang bukan mahram.\n\n"
    "والذي ينقض الوضوء ستة أشياء: ما خرج من السبيلين، والنوم على غير هيئة المتمكن، وزوال العقل بسكر أو مرض، "
    "ولمس الرجل المرأة الأجنبية من غير حائل، ومس فرج الآدمي بباطن الكف، ومس حلقة دبره على الجديد.\n\n"
    "| Pembatal | Keterangan |\n"
    "|---|---|\n"
    "| Keluar sesuatu dari dua jalan | selain mani |\n"
    "| Tidur | kecuali duduk dengan pantat menetap |\n"
    "| Hilang akal | karena mabuk atau sakit |\n"
    "| Bersentuhan kulit | dengan lawan jenis bukan mahram, tanpa penghalang |\n"
    "| Menyentuh kemaluan | dengan telapak tangan bagian dalam |\n\n"
    "> Pendapat tentang menyentuh lingkar dubur disebut *al-jadid*, yakni pendapat baru Imam asy-Syafi'i di "
    "Mesir.\n\n",

    "## Syarat tayamum\n\n"
    "Tayamum menggantikan wudu dan mandi ketika air tidak dapat dipakai. Matan ini menyebut lima syaratnya.\n\n"
    "وشرائط التيمم خمسة أشياء: وجود العذر بسفر أو مرض، ودخول وقت الصلاة، وطلب الماء، وتعذر استعماله، "
    "والتراب الطاهر الذي له غبار.\n\n"
    "1. Ada uzur karena perjalanan atau sakit\n"
    "2. Sudah masuk waktu salat\n"
    "3. Sudah mencari air\n"
    "4. Air tidak dapat dipakai\n"
    "5. Debu yang suci dan berdebu\n\n"
    "> Karena syarat kedua, tayamum untuk salat Zuhur tidak sah bila dilakukan sebelum tergelincir matahari.\n\n",
};

// An AI answer of at least `kilobytes` KB in its stored (UTF-8) form.
BookmarkModel studyNote(int kilobytes)
{
    QString text;
    int section = 0;
    while (text.toUtf8().size() < kilobytes * 1024)
        text += QString::fromUtf8(kSections[section++ % std::size(kSections)]);
    BookmarkModel::Fields f;
    f.id = QStringLiteral("ans_bench_%1").arg(kilobytes);
    f.title = QStringLiteral("Catatan thaharah dari Matan Abi Syuja'");
    f.agentId = QStringLiteral("fiqh_syafii");
    f.agentTitle = QStringLiteral("AI Fikih Syafi'i");
    f.fieldName = QStringLiteral("Fikih");
    f.fieldId = QStringLiteral("fiqh");
    f.fullAnswer = text.trimmed();
    f.createdAt = *zq::DateTime::parse(QStringLiteral("2026-12-14T09:30:00"));
    f.documentKind = BookmarkDocumentKind::aiAnswer;
    return BookmarkModel(f);
}

// With ZQ_TRACE_TURNS: the events that took longest since the last turn noted.
struct SlowEvent {
    double ms;
    QString what;
};
QList<SlowEvent> g_slowEvents;

class TracingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_trace)
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const int type = event->type();
        const bool result = QApplication::notify(receiver, event);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (ms > 3)
            g_slowEvents.append({ms, QStringLiteral("%1 to %2 %3").arg(type).arg(QString::fromLatin1(receiver->metaObject()->className()), receiver->objectName())});
        return result;
    }

private:
    bool m_trace = qEnvironmentVariableIsSet("ZQ_TRACE_TURNS");
};

// Notes that the window painted: a paint request reached a window.
class PaintSpy : public QObject {
public:
    PaintSpy() { qApp->installEventFilter(this); }
    ~PaintSpy() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            painted = true;
        return false;
    }
};

struct Figures {
    double actionMs = 0;
    double firstFrameMs = -1;
    double holdAfterFrameMs = 0;
    double worstTurnMs = 0;
};

// Runs action, then the event loop until it settled: at least minimumMs,
// the first frame seen, and then 150 ms without a turn over 2 ms (or 20 s).
Figures measure(const std::function<void()> &action, int minimumMs)
{
    constexpr double kQuietMs = 150;
    constexpr double kBusyTurnMs = 2;
    Figures figures;
    PaintSpy paint;
    HoldWatch hold;
    double lastBusy = 0;
    bool first = true;
    static const bool trace = qEnvironmentVariableIsSet("ZQ_TRACE_TURNS");
    hold.setOnTurn([&](double gap) {
        const double now = hold.elapsedMs();
        if (trace && gap > 16) {
            qWarning("turn of %.1f ms ending at %.1f ms", gap, now);
            for (const SlowEvent &e : std::as_const(g_slowEvents))
                qWarning("    %.1f ms: event %s", e.ms, qPrintable(e.what));
        }
        g_slowEvents.clear();
        if (first) {
            figures.actionMs = gap;
            first = false;
        }
        figures.worstTurnMs = std::max(figures.worstTurnMs, gap);
        if (gap > kBusyTurnMs)
            lastBusy = now;
        if (figures.firstFrameMs < 0 && paint.painted) {
            figures.firstFrameMs = now;
            hold.forgetWorst();
        }
    });
    hold.start();
    action();
    for (;;) {
        turn(QEventLoop::WaitForMoreEvents);
        const double now = hold.elapsedMs();
        if (now > 20000)
            break;
        if (now >= minimumMs && figures.firstFrameMs >= 0 && now - lastBusy >= kQuietMs)
            break;
    }
    hold.stop();
    figures.holdAfterFrameMs = figures.firstFrameMs >= 0 ? hold.worstMs() : figures.worstTurnMs;
    return figures;
}

void settle(int minimumMs = 0) { measure([] {}, minimumMs); }

// Figures of several runs, reported as median and worst.
struct Runs {
    std::vector<double> action, firstFrame, holdAfterFrame, worstTurn;
    void add(const Figures &f)
    {
        action.push_back(f.actionMs);
        firstFrame.push_back(f.firstFrameMs);
        holdAfterFrame.push_back(f.holdAfterFrameMs);
        worstTurn.push_back(f.worstTurnMs);
    }
};

void report(benchmark::State &state, const QString &prefix, const std::vector<double> &values, const char *name)
{
    state.counters[(prefix + QLatin1String(name) + QStringLiteral("_ms")).toStdString()] = median(values);
    state.counters[(prefix + QLatin1String(name) + QStringLiteral("_worst_ms")).toStdString()] =
        values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// An opening: the first frame within its goal, every later turn within a frame.
void reportOpening(benchmark::State &state, const Runs &runs, const Runs &floor)
{
    report(state, QString(), runs.firstFrame, "first_frame");
    state.counters["first_frame_goal_ms"] = 50;
    report(state, QString(), runs.holdAfterFrame, "hold");
    state.counters["hold_goal_ms"] = 16;
    report(state, QString(), runs.action, "action");
    report(state, QStringLiteral("floor_"), floor.firstFrame, "first_frame");
    report(state, QStringLiteral("floor_"), floor.holdAfterFrame, "hold");
}

// A change to a page already shown: every turn within its goal.
void reportChange(benchmark::State &state, const Runs &runs, double holdGoal, const Runs *floor = nullptr)
{
    report(state, QString(), runs.firstFrame, "first_frame");
    report(state, QString(), runs.worstTurn, "hold");
    state.counters["hold_goal_ms"] = holdGoal;
    report(state, QString(), runs.action, "action");
    if (floor) {
        report(state, QStringLiteral("floor_"), floor->firstFrame, "first_frame");
        report(state, QStringLiteral("floor_"), floor->worstTurn, "hold");
    }
}

// The floor: one plain QTextBrowser with the same Markdown, in a column as
// wide as the reader's.
QWidget *floorPage(const QString &markdown, int maxWidth)
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, ZQColors::page(false));
    page->setPalette(pal);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(24, 8, 24, 0);
    auto *browser = new QTextBrowser(page);
    browser->setFrameShape(QFrame::NoFrame);
    browser->setMaximumWidth(maxWidth);
    browser->setMarkdown(markdown);
    row->addStretch(0);
    row->addWidget(browser, 1);
    row->addStretch(0);
    return page;
}

// The signed-in-less application on the saved-notes screen.
struct Stage {
    TestEnvironment env;
    std::unique_ptr<ZarqelinApp> app;
    QPointer<BookmarkScreen> notes;

    Stage()
    {
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
        NavigationGuard::resetForTests(1);
        app = std::make_unique<ZarqelinApp>();
        app->resize(kWindow);
        app->show();
        app->navigator()->pushReplacementNamed(QStringLiteral("/bookmarks"));
        notes = qobject_cast<BookmarkScreen *>(app->navigator()->currentPage());
        settle(400);
    }
    Navigator *navigator() const { return app->navigator(); }
    void openReader(const BookmarkModel &note)
    {
        notes->openBookmarkItem(note);
    }
    void pop()
    {
        navigator()->pop();
        settle(Navigator::kTransitionMs + 100);
    }
    void resize(int width)
    {
        app->resize(width, kWindow.height());
        settle(100);
    }
    NoteEditorSheet *openEditor(const BookmarkModel &note)
    {
        NoteEditorSheet::show(notes, note);
        settle(Navigator::kTransitionMs + 100);
        QWidget *page = navigator()->currentPage();
        return page ? page->findChild<NoteEditorSheet *>() : nullptr;
    }
};

Stage *g_stage = nullptr;



void BM_ReaderOpen(benchmark::State &state)
{
    Stage &stage = *g_stage;
    const BookmarkModel note = studyNote(int(state.range(0)));
    const QString markdown = NoteReaderScreen::body(note);
    // Fonts and caches warm, as after the first note.
    stage.openReader(note);
    settle(Navigator::kTransitionMs + 100);
    stage.pop();
    Runs runs, floor;
    for (auto _ : state) {
        runs.add(measure([&] { stage.openReader(note); }, Navigator::kTransitionMs + 50));
        stage.pop();
        floor.add(measure([&] { stage.navigator()->pushPage(floorPage(markdown, NoteReaderScreen::kMaxWidth)); },
                          Navigator::kTransitionMs + 50));
        stage.pop();
    }
    reportOpening(state, runs, floor);
}

// One 20 px step of a window whose column follows its width.
void BM_ReaderResizeStep(benchmark::State &state)
{
    Stage &stage = *g_stage;
    const BookmarkModel note = studyNote(int(state.range(0)));
    const QString markdown = NoteReaderScreen::body(note);
    Runs runs, floor;
    stage.resize(kReflowWidth);
    const auto steps = [&](Runs &into) {
        for (int i = 0; i < 2; ++i) {
            into.add(measure([&] { stage.app->resize(kReflowWidth - kStepPx, kWindow.height()); }, 50));
            into.add(measure([&] { stage.app->resize(kReflowWidth, kWindow.height()); }, 50));
        }
    };
    stage.openReader(note);
    settle(Navigator::kTransitionMs + 100);
    for (auto _ : state)
        steps(runs);
    stage.pop();
    stage.navigator()->pushPage(floorPage(markdown, NoteReaderScreen::kMaxWidth));
    settle(Navigator::kTransitionMs + 100);
    steps(floor);
    stage.pop();
    stage.resize(kWindow.width());
    reportChange(state, runs, 16, &floor);
}

// A wide window: the column stays 680 wide, nothing to lay out again.
void BM_ReaderWideResize(benchmark::State &state)
{
    Stage &stage = *g_stage;
    const BookmarkModel note = studyNote(int(state.range(0)));
    Runs runs, floor;
    const auto steps = [&](Runs &into) {
        into.add(measure([&] { stage.app->resize(kWindow.width() + kStepPx, kWindow.height()); }, 50));
        into.add(measure([&] { stage.app->resize(kWindow); }, 50));
    };
    stage.openReader(note);
    settle(Navigator::kTransitionMs + 100);
    for (auto _ : state)
        steps(runs);
    stage.pop();
    // The floor repaints the same window around a plain browser whose
    // column does not change either.
    stage.navigator()->pushPage(floorPage(NoteReaderScreen::body(note), NoteReaderScreen::kMaxWidth));
    settle(Navigator::kTransitionMs + 100);
    for (int i = 0; i < 4; ++i)
        steps(floor);
    stage.pop();
    reportChange(state, runs, 16, &floor);
    state.counters["action_goal_ms"] = 2;
}

ZQChip *chip(NoteEditorSheet *editor, const char *name)
{
    return editor->findChild<ZQChip *>(QString::fromLatin1(name));
}

void closeEditor(NoteEditorSheet *editor)
{
    editor->close();
    settle(Navigator::kTransitionMs + 100);
}

// The first switch to the preview of a freshly opened editor; the floor
// switches a stack from a plain page to a new QTextBrowser with the Markdown.
void BM_EditorPreview(benchmark::State &state)
{
    Stage &stage = *g_stage;
    const BookmarkModel note = studyNote(int(state.range(0)));
    Runs runs, floor;
    for (auto _ : state) {
        NoteEditorSheet *editor = stage.openEditor(note);
        if (!editor) {
            state.SkipWithError("the editor did not open");
            return;
        }
        runs.add(measure([&] { QTest::mouseClick(chip(editor, "previewMode"), Qt::LeftButton); }, 50));
        closeEditor(editor);

        auto *page = new QStackedWidget;
        page->setAutoFillBackground(true);
        page->addWidget(new QWidget);
        stage.navigator()->pushPage(page);
        settle(Navigator::kTransitionMs + 100);
        floor.add(measure([&] {
            auto *browser = new QTextBrowser;
            browser->setFrameShape(QFrame::NoFrame);
            browser->setMarkdown(note.fullAnswer());
            page->addWidget(browser);
            page->setCurrentWidget(browser);
        }, 50));
        stage.pop();
    }
    reportOpening(state, runs, floor);
}

void BM_EditorBackToWriting(benchmark::State &state)
{
    Stage &stage = *g_stage;
    const BookmarkModel note = studyNote(int(state.range(0)));
    NoteEditorSheet *editor = stage.openEditor(note);
    if (!editor) {
        state.SkipWithError("the editor did not open");
        return;
    }
    Runs runs;
    for (auto _ : state) {
        QTest::mouseClick(chip(editor, "previewMode"), Qt::LeftButton);
        settle(100);
        runs.add(measure([&] { QTest::mouseClick(chip(editor, "writeMode"), Qt::LeftButton); }, 50));
    }
    closeEditor(editor);
    reportChange(state, runs, 16);
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int kb : {2, 6, 20, 60})
        b->Arg(kb);
    b->ArgName("kb")->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ReaderOpen)->Apply(sizes)->Iterations(kRuns);
BENCHMARK(BM_ReaderResizeStep)->Apply(sizes)->Iterations(2); // four steps each
BENCHMARK(BM_ReaderWideResize)->Arg(60)->ArgName("kb")->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditorPreview)->Apply(sizes)->Iterations(kRuns);
BENCHMARK(BM_EditorBackToWriting)->Arg(20)->Arg(60)->ArgName("kb")->Iterations(kRuns)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<char *> args(argv, argv + argc);
    char json[] = "--benchmark_format=json";
    if (std::none_of(args.begin(), args.end(), [](const char *a) { return qstrncmp(a, "--benchmark_format", 18) == 0; }))
        args.insert(args.begin() + 1, json);
    int count = int(args.size());
    // The process keeps its large blocks for reuse and gives back what large
    // work leaves free, as the application's entry sets it up.
    zq::keepLargeBlocksForReuse();
    TracingApplication app(argc, argv);
    IdleMemoryReturn::install();
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    {
        Stage stage;
        g_stage = &stage;
        benchmark::RunSpecifiedBenchmarks();
        g_stage = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
