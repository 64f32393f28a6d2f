// How long the interface thread is held when a student presses "Continue
// with Google" on the login screen for the first time in a run of the
// program: the program as a user starts it (its window, its native services,
// the web engine loaded from its own library beside it, not linked in), on a
// private X server with a window manager, so the window is drawn as on a
// desktop. Each run is a new process, since only the first press of a run
// finds the engine not yet in use.
//
// A run shows the login screen and presses the button either once the
// screen has readied the web engine and idled kIdleMs more (`when:1`, the
// usual press) or as soon as the screen shows (`when:0`, a press before the
// engine is ready), then watches until the sign-in screen has its web view
// and kSettleMs more. The row prints the longest turn of the event loop after
// the press (`hold_ms`, median of the runs, and `hold_worst_ms`;
// `hold_cpu_ms` is the most CPU time the interface thread spent in one turn,
// fairer on a shared machine), the longest turn while the login screen waited
// (`idle_hold_ms`: the engine is readied there), how long the readying took
// (`warm_ms`), how long after the press the sign-in screen had its web view
// (`view_ms`) and the goal of the press.
#include "bench_helpers.h"
#include "deferred_web_view_platform.h"
#include "hold_watch.h"
#include "host_session.h"
#include "main_window.h"
#include "xvfb_server.h"

#include "core/app_frame.h"
#include "platform/native_services.h"
#include "screens/google_session_auth_screen.h"
#include "screens/login_screen.h"
#include "services/desktop_web_view_runtime.h"
#include "services/language_gate.h"
#include "services/onboarding_gate.h"
#include "web_engine_module.h"
#include "widgets/google_auth/google_auth_card.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr const char *kChildVariable = "ZQ_PRESS_CHILD";
constexpr const char *kWhenVariable = "ZQ_PRESS_WHEN";
constexpr int kIdleMs = 1000;
constexpr int kViewLimitMs = 60000;
constexpr int kSettleMs = 1500;
constexpr int kGoalMs = 100;
constexpr int kChildLimitMs = 120000;

// Turns the event loop until done() holds or limitMs passed.
bool turnUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        turn(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void turnFor(int ms)
{
    turnUntil([] { return false; }, ms);
}

void click(QWidget *widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// One run, in this process: prints its figures as one JSON line.
int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The program's names, so its data folder (under the run's HOME) is the
    // one the gates below write into.
    QCoreApplication::setOrganizationName(QStringLiteral("Zarqelin"));
    QCoreApplication::setApplicationName(QStringLiteral("Zarqelin AI"));
    QJsonObject out;
    {
        HostSession session;
        // The engine's library where the build put it.
        NativeServices::instance().webView = std::make_shared<DeferredWebViewPlatform>(
            WebEngineModule::defaultStorageRoot(), QStringLiteral(ZQ_WEB_ENGINE_MODULE));
        // A returning visitor: language chosen, introduction seen, not signed in.
        run(LanguageGate::markChosen());
        run(OnboardingGate::markSeen());
        session.start();
        MainWindow *window = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *w = qobject_cast<MainWindow *>(top))
                window = w;
        LoginScreen *login = nullptr;
        const bool shown = window && turnUntil([&] {
            login = window->findChild<LoginScreen *>();
            return login && login->isVisible() && login->signInButton() && login->signInButton()->isVisible();
        }, 60000);
        if (!shown) {
            std::fprintf(stderr, "the login screen did not show\n");
            return 2;
        }
        const bool whenWarm = qgetenv(kWhenVariable) != "early";
        HoldWatch idle;
        idle.start();
        if (whenWarm) {
            // The screen readies the engine as it shows; this joins that run.
            run(DesktopWebViewRuntime::warmUp());
            out[QStringLiteral("warm_ms")] = idle.elapsedMs();
            turnFor(kIdleMs);
        }
        idle.stop();
        out[QStringLiteral("idle_hold_ms")] = idle.worstMs();

        HoldWatch hold;
        hold.start();
        click(login->signInButton());
        double viewMs = -1;
        turnUntil([&] {
            if (viewMs < 0) {
                auto *screen = window->findChild<GoogleSessionAuthScreen *>();
                if (screen && screen->card()->webView())
                    viewMs = hold.elapsedMs();
            }
            return viewMs >= 0 && hold.elapsedMs() >= viewMs + kSettleMs;
        }, kViewLimitMs);
        hold.stop();
        out[QStringLiteral("hold_ms")] = hold.worstMs();
        out[QStringLiteral("hold_cpu_ms")] = hold.worstCpuMs();
        out[QStringLiteral("view_ms")] = viewMs;
    }
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return 0;
}

XvfbServer *g_server = nullptr;

double worst(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void BM_GoogleSignInPress(benchmark::State &state)
{
    const bool whenWarm = state.range(0) == 1;
    if (!g_server) {
        g_server = new XvfbServer;
        QString why;
        if (!g_server->start(QStringLiteral("1280x900"), &why) || !g_server->startWindowManager(&why)) {
            delete g_server;
            g_server = nullptr;
            state.SkipWithError(qPrintable(QStringLiteral("no X server: ") + why));
            return;
        }
    }
    std::vector<double> hold, holdCpu, idle, warm, view;
    for (auto _ : state) {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        env.insert(QString::fromLatin1(kWhenVariable), whenWarm ? QStringLiteral("warm") : QStringLiteral("early"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_CACHE_HOME"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(g_server->display()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        const bool finished = child.waitForFinished(kChildLimitMs);
        if (!finished) {
            child.kill();
            child.waitForFinished(5000);
        }
        const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
        const QByteArray line = lines.isEmpty() ? QByteArray() : lines.constLast();
        const QJsonObject figures = QJsonDocument::fromJson(line).object();
        if (!finished || child.exitCode() != 0 || figures.isEmpty()) {
            std::fprintf(stderr, "run ended with %d (%s):\n%s\n", child.exitCode(),
                         finished ? "finished" : "stopped", child.readAllStandardError().right(4000).constData());
            state.SkipWithError("a run did not finish");
            return;
        }
        hold.push_back(figures.value(QStringLiteral("hold_ms")).toDouble());
        holdCpu.push_back(figures.value(QStringLiteral("hold_cpu_ms")).toDouble());
        idle.push_back(figures.value(QStringLiteral("idle_hold_ms")).toDouble());
        warm.push_back(figures.value(QStringLiteral("warm_ms")).toDouble());
        view.push_back(figures.value(QStringLiteral("view_ms")).toDouble());
    }
    state.counters["hold_ms"] = median(hold);
    state.counters["hold_worst_ms"] = worst(hold);
    state.counters["hold_cpu_ms"] = median(holdCpu);
    state.counters["idle_hold_ms"] = median(idle);
    if (whenWarm)
        state.counters["warm_ms"] = median(warm);
    state.counters["view_ms"] = median(view);
    state.counters["goal_ms"] = kGoalMs;
}
BENCHMARK(BM_GoogleSignInPress)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("when")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_server;
    return 0;
}
