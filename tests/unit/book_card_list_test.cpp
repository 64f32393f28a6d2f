// The painted list of book cards: rows of one or two cards, the grid, no
// widget per book, and activation by pointer and keyboard.
#include "test_environment.h"
#include "widgets/catalog/book_card_list.h"
#include "widgets/catalog/book_reading_rows.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {
QList<BookIdentityCard> cards(int count)
{
    QList<BookIdentityCard> out;
    for (int i = 0; i < count; ++i) {
        BookIdentityCard c;
        // Every third title is long enough for two lines.
        c.title = i % 3 == 0 ? QStringLiteral("الحاوي الكبير في فقه مذهب الإمام الشافعي وهو شرح مختصر المزني كاملًا")
                             : QStringLiteral("الأم");
        c.author = QStringLiteral("مؤلف رقم %1").arg(i);
        c.deathLabel = QStringLiteral("ت ٤٥٠ هـ");
        out << c;
    }
    return out;
}

void mouse(QWidget *target, QEvent::Type type, QPoint at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

struct Shown {
    TestEnvironment env;
    BookCardList list;
    Shown(int count, int width, Qt::LayoutDirection direction = Qt::RightToLeft, double textScale = 1.0)
    {
        env.display->scale = textScale;
        env.display->reduce = true;
        list.setLayoutDirection(direction);
        list.setSideMargin(20);
        list.setReadingMode(40);
        list.setCards(cards(count));
        list.resize(width, 700);
        list.show();
        QTest::qWait(1);
        list.doItemsLayout();
    }
};
} // namespace

class BookCardListTest : public QObject {
    Q_OBJECT
private slots:
    void onlyPaintsNoWidgetPerBook();
    void columnsFollowTheWidthLessTheAllowance_data();
    void columnsFollowTheWidthLessTheAllowance();
    void twoColumnsShareARowHeightRightToLeft();
    void gridCellsAreEqualAndHoldTheTallestCard();
    void clickAndKeysActivateCards();
    void hoverLightsTheCardUnderThePointer();
};

void BookCardListTest::onlyPaintsNoWidgetPerBook()
{
    Shown s(500, 920);
    QCOMPARE(s.list.columns(), 2);
    QCOMPARE(s.list.model()->rowCount(), 250);
    QVERIFY(s.list.viewport()->findChildren<QWidget *>().isEmpty());
    // Only the rows near the top are on screen; the rest are laid out but never drawn.
    QVERIFY(s.list.cardRect(0).intersects(s.list.viewport()->rect()));
    QVERIFY(!s.list.cardRect(499).intersects(s.list.viewport()->rect()));
}

void BookCardListTest::columnsFollowTheWidthLessTheAllowance_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("columns");
    // The viewport loses the thin scroll bar (8 px) and 40 px of allowance.
    QTest::newRow("wide") << 920 << 1.0 << 2;
    QTest::newRow("just wide enough") << 848 << 1.0 << 2;
    QTest::newRow("just too narrow") << 847 << 1.0 << 1;
    QTest::newRow("large text") << 1400 << 1.6 << 1;
}

void BookCardListTest::columnsFollowTheWidthLessTheAllowance()
{
    QFETCH(int, width);
    QFETCH(double, scale);
    QFETCH(int, columns);
    Shown s(30, width, Qt::RightToLeft, scale);
    QCOMPARE(s.list.columns(), columns);
    QCOMPARE(s.list.model()->rowCount(), BookReadingRows::rowCount(columns, 30));
}

void BookCardListTest::twoColumnsShareARowHeightRightToLeft()
{
    Shown s(5, 920);
    const QRect first = s.list.cardRect(0);
    const QRect second = s.list.cardRect(1);
    // Right to left: the first card stands on the right, 12 px from the second.
    QCOMPARE(first.right() + 1, s.list.width() - 20);
    QCOMPARE(first.left() - second.right() - 1, BookReadingRows::kGap);
    QCOMPARE(first.width(), second.width());
    QCOMPARE(second.left(), 20);
    // The taller card decides: the short second card is as high as the first.
    QVERIFY(s.list.cardHeight(1, first.width()) < s.list.cardHeight(0, first.width()));
    QCOMPARE(second.height(), first.height());
    QCOMPARE(s.list.cardRect(2).top() - first.bottom() - 1, BookReadingRows::kGap);
    // Odd count: the last row holds one card where two would stand.
    QCOMPARE(s.list.cardRect(4).right(), first.right());
    QCOMPARE(s.list.cardRect(4).width(), first.width());
    QCOMPARE(s.list.cardAt(QPoint(second.center().x(), s.list.cardRect(4).center().y())), -1);

    Shown ltr(5, 920, Qt::LeftToRight);
    QCOMPARE(ltr.list.cardRect(0).left(), 20);
}

void BookCardListTest::gridCellsAreEqualAndHoldTheTallestCard()
{
    Shown s(7, 1160);
    s.list.setGridMode(3, 176, 16);
    s.list.doItemsLayout();
    QCOMPARE(s.list.columns(), 3);
    const int w = s.list.cellWidth();
    int tallest = 0;
    for (int i = 0; i < 7; ++i)
        tallest = std::max(tallest, s.list.cardHeight(i, w));
    for (int i = 0; i < 7; ++i)
        QCOMPARE(s.list.cardRect(i).height(), std::max(176, tallest));
    QCOMPARE(s.list.cardRect(3).top() - s.list.cardRect(0).bottom() - 1, 16);
    QCOMPARE(s.list.cardRect(0).left() - s.list.cardRect(1).right() - 1, 16);
}

void BookCardListTest::clickAndKeysActivateCards()
{
    Shown s(6, 920);
    QSignalSpy activated(&s.list, &BookCardList::cardActivated);
    const QPoint onSecond = s.list.cardRect(1).center();
    mouse(s.list.viewport(), QEvent::MouseButtonPress, onSecond);
    mouse(s.list.viewport(), QEvent::MouseButtonRelease, onSecond);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 1);
    QCOMPARE(s.list.currentCard(), 1);

    // A press that ends outside its card does nothing.
    mouse(s.list.viewport(), QEvent::MouseButtonPress, s.list.cardRect(0).center());
    mouse(s.list.viewport(), QEvent::MouseButtonRelease, s.list.cardRect(2).center());
    QCOMPARE(activated.size(), 1);

    // Right to left, the right arrow goes back to the first column.
    s.list.setCurrentIndex(s.list.model()->index(0, 0));
    QTest::keyClick(&s.list, Qt::Key_Left);
    QCOMPARE(s.list.currentCard(), 1);
    QTest::keyClick(&s.list, Qt::Key_Down);
    QCOMPARE(s.list.currentCard(), 3);
    QTest::keyClick(&s.list, Qt::Key_Right);
    QCOMPARE(s.list.currentCard(), 2);
    QTest::keyClick(&s.list, Qt::Key_Return);
    QCOMPARE(activated.size(), 2);
    QCOMPARE(activated.at(1).at(0).toInt(), 2);
}

void BookCardListTest::hoverLightsTheCardUnderThePointer()
{
    Shown s(4, 920);
    s.env.display->reduce = false;
    mouse(s.list.viewport(), QEvent::MouseMove, s.list.cardRect(2).center());
    QCOMPARE(s.list.hoveredCard(), 2);
    QCOMPARE(s.list.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTRY_COMPARE(s.list.hoverAmount(2), 1.0);
    QCOMPARE(s.list.hoverAmount(0), 0.0);
    mouse(s.list.viewport(), QEvent::MouseMove, s.list.cardRect(0).center());
    QCOMPARE(s.list.hoveredCard(), 0);
    // The card left behind fades back over the same 180 ms.
    QVERIFY(s.list.hoverAmount(2) > 0.0);
    QTRY_COMPARE(s.list.hoverAmount(2), 0.0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(s.list.viewport(), &leave);
    QCOMPARE(s.list.hoveredCard(), -1);
    QCOMPARE(s.list.viewport()->cursor().shape(), Qt::ArrowCursor);
}

QTEST_MAIN(BookCardListTest)
#include "book_card_list_test.moc"
