/*
 * Checks the language screen of a first start, the switcher used in headers and what both store.
 * FirstStart opens the whole root view on the language route with a chosen system locale and
 * stored preferences, and records transitions and writes in place of real ones. Tests click tiles
 * or the continue button, then wait for the locale notifier, the write log or the route, because
 * these change asynchronously. The theme, layout and switcher tests need no root view and host the
 * widget in a plain window. Locale, theme, transition starter and splash timings are global, so
 * they are set before the widgets that depend on them.
 */
#include "core/app_config.h"
#include "core/app_transition.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_icon_view.h"
#include "core/loc.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "focus_check.h"
#include "layout_check.h"
#include "screens/language_screen.h"
#include "screens/onboarding_screen.h"
#include "screens/splash_screen.h"
#include "services/language_gate.h"
#include "test_environment.h"
#include "widgets/language_switcher.h"
#include "widgets/zq_popup_menu_item.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
// The root view showing the language screen as a first start opens it.
struct FirstStart {
    // First member, so it is there before the root view is made and still there while that is
    // destroyed.
    TestEnvironment env;
    std::unique_ptr<ZarqelinApp> app;
    // Clears itself if the navigator deletes the page, so a test that has navigated away is not
    // left with a dangling pointer.
    QPointer<LanguageScreen> screen;
    QStringList transitions;

    explicit FirstStart(const QString &system, QVariantMap stored = {})
    {
        // Preferences, system locale, transition starter and timings all have to be in place
        // before the root view is made below, since it may read them from its first moment.
        for (auto it = stored.begin(); it != stored.end(); ++it)
            env.preferences->values.insert(it.key(), it.value());
        LanguageGate::setSystemLocaleForTests(QLocale(system));
        // Takes the place of the real transition: it notes the direction and finishes at once, so
        // no test waits for an animation.
        AppTransition::setStarter([this](AppTransitionKind, bool rtl) -> QCoro::Task<void> {
            transitions << (rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"));
            co_return;
        });
        LaunchTimings held;
        // Holds the splash for a minute, so start-up doesn't go on to a route of its own while a
        // test has the language screen open.
        held.minimumMs = 60000;
        SplashScreen::setTimingsForTests(held);
        Navigator::setTransitionMsForTests(1);
        app = std::make_unique<ZarqelinApp>();
        app->resize(600, 900);
        app->show();
        // The second argument is the route that follows the language screen; it comes back as the
        // introduction's next() further down.
        app->navigator()->pushReplacementNamed(QStringLiteral("/language"), QStringLiteral("/login"));
        screen = qobject_cast<LanguageScreen *>(app->navigator()->currentPage());
        QTRY_VERIFY(screen && screen->isVisible());
    }
    QString route() const { return app->navigator()->currentRouteName(); }
    // Entries have the form key=value, in the order they were written.
    QStringList writes() const { return env.preferences->writeLog; }
};

// The names of the menu entries that show an icon. From each icon it climbs through the parents to
// the first one with an accessible name, and stops below the menu itself, so an icon with no named
// parent adds nothing.
QStringList checkedLabels(QWidget *menu)
{
    QStringList out;
    for (ZQIconView *icon : menu->findChildren<ZQIconView *>())
        for (QWidget *w = icon; w && w != menu; w = w->parentWidget())
            if (!w->accessibleName().isEmpty()) {
                out << w->accessibleName();
                break;
            }
    return out;
}
} // namespace

class LanguageScreenTest : public QObject {
    Q_OBJECT
private slots:
    // The suggestion is previewed in the whole interface at the first frame,
    // without a transition and without storing it.
    void theSuggestionIsPreviewedNotStored()
    {
        FirstStart start(QStringLiteral("ar_EG"));
        QCOMPARE(start.screen->picked(), QStringLiteral("ar"));
        // The preview reaches the notifier a little after the screen has opened, hence the wait.
        QTRY_COMPARE(AppConfig::localeNotifier().value(), QStringLiteral("ar"));
        QCOMPARE(start.app->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(start.screen->continueButton()->text(), QStringLiteral("متابعة"));
        QVERIFY(start.transitions.isEmpty());
        // The preview must leave no trace: a stored language would count as a choice at the next
        // start.
        QVERIFY(start.writes().isEmpty());
        QCOMPARE(start.screen->tile(QStringLiteral("ar"))->accessibleName(), QStringLiteral("العربية"));
    }

    // A tile stores the language at once, with the transition; the next
    // start then skips the language screen even without "continue".
    void pickingStoresTheLanguageAtOnce()
    {
        FirstStart start(QStringLiteral("id_ID"));
        // Lets the preview of Indonesian arrive first, so the click below is a change from "id" to
        // "en" and no late preview can undo it.
        QTRY_COMPARE(AppConfig::localeNotifier().value(), QStringLiteral("id"));
        QTest::mouseClick(start.screen->tile(QStringLiteral("en")), Qt::LeftButton);
        // The whole log is compared, so a second write, such as the mark that "continue" stores,
        // would fail here.
        QTRY_COMPARE(start.writes(), QStringList{QStringLiteral("app_locale=en")});
        QCOMPARE(AppConfig::localeNotifier().value(), QStringLiteral("en"));
        // Exactly one transition, for the click; the preview before it added none.
        QCOMPARE(start.transitions, QStringList{QStringLiteral("ltr")});
        QCOMPARE(start.screen->picked(), QStringLiteral("en"));
        QVERIFY(start.screen->tile(QStringLiteral("en"))->isChecked());
        QVERIFY(!start.screen->tile(QStringLiteral("id"))->isChecked());
        QCOMPARE(start.screen->continueButton()->text(), QStringLiteral("Continue"));
        // True with only app_locale written, so a stored language is enough for the gate.
        QVERIFY(awaitTask(LanguageGate::chosen()));
    }

    // Tab goes round the three tiles and the button, in that order in every
    // language (Arabic mirrors the page, not the order), and each shows
    // that it has the focus, in both themes.
    void everyStopShowsItsFocus_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("dark");
        // Three locales in two themes make six rows.
        for (const char *system : {"id_ID", "en_US", "ar_EG"})
            for (const bool dark : {false, true})
                QTest::addRow("%s, %s", system, dark ? "dark" : "light") << QString::fromLatin1(system) << dark;
    }
    void everyStopShowsItsFocus()
    {
        QFETCH(QString, system);
        QFETCH(bool, dark);
        FirstStart start(system);
        AppConfig::themeNotifier().setValue(dark ? ThemeMode::Dark : ThemeMode::Light);
        start.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(start.app.get()));
        // The first two letters are the language: "ar_EG" waits for "ar".
        QTRY_COMPARE(AppConfig::localeNotifier().value(), system.left(2));
        QTest::qWait(50);
        // Looked up only after the preview has arrived, since a change of language can rebuild the
        // tiles and leave earlier pointers dangling.
        const QList<QWidget *> order{start.screen->tile(QStringLiteral("id")), start.screen->tile(QStringLiteral("en")),
                                     start.screen->tile(QStringLiteral("ar")), start.screen->continueButton()};
        QList<QWidget *> seen;
        // Nine presses over four stops go round twice and one further, so the step from the button
        // back to the first tile is covered too.
        for (int i = 0; i < 9; ++i) {
            QTest::keyClick(start.app->windowHandle(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            QVERIFY2(order.contains(focused), qPrintable(FocusCheck::describe(focused)));
            // Where the first Tab lands is left open; from then on each stop has to be the one
            // after the last, with index 3 followed by (3 + 1) % 4 = 0.
            if (!seen.isEmpty())
                QCOMPARE(focused, order.at((order.indexOf(seen.last()) + 1) % order.size()));
            seen << focused;
            // The first four presses reach four different stops, so the look of each is checked
            // once and the later rounds check only the order.
            if (i < order.size()) {
                QTest::qWait(10);
                QString why;
                QVERIFY2(FocusCheck::showsFocus(start.app.get(), focused, &why), qPrintable(why));
            }
        }
        // One step back from the ninth stop has to land on the eighth, the last but one in the
        // list.
        QTest::keyClick(start.app->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), seen.at(seen.size() - 2));
        // The theme notifier outlives this test, so it is set back for those that follow.
        AppConfig::themeNotifier().setValue(ThemeMode::Light);
    }

    void continuingGoesOnThroughTheIntroductionWhenUnseen_data()
    {
        QTest::addColumn<bool>("seen");
        QTest::addColumn<QString>("route");
        QTest::newRow("introduction not seen") << false << "/onboarding";
        QTest::newRow("introduction seen") << true << "/login";
    }
    void continuingGoesOnThroughTheIntroductionWhenUnseen()
    {
        QFETCH(bool, seen);
        QFETCH(QString, route);
        // No tile offers French: the expected write further down is app_locale=en, so the
        // suggestion falls back to English.
        FirstStart start(QStringLiteral("fr_FR"), seen ? QVariantMap{{"onboarding_seen_v1", true}} : QVariantMap{});
        // Slows the store down so that the clicks below arrive while the screen is still busy.
        // Without it the store could finish before them.
        start.env.preferences->writeDelayMs = 60;
        QSignalSpy changes(start.app->navigator(), &Navigator::routeChanged);
        QTest::mouseClick(start.screen->continueButton(), Qt::LeftButton);
        QVERIFY(start.screen->busy());
        // Busy: a second tap and a tile change nothing.
        QTest::mouseClick(start.screen->continueButton(), Qt::LeftButton);
        QTest::mouseClick(start.screen->tile(QStringLiteral("ar")), Qt::LeftButton);
        QTRY_COMPARE(start.route(), route);
        // Time for a second navigation to show itself, if one of the extra clicks had started it.
        QTest::qWait(150);
        QCOMPARE(changes.count(), 1);
        // The language is written before the mark that it was chosen, and the click on the Arabic
        // tile left no entry.
        QCOMPARE(start.writes(), (QStringList{QStringLiteral("app_locale=en"), QStringLiteral("language_chosen_v1=true")}));
        if (!seen) {
            auto *intro = qobject_cast<OnboardingScreen *>(start.app->navigator()->currentPage());
            QVERIFY(intro);
            // The introduction carries the follow-up route on, so the user still reaches the login
            // after it.
            QCOMPARE(intro->next(), QStringLiteral("/login"));
        }
    }

    void aStoreThatFailsDoesNotKeepTheUserHere()
    {
        // With the introduction already seen, the expected route is the login itself.
        FirstStart start(QStringLiteral("id_ID"), {{"onboarding_seen_v1", true}});
        start.env.preferences->failWrites = true;
        // Both warnings are required: QTest fails the test if an announced message never comes.
        // One is from the screen storing the language, the other from the gate storing its mark.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[LanguageScreen\\] Storing the language failed")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[LanguageGate\\] Could not store")));
        QTest::mouseClick(start.screen->continueButton(), Qt::LeftButton);
        QTRY_COMPARE(start.route(), QStringLiteral("/login"));
    }

    // The screen is made before it joins the window: the picked tile's mark
    // still takes the ink of the window's theme (light on dark).
    void theCheckMarkFollowsTheTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theCheckMarkFollowsTheTheme()
    {
        QFETCH(bool, dark);
        TestEnvironment env;
        // The interface already speaks the suggestion: no preview rebuilds the tiles.
        LanguageGate::setSystemLocaleForTests(QLocale(QStringLiteral("en_US")));
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        QWidget host;
        // The opposite theme comes first and the wanted one only once the screen has joined, so a
        // mark that kept an earlier colour would show the wrong ink.
        AppTheme::applyTo(&host, !dark);
        host.resize(600, 900);
        // Made without a parent on purpose, so it can't know the window's theme yet.
        auto *screen = new LanguageScreen(QStringLiteral("/login"));
        screen->setParent(&host);
        AppTheme::applyTo(&host, dark);
        screen->resize(host.size());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage mark = screen->tile(QStringLiteral("en"))->checkMark()->grab().toImage();
        const QColor ink = ZQColors::ink(dark);
        int inked = 0;
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x) {
                const QColor c = mark.pixelColor(x, y);
                // Counts nearly opaque pixels whose lightness is within 24 of the ink's, on a
                // scale of 0 to 255. The soft edges of the mark are mostly see-through and are
                // left out.
                if (c.alpha() > 200 && qAbs(c.lightness() - ink.lightness()) < 24)
                    ++inked;
            }
        QVERIFY2(inked > 20, qPrintable(QString::number(inked)));
    }

    void theScreenHoldsItsLayout()
    {
        TestEnvironment env;
        // Builds the screen anew through the function below for the languages under check, at a
        // narrow and a wide size.
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage(
            [](QWidget *host) {
                // The suggestion matches the language under check.
                LanguageGate::setSystemLocaleForTests(QLocale(Loc::language()));
                return new LanguageScreen(QStringLiteral("/login"), host);
            },
            {QSize(600, 900), QSize(920, 1000)}));
    }

    // The switcher: three languages in order, the current one checked, and a
    // choice changes the language in place with the transition.
    void theSwitcherChangesTheLanguageInPlace()
    {
        TestEnvironment env;
        QStringList transitions;
        AppTransition::setStarter([&](AppTransitionKind kind, bool rtl) -> QCoro::Task<void> {
            // Gives entries such as "language:rtl", so a theme transition started by mistake would
            // be told apart.
            transitions << QStringLiteral("%1:%2").arg(kind == AppTransitionKind::Language ? "language" : "theme",
                                                       rtl ? "rtl" : "ltr");
            co_return;
        });
        // A known start, so that picking Arabic later is a real change.
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        QWidget window;
        window.resize(400, 300);
        auto *switcher = new LanguageSwitcher(&window);
        window.show();
        QCOMPARE(switcher->toolTip(), QStringLiteral("Language"));
        QTest::mouseClick(switcher, Qt::LeftButton);
        // The menu deletes itself after a choice; the guarded pointer turns null then, which is
        // what the wait further down looks for.
        QPointer<ZQPopupMenu> menu = switcher->menu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QStringList values;
        for (QAction *a : menu->actions())
            values << static_cast<ZQPopupMenuItem *>(a)->value().toString();
        QCOMPARE(values, (QStringList{QStringLiteral("id"), QStringLiteral("en"), QStringLiteral("ar")}));
        // Also shows that the other two entries carry no check mark.
        QCOMPARE(checkedLabels(menu), QStringList{QStringLiteral("English")});

        // Picks by value and not by a click, so the test doesn't depend on where the entry is
        // drawn.
        menu->choose(QStringLiteral("ar"));
        QTRY_COMPARE(AppConfig::localeNotifier().value(), QStringLiteral("ar"));
        QTRY_COMPARE(env.preferences->writeLog, QStringList{QStringLiteral("app_locale=ar")});
        QCOMPARE(transitions, QStringList{QStringLiteral("language:rtl")});
        // The same switcher, not a new one, has taken the new language.
        QCOMPARE(switcher->toolTip(), QStringLiteral("اللغة"));
        QTRY_VERIFY(!menu);

        // Dismissed without a choice: nothing changes.
        switcher->openMenu();
        QTRY_VERIFY(switcher->menu() && switcher->menu()->isVisible());
        switcher->menu()->close();
        QTRY_VERIFY(!switcher->menu());
        QCOMPARE(AppConfig::localeNotifier().value(), QStringLiteral("ar"));
        // Still the one transition from the choice of Arabic.
        QCOMPARE(transitions.size(), 1);
    }

    // At the end of a header the menu opens under the switcher and inside
    // the window, on either side.
    void theMenuStaysInsideTheWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("left to right") << "en";
        QTest::newRow("right to left") << "ar";
    }
    void theMenuStaysInsideTheWindow()
    {
        QFETCH(QString, language);
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(language);
        QWidget window;
        // Set by hand, as there is no root view here to mirror the window for Arabic.
        window.setLayoutDirection(Loc::isArabic() ? Qt::RightToLeft : Qt::LeftToRight);
        window.resize(400, 300);
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(12, 12, 12, 12);
        // The stretch pushes the switcher to the end of the row: the right side in English, the
        // left side in Arabic.
        row->addStretch(1);
        auto *switcher = new LanguageSwitcher(&window);
        row->addWidget(switcher, 0, Qt::AlignTop);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        switcher->openMenu();
        QTRY_VERIFY(switcher->menu() && switcher->menu()->isVisible());
        const QRect menu = switcher->menu()->geometry();
        // The menu is a window of its own with its geometry in screen coordinates, so the window
        // and the button are converted to those before comparing.
        const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
        const QRect button(switcher->mapToGlobal(QPoint(0, 0)), switcher->size());
        QVERIFY2(area.contains(menu), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(menu.x()).arg(menu.y()).arg(menu.width()).arg(menu.height())));
        // bottom() is the last row inside the button, so a greater top means the two don't
        // overlap.
        QVERIFY(menu.top() > button.bottom());
        // Its far edge lines up with the switcher's outer edge.
        QCOMPARE(Loc::isArabic() ? menu.left() : menu.right(), Loc::isArabic() ? button.left() : button.right());
        // Closed and gone before the window and environment on the stack are destroyed.
        switcher->menu()->close();
        QTRY_VERIFY(!switcher->menu());
    }
};

QTEST_MAIN(LanguageScreenTest)
#include "language_screen_test.moc"
