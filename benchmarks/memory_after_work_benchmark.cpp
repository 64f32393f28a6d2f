// The process's memory after large work: 20,000 saved notes (about 28 MB of
// stored text) read from the SQLite preferences store and saved, six times,
// then 3 s of an idle event loop. Prints the resident memory at its peak
// (`peak_mb`) and at rest after the idle seconds (`rest_mb`), and what the
// heap still held free then (`heap_free_mb`).
//
// How the process's allocator is set up comes first on the command line,
// since it holds for the whole process (run one at a time):
//   --allocator=app      as the application sets it up (the default): large
//                        blocks kept for reuse, free memory given back once
//                        the interface is idle after large work;
//   --allocator=kept     large blocks kept, nothing given back;
//   --allocator=glibc    glibc's own defaults.
#include "bench_helpers.h"
#include "base/memory_reuse.h"
#include "core/idle_memory_return.h"
#include "fake_cloud_app.h"
#include "fake_cloud_auth.h"
#include "fake_cloud_documents.h"
#include "platform/native_services.h"
#include "services/auth_service.h"
#include "services/bookmark_service.h"
#include "sqlite_preferences_store.h"

#include <QApplication>
#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h> // glibc's: the application is built for Debian
#include <memory>

namespace {

constexpr int kNotes = 20000;
constexpr int kRounds = 6;
constexpr int kIdleMs = 3000;

// The process's resident memory from /proc (VmRSS, or VmHWM for its peak), in MB.
double residentMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

BookmarkModel answerNote(int n, const QString &title)
{
    BookmarkModel::Fields f;
    f.id = QStringLiteral("%1").arg(n, 64, 16, QLatin1Char('0'));
    f.title = title;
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
        "Untuk jamak ta'khir cukup berniat mengakhirkan sebelum habis waktu shalat pertama.");
    f.createdAt = *zq::DateTime::parse(QStringLiteral("2024-05-01T09:30:00.125"));
    f.updatedAt = zq::DateTime::parse(QStringLiteral("2024-05-01T10:00:00.000"));
    f.documentKind = BookmarkDocumentKind::aiAnswer;
    f.verificationStatus = BookmarkVerificationStatus::unverified;
    return BookmarkModel(f);
}

// The device list as another session left it: `round` changes one title, so
// each round's list is read afresh.
QByteArray storedList(int round)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (int i = 0; i < kNotes; ++i)
        array.push_back(answerNote(i, QStringLiteral("Hukum menjamak shalat (%1)").arg(i == 0 ? -round : i)).toJson());
    return QByteArray::fromStdString(array.dump());
}

void BM_NotesWorkThenIdle(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        BookmarkService::resetForTests();
        AuthService::resetForTests();
        NativeServices::reset();
        auto preferences = std::make_shared<SqlitePreferencesStore>(dir.filePath(QStringLiteral("preferences.sqlite")));
        auto cloud = std::make_shared<FakeCloudApp>();
        run(preferences->load());
        run(cloud->initializeDefault());
        NativeServices &services = NativeServices::instance();
        services.preferences = preferences;
        services.cloudApp = cloud;
        services.cloudDocuments = std::make_shared<FakeCloudDocuments>();
        services.cloudAuth = std::make_shared<FakeCloudAuth>();
        const QString key = QString::fromLatin1(BookmarkService::kLegacyKey);
        BookmarkService &notes = BookmarkService::instance();
        for (int round = 0; round < kRounds; ++round) {
            run(preferences->setUtf8String(key, storedList(round)));
            const qsizetype read = run(notes.getBookmarks()).size();
            if (read != kNotes)
                state.SkipWithError("the notes were not read");
            run(notes.addBookmark(answerNote(kNotes + round, QStringLiteral("Catatan baru"))));
        }
        QEventLoop idle;
        QTimer::singleShot(kIdleMs, &idle, &QEventLoop::quit);
        idle.exec();
        state.counters["peak_mb"] = residentMb("VmHWM");
        state.counters["rest_mb"] = residentMb("VmRSS");
        state.counters["heap_free_mb"] = double(mallinfo2().fordblks) / double(1 << 20);
        BookmarkService::resetForTests();
        NativeServices::reset();
    }
}
BENCHMARK(BM_NotesWorkThenIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    const char *allocator = "app";
    if (argc > 1 && std::strncmp(argv[1], "--allocator=", 12) == 0) {
        allocator = argv[1] + 12;
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    const bool kept = std::strcmp(allocator, "glibc") != 0;
    if (kept)
        zq::keepLargeBlocksForReuse();
    QApplication app(argc, argv);
    if (std::strcmp(allocator, "app") == 0)
        IdleMemoryReturn::install();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
