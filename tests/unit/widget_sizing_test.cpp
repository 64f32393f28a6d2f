/*
 * Measures real widgets and text blocks to prove that their size hints are honest: at the minimum
 * size the content is whole, and below it the loss is reported or the content shrinks. Most tests
 * place a widget in an off-screen root, set its geometry by hand and read textCut(), which is
 * empty when nothing is lost. Where geometry is not enough, the widget is painted into an image
 * and the painted pixels are measured. Layout tests finish with the shared layout check.
 */
#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_chip_button.h"
#include "core/design/zq_flow_layout.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_navigation.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_block.h"
#include "core/design/zq_typography.h"
#include "layout_check.h"
#include "test_environment.h"
#include "widgets/app_error_state.h"
#include "widgets/snack_bar_message.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// A shown, themed top-level of a fixed size.
struct Root {
    QWidget widget;
    explicit Root(QSize size, bool dark = false, Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        // Qt treats the window as shown and lays it out, but no window appears on the screen.
        widget.setAttribute(Qt::WA_DontShowOnScreen);
        widget.setLayoutDirection(direction);
        AppTheme::applyTo(&widget, dark);
        widget.setFixedSize(size);
    }
    void show()
    {
        widget.show();
        // One pass can post further layout requests, for example when a child's new width changes
        // its height, so several passes are made.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

// Rows of an image holding any pixel that differs from the background.
QRect inkBounds(const QImage &image, const QColor &background)
{
    // Starts as a null rectangle, and uniting it with a pixel gives that pixel. If nothing differs
    // from the background it stays null, which is why callers check isValid() before they trust an
    // edge.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Passed to ZQText as a function that supplies the style, and called directly where a ZQTextBlock
// needs the style itself.
ZQTextStyle bodyStyle() { return ZQTypography::body(); }
} // namespace

class WidgetSizingTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each row of a data table, so every row starts with
    // a new environment.
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    // A wrapping text is never narrower than its longest word, so a word
    // is never broken while the layout keeps to the minimum.
    void textKeepsWordsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("longestWord");
        QTest::newRow("en") << "en" << "conversation history" << "conversation";
        QTest::newRow("id") << "id" << "riwayat percakapan" << "percakapan";
        QTest::newRow("ar") << "ar" << QString::fromUtf8("سجل المحادثات") << QString::fromUtf8("المحادثات");
    }
    void textKeepsWordsWhole()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, longestWord);
        AppConfig::localeNotifier().setValue(language);
        Root root(QSize(300, 200), false, language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        auto *view = new ZQText(text, bodyStyle, &root.widget);
        // Measures the longest word alone in the same style and font as the view. The layout width
        // of -1 sets no limit, so the result is the word's natural width.
        ZQTextBlock word(longestWord, bodyStyle(), view->font());
        word.layout(-1);
        const QSize least = view->minimumSizeHint();
        QVERIFY(least.width() >= word.size().width());
        // The minimum must also be smaller than the preferred width, or a text that refused to
        // wrap at all would pass.
        QVERIFY(least.width() < view->sizeHint().width());
        view->setGeometry(0, 0, least.width(), view->heightForWidth(least.width()));
        root.show();
        // At the width of the longest word the two words cannot share a line, so the break falls
        // at the space and gives exactly two lines.
        QCOMPARE(view->lineCount(), 2);
        QCOMPARE(view->textCut(), QString());
    }

    // Lines that do not fit the height are left out (reported as a cut);
    // nothing is painted below the lines that are kept.
    void linesThatDoNotFitAreLeftOut()
    {
        Root root(QSize(300, 300));
        auto *view = new ZQText(QStringLiteral("satu dua tiga empat lima enam tujuh delapan sembilan sepuluh sebelas "
                                               "dua belas tiga belas empat belas lima belas enam belas"),
                                bodyStyle, &root.widget);
        // The line height can be fractional, so it is rounded up to a whole pixel height that
        // surely holds two lines.
        const int twoLines = qCeil(2 * view->lineHeight());
        view->setGeometry(0, 0, 160, 200);
        root.show();
        QVERIFY(view->lineCount() > 3);
        QCOMPARE(view->textCut(), QString());

        // Four extra pixels are too few for a third line. That line must be left out whole, not
        // painted in part.
        view->setGeometry(0, 0, 160, twoLines + 4);
        QCOMPARE(view->lineCount(), 2);
        QVERIFY2(view->textCut().startsWith(QStringLiteral("clipped: 2 of")), qPrintable(view->textCut()));
        const QImage image = view->grab().toImage();
        // The background is taken from the bottom right corner, below the kept lines, where no
        // text is painted.
        const QRect ink = inkBounds(image, image.pixelColor(image.width() - 1, image.height() - 1));
        QVERIFY(ink.isValid());
        QVERIFY2(ink.bottom() < twoLines, qPrintable(QString::number(ink.bottom())));

        // With a line limit the cut is asked for and not reported.
        view->setMaxLines(2);
        QCOMPARE(view->textCut(), QString());
    }

    // Glyphs taller than the line box push the block down instead of being
    // drawn above its top.
    void nothingIsDrawnAboveTheTop()
    {
        ZQTextStyle tight = ZQTypography::arabicDisplay();
        // Makes the line box smaller than the glyphs with their marks, which forces the overflow
        // this test is about.
        tight.height = 0.8;
        ZQTextBlock block(QString::fromUtf8("بِسْمِ اللَّهِ الرَّحْمَٰنِ"), tight);
        block.layout(600, 0, Qt::AlignLeading, Qt::RightToLeft);
        // The block has a single line, so any height beyond the line height is the room added for
        // the tall glyphs.
        QVERIFY(block.size().height() > block.lineHeight());

        QImage image(700, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is read.
            QPainter p(&image);
            // Drawn 50 pixels down so that ink above the block's top would land inside the image
            // and be found; at 0 it would be clipped away unseen.
            block.draw(&p, QPointF(0, 50), Qt::black);
        }
        const QRect ink = inkBounds(image, Qt::white);
        QVERIFY(ink.isValid());
        QVERIFY2(ink.top() >= 50, qPrintable(QString::number(ink.top())));
        // The extra pixel allows for a block height that is not a whole number.
        QVERIFY2(ink.bottom() < 50 + block.size().height() + 1, qPrintable(QString::number(ink.bottom())));
    }

    // A button's and a chip's minimum is the size that shows the label
    // whole: one pixel less and the label would be cut.
    void controlsHoldTheirLabels_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("language");
        QTest::newRow("filled button with icon, id") << "filled" << "id";
        QTest::newRow("filled button with icon, ar") << "filled" << "ar";
        QTest::newRow("compact outlined, en") << "compact" << "en";
        QTest::newRow("chip, ar") << "chip" << "ar";
        QTest::newRow("chip, en") << "chip" << "en";
    }
    void controlsHoldTheirLabels()
    {
        QFETCH(QString, kind);
        QFETCH(QString, language);
        AppConfig::localeNotifier().setValue(language);
        const bool ar = language == QLatin1String("ar");
        Root root(QSize(400, 100), false, ar ? Qt::RightToLeft : Qt::LeftToRight);
        QWidget *control = nullptr;
        // Wraps textCut() of whichever control was built, since the code below handles both
        // through a plain QWidget pointer.
        std::function<QString()> cut;
        if (kind == QLatin1String("chip")) {
            auto *chip = new ZQChipButton(ar ? QString::fromUtf8("الحديث") : QStringLiteral("Jurisprudence"), &root.widget);
            control = chip;
            cut = [chip] { return chip->textCut(); };
        } else {
            auto *button = new ZQButton(kind == QLatin1String("filled") ? ZQButton::Variant::Filled : ZQButton::Variant::Outlined,
                                        ar ? QString::fromUtf8("حذف الحساب") : QStringLiteral("Delete account"),
                                        QStringLiteral("delete_outline"), &root.widget);
            if (kind == QLatin1String("compact"))
                button->setStyleFn([](bool dark) { return ZQButtons::compactOutlined(dark); });
            control = button;
            cut = [button] { return button->textCut(); };
        }
        root.show();
        const QSize least = control->minimumSizeHint();
        // Minimum and preferred size are the same, so a layout has no room to squeeze the label.
        QCOMPARE(least, control->sizeHint());
        control->setGeometry(0, 0, least.width(), least.height());
        QCOMPARE(cut(), QString());
        // setGeometry() is not held back by minimumSizeHint(), so the control really becomes too
        // narrow. Two pixels are taken off, so that one pixel gained by rounding the text width up
        // cannot hide the cut.
        control->setGeometry(0, 0, least.width() - 2, least.height());
        QVERIFY(!cut().isEmpty());
    }

    // An icon squeezed below its box shrinks whole instead of showing a
    // full-height slice of its middle.
    void iconShrinksWhole()
    {
        Root root(QSize(100, 100));
        auto *icon = new ZQIconView(QStringLiteral("home_rounded"), 24, QColor(Qt::black), &root.widget);
        QCOMPARE(icon->minimumSizeHint(), QSize(24, 24));
        // Ten pixels of width for a 24-pixel icon, with the full height left, is the case where a
        // slice could show.
        icon->setGeometry(0, 0, 10, 24);
        root.show();
        QImage image(10, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // The empty flags leave out the window background, which is drawn by default, so the white
        // fill stays and just the icon counts as ink.
        icon->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        const QRect ink = inkBounds(image, Qt::white);
        QVERIFY(ink.isValid());
        // Scaled to a width of 10, the icon may be about 10 pixels high; one more is allowed for
        // smoothed edges. A slice would be far taller.
        QVERIFY2(ink.height() <= 11, qPrintable(QString::number(ink.height())));
    }

    // Rails widen for their labels; the bar's slots never get narrower than
    // the selection pill or a label.
    void navigationFitsItsLabels()
    {
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        Root root(QSize(900, 700), false, Qt::RightToLeft);
        // The second label is long on purpose, so that it does not fit the standard width of an
        // extended rail.
        const std::vector<ZQDestination> destinations = {
            {QStringLiteral("home_outlined"), QStringLiteral("home_rounded"), QString::fromUtf8("الرئيسية")},
            {QStringLiteral("settings_outlined"), QStringLiteral("settings_rounded"),
             QString::fromUtf8("إعدادات الحساب والخصوصية والإشعارات")},
        };
        auto *rail = new ZQNavigationRail(&root.widget);
        rail->setExtended(true);
        rail->setDestinations(destinations);
        auto *bar = new ZQNavigationBar(&root.widget);
        bar->setDestinations(destinations);
        root.show();

        QVERIFY(rail->sizeHint().width() > ZQNavigationRail::kExtendedWidth);
        rail->setGeometry(0, 0, rail->sizeHint().width(), rail->sizeHint().height());
        QCOMPARE(rail->textCut(), QString());
        // Forces the rail back to its standard width. The report must name the long label, which
        // shows that the wider hint above was needed.
        rail->setGeometry(0, 0, ZQNavigationRail::kExtendedWidth, rail->sizeHint().height());
        QVERIFY(rail->textCut().contains(destinations[1].label));

        bar->setGeometry(0, 200, bar->minimumSizeHint().width(), bar->minimumSizeHint().height());
        QCOMPARE(bar->textCut(), QString());
        for (int i = 0; i < 2; ++i)
            QVERIFY(bar->destinationRect(i).width() >= 64 + 8);
    }

    // A message is never laid out narrower than its longest word: even
    // when squeezed it does not wrap one letter per line.
    void snackMessageKeepsWordsWhole()
    {
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        SnackBarMessage message(SnackType::Error, QString::fromUtf8("تعذر إرسال التقرير. تحقق من الاتصال ثم أعد المحاولة."),
                                false, SnackAction{QString::fromUtf8("عرض"), [] {}});
        const QSize least = message.minimumSizeHint();
        QVERIFY(least.width() < message.sizeHint().width());
        // Asking for a width of 1 gives the same height as the minimum width, so the message
        // limits the width before it wraps. Otherwise the height would grow to one line per
        // letter.
        QCOMPARE(message.heightForWidth(1), message.heightForWidth(least.width()));
        QVERIFY(message.heightForWidth(least.width()) > message.heightForWidth(message.sizeHint().width()));
        message.resize(least.width(), message.heightForWidth(least.width()));
        QCOMPARE(message.textCut(), QString());
        // Combines the narrow width with the height meant for the wide one. The text needs more
        // lines than fit, and this must be reported as a cut.
        message.resize(least.width(), message.heightForWidth(message.sizeHint().width()));
        QVERIFY(!message.textCut().isEmpty());
    }

    // A flow row wraps its items onto more rows as it narrows, starting at
    // the start edge, and asks for the height that holds them.
    void flowWraps_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void flowWraps()
    {
        QFETCH(bool, rtl);
        Root root(QSize(600, 400), false, rtl ? Qt::RightToLeft : Qt::LeftToRight);
        auto *column = new QVBoxLayout(&root.widget);
        column->setContentsMargins(0, 0, 0, 0);
        auto *host = new QWidget(&root.widget);
        auto *flow = new ZQFlowLayout(host, 8, 8);
        QList<ZQChipButton *> chips;
        for (const char *label : {"Semua", "Fikih", "Hadis", "Tafsir", "Akidah", "Ushul Fikih"}) {
            chips << new ZQChipButton(QString::fromLatin1(label), host);
            flow->addWidget(chips.last());
        }
        column->addWidget(host);
        column->addStretch(1);
        root.show();
        QCOMPARE(chips.first()->y(), chips.last()->y()); // one row at 600
        // Distance from the edge where reading starts. QRect::right() is the last pixel inside,
        // hence the extra 1: a chip at x 520 with width 80 has right() 599, and 600 - 599 - 1 = 0.
        const int start = rtl ? root.widget.width() - chips.first()->geometry().right() - 1 : chips.first()->x();
        QCOMPARE(start, 0);

        host->setFixedWidth(180);
        // The window is already visible; the call is repeated for its event passes, which let the
        // flow wrap to the new width.
        root.show();
        QVERIFY(chips.last()->y() > chips.first()->y());
        for (ZQChipButton *chip : chips) {
            // Chips keep their full size when they wrap; the row count changes, not the chips.
            QCOMPARE(chip->size(), chip->sizeHint());
            QVERIFY(QRect(QPoint(), host->size()).contains(chip->geometry()));
        }
        QVERIFY(host->height() >= chips.last()->geometry().bottom() + 1);
        // The host's real height must equal what the flow asks for at this width, or the column
        // below would overlap it or leave a gap.
        QCOMPARE(flow->heightForWidth(180), host->height());
        ZQ_VERIFY_LAYOUT(LayoutCheck::problems(&root.widget));
    }

    // In a narrow area the error panel's side margins give way before its
    // column is cut.
    void errorStateMarginsGiveWay_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("margin");
        QTest::newRow("wide") << 600 << 32;
        QTest::newRow("320 px") << 320 << 32;
        // Full margins need 32 + 200 + 32 = 264 pixels, more than the 250 available. With the
        // 200-pixel button kept whole, 50 pixels remain, or 25 a side, which is above the lower
        // bound of 16.
        QTest::newRow("narrower than 200 + 64") << 250 << 16;
    }
    void errorStateMarginsGiveWay()
    {
        QFETCH(int, width);
        QFETCH(int, margin);
        Root root(QSize(width, 900));
        auto *column = new QVBoxLayout(&root.widget);
        column->setContentsMargins(0, 0, 0, 0);
        AppErrorState::Fields f;
        f.title = QStringLiteral("Tidak dapat terhubung");
        f.message = QStringLiteral("Periksa koneksi internet, lalu coba lagi.");
        f.icon = QStringLiteral("wifi_off_rounded");
        // The callbacks do nothing because the test reads just the layout and presses no button.
        f.onAction = [] {};
        f.actionLabel = QStringLiteral("Coba lagi");
        f.onSecondary = [] {};
        f.secondaryLabel = QStringLiteral("Kirim laporan");
        auto *panel = new AppErrorState(f, &root.widget);
        column->addWidget(panel);
        root.show();
        // Maps the column's corner into the panel's coordinates, so the value is the real margin
        // even if widgets lie in between.
        const int left = panel->column()->mapTo(panel, QPoint(0, 0)).x();
        QVERIFY2(left >= margin, qPrintable(QString::number(left)));
        QVERIFY(panel->column()->width() >= panel->column()->minimumSizeHint().width());
        // The button keeps its width in all three rows, so it is the margins that yield and not
        // the content.
        QCOMPARE(panel->actionButton()->width(), 200);
        ZQ_VERIFY_LAYOUT(LayoutCheck::problems(&root.widget));
    }

    // The shared scroll area's bar is thin, drawn in the line colour, has no
    // arrow buttons, and stays clear of a 24-pixel corner.
    void scrollBarIsThinAndPlain_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void scrollBarIsThinAndPlain()
    {
        QFETCH(bool, dark);
        Root root(QSize(300, 300), dark);
        auto *column = new QVBoxLayout(&root.widget);
        column->setContentsMargins(0, 0, 0, 0);
        auto *scroll = zqVerticalScrollArea(&root.widget);
        // Created without a parent because setWidget() hands it to the scroll area, which then
        // deletes it.
        auto *page = new QWidget;
        // Ten times the height of the root, so the bar must appear.
        page->setMinimumHeight(3000);
        scroll->setWidget(page);
        column->addWidget(scroll);
        root.show();

        QScrollBar *bar = scroll->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QVERIFY(bar->width() <= 8);
        // The option is filled in by hand because QScrollBar keeps initStyleOption() protected.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        // A style without arrow buttons gives them an empty rectangle, whose height may be zero or
        // negative.
        QVERIFY(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, bar).height() <= 0);
        QVERIFY(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar).height() <= 0);

        // Walks down the middle column of the bar and returns the first row in exactly the given
        // colour, or -1 if there is none. The scroll position is 0, so this row is the top of the
        // handle.
        const auto firstHandleRow = [bar](const QColor &line) {
            const QImage image = bar->grab().toImage();
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(image.width() / 2, y) == line)
                    return y;
            return -1;
        };
        const int top = firstHandleRow(ZQColors::border(dark));
        // Checked apart from the distance so that a wrong colour and a wrong position give
        // different messages.
        QVERIFY2(top >= 0, "no handle in the line colour");
        QVERIFY2(top >= 14, qPrintable(QString::number(top)));

        // It follows a change of brightness.
        AppTheme::applyTo(&root.widget, !dark);
        // The handle is searched in the colour of the other brightness. A bar that kept its old
        // colour would give -1 and fail here too.
        QVERIFY(firstHandleRow(ZQColors::border(!dark)) >= 14);
    }

private:
    // Set in init() and released in cleanup(), after the test's local widgets are gone, so the
    // environment outlives them.
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_MAIN(WidgetSizingTest)
#include "widget_sizing_test.moc"
