/*
 * Follows a message from the AppSnackBar calls to the SnackBarHost that shows, replaces and
 * expires it. A call is given some widget, and the host is looked up from there; without one
 * nothing is shown. The host has one current message at a time, but the timer of a replaced
 * message still runs out and is reported through messageExpired with removed set to false. Tests
 * that wait for expiry shrink all times with setTimeScaleForTests(), and QPointer is used where a
 * message may be deleted during the test.
 */
#include "core/design/app_theme.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "test_environment.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/app_snack_bar.h"
#include "widgets/snack_bar_host.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

// Makes the enum known to Qt's meta-type system, so that it can be a column type in kinds_data().
Q_DECLARE_METATYPE(SnackType)

namespace {
// A window-like root with a message host, as the root view has.
struct Window {
    QWidget root;
    QWidget *page;
    SnackBarHost *host;
    // The theme is applied before the children exist, and the host is created after the page,
    // which places it above the page. Both are children of the root and are deleted with it.
    explicit Window(bool dark = false)
    {
        AppTheme::applyTo(&root, dark);
        root.resize(800, 600);
        page = new QWidget(&root);
        page->setGeometry(root.rect());
        host = new SnackBarHost(&root);
        root.show();
    }
};
} // namespace

class SnackBarTest : public QObject {
    Q_OBJECT
private slots:
    void kinds_data()
    {
        QTest::addColumn<SnackType>("type");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("redIcon");
        QTest::newRow("info") << SnackType::Info << 2600 << "info_outline" << false;
        QTest::newRow("success") << SnackType::Success << 2600 << "check_circle_outline" << false;
        QTest::newRow("warning") << SnackType::Warning << 3000 << "warning_amber_rounded" << false;
        QTest::newRow("error") << SnackType::Error << 4000 << "error_outline" << true;
    }
    void kinds()
    {
        QFETCH(SnackType, type);
        QFETCH(int, duration);
        QFETCH(QString, icon);
        QFETCH(bool, redIcon);
        QCOMPARE(AppSnackBar::defaultDurationMs(type), duration);
        // A message is removed 200 ms after its duration, so an info message goes after 2600 + 200
        // = 2800. A duration passed by the caller replaces the default: 6000 gives 6200.
        QCOMPARE(AppSnackBar::removalDelayMs(type), duration + 200);
        QCOMPARE(AppSnackBar::removalDelayMs(type, 6000), 6200);
        for (bool dark : {false, true}) {
            const SnackBarMessage::Look look = SnackBarMessage::lookFor(type, dark);
            QCOMPARE(look.iconName, icon);
            QCOMPARE(look.panel, dark ? QColor(0x2B2B2B) : QColor(0x171717));
            QCOMPARE(look.text, dark ? QColor(0xF5F5F5) : QColor(0xFFFFFF));
            // The icon normally takes the text colour and so changes with the theme; an error
            // keeps the same red in both.
            QCOMPARE(look.icon, redIcon ? QColor(0xF87171) : look.text);
            // rgb() leaves out the alpha, which is checked separately below. That check allows
            // 0.005 because QColor stores alpha as an integer, and 0.45 does not come back
            // exactly.
            QCOMPARE(look.border.rgb(), redIcon ? QColor(0xF87171).rgb() : QColor(0xF5F5F5).rgb());
            QVERIFY(qAbs(look.border.alphaF() - (redIcon ? 0.45 : 0.18)) < 0.005);
        }
    }

    // In the light theme an error shows a dark panel with white text and a red icon.
    void errorMessageInLightTheme()
    {
        TestEnvironment env;
        Window w(false);
        SnackBarMessage *m = AppSnackBar::error(w.page, QStringLiteral("Gagal"));
        QVERIFY(m);
        const QRectF panel = m->panelRect();
        // Four pixels above the lower edge of the panel, in the middle: low enough to hit the
        // plain fill instead of the text.
        const QPoint probe(int(panel.center().x()), int(panel.bottom()) - 4);
        // Once faded in.
        QTRY_COMPARE(m->grab().toImage().pixelColor(probe).rgb(), QColor(0x171717).rgb());
        QCOMPARE(m->look().icon, QColor(0xF87171));
    }

    // The panel floats 16 from the sides and 12 from the bottom; the rest of
    // the window still takes clicks.
    void placement()
    {
        TestEnvironment env;
        Window w;
        SnackBarMessage *m = AppSnackBar::info(w.page, QStringLiteral("Disalin"));
        // Lets pending layout run before the geometry is read.
        QCoreApplication::processEvents();
        // panelRect() is relative to the message, so it is moved by the message's position before
        // it is compared with the window.
        const QRectF panel = m->panelRect().translated(m->pos());
        QCOMPARE(panel.left(), 16.0);
        QCOMPARE(w.root.width() - panel.right(), 16.0);
        QCOMPARE(w.root.height() - panel.bottom(), 12.0);
        // The host lies above the whole page, so it is masked down to the message. childAt()
        // respects masks, which is why the point at (400, 100) finds the page.
        QVERIFY(!w.host->mask().contains(QPoint(400, 100)));
        QCOMPARE(w.root.childAt(400, 100), w.page);
    }

    void replacement()
    {
        TestEnvironment env;
        Window w;
        QPointer<SnackBarMessage> first = AppSnackBar::info(w.page, QStringLiteral("Satu"));
        QPointer<SnackBarMessage> second = AppSnackBar::success(w.page, QStringLiteral("Dua"));
        QVERIFY(first && second);
        QVERIFY(first->isHidden()); // gone from the screen at once
        QCOMPARE(w.host->current(), second.data());
        // The replaced message is hidden at once but deleted later, when the event loop runs;
        // until then the pointer is still set.
        QTRY_VERIFY(first.isNull());
        AppSnackBar::clear(w.page);
        QVERIFY(!w.host->current());
        QVERIFY(w.host->isHidden());
    }

    // A message's timer takes away only its own message: a warning shown
    // after an info message keeps its full time.
    void timerRemovesOnlyItsOwnMessage()
    {
        TestEnvironment env;
        // At this scale the info message expires after 2800 x 0.02 = 56 ms and the warning after
        // 3200 x 0.02 = 64 ms, so the info timer runs out while the warning is still showing.
        SnackBarHost::setTimeScaleForTests(0.02);
        Window w;
        QPointer<SnackBarMessage> info = AppSnackBar::info(w.page, QStringLiteral("Info"));
        QPointer<SnackBarMessage> warning = AppSnackBar::warning(w.page, QStringLiteral("Peringatan"));
        QList<bool> removedFlags;
        QList<bool> warningShownAtExpiry;
        connect(w.host, &SnackBarHost::messageExpired, this, [&](SnackBarMessage *, bool removed) {
            removedFlags << removed;
            // Recorded inside the handler, because what matters is whether the warning was current
            // at the moment the other timer ran out.
            warningShownAtExpiry << (warning && w.host->current() == warning);
        });
        QTRY_COMPARE(removedFlags.size(), 2);
        QCOMPARE(removedFlags.at(0), false); // the info timer found its message gone
        QCOMPARE(warningShownAtExpiry.at(0), true);
        QCOMPARE(removedFlags.at(1), true); // the warning left on its own timer
        QVERIFY(!w.host->current());
    }

    void successWithActionStaysItsDuration()
    {
        TestEnvironment env;
        SnackBarHost::setTimeScaleForTests(0.02);
        Window w;
        int pressed = 0;
        QElapsedTimer clock;
        clock.start();
        QPointer<SnackBarMessage> m
            = AppSnackBar::success(w.page, QStringLiteral("Disalin"), 6000, SnackAction{QStringLiteral("Simpan"), [&] { ++pressed; }});
        QVERIFY(m->hasAction());
        // The spy is attached after the message is shown, which loses nothing: the timer cannot
        // fire before QTRY_COMPARE runs the event loop.
        QSignalSpy expired(w.host, &SnackBarHost::messageExpired);
        QTRY_COMPARE(expired.size(), 1);
        // The scaled time is 6200 x 0.02 = 124 ms. A tenth is taken off, giving 111, because
        // coarse timers may fire slightly early. The clock starts before the message is shown, so
        // it cannot read too little.
        QVERIFY(clock.elapsed() >= qint64(6200 * 0.02 * 0.9));
        QCOMPARE(expired.at(0).at(1).toBool(), true);
        QVERIFY(!w.host->current());

        // Using the action calls it and takes the message away.
        QPointer<SnackBarMessage> again
            = AppSnackBar::success(w.page, QStringLiteral("Disalin"), 6000, SnackAction{QStringLiteral("Simpan"), [&] { ++pressed; }});
        again->triggerAction();
        // One press in total also proves that the first message, which expired by itself, did not
        // call its action.
        QCOMPARE(pressed, 1);
        QVERIFY(!w.host->current());
    }

    void swipeDismisses()
    {
        TestEnvironment env;
        Window w;
        SnackBarMessage *m = AppSnackBar::info(w.page, QStringLiteral("Geser"));
        QCoreApplication::processEvents();
        const QPoint start = m->panelRect().center().toPoint();
        QTest::mousePress(m, Qt::LeftButton, {}, start);
        // The move is built by hand so that it carries the held left button, which marks it as a
        // drag. It covers half the width of the message, and the release follows at the same
        // point.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(m->width() / 2, 0)), m->mapToGlobal(QPointF(start + QPoint(m->width() / 2, 0))),
                         Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(m, &move);
        QTest::mouseRelease(m, Qt::LeftButton, {}, start + QPoint(m->width() / 2, 0));
        QVERIFY(!w.host->current());
    }

    void withoutHost()
    {
        TestEnvironment env;
        QWidget lonely;
        // Without a host above the widget show() returns null, so callers must not use the result
        // unchecked.
        QVERIFY(!AppSnackBar::show(&lonely, QStringLiteral("x")));
        AppSnackBar::clear(&lonely); // nothing happens, nothing is reported
        AppSnackBar::clear(nullptr);
        QVERIFY(!SnackBarHost::of(&lonely));
    }

    // The root view holds the host and the modal layer above every page.
    void rootViewLayers()
    {
        TestEnvironment env;
        ZarqelinApp app;
        app.resize(800, 600);
        app.show();
        QWidget *page = app.navigator()->currentPage();
        QVERIFY(page);
        QCOMPARE(SnackBarHost::of(page), app.snackBarHost());
        QCOMPARE(ModalLayer::of(page), app.modalLayer());
        // Layers share the transition host's stack, so its picture holds them too.
        const QObjectList children = app.navigator()->parentWidget()->children();
        QCOMPARE(app.modalLayer()->parentWidget(), app.navigator()->parentWidget());
        // Children are listed from bottom to top, so messages lie above open sheets and sheets
        // above the pages.
        QVERIFY(children.indexOf(app.navigator()) < children.indexOf(app.modalLayer()));
        QVERIFY(children.indexOf(app.modalLayer()) < children.indexOf(app.snackBarHost()));
        QVERIFY(AppSnackBar::info(page, QStringLiteral("Halo")));
        QCOMPARE(app.snackBarHost()->current()->parentWidget(), app.snackBarHost());
    }
};

QTEST_MAIN(SnackBarTest)
#include "snack_bar_test.moc"
