// Pull to refresh on the desktop: the wheel or a touchpad past the top of a
// list, or F5, runs the refresh once with the indicator showing until it ends.
#include "base/async.h"
#include "coro_test.h"
#include "test_environment.h"
#include "widgets/pull_to_refresh.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace {

QCoro::Task<void> waitFor(std::shared_ptr<zq::Latch> latch)
{
    co_await latch->wait(5000);
}

// A window with a list of 200 rows under a host that pulls, a plain view
// that pulls too, and a field outside the screen (a sheet's, say).
struct Stage {
    TestEnvironment env;
    QWidget window;
    QWidget *screen = new QWidget(&window);
    QWidget *host = new QWidget(screen);
    QListWidget *list = new QListWidget(host);
    QWidget *plain = new QWidget(host);
    QLineEdit *inside = new QLineEdit(screen);
    QLineEdit *outside = new QLineEdit(&window);
    PullToRefresh *refresher = nullptr;
    int runs = 0;
    std::shared_ptr<zq::Latch> release = std::make_shared<zq::Latch>();

    Stage()
    {
        for (int i = 0; i < 200; ++i)
            list->addItem(QStringLiteral("row %1").arg(i));
        auto *hostColumn = new QVBoxLayout(host);
        hostColumn->addWidget(list, 1);
        hostColumn->addWidget(plain);
        plain->setFixedHeight(60);
        auto *screenColumn = new QVBoxLayout(screen);
        screenColumn->addWidget(inside);
        screenColumn->addWidget(host, 1);
        auto *windowColumn = new QVBoxLayout(&window);
        windowColumn->addWidget(screen, 1);
        windowColumn->addWidget(outside);
        refresher = new PullToRefresh(host, [this] {
            ++runs;
            return waitFor(release);
        }, screen);
        refresher->watch(list);
        refresher->watch(plain);
        window.resize(400, 600);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    ~Stage() { release->fire(); }

    // One wheel notch (120) or touchpad movement (pixels) over a view.
    static bool wheel(QWidget *view, int angle, int pixels = 0, Qt::ScrollPhase phase = Qt::NoScrollPhase)
    {
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(0, pixels), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          phase, false);
        QCoreApplication::sendEvent(view, &event);
        return event.isAccepted();
    }
};

} // namespace

class PullToRefreshTest : public QObject {
    Q_OBJECT
private slots:
    void indicatorFollowsThePull_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("top");
        QTest::addColumn<double>("sweep");
        QTest::newRow("at rest: above the edge") << 0.0 << -PullToRefresh::kSize << 0.0;
        QTest::newRow("half way: at the edge") << 0.5 << 0 << 135.0;
        QTest::newRow("pulled far enough") << 1.0 << PullToRefresh::kDisplacement << 270.0;
        QTest::newRow("pulled further: stays") << 1.7 << PullToRefresh::kDisplacement << 270.0;
    }
    void indicatorFollowsThePull()
    {
        QFETCH(double, fraction);
        QFETCH(int, top);
        QFETCH(double, sweep);
        const QRect box = PullToRefresh::indicatorRect(400, fraction);
        QCOMPARE(box.top(), top);
        QCOMPARE(box.size(), QSize(PullToRefresh::kSize, PullToRefresh::kSize));
        QCOMPARE(box.center().x(), 199); // centred
        QCOMPARE(PullToRefresh::sweepDegrees(fraction), sweep);
    }

    // Wheel notches or touchpad movements up at the top of the list pull the
    // indicator down; far enough, the refresh runs once and the indicator
    // spins until it ends, then goes.
    void pullingPastTheTopRefreshes_data()
    {
        QTest::addColumn<bool>("touchpad");
        QTest::addColumn<bool>("plainView");
        QTest::newRow("mouse wheel over the list") << false << false;
        QTest::newRow("touchpad over the list") << true << false;
        QTest::newRow("mouse wheel over a view that does not scroll") << false << true;
    }
    void pullingPastTheTopRefreshes()
    {
        QFETCH(bool, touchpad);
        QFETCH(bool, plainView);
        Stage s;
        QWidget *view = plainView ? s.plain : s.list->viewport();
        QSignalSpy started(s.refresher, &PullToRefresh::refreshStarted);
        QSignalSpy finished(s.refresher, &PullToRefresh::refreshFinished);
        if (touchpad)
            Stage::wheel(view, 0, 0, Qt::ScrollBegin);
        // The first step pulls part way: the indicator shows, nothing runs.
        QVERIFY(Stage::wheel(view, touchpad ? 40 : 120, touchpad ? 40 : 0, touchpad ? Qt::ScrollUpdate : Qt::NoScrollPhase));
        QVERIFY(s.refresher->isVisible());
        QVERIFY(s.refresher->pull() > 0 && s.refresher->pull() < 1);
        QCOMPARE(s.runs, 0);
        const int partTop = s.refresher->geometry().top();
        QVERIFY(partTop > -PullToRefresh::kSize && partTop < PullToRefresh::kDisplacement);
        // Further: it runs, once, and the indicator rests below the edge.
        for (int i = 0; i < 4; ++i)
            Stage::wheel(view, touchpad ? 40 : 120, touchpad ? 40 : 0, touchpad ? Qt::ScrollUpdate : Qt::NoScrollPhase);
        QCOMPARE(s.runs, 1);
        QCOMPARE(started.count(), 1);
        QVERIFY(s.refresher->refreshing());
        QCOMPARE(s.refresher->geometry().top(), PullToRefresh::kDisplacement);
        QCOMPARE(s.list->verticalScrollBar()->value(), 0);
        // It stays while the refresh runs, however long the wheel stays still.
        QTest::qWait(PullToRefresh::kReleaseMs + 100);
        QVERIFY(s.refresher->isVisible());
        QCOMPARE(finished.count(), 0);
        s.release->fire();
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!s.refresher->refreshing());
        QTRY_VERIFY(!s.refresher->isVisible());
        QCOMPARE(s.runs, 1);
    }

    // A short pull goes back by itself; pulling on a list that is not at its
    // top scrolls it instead; a fling's momentum never pulls.
    void onlyAFullPullAtTheTopRefreshes()
    {
        Stage s;
        QWidget *view = s.list->viewport();
        QVERIFY(Stage::wheel(view, 120));
        QVERIFY(s.refresher->isVisible());
        QTRY_VERIFY(!s.refresher->isVisible());
        QCOMPARE(s.refresher->pull(), 0.0);

        // Away from the top the wheel scrolls, even the notch that reaches
        // the top; only the next one pulls.
        QScrollBar *bar = s.list->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        int notches = 0;
        while (bar->value() > 0 && notches < 200) {
            Stage::wheel(view, 120);
            ++notches;
            QCOMPARE(s.refresher->pull(), 0.0);
        }
        QVERIFY(notches > 1);
        QVERIFY(Stage::wheel(view, 120));
        QVERIFY(s.refresher->pull() > 0 && s.refresher->pull() < 1);
        QTRY_VERIFY(!s.refresher->isVisible());

        // A fling's momentum never pulls.
        for (int i = 0; i < 6; ++i)
            QVERIFY(!Stage::wheel(view, 0, 60, Qt::ScrollMomentum));
        QCOMPARE(s.refresher->pull(), 0.0);
        QVERIFY(!s.refresher->isVisible());
        QCOMPARE(s.runs, 0);
    }

    // F5 refreshes while the keyboard is on the screen or around it, not
    // while something outside it (a sheet) has it; Ctrl+R is not it.
    void theKeyRefreshes()
    {
        Stage s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.outside->setFocus();
        QTest::keyClick(s.outside, PullToRefresh::kKey);
        QCOMPARE(s.runs, 0);
        s.inside->setFocus();
        QTest::keyClick(s.inside, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(s.runs, 0);
        QTest::keyClick(s.inside, PullToRefresh::kKey);
        QCOMPARE(s.runs, 1);
        QVERIFY(s.refresher->isVisible());
        QVERIFY(s.refresher->refreshing());
        // Again while it runs: still one.
        QTest::keyClick(s.inside, PullToRefresh::kKey);
        QCOMPARE(s.runs, 1);
        s.release->fire();
        QTRY_VERIFY(!s.refresher->refreshing());
        s.release = std::make_shared<zq::Latch>();
        s.window.setFocus();
        QTest::keyClick(&s.window, PullToRefresh::kKey);
        QCOMPARE(s.runs, 2);
    }
};

QTEST_MAIN(PullToRefreshTest)
#include "pull_to_refresh_test.moc"
