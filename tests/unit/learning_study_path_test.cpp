/*
 * Opens the study path page on a stage and checks its numbering, texts, failures, closing and
 * keyboard use. studyPath() writes a module file of a chosen length, which a test hands to the
 * stage's assets before the page opens, because the page loads it on opening. Instead a test can
 * mark the file missing or hold it back to control when it arrives. The keyboard tests also need
 * an active window, since their keys go through the window to whatever has the focus.
 */
#include "base/detached.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "focus_check.h"
#include "learning_stage.h"
#include "widgets/learning/vavezedaze_artwork.h"
#include "widgets/page_app_bar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

const QString kModuleFile = QString::fromLatin1(VavezedazeModuleScreen::kModuleFile);

// Without an English text the object holds only "id", which is how a test gets a text that must
// fall back. The words are pasted in unescaped, so a quote or backslash in them would break the
// JSON.
QString l(const QString &id, const QString &en = {})
{
    return en.isEmpty() ? QStringLiteral(R"({"id":"%1"})").arg(id) : QStringLiteral(R"({"id":"%1","en":"%2"})").arg(id, en);
}

// A study path with n benefits, branches and steps.
QByteArray studyPath(int n)
{
    QStringList pairs, triples;
    for (int i = 1; i <= n; ++i) {
        // These pairs fill the benefits, the points and the steps alike, so one n sets the length
        // of three lists.
        pairs << QStringLiteral("[%1,%2]").arg(l(QStringLiteral("Judul %1").arg(i)), l(QStringLiteral("Isi %1").arg(i)));
        triples << QStringLiteral("[%1,%2,[%3]]").arg(l(QStringLiteral("Cabang %1").arg(i)), l(QStringLiteral("Isi")), l(QStringLiteral("Chip")));
    }
    // Only the lead lacks an English text here. The kicker and title differ, "Path" and "Title",
    // so a test can tell which one is shown.
    const QString head = QStringLiteral(R"("kicker":%1,"title":%2,"lead":%3)").arg(l("Jalur", "Path"), l("Judul", "Title"), l("Pembuka"));
    // The seven strings go in with a single arg() call. Chained calls would search text already
    // inserted for place markers. With n = 0 the lists come out empty and the JSON stays valid.
    return QStringLiteral(R"({"head":{%1},"q":{%1,"groups":[[%2,[%3]]]},"what":{%1,"contrast":[%4,%4,%4,%4],"points":[%5]},)"
                          R"("benefit":{%1,"items":[%5]},"branch":{%1,"items":[%6]},)"
                          R"("diff":{%1,"cols":[%4,%4],"rows":[[%4,%4,%4]],"unique_title":%4,"unique":[%4]},)"
                          R"("start":{"kicker":%4,"title":%4,"steps":[%5],"cta":%7}})")
        .arg(head, l("Kelompok"), l("Tanya?"), l("Kata"), pairs.join(QLatin1Char(',')), triples.join(QLatin1Char(',')),
             l("Mulai", "Start"))
        .toUtf8();
}

QStringList numbering(int n, bool padded)
{
    QStringList out;
    // Padding fills up to two digits and no further: 1 becomes "01" and 12 stays "12".
    for (int i = 1; i <= n; ++i)
        out << (padded ? QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) : QString::number(i));
    return out;
}

// Written out because padding would not give it: a "0" is put before the whole number, so 10 reads
// "010", not "10".
const QStringList kTwelveSteps{"01", "02", "03", "04", "05", "06", "07", "08", "09", "010", "011", "012"};

} // namespace

class LearningStudyPathTest : public QObject {
    Q_OBJECT
private slots:
    void benefitsHaveTwoDigitsBranchesCountAndStepsALeadingZero_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("id") << "id";
        QTest::newRow("ar") << "ar";
    }

    void benefitsHaveTwoDigitsBranchesCountAndStepsALeadingZero()
    {
        QFETCH(QString, language);
        LearningStage stage(language);
        // Twelve goes past nine, where the three styles part: the last benefit and the last branch
        // both read "12", the last step "012", while the first ones read "01", "1" and "01".
        stage.assets.put(kModuleFile, studyPath(12));
        VavezedazeModuleScreen *path = stage.openPath();
        QCOMPARE(path->state(), VavezedazeModuleScreen::State::Ready);
        // In Arabic too: Western digits.
        QCOMPARE(path->numbers(QStringLiteral("benefit")), numbering(12, true));
        QCOMPARE(path->numbers(QStringLiteral("branch")), numbering(12, false));
        // A step is "0" and its position: the tenth reads 010.
        QCOMPARE(path->numbers(QStringLiteral("start")), kTwelveSteps);
        QCOMPARE(path->layoutDirection(), language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    }

    void aTextMissingInTheLanguageShowsTheIndonesianOne()
    {
        LearningStage stage(QStringLiteral("en"));
        stage.assets.put(kModuleFile, studyPath(1));
        VavezedazeModuleScreen *path = stage.openPath();
        // The bar takes its title from the kicker, "Path", not from the heading's "Title".
        QCOMPARE(path->appBar()->title(), QStringLiteral("Path"));
        QCOMPARE(path->callToAction()->text(), QStringLiteral("Start"));
        QStringList titles;
        for (ZQText *t : path->findChildren<ZQText *>(QStringLiteral("pathItemTitle")))
            titles << t->text();
        // "Judul 1" has no English text, so it must appear as it is on an English page. It is
        // enough that it is among the titles, since other items use the same name class.
        QVERIFY(titles.contains(QStringLiteral("Judul 1")));
        // The artwork is a square as wide as the list.
        auto *art = path->findChild<VavezedazeArtwork *>();
        QVERIFY(art);
        // The width is waited for because the artwork may get it only in a later layout pass; a
        // width of 0 would also make the square check pass for nothing.
        QTRY_VERIFY(art->width() > 0);
        QCOMPARE(art->height(), art->width());
        // This holds only on a stage at least as wide as the limit, where the list stops growing.
        QCOMPARE(art->width(), VavezedazeModuleScreen::kMaxWidth);
    }

    void anUnreadableFileShowsTheFailureAndThePageCloses_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: missing
        QTest::addColumn<bool>("escape");
        QTest::newRow("missing") << QByteArray() << false;
        // The text breaks off after the first key, so parsing itself fails.
        QTest::newRow("not JSON") << QByteArray("{\"head\":") << true;
        // This one parses, but a list at the top has no sections to read, so it counts as
        // unreadable too.
        QTest::newRow("an array") << QByteArray("[]") << false;
    }

    void anUnreadableFileShowsTheFailureAndThePageCloses()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, escape);
        LearningStage stage(QStringLiteral("en"));
        // An empty array in the row stands for a missing file, so an empty file that exists cannot
        // be tried through this column.
        if (file.isEmpty())
            stage.assets.markMissing(kModuleFile);
        else
            stage.assets.put(kModuleFile, file);
        VavezedazeModuleScreen *path = stage.openPath();
        QCOMPARE(path->state(), VavezedazeModuleScreen::State::Failed);
        QVERIFY(path->failureText()->isVisible());
        QCOMPARE(path->failureText()->text(), QStringLiteral("The module could not be loaded."));
        // The title comes from the file, so a page that failed has none.
        QCOMPARE(path->appBar()->title(), QString());
        // The rows share out the two ways of leaving, so both the key and the back button are
        // tried on a failed page.
        if (escape)
            QTest::keyClick(path, Qt::Key_Escape);
        else
            path->appBar()->backButton()->click();
        QCOMPARE(stage.top(), stage.base);
    }

    void aFileThatArrivesAfterThePageClosedIsDropped()
    {
        LearningStage stage;
        stage.assets.put(kModuleFile, studyPath(2));
        // Holding comes before showing, otherwise the file could be delivered before the page is
        // closed.
        stage.assets.hold();
        // The page is started without waiting for its result, which leaves the test free to act
        // while the load is pending.
        zq::runDetached(VavezedazeModuleScreen::show(stage.base, {}));
        // A QPointer turns null when the page is destroyed, so the test can watch for that without
        // touching a dead object.
        QPointer<VavezedazeModuleScreen> path = qobject_cast<VavezedazeModuleScreen *>(stage.top());
        QVERIFY(path);
        QTRY_COMPARE(stage.assets.waiting(), 1);
        QTRY_VERIFY(path->isVisible());
        path->appBar()->backButton()->click();
        // The page has to be gone before the release below; a file reaching a live page would not
        // test the late arrival.
        QTRY_VERIFY(!path);
        stage.assets.release();
        QTRY_COMPARE(stage.assets.waiting(), 0);
        // Gives anything the release has queued a chance to run, so a late reply that touched the
        // page or the stack would show up here.
        QCoreApplication::processEvents();
        QCOMPARE(stage.top(), stage.base);
    }

    void theCallToActionClosesThePageThenHandsOver()
    {
        LearningStage stage;
        stage.assets.put(kModuleFile, studyPath(3));
        QStringList seen;
        // The callback notes the route at the moment it is called. A single "base" proves two
        // things: it ran once, and the page had already left the navigator.
        VavezedazeModuleScreen *path = stage.openPath([&] { seen << stage.navigator()->currentRouteName(); });
        path->callToAction()->click();
        QCOMPARE(seen, QStringList{QStringLiteral("base")});
        QCOMPARE(stage.top(), stage.base);
    }

    // The shipped path answers the keys as soon as it shows, without a Tab
    // first, and End goes to the very bottom, where the call to action is.
    void theKeysScrollThePathAsSoonAsItShows_data()
    {
        // The key travels as an int and is turned back into Qt::Key when it is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<QSize>("window");
        QTest::newRow("page down") << int(Qt::Key_PageDown) << QSize(1100, 900);
        QTest::newRow("down") << int(Qt::Key_Down) << QSize(1100, 900);
        QTest::newRow("space") << int(Qt::Key_Space) << QSize(1100, 900);
        QTest::newRow("end, wide") << int(Qt::Key_End) << QSize(1280, 800);
        QTest::newRow("end, narrow") << int(Qt::Key_End) << QSize(600, 900);
    }
    void theKeysScrollThePathAsSoonAsItShows()
    {
        QFETCH(int, key);
        QFETCH(QSize, window);
        LearningStage stage(QStringLiteral("id"), window);
        stage.app->activateWindow();
        // Without an active window no widget has the keyboard focus, and the keys would not reach
        // the page.
        QVERIFY(QTest::qWaitForWindowActive(stage.app.get()));
        VavezedazeModuleScreen *path = stage.openPath();
        QVERIFY(path);
        QCOMPARE(path->state(), VavezedazeModuleScreen::State::Ready);
        QScrollBar *bar = path->scrollArea()->verticalScrollBar();
        // Starting from 0 means that a value above 0 later can only come from the key.
        QCOMPARE(bar->value(), 0);
        // The key is sent to the window, not to the page, so it takes the route of a real key
        // press and fails if the wrong widget has the focus.
        QTest::keyClick(stage.app->windowHandle(), Qt::Key(key));
        QTRY_VERIFY(bar->value() > 0);
        if (key != Qt::Key_End)
            return;
        // Still at the bottom once everything below has been laid out.
        QTest::qWait(200);
        // The maximum can grow while lower parts are laid out, so the position is compared with
        // its final value.
        QCOMPARE(bar->value(), bar->maximum());
        const QWidget *viewport = path->scrollArea()->viewport();
        // Mapped into the viewport, the button must lie wholly inside it; reaching the maximum
        // alone would not prove that it can be seen.
        const QRect cta(path->callToAction()->mapTo(viewport, QPoint(0, 0)), path->callToAction()->size());
        QVERIFY2(viewport->rect().contains(cta), qPrintable(QStringLiteral("the call to action lies at %1 of %2")
                                                                .arg(cta.bottom())
                                                                .arg(viewport->height())));
    }

    // Tab goes round the back button, the path itself and the call to
    // action; each shows that it has the focus, in both themes.
    void everyStopShowsItsFocus_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        for (const char *language : {"id", "ar"})
            for (const bool dark : {false, true})
                QTest::addRow("%s, %s", language, dark ? "dark" : "light") << QString::fromLatin1(language) << dark;
    }
    void everyStopShowsItsFocus()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        LearningStage stage(language, QSize(1000, 800));
        // The theme belongs to the application's settings, not to the stage, so it outlasts this
        // stage; Light is put back at the end for the rows that follow.
        AppConfig::themeNotifier().setValue(dark ? ThemeMode::Dark : ThemeMode::Light);
        stage.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(stage.app.get()));
        stage.assets.put(kModuleFile, studyPath(3));
        VavezedazeModuleScreen *path = stage.openPath();
        QVERIFY(path);
        // The path itself holds the focus first, so the order below begins with the stop after it
        // and ends with the path.
        QTRY_COMPARE(QApplication::focusWidget(), path->scrollArea());
        const QList<QWidget *> order{path->callToAction(), path->appBar()->backButton(), path->scrollArea()};
        // Six Tabs make two rounds of three stops, which shows that the focus comes back to the
        // start and repeats. How the focus looks is examined only in the first round.
        for (int i = 0; i < 2 * int(order.size()); ++i) {
            QTest::keyClick(stage.app->windowHandle(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            // Descriptions are compared instead of pointers, so a failure names the widgets.
            QCOMPARE(FocusCheck::describe(focused), FocusCheck::describe(order.at(i % order.size())));
            QString why;
            if (i < order.size())
                QVERIFY2(FocusCheck::showsFocus(stage.app.get(), focused, &why), qPrintable(why));
        }
        AppConfig::themeNotifier().setValue(ThemeMode::Light);
    }
};

QTEST_MAIN(LearningStudyPathTest)
#include "learning_study_path_test.moc"
