// The page scripts' work per mutation batch on a long transcript: the time
// spent in their timer and frame callbacks after one change of the notebook
// fixture page, measured in the page with performance.now().
//   build/benchmarks/page_observer_benchmark [--turns=200] [--profile] [--hidden]
// --profile first lists the page callbacks (timers, frames, size observers)
// that take over a millisecond.
// popup_sweep: the controller's repeated popup sweep over the page's first
// 30 s (while the other rows change the page), each run timed.
// The view is shown, as a reader's is: a hidden page gets no animation
// frames and its timers run at most once a second, so two passes can fall
// into one measure. --hidden measures it hidden all the same.
#include "coro_test.h"
#include "notebook_page_harness.h"
#include "platform/native_services.h"
#include "qt_web_view_platform.h"
#include "test_environment.h"
#include "test_hosts.h"
#include "web_fixture_server.h"
#include "web_test_harness.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

NotebookPageHarness *page = nullptr;
int turns = 200;
bool profile = false;
bool hidden = false;
constexpr int kGapMs = 1200; // longer than the controller's 800 ms clean interval

// Lets the page work for ms without keeping a processor busy here.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The figures of a row's times, beside their goal.
void report(benchmark::State &state, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    state.counters["turns"] = turns;
    state.counters["hidden"] = hidden ? 1 : 0;
    if (!times.empty()) {
        // The least is the work itself; on a busy machine the others also
        // hold time the page thread lost to other processes.
        state.counters["min_ms"] = times.front();
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["max_ms"] = times.back();
    }
    // So that streaming never drops a frame.
    state.counters["goal_median_ms"] = 1;
    state.counters["goal_max_ms"] = 4;
}

// One batch: the change, then the page's own passes, then the time they took.
void measure(benchmark::State &state, const QString &change)
{
    page->eval(QStringLiteral("zqFixture.takeMeasure()"));
    std::vector<double> times;
    for (auto _ : state) {
        page->eval(change);
        settle(kGapMs);
        const double ms = page->eval(QStringLiteral("zqFixture.takeMeasure()")).toDouble();
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    report(state, std::move(times));
}

void streamingChunk(benchmark::State &state)
{
    // A new answer: what follows it is made while its work is timed.
    page->eval(QStringLiteral("zqFixture.state.generating && zqFixture.finishAnswer(); "
                              "zqFixture.startAnswer('Apa perbedaan niat dan kebiasaan?'); zqFixture.streamAnswer('Niat', true)"));
    settle(kGapMs);
    measure(state, QStringLiteral("zqFixture.streamAnswer(' Niat membedakan ibadah dari kebiasaan.')"));
}

// The same while the reader has scrolled up: no scrolling to the newest
// answer, so no layout is forced to find its end.
void streamingChunkNotFollowing(benchmark::State &state)
{
    page->eval(QStringLiteral("document.querySelector('.zq-chat-transcript').dispatchEvent(new WheelEvent('wheel', { deltaY: -120, bubbles: true })); 1"));
    measure(state, QStringLiteral("zqFixture.streamAnswer(' Niat membedakan ibadah dari kebiasaan.')"));
}

// Runs at document start, before the page scripts: times each run of an
// interval callback, listed by its period.
const char *const kIntervalTimes = R"JS(
(function () {
  var raw = window.setInterval;
  var runs = window.__zqIntervalRuns = {};
  window.setInterval = function (fn, ms) {
    if (typeof fn !== 'function') return raw.apply(window, arguments);
    var list = runs[String(ms)] || (runs[String(ms)] = []);
    return raw.call(window, function () {
      var t = performance.now();
      try { return fn.apply(this, arguments); } finally { list.push(performance.now() - t); }
    }, ms);
  };
})();
)JS";

// The sweep's runs so far, as the other rows leave them: their count and times.
void popupSweep(benchmark::State &state)
{
    const QString runs = page->eval(QStringLiteral("JSON.stringify(window.__zqIntervalRuns['250'] || [])")).toString();
    std::vector<double> times;
    for (const QJsonValue &v : QJsonDocument::fromJson(runs.toUtf8()).array())
        times.push_back(v.toDouble());
    std::sort(times.begin(), times.end());
    for (auto _ : state)
        state.SetIterationTime(times.empty() ? 0 : times[times.size() / 2] / 1000.0);
    state.counters["runs"] = static_cast<double>(times.size());
    state.counters["runs_over_1ms"] = static_cast<double>(std::count_if(times.begin(), times.end(), [](double t) { return t > 1; }));
    report(state, std::move(times));
}

void newTurn(benchmark::State &state)
{
    page->eval(QStringLiteral("zqFixture.finishAnswer()"));
    settle(kGapMs);
    measure(state, QStringLiteral("zqFixture.addTurn('Apa itu niat?', ['Niat adalah maksud hati untuk melakukan ibadah.', "
                                  "'Imam an-Nawawi menyebutkan:\\n«الأمور بمقاصدها»\\nArtinya: setiap perkara dinilai menurut tujuannya.'])"));
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--turns="))
            turns = QByteArray(argv[i]).mid(8).toInt();
        else if (QByteArray(argv[i]) == "--profile")
            profile = true;
        else if (QByteArray(argv[i]) == "--hidden")
            hidden = true;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-background-networking");
    qputenv("ZQ_TEST_BUILD", "1");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    WebFixtureServer server;
    QString why;
    if (!server.start(&why)) {
        qCritical().noquote() << "fixture server:" << why;
        return 1;
    }
    WebTestHarness::routeTestHostsTo(server.port());
    WebTestHarness::routeNotebookFixture(server);
    QTemporaryDir storage;
    int status = 0;
    {
        TestEnvironment env;
        TestHosts::install();
        QtWebViewPlatform platform(storage.path());
        NotebookPageHarness harness(platform, QStringLiteral("en"), false, QString::fromUtf8(kIntervalTimes));
        page = &harness;
        if (!hidden) {
            harness.page->view()->resize(1280, 900);
            harness.page->view()->show();
        }
        if (!harness.open(NotebookPageHarness::notebookUrl(QStringLiteral("turns=%1").arg(turns)), 60000) ||
            !harness.waitFor(QStringLiteral("!!document.querySelector('.zq-copy-answer')"), 30000)) {
            qCritical() << "the fixture page did not come";
            return 1;
        }
        settle(2000);
        qInfo().noquote() << "page visibility:" << harness.eval(QStringLiteral("document.visibilityState")).toString();
        if (profile) {
            // Which callbacks take the time: each one over a millisecond, with
            // the start of its source.
            harness.eval(QStringLiteral(
                "window.__zqSlow = []; var rt = window.setTimeout, rf = window.requestAnimationFrame;"
                "function slow(kind, fn) { return function (x) { var t = performance.now(); fn(x); var d = performance.now() - t;"
                "  if (d > 1) window.__zqSlow.push(kind + ' ' + d.toFixed(1) + ' ms ' + String(fn).replace(/\\s+/g, ' ').slice(0, 120)); }; }"
                "window.setTimeout = function (fn, ms) { return rt.call(window, slow('timer', fn), ms); };"
                "window.requestAnimationFrame = function (fn) { return rf.call(window, slow('frame', fn)); };"
                "var ro = window.ResizeObserver; window.ResizeObserver = function (fn) { return new ro(slow('size', fn)); };"
                "window.__zqRestore = function () { window.setTimeout = rt; window.requestAnimationFrame = rf; window.ResizeObserver = ro; };"
                "zqFixture.startAnswer('Apa itu niat?'); zqFixture.streamAnswer('Niat', true); 1"));
            for (int k = 0; k < 3; ++k) {
                harness.eval(QStringLiteral("zqFixture.streamAnswer(' kata')"));
                settle(kGapMs);
            }
            harness.eval(QStringLiteral("zqFixture.addTurn('Apa itu niat?', ['Niat adalah maksud hati.'])"));
            settle(kGapMs);
            qInfo().noquote() << harness.eval(QStringLiteral("window.__zqRestore(); window.__zqSlow.join('\\n')")).toString();
        }
        harness.eval(QStringLiteral("zqFixture.beginMeasure()"));
        benchmark::RegisterBenchmark("streaming_chunk", streamingChunk)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("streaming_chunk_not_following", streamingChunkNotFollowing)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("new_turn", newTurn)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("popup_sweep", popupSweep)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        if (!harness.scriptErrors.isEmpty()) {
            qCritical().noquote() << harness.scriptErrors.join(QLatin1Char('\n'));
            status = 1;
        }
        page = nullptr;
    }
    benchmark::Shutdown();
    return status;
}
