/*
 * Drives the AI help widgets the way a user would: a step list, a modal sheet, a full screen and a
 * hint that appears while loading drags on. Most cases put the widget on a stage page, act on it
 * through its real buttons and then poll, because sheets and timers finish on later turns of the
 * event loop. Language comes from one shared locale notifier, so a test that needs a language
 * other than the stage's Indonesian sets it there before reading texts.
 */
#include "app_stage.h"
#include "core/app_config.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "layout_check.h"
#include "screens/ai_trouble_screen.h"
#include "test_environment.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/ai_slow_load_hint.h"
#include "widgets/ai_trouble_sheet.h"
#include "widgets/ai_trouble_steps.h"
#include "widgets/page_app_bar.h"

#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {
// A narrow window whose page stacks what a test adds.
struct Stage : AppStage {
    // The layout installs itself on the page because the page is its parent. Tests call
    // stage.page->layout()->addWidget(), which would dereference null without it.
    Stage() : AppStage(QStringLiteral("id"), QSize(600, 900)) { new QVBoxLayout(page); }
};
} // namespace

class AiTroubleTest : public QObject {
    Q_OBJECT
private slots:
    void theStepsAreReadInTheLanguageOfTheCall_data()
    {
        // QFETCH looks columns up by name and type, so these strings must match the variable names
        // in the test slot.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("id") << "id" << "AI berputar terus atau tidak merespons: tutup AI, lalu buka lagi. Biasanya berhasil."
                            << "Tetap bermasalah: tekan Kirim laporan agar kami bisa memeriksanya.";
        QTest::newRow("en") << "en"
                            << "The AI keeps spinning or does not respond: close the AI, then open it again. This usually works."
                            << "Still not working: press Send report so we can look into it.";
        QTest::newRow("ar") << "ar" << "إذا استمر المساعد في التحميل أو لم يستجب: أغلقه ثم افتحه مجددًا، وغالبًا ما ينجح ذلك."
                            << "إذا بقيت المشكلة: اضغط «إرسال تقرير» لنتمكن من فحصها.";
    }
    void theStepsAreReadInTheLanguageOfTheCall()
    {
        QFETCH(QString, language);
        QFETCH(QString, first);
        QFETCH(QString, last);
        TestEnvironment env;
        // The locale is set before the call because aiTroubleSteps() takes no language argument.
        AppConfig::localeNotifier().setValue(language);
        const QStringList steps = aiTroubleSteps();
        // A failed QCOMPARE returns from the slot, so first() and last() are not reached with an
        // empty list.
        QCOMPARE(steps.size(), 4);
        QCOMPARE(steps.first(), first);
        QCOMPARE(steps.last(), last);
    }

    void theRestartRunsOnlyOnceTheSheetHasClosed()
    {
        Stage stage;
        int restarts = 0;
        // Starts at -1 so that a callback that never ran cannot pass for one that saw 0 open
        // sheets.
        int sheetsDuringRestart = -1;
        bool done = false;
        const std::function<void()> restart = [&] {
            ++restarts;
            // Counted inside the callback, since a count taken afterwards would only show that the
            // sheet closed at some point, not that it closed before the restart.
            sheetsDuringRestart = stage.app->modalLayer()->count();
        };
        auto task = showAiTroubleSheet(stage.page, restart);
        task.then([&] { done = true; });
        QTRY_VERIFY(stage.sheet());
        auto *content = stage.sheet()->findChild<AiTroubleSheet *>();
        QVERIFY(content);
        QCOMPARE(content->titleView()->text(), QStringLiteral("AI bermasalah?"));
        QCOMPARE(content->restartButton()->objectName(), QStringLiteral("ai-help-restart"));
        QCOMPARE(content->restartButton()->text(), QStringLiteral("Tutup & buka ulang"));
        QCOMPARE(content->findChild<AiTroubleSteps *>()->steps(), aiTroubleSteps());
        content->restartButton()->click();
        QTRY_VERIFY(done);
        QCOMPARE(restarts, 1);
        QCOMPARE(sheetsDuringRestart, 0);

        // Dismissed any other way, nothing restarts.
        done = false;
        // Adds to the same counter, which already stands at 1, so a restart after dismissal would
        // make it 2.
        const std::function<void()> counted = [&] { ++restarts; };
        auto second = showAiTroubleSheet(stage.page, counted);
        second.then([&] { done = true; });
        QTRY_VERIFY(stage.sheet());
        stage.sheet()->dismiss();
        QTRY_VERIFY(done);
        QCOMPARE(restarts, 1);
    }

    void theScreenFollowsTheLanguage()
    {
        Stage stage;
        // Created without a parent; addWidget() hands it to the page, which then deletes it.
        auto *screen = new AiTroubleScreen;
        stage.page->layout()->addWidget(screen);
        QCOMPARE(screen->appBar()->title(), QStringLiteral("AI bermasalah?"));
        QCOMPARE(screen->subtitleView()->text(),
                 QStringLiteral("Solusi cepat jika AI berputar terus atau tidak merespons"));
        // The screen already exists at this point, so the checks below prove that it updates in
        // place.
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        QCOMPARE(screen->appBar()->title(), QStringLiteral("AI not working?"));
        QCOMPARE(screen->subtitleView()->text(),
                 QStringLiteral("Quick fixes when the AI keeps spinning or does not respond"));
        // The expected list is built after the switch, so a screen still holding the Indonesian
        // steps fails here.
        QCOMPARE(screen->stepsView()->steps(), aiTroubleSteps());
        QVERIFY(!screen->appBar()->backButton()->isVisible()); // nothing to go back to
    }

    void theScreenHoldsItsLayoutInEveryLanguage()
    {
        TestEnvironment env;
        // Takes a factory instead of a finished screen, so the helper can build one on a host of
        // its own.
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([](QWidget *host) { return new AiTroubleScreen(host); }));
    }

    void theSlowLoadHintWaitsThenOffersActions_data()
    {
        QTest::addColumn<int>("waitingAfter");
        QTest::addColumn<int>("actionsAfter");
        QTest::addColumn<bool>("waitsFirst");
        QTest::newRow("waiting, then actions") << 20 << 200 << true;
        // Reverses the timers: actions are due at 20 ms and waiting at 200 ms, so the late waiting
        // timer must not replace the actions card.
        QTest::newRow("actions before waiting") << 200 << 20 << false;
    }
    void theSlowLoadHintWaitsThenOffersActions()
    {
        QFETCH(int, waitingAfter);
        QFETCH(int, actionsAfter);
        QFETCH(bool, waitsFirst);
        Stage stage;
        int restarts = 0, more = 0;
        AiSlowLoadHint::Options options;
        options.onRestart = [&] { ++restarts; };
        options.onMore = [&] { ++more; };
        options.waitingAfterMs = waitingAfter;
        options.actionsAfterMs = actionsAfter;
        auto *hint = new AiSlowLoadHint(options);
        stage.page->layout()->addWidget(hint);
        // No event loop has run since construction, so not even the 20 ms timer can have fired
        // yet.
        QCOMPARE(hint->stage(), AiSlowLoadHint::Stage::hidden);
        QVERIFY(hint->isHidden());
        QVERIFY(!hint->card());
        // With the order reversed the hint goes straight to actions, and polling for the waiting
        // stage would time out.
        if (waitsFirst) {
            QTRY_COMPARE(hint->stage(), AiSlowLoadHint::Stage::waiting);
            QCOMPARE(hint->card()->objectName(), QStringLiteral("ai-slow-waiting"));
            QVERIFY(hint->isVisible());
            QVERIFY(hint->height() > 0);
        }
        QTRY_COMPARE(hint->stage(), AiSlowLoadHint::Stage::actions);
        QCOMPARE(hint->card()->objectName(), QStringLiteral("ai-slow-actions"));
        // In the reversed row, actions appear at about 20 ms and this waits 200 ms more, which
        // passes the 200 ms mark of the waiting timer.
        QTest::qWait(std::max(waitingAfter, actionsAfter)); // the later timer has fired too
        QCOMPARE(hint->stage(), AiSlowLoadHint::Stage::actions);
        hint->restartButton()->click();
        hint->moreButton()->click();
        QCOMPARE(restarts, 1);
        QCOMPARE(more, 1);
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        // The button is fetched again after the switch, so no pointer from before the language
        // change is used.
        QCOMPARE(hint->restartButton()->text(), QStringLiteral("Close & reopen"));
        QCOMPARE(hint->moreButton()->text(), QStringLiteral("More fixes"));
    }
};

QTEST_MAIN(AiTroubleTest)
#include "ai_trouble_test.moc"
