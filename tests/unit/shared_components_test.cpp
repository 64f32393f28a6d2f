/*
 * Exercises the shared widgets and theme helpers directly, without the rest of the application
 * around them. Most widget checks begin with a TestEnvironment, declared first so that it outlives
 * the widgets built after it; pure functions such as tintOpacity() are called without one. Tests
 * with a _data() twin run once for each row, and QFETCH reads the row's columns by name. Results
 * that arrive through the event loop, such as layout, animation and timers, are awaited with the
 * QTRY macros, while menus and pushed pages return a task that is awaited after the test has ended
 * them.
 */
#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/loc.h"
#include "core/native_copy.h"
#include "core/navigator.h"
#include "coro_test.h"
#include "test_environment.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "widgets/adab_icons.h"
#include "widgets/apple_interactive_wrapper.h"
#include "widgets/haptics.h"
#include "widgets/native_loading.h"
#include "widgets/native_theme.h"
#include "widgets/onboarding/centred_column.h"
#include "widgets/zarqelin_mark.h"
#include "widgets/zq_bento_tile.h"
#include "widgets/zq_chip.h"
#include "widgets/zq_ink_card.h"
#include "widgets/zq_popup_menu_item.h"
#include "widgets/zq_reveal.h"
#include "widgets/zq_skeleton_list.h"
#include "widgets/zq_title_spacing.h"

#include <QLabel>
#include <QScrollArea>
#include <QTest>

class SharedComponentsTest : public QObject {
    Q_OBJECT
private slots:
    // A column that is a scroll area's content lets its text wrap: the
    // content is as tall as the text at the width it gets, however the
    // column came into the area.
    void aCentredColumnInAScrollAreaWraps_data()
    {
        QTest::addColumn<bool>("madeInside");
        QTest::newRow("set as the area's content") << false;
        QTest::newRow("made in the area's viewport") << true;
    }

    void aCentredColumnInAScrollAreaWraps()
    {
        // The two rows differ in how the column gets its parent: either it is built as a child of
        // the viewport, or it starts without one and setWidget() reparents it. Both must end with
        // the same height.
        QFETCH(bool, madeInside);
        TestEnvironment env;
        QScrollArea area;
        area.setWidgetResizable(true);
        // The area is 260 wide and the column may grow to 600, so the area and not the column's
        // own limit decides where the text breaks.
        area.resize(260, 400);
        auto *text = new ZQText(QStringLiteral("Al-Muwatta' karya Imam Malik bin Anas, kitab hadis dan fikih yang disusun "
                                               "di Madinah dan dibaca para ulama dari generasi ke generasi."),
                                [] { return ZQTypography::body(); });
        auto *column = new CentredColumn(text, 600, madeInside ? area.viewport() : nullptr);
        area.setWidget(column);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // The width settles during layout, hence the retry. It stays below 260 because the area's
        // frame takes part of the width.
        QTRY_VERIFY(column->width() > 0 && column->width() < 260);
        QVERIFY(column->sizePolicy().hasHeightForWidth());
        // A resizable scroll area stretches its content to fill the viewport, so the expected
        // height is the larger of the two. A text needing 120 in a viewport 390 high gives 390,
        // and one needing 500 gives 500.
        QTRY_COMPARE(column->height(), std::max(area.viewport()->height(), text->heightForWidth(column->width())));
        // Guards the premise: if the text were no taller here than its size hint, the height check
        // above would say nothing about wrapping.
        QVERIFY(text->heightForWidth(column->width()) > text->sizeHint().height());
    }

    // Qt Test calls this after each test function and each data row, also when a check failed. The
    // delay is a static setting, so a value shortened by one test would otherwise carry over into
    // the next.
    void cleanup() { NativeLoading::setSlowDelayForTests(NativeLoading::kSlowMs); }

    void chipReportsEveryTapAndKeepsItsState_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("selected") << true;
        QTest::newRow("not selected") << false;
    }
    void chipReportsEveryTapAndKeepsItsState()
    {
        QFETCH(bool, selected);
        TestEnvironment env;
        QList<HapticFeedbackType> haptics;
        Haptics::setObserver([&](HapticFeedbackType t) { haptics << t; });
        int calls = 0;
        ZQChip chip("Fiqh", selected, [&] { ++calls; });
        // The chip is never shown and has no layout to size it, so it gets its size hint here.
        // mouseClick() aims at the centre of that rectangle.
        chip.resize(chip.sizeHint());
        QTest::mouseClick(&chip, Qt::LeftButton);
        QTest::mouseClick(&chip, Qt::LeftButton);
        QCOMPARE(calls, 2);
        QCOMPARE(chip.selected(), selected);
        QCOMPARE(haptics, (QList<HapticFeedbackType>{HapticFeedbackType::Selection, HapticFeedbackType::Selection}));
        Haptics::setObserver(nullptr);
    }

    void inkCardWatermarkLiesBehindAndTakesNoTaps()
    {
        TestEnvironment env;
        int taps = 0;
        // With no watermark text in the options the card creates no layer at all, so
        // watermarkLayer() returns null and callers must check it.
        ZQInkCard::Options plain;
        ZQInkCard withoutMark(new QLabel("x"), plain);
        QVERIFY(!withoutMark.watermarkLayer());

        ZQInkCard::Options o;
        o.watermark = QStringLiteral("الفقه");
        o.onTap = [&] { ++taps; };
        o.insets = QMargins(24, 24, 24, 24);
        auto *content = new QLabel("content");
        ZQInkCard card(content, o);
        card.resize(300, 200);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QWidget *mark = card.watermarkLayer();
        QVERIFY(mark);
        QVERIFY(mark->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The mark ignores the insets: with 24 on each side it still spans the full 300 by 200,
        // while the content is kept inside them.
        QCOMPARE(mark->geometry(), card.rect());
        // Behind the content in stacking order.
        QVERIFY(card.children().indexOf(mark) < card.children().indexOf(content));
        // childAt() passes over widgets that are transparent for mouse events, so the mark must
        // not be found even though it covers this point.
        QCOMPARE(card.childAt(150, 150) == mark, false);
        // The content ends at 200 - 24 = 176, so y = 190 lies in the bottom inset, over the
        // watermark and outside the label. The tap must still count as one on the card.
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(150, 190));
        QCOMPARE(taps, 1);
        // The box is centred across and rests on the bottom edge: 22.5 + 255 + 22.5 = 300 and 70 +
        // 130 = 200.
        QCOMPARE(ZQInkCard::watermarkBox(QSizeF(300, 200)), QRectF(22.5, 70, 255, 130));
    }

    void inkCardIsDarkInBothThemes()
    {
        TestEnvironment env;
        // The argument says whether the theme is dark. The light theme also gets a nearly black
        // fill, so content on the card needs light colours in both themes.
        QCOMPARE(ZQInkCard::fillFor(false), QColor(0x171717));
        QCOMPARE(ZQInkCard::fillFor(true), QColor(0x292929));
        QWidget root;
        AppTheme::applyTo(&root, true);
        // No theme is handed to the card itself. It takes the dark one from the root it is
        // parented to, which is why the theme is applied to the root first.
        auto *card = new ZQInkCard(new QLabel("x"), {}, &root);
        QCOMPARE(card->currentFill(), QColor(0x292929));
    }

    void popupMenuReturnsTheChosenValue()
    {
        TestEnvironment env;
        QWidget anchor;
        anchor.resize(200, 100);
        anchor.show();
        ZQPopupMenu menu(&anchor);
        menu.addItem(QStringLiteral("id"), new QLabel("Bahasa Indonesia"));
        ZQPopupMenuItem *english = menu.addItem(QStringLiteral("en"), new QLabel("English"));
        menu.addItem(QStringLiteral("ar"), new QLabel("العربية"));
        // The task finishes when the menu closes. It is kept and awaited after the click, since
        // awaiting it here would wait for a choice nobody has made yet.
        auto task = menu.open(anchor.mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(menu.isVisible());
        QWidget *row = menu.findChildren<QWidget *>().isEmpty() ? nullptr : nullptr;
        // Finds the row widget by position: its centre must lie within the rectangle the menu
        // reserves for the English item. The parent check matters because geometry() is relative
        // to the parent, so just the menu's direct children share coordinates with
        // actionGeometry(); a label nested in a row could match by accident.
        for (QWidget *w : menu.findChildren<QWidget *>())
            if (menu.actionGeometry(english).contains(w->geometry().center()) && w->parentWidget() == &menu)
                row = w;
        QVERIFY(row);
        // Rows keep a touch target of at least 48, however small their label is.
        QVERIFY(row->height() >= 48);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
        // The task yields the value passed to addItem(), not the text of the label.
        QCOMPARE(awaitTask(std::move(task)), QVariant(QStringLiteral("en")));
        QVERIFY(!menu.isVisible());
    }

    void dismissedPopupMenuReturnsNothing()
    {
        TestEnvironment env;
        QWidget anchor;
        anchor.resize(200, 100);
        anchor.show();
        ZQPopupMenu menu(&anchor);
        menu.addItem(QStringLiteral("edit"), new QLabel("Edit"));
        auto task = menu.open(anchor.mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(menu.isVisible());
        menu.close();
        // An invalid QVariant stands for "nothing chosen", which keeps a dismissal apart from any
        // value an item carries, even an empty string.
        QVERIFY(!awaitTask(std::move(task)).isValid());
    }

    void popupMenuTakesItsShapeWhereWindowsCannotBlend_data()
    {
        QTest::addColumn<bool>("blends");
        QTest::newRow("compositing window system: translucent corners") << true;
        QTest::newRow("X11 without a compositor: a shaped window") << false;
    }
    void popupMenuTakesItsShapeWhereWindowsCannotBlend()
    {
        QFETCH(bool, blends);
        TestEnvironment env;
        // Tells the environment's display whether windows can be translucent. It is set before the
        // menu is built, so that the menu finds the right answer whenever it asks.
        env.display->blends = blends;
        QWidget anchor;
        anchor.resize(200, 100);
        anchor.show();
        ZQPopupMenu menu(&anchor);
        menu.addItem(QStringLiteral("id"), new QLabel("Bahasa Indonesia"));
        menu.addItem(QStringLiteral("en"), new QLabel("English"));
        auto task = menu.open(anchor.mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(menu.isVisible());
        // QWidget::mask() is an empty region while no mask is set. Where windows blend, the menu
        // must therefore stay unmasked and leave its corners to translucency.
        const QRegion mask = menu.mask();
        QCOMPARE(mask.isEmpty(), blends);
        if (!blends) {
            const QRect r = menu.rect();
            // The four corner pixels lie outside the rounded shape, the
            // middle of every edge inside it.
            for (const QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
                QVERIFY2(!mask.contains(corner), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
            // The points lie one pixel in from each side. QRect::right() and bottom() already name
            // the last pixel inside the rectangle, so subtracting 1 moves one further in.
            for (const QPoint edge : {QPoint(r.center().x(), 1), QPoint(1, r.center().y()),
                                      QPoint(r.right() - 1, r.center().y()), QPoint(r.center().x(), r.bottom() - 1)})
                QVERIFY(mask.contains(edge));
            // A taller menu is shaped again.
            menu.addItem(QStringLiteral("ar"), new QLabel("العربية"));
            // The third row raises the size hint, and the resize must produce a new mask; with the
            // old one the added row would be cut off. The local mask is a copy from before, so it
            // still has the height of two rows.
            menu.resize(menu.sizeHint());
            QVERIFY(menu.mask().boundingRect().height() > mask.boundingRect().height());
        }
        // Closing ends the pending task, which is awaited so that it does not outlive the menu and
        // the anchor.
        menu.close();
        QVERIFY(!awaitTask(std::move(task)).isValid());
    }

    void popupTints_data()
    {
        // The enum travels through the table as an int and is cast back in popupTints(). The two
        // opacities follow in the order dark, light: hover is 0.08 on dark and 0.05 on light.
        QTest::addColumn<int>("tint");
        QTest::addColumn<double>("dark");
        QTest::addColumn<double>("light");
        QTest::newRow("hover") << int(ZQPopupMenuItem::Tint::Hover) << 0.08 << 0.05;
        QTest::newRow("focus") << int(ZQPopupMenuItem::Tint::Focus) << 0.10 << 0.07;
        QTest::newRow("highlight") << int(ZQPopupMenuItem::Tint::Highlight) << 0.12 << 0.08;
        QTest::newRow("splash") << int(ZQPopupMenuItem::Tint::Splash) << 0.10 << 0.06;
    }
    void popupTints()
    {
        QFETCH(int, tint);
        QFETCH(double, dark);
        QFETCH(double, light);
        QCOMPARE(ZQPopupMenuItem::tintOpacity(ZQPopupMenuItem::Tint(tint), true), dark);
        QCOMPARE(ZQPopupMenuItem::tintOpacity(ZQPopupMenuItem::Tint(tint), false), light);
    }

    void markIsDrawnInInkWithoutAColour()
    {
        TestEnvironment env;
        QWidget root;
        AppTheme::applyTo(&root, true);
        // Without a colour of its own the mark takes the ink of the surrounding theme, which is
        // the light 0xF5F5F5 here because the root is dark.
        auto *mark = new ZarqelinMark(64, std::nullopt, &root);
        QCOMPARE(mark->effectiveColor(), QColor(0xF5F5F5));
        QCOMPARE(mark->size(), QSize(64, 64));
        QCOMPARE(mark->accessibleName(), Loc::tr(QStringLiteral("appName")));
        // The image starts transparent, so alpha tells painted pixels from untouched ones. The
        // loop skips partly covered edge pixels, whose colour can shift by rounding when it is
        // converted back from premultiplied form.
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        mark->render(&image);
        // Every fully painted pixel has the ink colour.
        int painted = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (image.pixelColor(x, y).alpha() == 255) {
                    ++painted;
                    QCOMPARE(image.pixelColor(x, y).rgb(), QColor(0xF5F5F5).rgb());
                }
        // Without a minimum the loop would also pass for a mark that draws nothing. 200 of the 64
        // x 64 = 4096 pixels is a low bar that still proves a shape is there.
        QVERIFY(painted > 200);
        mark->setColor(QColor(Qt::red));
        QCOMPARE(mark->effectiveColor(), QColor(Qt::red));
    }

    void nativeLoadingAddsTheSlowHint()
    {
        TestEnvironment env;
        // Shortened before the view exists, so that its wait uses the 80 ms; cleanup() puts the
        // normal delay back.
        NativeLoading::setSlowDelayForTests(80);
        NativeLoading loading;
        QCOMPARE(loading.loadingText(), NativeCopy::text(QStringLiteral("loading")));
        // No events have been processed since the view was made, so its timer cannot have fired
        // yet. The retry further down is what lets the event loop run.
        QVERIFY(!loading.slow());
        QVERIFY(!loading.slowTextShown());
        QTRY_VERIFY(loading.slow());
        QVERIFY(loading.slowTextShown());
        QCOMPARE(loading.slowText(), NativeCopy::text(QStringLiteral("slow")));
    }

    void nativeLoadingRemovedEarlyFiresNothing()
    {
        TestEnvironment env;
        NativeLoading::setSlowDelayForTests(30);
        // The view is deleted well before its 30 ms are over, and the wait of 80 ms gives a
        // leftover timer the chance to fire on the dead object. There is no value to compare:
        // reaching the end without a crash is the result.
        auto *loading = new NativeLoading;
        delete loading;
        QTest::qWait(80); // the timer went with the view
        QVERIFY(true);
    }

    void sectionIcons_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("icon");
        QTest::newRow("02") << "guideline_02" << "school_outlined";
        // The id has no leading zero here, yet it finds its icon: the number counts, not the way
        // it is padded.
        QTest::newRow("05") << "guideline_5" << "verified_user_outlined";
        QTest::newRow("09") << "guideline_09" << "edit_note_rounded";
        // Sections 1, 10 and 11 have no icon. The empty string in the table stands for that, as
        // value_or() in sectionIcons() turns a missing result into one.
        QTest::newRow("01") << "guideline_01" << "";
        QTest::newRow("10") << "guideline_10" << "";
        QTest::newRow("11") << "guideline_11" << "";
        // The number alone is not enough; an id with another prefix gets no icon.
        QTest::newRow("other prefix") << "section_03" << "";
        QTest::newRow("not a number") << "guideline_x" << "";
    }
    void sectionIcons()
    {
        QFETCH(QString, id);
        QFETCH(QString, icon);
        const auto found = AdabIcons::forSection(id);
        QCOMPARE(found.value_or(QString()), icon);
    }

    void nativeThemeDerivesFromTheSurroundingTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void nativeThemeDerivesFromTheSurroundingTheme()
    {
        QFETCH(bool, dark);
        TestEnvironment env;
        const AppThemeData t = NativeTheme::derive(AppTheme::forBrightness(dark));
        QCOMPARE(t.colors.primary, dark ? QColor(0xF5F5F5) : QColor(0x171717));
        QCOMPARE(t.colors.onPrimary, dark ? QColor(0x171717) : QColor(0xFFFFFF));
        QCOMPARE(t.colors.surface, dark ? QColor(0x292929) : QColor(0xFFFFFF));
        QCOMPARE(t.colors.outline, dark ? QColor(0x808080) : QColor(0x767676));
        QCOMPARE(t.scaffoldBackground, dark ? QColor(0x151515) : QColor(0xF6F6F6));
        QCOMPARE(t.divider.thickness, 0.8);
        // A bottom sheet is rounded where it meets the page and square where it touches the edge
        // of the screen.
        QCOMPARE(t.bottomSheet.shape.topLeft, 32.0);
        QCOMPARE(t.bottomSheet.shape.bottomLeft, 0.0);
        QCOMPARE(t.filledButton.minHeight, 48);
        QCOMPARE(t.filledButton.label.size, std::optional<double>(16)); // 17 snaps to 16
        QCOMPARE(t.outlinedButton.label.size, std::optional<double>(14));
        QCOMPARE(t.text.bodyMedium.family, QStringLiteral("NativeInter"));
        // The font family follows the locale at the moment derive() is called. The theme has to be
        // derived again after a change of language; the copy in t keeps the family it was given.
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        QCOMPARE(NativeTheme::derive(AppTheme::forBrightness(dark)).text.bodyMedium.family, QStringLiteral("NativeArabic"));
    }

    void skeletonListRevealsPlaceholderCards()
    {
        TestEnvironment env;
        ZQSkeletonList list(4, 96);
        const auto reveals = list.findChildren<ZQReveal *>();
        QCOMPARE(reveals.size(), 4);
        QVERIFY(!list.accessibleName().isEmpty());
        const auto cards = list.findChildren<ZQSkeletonCard *>();
        QCOMPARE(cards.size(), 4);
        QCOMPARE(cards[0]->height(), 96);
        // The rectangle is the inside of a card 96 high with a margin of 16 above and below: 96 -
        // 32 = 64.
        const auto bars = ZQSkeletonCard::bars(QRectF(16, 16, 300, 64), Qt::LeftToRight);
        QCOMPARE(bars[0], QRectF(16, 16, 180, 16));
        // The second bar starts 14 below the first, which is 16 high: 16 + 16 + 14 = 46.
        QCOMPARE(bars[1], QRectF(16, 16 + 16 + 14, 260, 10));
        // The last bar is placed from the bottom, ending with the content at 16 + 64 = 80.
        QCOMPARE(bars[2].bottom(), 80.0);
        // Right to left, the bars line up with the other side: the right edge is 16 + 300 = 316.
        QCOMPARE(ZQSkeletonCard::bars(QRectF(16, 16, 300, 64), Qt::RightToLeft)[2].right(), 316.0);
    }

    void bentoTileHoverOnlyWhenTappable()
    {
        TestEnvironment env;
        ZQBentoTile::Options still;
        ZQBentoTile plain(new QLabel("x"), still);
        QVERIFY(!plain.wrapper());
        // The enter event is built and sent by hand, so the check does not depend on where the
        // real pointer is. The same event serves both tiles.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&plain, &enter);
        QVERIFY(!plain.lit());
        QCOMPARE(plain.currentFill(), QColor(0xFFFFFF));
        QCOMPARE(plain.currentBorder(), QColor(0xFFFFFF)); // no visible border at rest

        int taps = 0;
        ZQBentoTile::Options o;
        o.onTap = [&] { ++taps; };
        o.semanticsLabel = "Calendar";
        ZQBentoTile tile(new QLabel("x"), o);
        QVERIFY(tile.wrapper());
        QCOMPARE(tile.wrapper()->accessibleName(), QStringLiteral("Calendar"));
        QApplication::sendEvent(&tile, &enter);
        QVERIFY(tile.lit());
        // The hover colours need not be there at once, so the checks retry until fill and border
        // have arrived.
        QTRY_COMPARE(tile.currentFill(), QColor(0xEDEDED));
        QTRY_COMPARE(tile.currentBorder(), QColor(0x767676));
        tile.wrapper()->click();
        QCOMPARE(taps, 1);
        // The first argument is whether the tile is lit, the second whether the theme is dark. At
        // rest the dark border equals the dark surface 0x292929, so it is as invisible as the
        // white one on white.
        QCOMPARE(ZQBentoTile::fillFor(true, true), QColor(0x353535));
        QCOMPARE(ZQBentoTile::borderFor(true, true), QColor(0x808080));
        QCOMPARE(ZQBentoTile::borderFor(false, true), QColor(0x292929));
    }

    void titleSpacingFollowsTheStack()
    {
        TestEnvironment env;
        Navigator::setTransitionMsForTests(1);
        QLabel loose;
        // A widget outside any navigator is treated like one on a first page and gets the full 20.
        QCOMPARE(zqTitleSpacing(&loose), 20.0);
        Navigator navigator;
        navigator.resize(300, 300);
        navigator.pushReplacementNamed(QStringLiteral("/login"));
        QCOMPARE(zqTitleSpacing(navigator.currentPage()), 20.0);
        // The task of a pushed page finishes when that page is popped, so it is kept until after
        // pop() and awaited last.
        auto pushed = navigator.pushNamed(QStringLiteral("/profile"));
        QTRY_COMPARE(navigator.depth(), 2);
        // The label sits inside the pushed page, so the spacing has to be found by walking up from
        // a descendant. It is 0 because this page has another one below it.
        auto *inside = new QLabel(navigator.currentPage());
        QCOMPARE(zqTitleSpacing(inside), 0.0);
        navigator.pop();
        awaitTask(std::move(pushed));
    }
};

QTEST_MAIN(SharedComponentsTest)
#include "shared_components_test.moc"
