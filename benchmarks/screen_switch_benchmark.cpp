// How long the interface thread is held while a student moves between the
// screens, with the real screens in an offscreen window of 1280 x 800:
// - the saved-notes page of the shell reaching the end of its loading with
//   1,000 and 10,000 stored notes;
// - the introduction deck going to its next slide, 1280 and 800 wide;
// - the shell switching to the AI page;
// - each frame of the page fade after a switch, for every page.
// Each row runs its action several times and prints, beside its goal, the
// longest turn of the event loop until the action settled (`hold_ms`, median
// of the runs, and `hold_worst_ms`; `hold_cpu_ms` is the most CPU time the
// interface thread spent in one turn, fairer on a shared machine), the first frame after the action
// (`first_frame_ms`, median) and, for the fades, the longest frame drawn
// while the fade ran (`fade_frame_ms`) and how many frames it drew.
#include "base/detached.h"
#include "bench_helpers.h"
#include "base/memory_reuse.h"
#include "core/idle_memory_return.h"
#include "core/app_config.h"
#include "core/app_frame.h"
#include "base/async.h"
#include "core/design/zq_button.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "fake_asset_bundle.h"
#include "hold_watch.h"
#include "sample_notes.h"
#include "screens/bookmark_screen.h"
#include "screens/main_shell_screen.h"
#include "screens/specialist_list_screen.h"
#include "screens/vavezedaze_slides_screen.h"
#include "services/auth_service.h"
#include "services/telemetry_service.h"
#include "test_environment.h"
#include "core/motion/motion_clock.h"
#include "widgets/onboarding/onboarding_pager.h"
#include "widgets/zq_active_fade.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kEmail = QStringLiteral("aisyah.rahmawati@mail.test");
// What may still run once an action looks done (a list finishing its work in
// slices, a late repaint) is waited for this long, and counted.
constexpr int kTailMs = 300;
constexpr int kActionLimitMs = 20000;

// Runs the event loop until `done` holds (at most limitMs), then kTailMs more.
bool runUntil(const std::function<bool()> &done, int limitMs = kActionLimitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        turn(QEventLoop::WaitForMoreEvents, 5);
    }
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < kTailMs)
        turn(QEventLoop::WaitForMoreEvents, 5);
    return true;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times every frame the window draws: each update request is handled here,
// inside the watch, so its whole painting is measured.
class FrameWatch : public QObject {
public:
    struct Frame {
        double startMs;
        double ms;
        double cpuMs; // the interface thread's own time (the machine may be shared)
    };
    explicit FrameWatch(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    ~FrameWatch() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    void start()
    {
        m_clock.start();
        m_frames.clear();
    }
    const std::vector<Frame> &frames() const { return m_frames; }
    // Called around every frame (the fades use it to know which frames
    // they drew).
    std::function<void(const Frame &)> onFrame;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::UpdateRequest || m_inside)
            return false;
        m_inside = true;
        const double start = double(m_clock.nsecsElapsed()) / 1e6;
        const double cpuStart = threadCpuMs();
        QCoreApplication::sendEvent(m_window, event);
        const Frame frame{start, double(m_clock.nsecsElapsed()) / 1e6 - start, threadCpuMs() - cpuStart};
        m_frames.push_back(frame);
        m_inside = false;
        if (onFrame)
            onFrame(frame);
        return true;
    }

private:
    QPointer<QWidget> m_window;
    QElapsedTimer m_clock;
    std::vector<Frame> m_frames;
    bool m_inside = false;
};

double worst(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// One action's figures over its runs.
struct Figures {
    std::vector<double> hold;
    std::vector<double> holdCpu;
    std::vector<double> firstFrame;
    std::vector<double> fadeFrame;
    std::vector<double> fadeFrames;
    std::vector<double> fadeFrameCpu;

    void report(benchmark::State &state, double goalMs, double fadeGoalMs = 0) const
    {
        state.counters["hold_ms"] = median(hold);
        state.counters["hold_worst_ms"] = worst(hold);
        state.counters["hold_cpu_ms"] = median(holdCpu);
        state.counters["first_frame_ms"] = median(firstFrame);
        state.counters["goal_ms"] = goalMs;
        if (fadeGoalMs > 0) {
            state.counters["fade_frame_ms"] = median(fadeFrame);
            state.counters["fade_frame_worst_ms"] = worst(fadeFrame);
            state.counters["fade_frames"] = median(fadeFrames);
            state.counters["fade_frame_cpu_ms"] = median(fadeFrameCpu);
            state.counters["fade_goal_ms"] = fadeGoalMs;
        }
    }
};

// The application in its window, offscreen, signed in as a web-session user
// whose device list holds `notes` saved notes. Motion is not reduced.
struct Stage {
    TestEnvironment env;
    FakeAssetBundle assets;
    AppFrame frame;
    ZarqelinApp *app = nullptr;
    std::unique_ptr<FrameWatch> frames;

    Stage(QSize size, int notes)
    {
        env.display->reduce = false;
        env.preferences->values.insert(QStringLiteral("app_locale"), QStringLiteral("id"));
        env.preferences->values.insert(QStringLiteral("app_theme_mode"), QStringLiteral("light"));
        run(AppConfig::init());
        Navigator::setTransitionMsForTests(1);
        env.preferences->values.insert(
            QStringLiteral("zarqelin_cached_user_web_") + kEmail,
            QStringLiteral("{\"name\":\"Aisyah Rahmawati\",\"email\":\"%1\",\"photoUrl\":\"\"}").arg(kEmail));
        if (notes > 0)
            SampleNotes::store(*env.preferences, SampleNotes::generated(notes), QStringLiteral("web_") + kEmail);
        run(AuthService::establishVerifiedWebUser(kEmail));
        app = new ZarqelinApp();
        frame.setApplication(app);
        frame.resize(size);
        frame.show();
        frames = std::make_unique<FrameWatch>(&frame);
        runUntil([] { return true; });
    }
    ~Stage()
    {
        frames.reset();
        frame.setApplication(nullptr);
        runUntil([] { return true; });
    }
    Navigator *navigator() const { return app->navigator(); }
};

struct ShellStage : Stage {
    MainShellScreen *shell = nullptr;

    ShellStage(QSize size, int notes) : Stage(size, notes)
    {
        navigator()->pushReplacementNamed(QStringLiteral("/dashboard"));
        runUntil([this] {
            shell = qobject_cast<MainShellScreen *>(navigator()->currentPage());
            return shell && shell->isVisible() && pageSettled();
        });
    }
    // The page's own fade, found from the page rather than by a search of
    // the whole shell: the check runs between turns and would otherwise be
    // counted in them.
    bool fadeRunning() const
    {
        QWidget *page = shell ? shell->currentPage() : nullptr;
        auto *fade = page ? qobject_cast<ZQActiveFade *>(page->parentWidget()) : nullptr;
        return fade && fade->clock()->isRunning();
    }
    // The current page has its content and its fade has ended.
    bool pageSettled() const
    {
        if (!shell || fadeRunning())
            return false;
        if (auto *notes = qobject_cast<BookmarkScreen *>(shell->currentPage()))
            return !notes->loading();
        if (auto *list = qobject_cast<SpecialistListScreen *>(shell->currentPage()))
            return !list->loading() && !list->cardsPending();
        return true;
    }
    // Switches to a page (as a tap on its destination does), measured until
    // it settled; the frames drawn while the fade ran are collected, the
    // first one (the page's first picture) aside.
    void switchTo(int tab, benchmark::State &state, Figures &figures)
    {
        state.PauseTiming();
        const int from = tab == MainShellScreen::Home ? MainShellScreen::Settings : MainShellScreen::Home;
        shell->onTabSelected(from);
        runUntil([this] { return pageSettled(); });
        HoldWatch hold;
        frames->start();
        std::vector<double> fade;
        std::vector<double> fadeCpu;
        bool first = true;
        frames->onFrame = [&](const FrameWatch::Frame &f) {
            if (first) {
                first = false;
                return;
            }
            if (fadeRunning()) {
                fade.push_back(f.ms);
                fadeCpu.push_back(f.cpuMs);
            }
        };
        state.ResumeTiming();
        hold.start();
        shell->onTabSelected(tab);
        const bool settled = runUntil([this] { return pageSettled(); });
        hold.stop();
        frames->onFrame = nullptr;
        if (!settled)
            state.SkipWithError("the page did not settle");
        figures.hold.push_back(hold.worstMs());
        figures.holdCpu.push_back(hold.worstCpuMs());
        figures.firstFrame.push_back(frames->frames().empty() ? 0 : frames->frames().front().startMs + frames->frames().front().ms);
        figures.fadeFrame.push_back(worst(fade));
        figures.fadeFrames.push_back(double(fade.size()));
        figures.fadeFrameCpu.push_back(worst(fadeCpu));
    }
};

// The saved-notes page: from a tap on its destination until its loading
// ended and its fade ran out.
void BM_NotesPageLoads(benchmark::State &state)
{
    ShellStage stage({1280, 800}, int(state.range(0)));
    Figures figures;
    for (auto _ : state)
        stage.switchTo(MainShellScreen::Saved, state, figures);
    figures.report(state, 16);
    state.counters["notes"] = double(state.range(0));
}
BENCHMARK(BM_NotesPageLoads)->Arg(1000)->Arg(10000)->ArgName("notes")->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The AI page: from a tap on its destination until its list is built and
// its fade ran out.
void BM_SwitchToAiPage(benchmark::State &state)
{
    ShellStage stage({1280, 800}, 3);
    Figures figures;
    for (auto _ : state)
        stage.switchTo(MainShellScreen::Assistants, state, figures);
    figures.report(state, 16, 8);
}
BENCHMARK(BM_SwitchToAiPage)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every frame of the fade after a switch to each page (0 home, 1 AI, 2
// notes, 3 settings).
void BM_PageFadeFrames(benchmark::State &state)
{
    ShellStage stage({1280, 800}, 3);
    Figures figures;
    for (auto _ : state)
        stage.switchTo(int(state.range(0)), state, figures);
    figures.report(state, 16, 8);
}
BENCHMARK(BM_PageFadeFrames)
    ->DenseRange(0, 3)
    ->ArgName("page")
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The introduction deck: the next button, from the tap until the slide
// came to rest, over the first slides of the deck in turn.
void BM_DeckNextSlide(benchmark::State &state)
{
    const int width = int(state.range(0));
    Stage stage({width, 800}, 0);
    auto *base = new QWidget;
    zq::runDetached(stage.navigator()->pushPage(base, QStringLiteral("base")));
    zq::runDetached(VavezedazeSlidesScreen::show(base, [] {}));
    VavezedazeSlidesScreen *deck = nullptr;
    runUntil([&] {
        deck = qobject_cast<VavezedazeSlidesScreen *>(stage.navigator()->currentPage());
        return deck && deck->isVisible() && deck->state() == VavezedazeSlidesScreen::State::Ready;
    });
    if (!deck || deck->state() != VavezedazeSlidesScreen::State::Ready) {
        state.SkipWithError("the deck did not open");
        return;
    }
    Figures figures;
    for (auto _ : state) {
        state.PauseTiming();
        if (deck->index() + 1 >= deck->count()) {
            deck->previewSlide(0);
            runUntil([] { return true; });
        }
        const int target = deck->index() + 1;
        HoldWatch hold;
        stage.frames->start();
        state.ResumeTiming();
        hold.start();
        deck->nextButton()->click();
        const bool settled = runUntil([&] { return deck->index() == target && !deck->pager()->isAnimating(); });
        hold.stop();
        if (!settled)
            state.SkipWithError("the deck did not move");
        figures.hold.push_back(hold.worstMs());
        figures.holdCpu.push_back(hold.worstCpuMs());
        const auto &frames = stage.frames->frames();
        figures.firstFrame.push_back(frames.empty() ? 0 : frames.front().startMs + frames.front().ms);
    }
    figures.report(state, 16);
}
BENCHMARK(BM_DeckNextSlide)->Arg(1280)->Arg(800)->ArgName("width")->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
