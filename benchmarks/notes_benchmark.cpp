// The notes service with 100, 1,000 and 10,000 stored notes: saving one,
// deleting one, and a synchronisation that merges the device list with a
// cloud collection of the same size. The second argument picks where the
// SQLite preferences store keeps its data: 0 a file on disk (what the
// application does), 1 memory (without the disk's share of the time).
// Closing the store, as at quit, is timed for 10,000 notes.
// The list rows paint the saved-notes cards of 10,000 notes in a window while
// the event loop runs: as the list comes into view, and after a search that
// changes every card on screen.
#include "fake_cloud_app.h"
#include "fake_cloud_auth.h"
#include "fake_cloud_documents.h"
#include "bench_helpers.h"
#include "base/memory_reuse.h"
#include "core/idle_memory_return.h"
#include "hold_watch.h"
#include "platform/native_services.h"
#include "services/auth_service.h"
#include "services/bookmark_service.h"
#include "sqlite_preferences_store.h"
#include "widgets/notes/note_card_list.h"
#include "widgets/notes/note_list_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <optional>

namespace {

const QString kUid = QStringLiteral("bench-uid");

// The figures for 10,000 notes that the operation must keep within.
void reportGoal(benchmark::State &state, double goalMs, const HoldWatch &hold)
{
    state.counters["hold_ms"] = hold.worstMs();
    state.counters["hold_goal"] = 16;
    if (state.range(0) >= 10000)
        state.counters["goal_ms"] = goalMs;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        while (BookmarkService::instance().isSyncing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// An AI answer of about 1.4 KB in its stored form: Indonesian prose with an
// Arabic quotation, as the assistants answer.
BookmarkModel answerNote(int n, const char *updated = "2024-05-01T10:00:00.000")
{
    BookmarkModel::Fields f;
    f.id = QStringLiteral("%1").arg(n, 64, 16, QLatin1Char('0'));
    f.title = QStringLiteral("Hukum menjamak shalat bagi musafir (%1)").arg(n);
    f.agentId = QStringLiteral("fiqh_syafii");
    f.agentTitle = QStringLiteral("AI Fikih Syafi'i");
    f.fieldName = QStringLiteral("Fikih");
    f.fieldId = QStringLiteral("fiqh_vavezedaze");
    f.fullAnswer = QStringLiteral(
        "## Jawaban\n"
        "Menurut mazhab Syafi'i, musafir boleh menjamak shalat Zuhur dengan Asar dan Magrib dengan Isya, "
        "baik jamak taqdim maupun jamak ta'khir, selama perjalanannya mubah dan mencapai jarak qashar. "
        "Imam an-Nawawi menyebutkan dalam al-Majmu':\n\n"
        "> \u064a\u062c\u0648\u0632 \u0627\u0644\u062c\u0645\u0639 \u0628\u064a\u0646 \u0627\u0644\u0638\u0647\u0631 "
        "\u0648\u0627\u0644\u0639\u0635\u0631 \u0641\u064a \u0627\u0644\u0633\u0641\u0631 \u0627\u0644\u0637\u0648\u064a\u0644\n\n"
        "Syarat jamak taqdim: niat jamak pada shalat pertama, tertib, dan muwalah (berturut-turut). "
        "Untuk jamak ta'khir cukup berniat mengakhirkan sebelum habis waktu shalat pertama. "
        "Para ulama berbeda pendapat tentang jamak karena hujan dan kebutuhan mendesak; "
        "sebagian membolehkannya dengan syarat tidak dijadikan kebiasaan.");
    f.createdAt = *zq::DateTime::parse(QStringLiteral("2024-05-01T09:30:00.125"));
    f.updatedAt = zq::DateTime::parse(QString::fromLatin1(updated));
    f.documentKind = BookmarkDocumentKind::aiAnswer;
    f.verificationStatus = BookmarkVerificationStatus::unverified;
    return BookmarkModel(f);
}

QString storedText(const QList<BookmarkModel> &notes)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const BookmarkModel &n : notes)
        array.push_back(n.toJson());
    return QString::fromStdString(array.dump());
}

// One registry with a started cloud app, a signed-in cloud account and the
// chosen preferences store; the service made afresh.
struct World {
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<FakeCloudDocuments> documents = std::make_shared<FakeCloudDocuments>();
    std::shared_ptr<FakeCloudAuth> auth = std::make_shared<FakeCloudAuth>();
    std::shared_ptr<FakeCloudApp> cloud = std::make_shared<FakeCloudApp>();

    explicit World(bool onDisk)
    {
        BookmarkService::resetForTests();
        AuthService::resetForTests();
        NativeServices::reset();
        preferences = std::make_shared<SqlitePreferencesStore>(
            onDisk ? dir.filePath(QStringLiteral("preferences.sqlite")) : QStringLiteral(":memory:"));
        run(preferences->load());
        run(cloud->initializeDefault());
        NativeServices &s = NativeServices::instance();
        s.preferences = preferences;
        s.cloudApp = cloud;
        s.cloudDocuments = documents;
        s.cloudAuth = auth;
    }
    ~World()
    {
        settle();
        BookmarkService::resetForTests();
        AuthService::resetForTests();
        NativeServices::reset();
    }
    void storeDeviceList(const QString &text) { run(preferences->setString(BookmarkService::keyFor(kUid), text)); }
};

void BM_AddNote(benchmark::State &state)
{
    World world(state.range(1) == 0);
    const int stored = int(state.range(0));
    QList<BookmarkModel> notes;
    for (int i = 0; i < stored; ++i)
        notes << answerNote(i);
    world.storeDeviceList(storedText(notes));
    BookmarkService &service = BookmarkService::instance();
    settle();
    HoldWatch hold;
    // The same id each time with new content: the note replaces itself and
    // the list keeps its size, while the stored text really changes.
    run(service.addBookmark(answerNote(stored + 1), kUid)); // the first save after start writes every note afresh
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const BookmarkModel added = answerNote(stored + 1).copyWith(zq::DateTime::now(), {.title = QString::number(++round)});
        state.ResumeTiming();
        hold.start();
        run(service.addBookmark(added, kUid));
        hold.stop();
    }
    state.counters["notes"] = double(stored + 1);
    reportGoal(state, 10, hold);
}

// The first save after start: the list was read from the store as found, so
// every note goes through the writer once.
void BM_FirstAddAfterStart(benchmark::State &state)
{
    World world(state.range(1) == 0);
    const int stored = int(state.range(0));
    QList<BookmarkModel> notes;
    for (int i = 0; i < stored; ++i)
        notes << answerNote(i);
    const QString text = storedText(notes);
    BookmarkService &service = BookmarkService::instance();
    settle();
    HoldWatch hold;
    const BookmarkModel added = answerNote(stored + 1);
    for (auto _ : state) {
        state.PauseTiming();
        world.storeDeviceList(text);
        state.ResumeTiming();
        hold.start();
        run(service.addBookmark(added, kUid));
        hold.stop();
    }
    state.counters["notes"] = double(stored + 1);
    reportGoal(state, 150, hold);
}

void BM_DeleteNote(benchmark::State &state)
{
    World world(state.range(1) == 0);
    const int stored = int(state.range(0));
    QList<BookmarkModel> notes;
    for (int i = 0; i < stored; ++i)
        notes << answerNote(i);
    world.storeDeviceList(storedText(notes));
    BookmarkService &service = BookmarkService::instance();
    settle();
    HoldWatch hold;
    const QString id = notes.at(stored / 2).id();
    run(service.deleteBookmark(id, kUid));
    for (auto _ : state) {
        hold.start();
        run(service.deleteBookmark(id, kUid));
        hold.stop();
    }
    state.counters["notes"] = double(stored);
    reportGoal(state, 10, hold);
}

QString cloudPathOf(const BookmarkModel &note) { return QStringLiteral("users/") + kUid + QStringLiteral("/bookmarks/") + note.id(); }

// A synchronisation while the application runs (a return to the
// foreground): the device list is the one the last run wrote, and one note
// in ten was changed on another device since.
void BM_MergeWithCloud(benchmark::State &state)
{
    World world(state.range(1) == 0);
    const int stored = int(state.range(0));
    QList<BookmarkModel> notes;
    for (int i = 0; i < stored; ++i) {
        notes << answerNote(i);
        world.documents->put(cloudPathOf(notes.last()), notes.last().toJson());
    }
    world.storeDeviceList(storedText(notes));
    world.auth->signIn(kUid, QStringLiteral("bench@example.com"));
    BookmarkService &service = BookmarkService::instance();
    settle();
    HoldWatch hold;
    run(service.syncWithCloud(kUid)); // the list as this service writes it
    bool ok = true;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        const zq::DateTime changed = zq::DateTime::now();
        for (int i = round % 10; i < stored; i += 10)
            world.documents->put(cloudPathOf(notes.at(i)),
                                 notes.at(i).copyWith(changed, {.title = QStringLiteral("Diubah %1").arg(round)}).toJson());
        state.ResumeTiming();
        hold.start();
        ok = run(service.syncWithCloud(kUid)) && ok;
        hold.stop();
    }
    if (!ok)
        state.SkipWithError("a synchronisation failed");
    state.counters["notes"] = double(stored);
    reportGoal(state, 100, hold);
}

// The first synchronisation after start: the device list is read from the
// store as found, one note in ten changed on another device and one in ten
// changed here since.
void BM_FirstMergeAfterStart(benchmark::State &state)
{
    World world(state.range(1) == 0);
    const int stored = int(state.range(0));
    QList<BookmarkModel> device;
    for (int i = 0; i < stored; ++i) {
        device << answerNote(i, i % 10 == 1 ? "2024-05-03T10:00:00.000" : "2024-05-01T10:00:00.000");
        const BookmarkModel cloud = answerNote(i, i % 10 == 0 ? "2024-05-02T10:00:00.000" : "2024-05-01T10:00:00.000");
        world.documents->put(cloudPathOf(cloud), cloud.toJson());
    }
    const auto cloudStart = world.documents->documents;
    const QString deviceText = storedText(device);
    world.auth->signIn(kUid, QStringLiteral("bench@example.com"));
    BookmarkService &service = BookmarkService::instance();
    settle();
    HoldWatch hold;
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        world.documents->documents = cloudStart;
        world.storeDeviceList(deviceText);
        state.ResumeTiming();
        hold.start();
        ok = run(service.syncWithCloud(kUid)) && ok;
        hold.stop();
    }
    if (!ok)
        state.SkipWithError("a synchronisation failed");
    state.counters["notes"] = double(stored);
    reportGoal(state, 150, hold);
}

// Closing the store at quit after a session whose last change dropped one
// note from a list of the given size (its old copy lies in free pages,
// which the close clears), or, with the second argument 0, after no change
// at all (nothing to clear).
void BM_CloseStore(benchmark::State &state)
{
    const int stored = int(state.range(0));
    const bool changed = state.range(1) != 0;
    QList<BookmarkModel> notes;
    for (int i = 0; i < stored; ++i)
        notes << answerNote(i);
    const QByteArray full = storedText(notes).toUtf8();
    notes.removeAt(stored / 2);
    const QByteArray dropped = storedText(notes).toUtf8();
    const QString key = BookmarkService::keyFor(kUid);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.sqlite"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        {
            SqlitePreferencesStore first(path);
            run(first.setUtf8String(key, full));
        }
        auto store = std::make_unique<SqlitePreferencesStore>(path);
        run(store->load());
        if (changed)
            run(store->setUtf8String(key, dropped));
        state.ResumeTiming();
        store.reset();
    }
    state.counters["notes"] = double(stored);
}
BENCHMARK(BM_CloseStore)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->ArgNames({"notes", "changed"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Reading the notes back from their stored text, as after a start: parsing
// the JSON and making the records.
void BM_ReadStoredNotes(benchmark::State &state)
{
    const int stored = int(state.range(0));
    QList<BookmarkModel> notes;
    for (int i = 0; i < stored; ++i)
        notes << answerNote(i);
    const std::string text = storedText(notes).toStdString();
    for (auto _ : state) {
        const nlohmann::ordered_json array = nlohmann::ordered_json::parse(text);
        QList<BookmarkModel> read;
        read.reserve(stored);
        for (const auto &object : array)
            read << BookmarkModel::fromJson(object);
        benchmark::DoNotOptimize(read);
    }
    state.counters["notes"] = double(stored);
}
BENCHMARK(BM_ReadStoredNotes)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void sizes(benchmark::internal::Benchmark *b)
{
    for (int store : {0, 1})
        for (int n : {100, 1000, 10000})
            b->Args({n, store});
    b->ArgNames({"notes", "memory"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_AddNote)->Apply(sizes);
BENCHMARK(BM_FirstAddAfterStart)->Apply(sizes);
BENCHMARK(BM_DeleteNote)->Apply(sizes);
BENCHMARK(BM_MergeWithCloud)->Apply(sizes);
BENCHMARK(BM_FirstMergeAfterStart)->Apply(sizes);

// The notes list with its paint timed: every frame it draws, and the longest.
class TimedList : public NoteCardList {
public:
    using NoteCardList::NoteCardList;
    int frames = 0;
    double worstMs = 0;
    double totalMs = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QElapsedTimer t;
        t.start();
        const double cpuStart = threadCpuMs();
        NoteCardList::paintEvent(event);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        ++frames;
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
        const double cpu = threadCpuMs() - cpuStart;
        cpuMs += cpu;
        worstCpuMs = std::max(worstCpuMs, cpu);
    }

public:
    // The processor time of this thread: a busy machine does not inflate it.
    static double threadCpuMs()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    }
    double cpuMs = 0;
    double worstCpuMs = 0;
};

// The saved-notes list of n notes, two cards a row, in a shown window.
struct ListWorld {
    NoteListModel model;
    QWidget window;
    TimedList *list;

    explicit ListWorld(int n) : list(new TimedList(&model, &window))
    {
        QList<BookmarkModel> notes;
        notes.reserve(n);
        for (int i = 0; i < n; ++i)
            notes << answerNote(i);
        model.setNotes(std::move(notes));
        window.resize(1040, 900);
        list->setColumns(2);
        list->setGeometry(window.rect());
        window.show();
        spin(100);
    }
    // Runs the event loop for ms, as an idle window would.
    static void spin(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void report(benchmark::State &state, const HoldWatch &hold) const
    {
        state.counters["hold_ms"] = hold.worstMs();
        state.counters["hold_goal"] = 16;
        state.counters["frames"] = double(list->frames) / double(state.iterations());
        state.counters["frame_ms"] = list->frames ? list->totalMs / list->frames : 0;
        state.counters["worst_frame_ms"] = list->worstMs;
        state.counters["frame_cpu_ms"] = list->frames ? list->cpuMs / list->frames : 0;
        state.counters["worst_frame_cpu_ms"] = list->worstCpuMs;
    }
};

// The list shown again (as when the notes tab is opened): its cards come in.
void BM_ListEntrance(benchmark::State &state)
{
    ListWorld world(int(state.range(0)));
    HoldWatch hold;
    for (auto _ : state) {
        state.PauseTiming();
        world.list->hide();
        ListWorld::spin(20);
        state.ResumeTiming();
        hold.start();
        world.list->show();
        ListWorld::spin(700);
        hold.stop();
    }
    world.report(state, hold);
}

// A search typed and cleared: the cards on screen change, then change back.
void BM_ListChange(benchmark::State &state)
{
    ListWorld world(int(state.range(0)));
    ListWorld::spin(700);
    HoldWatch hold;
    int round = 0;
    for (auto _ : state) {
        hold.start();
        world.model.setFilter(QStringLiteral("Semua"), ++round % 2 ? QStringLiteral("(12") : QString());
        ListWorld::spin(400);
        hold.stop();
    }
    world.report(state, hold);
}

BENCHMARK(BM_ListEntrance)->Arg(10000)->ArgName("notes")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ListChange)->Arg(10000)->ArgName("notes")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

} // namespace

int main(int argc, char **argv)
{
    // The list rows paint in a window; without a display, offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The process keeps its large blocks for reuse and gives back what large
    // work leaves free, as the application's entry sets it up.
    zq::keepLargeBlocksForReuse();
    QApplication app(argc, argv);
    IdleMemoryReturn::install();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BookmarkService::resetForTests();
    NativeServices::reset();
    return 0;
}
