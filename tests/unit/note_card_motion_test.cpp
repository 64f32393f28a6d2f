// The painted notes cards' motion: the staggered entrance (position modulo 6)
// and the 220 ms ease of a change, on a clock the test steps by hand.
#include "core/design/app_theme.h"
#include "core/design/zq_colors.h"
#include "sample_notes.h"
#include "test_environment.h"
#include "widgets/notes/note_card_list.h"
#include "core/motion/motion_math.h"
#include "widgets/notes/note_card_motion.h"
#include "widgets/notes/note_list_model.h"

#include <QTest>

namespace {

// A shown list of twelve notes, one card a row, on a clock the test sets.
struct Cards {
    TestEnvironment env;
    NoteListModel model;
    QWidget window;
    NoteCardList *list = nullptr;
    qint64 now = 1000;

    explicit Cards(bool reduceMotion = false)
    {
        env.display->reduce = reduceMotion;
        QList<BookmarkModel> notes;
        for (int i = 0; i < 12; ++i) {
            BookmarkModel::Fields f = SampleNotes::personalNote().fields();
            f.id = QStringLiteral("note_%1").arg(i);
            f.title = QStringLiteral("Catatan kajian %1").arg(i);
            notes << BookmarkModel(f);
        }
        model.setNotes(notes);
        AppTheme::applyTo(&window, false);
        list = new NoteCardList(&model, &window);
        list->setClock([this] { return now; });
        window.resize(600, 900);
        list->setGeometry(window.rect());
        window.show();
    }
    // Paints one frame at time t (ms after the list was shown).
    QImage frameAt(qint64 t)
    {
        now = 1000 + t;
        return list->viewport()->grab().toImage();
    }
    // The colour in the middle of a card's left padding, where only the card's fill is.
    QColor fillOf(const QImage &frame, int index) const
    {
        const QRect card = list->cardRect(index);
        return frame.pixelColor(card.left() + NoteCardList::kPadding / 2, card.center().y());
    }
};

} // namespace

class NoteCardMotionTest : public QObject {
    Q_OBJECT
private slots:
    void entranceIsStaggeredByPositionModuloSix_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("elapsedMs");
        QTest::addColumn<double>("progress");
        QTest::newRow("first card, at once") << 0 << 0.0 << 0.0;
        QTest::newRow("first card, in") << 0 << 360.0 << 1.0;
        QTest::newRow("sixth card, still waiting") << 5 << 225.0 << 0.0;
        QTest::newRow("sixth card, in") << 5 << 585.0 << 1.0;
        QTest::newRow("seventh card starts with the first") << 6 << 180.0 << NoteCardMotion::entrance(0, 180);
        QTest::newRow("thirteenth card waits as the first") << 12 << 0.0 << 0.0;
    }
    void entranceIsStaggeredByPositionModuloSix()
    {
        QFETCH(int, index);
        QFETCH(double, elapsedMs);
        QFETCH(double, progress);
        QCOMPARE(NoteCardMotion::entrance(index, elapsedMs), progress);
        QCOMPARE(NoteCardMotion::entranceMs(index), (index % 6) * 45 + 360);
    }

    void changeEasesOutOver220Ms()
    {
        QCOMPARE(NoteCardMotion::kChangeMs, 220);
        QCOMPARE(NoteCardMotion::change(0), 0.0);
        QCOMPARE(NoteCardMotion::change(110), MotionMath::easeOutCubic(0.5));
        QVERIFY(NoteCardMotion::change(110) > 0.8); // most of the way at half time
        QCOMPARE(NoteCardMotion::change(220), 1.0);
        QCOMPARE(NoteCardMotion::change(500), 1.0);
        QCOMPARE(NoteCardMotion::opacityAt(0.25), 0.25);
        QCOMPARE(NoteCardMotion::riseAt(0.0), 10.0);
        QCOMPARE(NoteCardMotion::riseAt(1.0), 0.0);
    }

    // Shown, the cards come in one after another: invisible at first, the
    // first in after 360 ms while the sixth has not started, all in by 585 ms,
    // then the frames stop.
    void theListBringsItsCardsIn()
    {
        Cards c;
        const QColor page = c.frameAt(0).pixelColor(2, 2);
        const QColor raised = ZQColors::raised(false);
        QImage frame = c.frameAt(0);
        QVERIFY(c.list->animating());
        QCOMPARE(c.list->entranceOf(0), 0.0);
        QCOMPARE(c.fillOf(frame, 0), page);

        frame = c.frameAt(360);
        QCOMPARE(c.list->entranceOf(0), 1.0);
        QCOMPARE(c.list->entranceOf(5), NoteCardMotion::entrance(5, 360));
        QVERIFY(c.list->entranceOf(5) < 1.0);
        QCOMPARE(c.fillOf(frame, 0), raised);
        QCOMPARE(c.list->entranceOf(6), 1.0); // the seventh card starts with the first

        frame = c.frameAt(600);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(c.list->entranceOf(i), 1.0);
            QCOMPARE(c.fillOf(frame, i), raised);
        }
        QVERIFY(!c.list->animating());

        // Hidden and shown again, the cards come in afresh.
        c.list->hide();
        c.list->show();
        c.frameAt(700);
        QCOMPARE(c.list->entranceOf(0), 0.0);
    }

    // A card whose texts change blends into them over 220 ms; a card that
    // stays the same does not move.
    void aChangedCardEasesIntoItsChange()
    {
        Cards c;
        c.frameAt(0);
        const QImage settled = c.frameAt(600);
        QVERIFY(!c.list->animating());
        const QRect card = c.list->cardRect(0);

        // The query makes the first title's "kajian 1" bold and inverted.
        c.model.setFilter(c.model.category(), QStringLiteral("kajian 1"));
        c.frameAt(1000);
        QVERIFY(c.list->animating());
        const QImage half = c.frameAt(1110);
        const QImage done = c.frameAt(1220);
        QVERIFY(!c.list->animating());
        QVERIFY(half.copy(card) != done.copy(card));
        QVERIFY(half.copy(card) != settled.copy(card));
        QCOMPARE(c.frameAt(1400).copy(card), done.copy(card));
    }

    void reducedMotionShowsTheCardsAtOnce()
    {
        Cards c(true);
        const QImage frame = c.frameAt(0);
        QCOMPARE(c.list->entranceOf(0), 1.0);
        QCOMPARE(c.list->entranceOf(5), 1.0);
        QCOMPARE(c.fillOf(frame, 0), ZQColors::raised(false));
        QVERIFY(!c.list->animating());
        c.model.setFilter(c.model.category(), QStringLiteral("kajian 1"));
        c.frameAt(10);
        QVERIFY(!c.list->animating());
    }
};

QTEST_MAIN(NoteCardMotionTest)
#include "note_card_motion_test.moc"
