#include "main_window.h"
#include "test_environment.h"
#include "window_frame_rule.h"
#include "x_desktop_client.h"
#include "xvfb_server.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>

// The host window on a real X server with a window manager, which frames the
// window with a title bar only after it is shown: the whole frame, title bar
// included, must fill the visible height from the first show on.
namespace {

XvfbServer *g_server = nullptr;
QString g_problem;

// Whether the window was ever in the full-screen state.
struct FullScreenSpy : QObject {
    bool sawFullScreen = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange && static_cast<QWidget *>(watched)->isFullScreen())
            sawFullScreen = true;
        return false;
    }
};

} // namespace

class HostWindowFrameTest : public QObject {
    Q_OBJECT

    // Shows the window and waits until the window manager has framed it and
    // the frame fills the visible height, with no request of the window's
    // still on its way.
    static void showFramed(MainWindow &window, const XDesktopClient &desktop)
    {
        window.show();
        const QRect visible = window.screen()->availableGeometry();
        QTRY_VERIFY_WITH_TIMEOUT(window.geometry().top() > window.frameGeometry().top(), 10000);
        const auto id = XDesktopClient::Window(window.winId());
        QTRY_COMPARE_WITH_TIMEOUT(desktop.frameGeometry(id).height(), visible.height(), 10000);
        QTest::qWait(200);
        QTRY_COMPARE_WITH_TIMEOUT(window.windowHandle()->frameGeometry(), desktop.frameGeometry(id), 10000);
    }

private slots:
    void init()
    {
        if (!g_server)
            QSKIP(qPrintable(g_problem));
    }

    void theFrameFillsTheVisibleHeightOnFirstShow()
    {
        TestEnvironment env;
        MainWindow window;
        window.show();
        const QRect visible = window.screen()->availableGeometry();
        QCOMPARE(visible.size(), QSize(1440, 900));
        // The window manager has framed the window: a title bar above it.
        QTRY_VERIFY_WITH_TIMEOUT(window.geometry().top() > window.frameGeometry().top(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry().height(), visible.height(), 10000);
        QCOMPARE(window.frameGeometry().top(), visible.top());
        QVERIFY(window.frameGeometry().bottom() <= visible.bottom());
        QCOMPARE(window.width(), int(WindowFrameRule::kWidth));
        // Where the rule opens it: centred on 1440, at 260.
        QCOMPARE(window.frameGeometry().left(), 260);
        // Nothing moves it again afterwards.
        const QRect settled = window.frameGeometry();
        QTest::qWait(300);
        QCOMPARE(window.frameGeometry(), settled);
    }

    // Moved down, the window goes back to the top of the visible area with
    // its height kept; sideways moves stand, whether the program or the
    // window manager (a drag by the title bar) moves it.
    void aMoveKeepsTheFrameInTheVisibleArea_data()
    {
        QTest::addColumn<bool>("byWindowManager");
        QTest::newRow("moved by the program") << false;
        QTest::newRow("moved by the window manager") << true;
    }
    void aMoveKeepsTheFrameInTheVisibleArea()
    {
        QFETCH(bool, byWindowManager);
        TestEnvironment env;
        XDesktopClient desktop;
        QVERIFY(desktop.connect(g_server->display()));
        MainWindow window;
        showFramed(window, desktop);
        if (QTest::currentTestFailed())
            return;
        const QRect visible = window.screen()->availableGeometry();
        const int height = window.height();
        const auto id = XDesktopClient::Window(window.winId());
        if (byWindowManager)
            desktop.moveFrame(id, 100, 300);
        else
            window.move(100, 300);
        QTRY_COMPARE_WITH_TIMEOUT(desktop.frameGeometry(id).topLeft(), QPoint(100, visible.top()), 10000);
        QTest::qWait(300);
        QCOMPARE(desktop.frameGeometry(id).topLeft(), QPoint(100, visible.top()));
        QCOMPARE(window.windowHandle()->frameGeometry().topLeft(), QPoint(100, visible.top()));
        QCOMPARE(window.height(), height);
        QCOMPARE(desktop.frameGeometry(id).height(), visible.height());
    }

    // A full-screen request from outside (a key binding, another program)
    // is taken back at once: the window manager shows the window in the
    // normal state again, with the frame where it stood.
    void aFullScreenRequestIsTakenBack()
    {
        TestEnvironment env;
        XDesktopClient desktop;
        QVERIFY(desktop.connect(g_server->display()));
        MainWindow window;
        showFramed(window, desktop);
        if (QTest::currentTestFailed())
            return;
        const auto id = XDesktopClient::Window(window.winId());
        const QRect settled = desktop.frameGeometry(id);

        FullScreenSpy spy;
        window.installEventFilter(&spy);
        desktop.addStates(id, "_NET_WM_STATE_FULLSCREEN");
        // The window manager did make it full screen for a moment.
        QTRY_VERIFY_WITH_TIMEOUT(spy.sawFullScreen, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.states(id).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(desktop.frameGeometry(id), settled, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isFullScreen(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(window.windowHandle()->frameGeometry(), settled, 10000);
        QCOMPARE(window.width(), int(WindowFrameRule::kWidth));
        // And it stays there.
        QTest::qWait(300);
        QCOMPARE(desktop.frameGeometry(id), settled);
        QCOMPARE(window.windowHandle()->frameGeometry(), settled);
    }
};

int main(int argc, char **argv)
{
    // The X server and its window manager come first: the application
    // connects to the server when made.
    XvfbServer server;
    if (server.start(QStringLiteral("1440x900"), &g_problem) && server.startWindowManager(&g_problem)) {
        server.useForQt();
        g_server = &server;
    }
    QApplication app(argc, argv);
    HostWindowFrameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "host_window_frame_test.moc"
