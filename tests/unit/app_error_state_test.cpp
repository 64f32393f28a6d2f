/*
 * Shows error panels in a themed parent widget and measures what came out: gaps between parts,
 * sizes, colours and the callbacks that clicks reach. The usual course is TestEnvironment, theme
 * on the parent, panel as its child, geometry, then `settle`; positions are read after that, since
 * the layout may not be done before. The later tests check the small release surface by its
 * painted pixels and the start-up failure window by its state alone, without showing it.
 */
#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/loc.h"
#include "screens/initialization_failure_app.h"
#include "test_environment.h"
#include "widgets/ai_trouble_steps.h"
#include "widgets/app_error_state.h"
#include "widgets/release_error_surface.h"

#include <QtTest>

namespace {
// The height is used as y, so the result is the row just below the widget and the difference to
// the next top is the exact gap: bottom 144 and top 150 give 6. `in` must be an ancestor of `w`,
// as mapTo requires.
int bottomOf(QWidget *w, QWidget *in) { return w->mapTo(in, QPoint(0, w->height())).y(); }
int topOf(QWidget *w, QWidget *in) { return w->mapTo(in, QPoint(0, 0)).y(); }

// Handling the show and layout events can post new ones, so the queue is processed three times
// before positions are read.
void settle(QWidget &w)
{
    w.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
} // namespace

class AppErrorStateTest : public QObject {
    Q_OBJECT
private slots:
    void tertiaryGap_data()
    {
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<int>("steps");
        QTest::newRow("only tertiary") << false << 0;
        QTest::newRow("only tertiary, below steps") << false << 4;
        QTest::newRow("after the primary button") << true << 0;
    }
    void tertiaryGap()
    {
        QFETCH(bool, withAction);
        QFETCH(int, steps);
        TestEnvironment env;
        QWidget root;
        AppTheme::applyTo(&root, false);
        root.resize(900, 1000);
        AppErrorState::Fields f;
        f.title = QStringLiteral("Tidak dapat terhubung");
        f.message = QStringLiteral("Periksa koneksi internet, lalu coba lagi.");
        f.icon = QStringLiteral("wifi_off_rounded");
        if (withAction) {
            // An empty body still sets the callback; without one the panel has no primary button.
            f.onAction = [] {};
            f.actionLabel = QStringLiteral("Coba lagi");
        }
        f.onTertiary = [] {};
        for (int i = 0; i < steps; ++i)
            f.steps << QStringLiteral("Langkah %1").arg(i + 1);
        auto *panel = new AppErrorState(f, &root);
        panel->setGeometry(root.rect());
        settle(root);

        QCOMPARE(panel->actionButton() != nullptr, withAction);
        QVERIFY(!panel->secondaryButton());
        ZQButton *tertiary = panel->tertiaryButton();
        QVERIFY(tertiary);
        // The label was not set above, so this is the panel's default.
        QCOMPARE(tertiary->text(), QStringLiteral("Kembali"));
        QVERIFY(tertiary->width() >= 120);
        QVERIFY(tertiary->height() >= 44);
        // The gap is measured from the part directly above: the primary button, else the steps,
        // else the message. The casts give the branches one common pointer type.
        QWidget *above = withAction ? static_cast<QWidget *>(panel->actionButton())
                                    : (steps ? static_cast<QWidget *>(panel->stepsView()) : panel->messageView());
        // Below another button the gap is 6; below the message or the steps it is 20.
        QCOMPARE(topOf(tertiary, panel) - bottomOf(above, panel), withAction ? 6 : 20);
        QCOMPARE(panel->stepsView() != nullptr, steps > 0);
        if (steps) {
            QCOMPARE(panel->stepsView()->steps().size(), steps);
            QVERIFY(topOf(panel->stepsView(), panel) > bottomOf(panel->messageView(), panel));
        }
    }

    void fullPanelOrderAndSizes()
    {
        TestEnvironment env;
        QWidget root;
        AppTheme::applyTo(&root, true);
        root.resize(1200, 1000);
        // Each callback sets its own bit, so 1, 2 and 4 add up to 7 only if all three have run.
        int pressed = 0;
        AppErrorState::Fields f;
        f.title = QStringLiteral("Title");
        f.message = QStringLiteral("A message long enough to need more than one line of text inside a column that is "
                                   "at most four hundred pixels wide.");
        f.onAction = [&] { pressed |= 1; };
        f.actionLabel = QStringLiteral("Coba lagi");
        f.actionIcon = QStringLiteral("refresh_rounded");
        f.onSecondary = [&] { pressed |= 2; };
        f.secondaryLabel = QStringLiteral("Kirim laporan");
        f.onTertiary = [&] { pressed |= 4; };
        f.steps = {QStringLiteral("a"), QStringLiteral("b")};
        auto *panel = new AppErrorState(f, &root);
        panel->setGeometry(root.rect());
        settle(root);
        QVERIFY(panel->column()->width() <= AppErrorState::kMaxColumnWidth);
        QVERIFY(panel->messageView()->lineCount() >= 2);
        QCOMPARE(topOf(panel->messageView(), panel) - bottomOf(panel->titleView(), panel), 8);
        QCOMPARE(topOf(panel->stepsView(), panel) - bottomOf(panel->messageView(), panel), 20);
        QCOMPARE(topOf(panel->secondaryButton(), panel) - bottomOf(panel->actionButton(), panel), 8);
        QVERIFY(panel->actionButton()->width() >= 200);
        QCOMPARE(panel->actionButton()->height(), 44);
        QVERIFY(panel->secondaryButton()->width() >= 200);
        QCOMPARE(panel->secondaryButton()->buttonStyle().border, QColor(0x454545));
        QCOMPARE(panel->tertiaryButton()->buttonStyle().foreground, QColor(0xB8B8B8));
        // Centred in the area.
        const int centre = panel->column()->mapTo(panel, panel->column()->rect().center()).x();
        // For an even width `rect().center()` lies one pixel left of the middle: a column 400 wide
        // at x 400 gives 599 against 600. The tolerance covers this.
        QVERIFY(qAbs(centre - panel->width() / 2) <= 2);
        QTest::mouseClick(panel->actionButton(), Qt::LeftButton);
        QTest::mouseClick(panel->secondaryButton(), Qt::LeftButton);
        QTest::mouseClick(panel->tertiaryButton(), Qt::LeftButton);
        QCOMPARE(pressed, 7);
    }

    void releaseSurface_data()
    {
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("light system") << false << QColor(0x606060);
        QTest::newRow("dark system") << true << QColor(0xB8B8B8);
    }
    void releaseSurface()
    {
        QFETCH(bool, systemDark);
        QFETCH(QColor, colour);
        TestEnvironment env;
        env.display->dark = systemDark;
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        // Inside a right-to-left screen of the other brightness.
        QWidget screen;
        screen.setLayoutDirection(Qt::RightToLeft);
        // The parent has the opposite brightness and direction, so a surface that took either from
        // it would show the wrong colour or fail the direction check.
        AppTheme::applyTo(&screen, !systemDark);
        auto *surface = new ReleaseErrorSurface(&screen);
        QCOMPARE(surface->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(surface->textView()->text(), Loc::tr(QStringLiteral("errorSectionFailed")));
        QCOMPARE(surface->textView()->style().size.value(), 14.0);
        screen.resize(300, 200);
        surface->setGeometry(screen.rect());
        settle(screen);
        // The colour actually painted.
        const QImage image = surface->textView()->grab().toImage();
        // Smoothed edges mix the text colour with the background, so the exact colour is found
        // only where a pixel is fully covered; one such pixel is enough.
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 0; x < image.width() && !found; ++x)
                found = image.pixelColor(x, y).rgb() == colour.rgb();
        QVERIFY(found);
        // The slot runs once per row and installs at its end, so this check on the second row
        // counts on the first install having been undone.
        QVERIFY(!ReleaseErrorSurface::installed());
        ReleaseErrorSurface::install();
        QVERIFY(ReleaseErrorSurface::installed());
    }

    void failureApplicationUsesThePanel()
    {
        TestEnvironment env;
        InitializationFailureApp app(QStringLiteral("T"), QStringLiteral("M"), 30000, [] {});
        QVERIFY(AppTheme::isDarkAt(&app));
        QCOMPARE(app.palette().color(QPalette::Window), QColor(0x151515));
        AppErrorState *panel = app.errorState();
        QVERIFY(panel);
        QCOMPARE(panel->fields().icon, QStringLiteral("wifi_off_rounded"));
        // The pointers are compared: the retry button is the panel's own primary button, not a
        // second one.
        QCOMPARE(app.retryButton(), panel->actionButton());
        QCOMPARE(app.retryButton()->text(), QStringLiteral("Coba lagi"));
        QCOMPARE(panel->actionButton()->iconName(), QStringLiteral("refresh_rounded"));
        QVERIFY(!panel->secondaryButton());
        QVERIFY(!panel->tertiaryButton()); // "Kembali" has no action
        QCOMPARE(panel->titleView()->text(), QStringLiteral("T"));
    }
};

QTEST_MAIN(AppErrorStateTest)
#include "app_error_state_test.moc"
