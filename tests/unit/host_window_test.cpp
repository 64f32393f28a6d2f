/*
 * Checks the main window's frame rules, title, fixed size and first appearance, the opening
 * picture against the splash, and the updater channel. The two frame tests pass rectangles from
 * data tables straight to WindowFrameRule and need no window. The later tests make a
 * TestEnvironment first and the window, frame or root view after it, so the environment is in
 * place when those are built. The theme lives in a global notifier, which the opening picture test
 * sets before it makes the frame. The updater test measures real time against MainWindow's own
 * delay constant.
 */
#include "coro_test.h"
#include "core/app_config.h"
#include "core/app_frame.h"
#include "core/design/zq_colors.h"
#include "assembly/zarqelin_app.h"
#include "main_window.h"
#include "platform/method_channel.h"
#include "test_environment.h"
#include "window_frame_rule.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

class HostWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initialFrame_data()
    {
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QRectF>("expected");
        // Centred: (1440 - 920) / 2 = 260 for the left edge, while top and height are those of the
        // visible area.
        QTest::newRow("1440 wide at 0") << QRectF(0, 25, 1440, 875) << QRectF(260, 25, 920, 875);
        // The width stays 920 even on 800; centring would start at -60, so the left edge stops at
        // the visible area's 0.
        QTest::newRow("narrower than 920") << QRectF(0, 0, 800, 600) << QRectF(0, 0, 920, 600);
        // The left edge is the screen's own 2000. Centring inside this screen would give 2040 and
        // fail here.
        QTest::newRow("secondary screen at 2000") << QRectF(2000, 0, 1000, 900) << QRectF(2000, 0, 920, 900);
        QTest::newRow("no screen fallback") << QRectF(0, 0, 1280, 820) << QRectF(180, 0, 920, 820);
    }
    void initialFrame()
    {
        QFETCH(QRectF, visible);
        QFETCH(QRectF, expected);
        QCOMPARE(WindowFrameRule::initialFrame(visible), expected);
    }

    void constrain_data()
    {
        QTest::addColumn<QRectF>("proposed");
        QTest::addColumn<QRectF>("expected");
        const QRectF v(0, 25, 1440, 875);
        Q_UNUSED(v);
        // Only the proposed x survives; y, width and height are replaced by 25, 920 and 875,
        // whatever was proposed.
        QTest::newRow("inside keeps x") << QRectF(100, 300, 500, 200) << QRectF(100, 25, 920, 875);
        // The largest x that keeps 920 inside the visible area is 1440 - 920 = 520, so 900 is
        // pulled back to it.
        QTest::newRow("beyond right edge") << QRectF(900, 0, 920, 875) << QRectF(520, 25, 920, 875);
        QTest::newRow("left of visible") << QRectF(-50, 0, 920, 875) << QRectF(0, 25, 920, 875);
    }
    void constrain()
    {
        QFETCH(QRectF, proposed);
        QFETCH(QRectF, expected);
        // The table's expected values are worked out for this visible area, so the two have to
        // change together.
        QCOMPARE(WindowFrameRule::constrain(proposed, QRectF(0, 25, 1440, 875)), expected);
    }

    void windowIsFixedAndTitled()
    {
        TestEnvironment env;
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Zarqelin AI"));
        QCOMPARE(w.width(), 920);
        // Equal minimum and maximum sizes are what keep the window from being resized.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    // The window maps with its first content: the application start-up
    // gives, or, after the wait, the opening picture.
    void windowShowsWithItsFirstContent()
    {
        TestEnvironment env;
        MainWindow w;
        // Five seconds is far longer than the next steps take, so the window turning visible below
        // comes from setApplication() and not from the wait running out.
        w.showWhenReady(5000);
        QVERIFY(!w.isVisible());
        w.frame()->setApplication(new QWidget);
        QVERIFY(w.isVisible());

        MainWindow late;
        late.showWhenReady(30);
        QVERIFY(!late.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(late.isVisible(), 2000);
        // Still no application: it was the wait of 30 ms that showed this window.
        QVERIFY(!late.frame()->application());
    }

    // Until an application arrives the frame shows the splash's first frame,
    // to the pixel, in the theme start-up resolves.
    void openingPictureIsTheSplashsFirstFrame_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("platformDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("system light") << QStringLiteral("system") << false << false;
        QTest::newRow("system dark") << QStringLiteral("system") << true << true;
        QTest::newRow("dark on a light platform") << QStringLiteral("dark") << false << true;
        QTest::newRow("light on a dark platform") << QStringLiteral("light") << true << false;
    }
    void openingPictureIsTheSplashsFirstFrame()
    {
        QFETCH(QString, mode);
        QFETCH(bool, platformDark);
        QFETCH(bool, dark);
        TestEnvironment env;
        // Set before the frame is made, as the "system" rows take their theme from the platform.
        env.display->dark = platformDark;
        AppConfig::themeNotifier().setValue(mode == QLatin1String("dark")    ? ThemeMode::Dark
                                            : mode == QLatin1String("light") ? ThemeMode::Light
                                                                             : ThemeMode::System);
        // One size for both pictures, since they are compared pixel by pixel.
        const QSize size(920, 700);
        AppFrame frame;
        frame.resize(size);
        QCOMPARE(AppFrame::openingPictureIsDark(), dark);
        const QImage opening = frame.grab().toImage();
        QCOMPARE(opening.pixelColor(10, 10), ZQColors::page(dark));

        // The root view's first frame: the splash, its intro not yet begun.
        ZarqelinApp app;
        app.resize(size);
        QCOMPARE(app.isDark(), dark);
        const QImage splash = app.grab().toImage();
        // Compared first so that a difference in size is reported as such; the image comparison
        // below only says yes or no.
        QCOMPARE(splash.size(), opening.size());
        QVERIFY(splash == opening);
    }

    void updaterChannelAnswersAndQuitsLater()
    {
        TestEnvironment env;
        MainWindow w;
        MethodChannel *channel = MethodChannel::named(QStringLiteral("com.zarqelin.ai/updater"));
        QCOMPARE(channel, w.updaterChannel());

        // A method the channel doesn't handle has to be answered as not implemented, and not left
        // waiting.
        const MethodResult other = awaitTask(channel->invoke(QStringLiteral("restart")));
        QCOMPARE(int(other.kind), int(MethodResult::Kind::NotImplemented));

        QSignalSpy quit(QCoreApplication::instance(), &QCoreApplication::aboutToQuit);
        QElapsedTimer t;
        // Started before the call, so the time the answer itself takes counts against the delay.
        t.start();
        const MethodResult answer = awaitTask(channel->invoke(QStringLiteral("quitForUpdate"), QVariant(42)));
        QCOMPARE(int(answer.kind), int(MethodResult::Kind::Success));
        // The type is checked on its own because toBool() would also turn a non-zero number into
        // true.
        QCOMPARE(answer.value.typeId(), QMetaType::Bool);
        QVERIFY(answer.value.toBool());
        // The answer comes first; the quit request follows about 300 ms later.
        QVERIFY(t.elapsed() < MainWindow::kQuitDelayMs);
        QVERIFY(quit.isEmpty());
        // QCoreApplication::quit() is what the handler schedules; catch it
        // through the event loop exiting instead of ending this test run.
        QEventLoop loop;
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
        // An upper bound, so the loop ends even if no quit request arrives.
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        QElapsedTimer waited;
        waited.start();
        loop.exec();
        QVERIFY(waited.elapsed() + t.elapsed() >= MainWindow::kQuitDelayMs - 20);
    }
};

QTEST_MAIN(HostWindowTest)
#include "host_window_test.moc"
