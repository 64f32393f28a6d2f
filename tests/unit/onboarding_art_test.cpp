/*
 * Checks the onboarding illustrations on two levels: as pure geometry and timing functions of a
 * size and a time in milliseconds, and as pixels or layout of the real widgets. The geometry tests
 * compare a frame's numbers with values worked out by hand. The pixel tests freeze a widget at one
 * time with previewAt, paint it into an image, and sample points that come from the same geometry.
 * Widget tests create the test environment first, then set the locale if the copy matters, then
 * build a themed root and the art inside it. The last tests cover starting on show, reduced motion
 * and the layout of the promise cards.
 */
#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/strike_through.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include <QApplication>
#include "core/motion/motion_clock.h"
#include "core/motion/motion_math.h"
#include "widgets/motion/path_measure.h"
#include "widgets/onboarding/onboarding_ask_art.h"
#include "widgets/onboarding/onboarding_fields_art.h"
#include "widgets/onboarding/onboarding_geometry.h"
#include "widgets/onboarding/onboarding_logo_art.h"
#include "widgets/onboarding/onboarding_promise_art.h"
#include "widgets/onboarding/onboarding_versus_art.h"
#include "core/onboarding_copy.h"
#include "test_environment.h"

#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTest>
#include <cmath>

namespace {
// The tolerance is absolute, so it also works for values near zero, where the relative comparison
// QCOMPARE uses for doubles is too strict.
bool close(double a, double b, double eps = 1e-6) { return std::abs(a - b) <= eps; }

// The widget painted into an image at a device pixel ratio, on the page colour.
QImage render(QWidget &w, bool dark, qreal dpr = 1.0)
{
    // The image has size times dpr device pixels, and the ratio set on it lets the widget paint in
    // logical units: a 400 wide widget at dpr 2 gives 800 pixels.
    QImage image(w.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // The fill has to come first. DrawChildren alone leaves out the window background, so
    // untouched pixels keep this colour and inkAt reads them as exactly 0.
    image.fill(OnboardingPalette::of(dark).background);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// How far a pixel is from the page colour towards the ink (0..1).
double inkAt(const QImage &image, QPointF logical, bool dark)
{
    // Takes a logical point and scales it to device pixels, so callers can use geometry values
    // whatever the density.
    const QPoint device = (logical * image.devicePixelRatio()).toPoint();
    const QColor c = image.pixelColor(device);
    const QColor bg = OnboardingPalette::of(dark).background;
    const QColor ink = OnboardingPalette::of(dark).primary;
    // Only lightness is compared: 0 is the page, 1 the primary colour, and a translucent fill
    // lands near its alpha. The sign is dropped, and a pixel further from the page than the ink
    // would read above 1.
    return std::abs(c.lightnessF() - bg.lightnessF()) / std::abs(ink.lightnessF() - bg.lightnessF());
}

// Sums the segments inside each stroke and leaves out the jump from one stroke to the next. A
// stroke with fewer than two points adds nothing.
double polylineLength(const std::vector<QPolygonF> &strokes)
{
    double total = 0;
    for (const QPolygonF &s : strokes)
        for (int i = 1; i < s.size(); ++i)
            total += QLineF(s[i - 1], s[i]).length();
    return total;
}

// A root that carries the theme, as the root view does.
struct Themed {
    // Art created with this root as parent is deleted with it, which is why the tests call new
    // without a delete. The test environment is declared before the host, so it outlives the
    // widgets.
    QWidget root;
    Themed(bool dark, QSize size)
    {
        // The theme is in place before a test adds its art, so the child is built under a root
        // that already carries it.
        AppTheme::applyTo(&root, dark);
        root.resize(size);
    }
};
} // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. The class has no fields, so no test
// hands objects to the next.
class OnboardingArtTest : public QObject {
    Q_OBJECT
private slots:
    // The crossed-out Arabic claims: the line runs through the letters, clear
    // of the dots above (ت, ث, ن, ف) and below (ب, ي).
    void arabicStrikeThroughClearsTheDots()
    {
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        const QFont font = ZQTypography::body().withSize(48).font();
        // Heights here are positive upwards from the baseline, the opposite of glyph outlines,
        // whose y runs downwards.
        const qreal height = StrikeThrough::heightAboveBaseline(font, QStringLiteral("كتب وصفحات"));
        const qreal half = StrikeThrough::thickness(font) / 2;
        const auto band = [half](qreal h) { return QPair<qreal, qreal>(h - half, h + half); };
        // Dots: the outline parts of a medial letter that its dotless
        // skeleton (ٮ, ں, ى, ڡ) does not have, as heights above the baseline.
        const auto partsOf = [&font](const QString &letter) {
            // A tatweel on both sides makes the shaper pick the joined, medial form. The dotless
            // string gets the same two, so their outlines match and drop out of the comparison.
            QTextLayout layout(QStringLiteral("\u0640") + letter + QStringLiteral("\u0640"), font);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            // The width is far beyond what three characters need, so the text stays on this one
            // line.
            line.setLineWidth(1e6);
            layout.endLayout();
            QList<QRectF> parts;
            for (const QGlyphRun &run : line.glyphRuns()) {
                // Indexes and positions run in parallel, one pair per glyph. Only the x of the
                // position is added to the outline, so a part's top and bottom stay measured from
                // the glyph's own origin.
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (int i = 0; i < glyphs.size() && i < positions.size(); ++i)
                    for (const QPolygonF &part : run.rawFont().pathForGlyph(glyphs[i]).toSubpathPolygons())
                        parts << part.boundingRect().translated(positions[i].x(), 0);
            }
            return parts;
        };
        // Finds dots by subtraction: a part of the dotted letter with no counterpart in the
        // skeleton is taken for a dot.
        const auto dotsOf = [&](const QString &letter, const QString &dotless) {
            const QList<QRectF> skeleton = partsOf(dotless);
            QList<QPair<qreal, qreal>> dots;
            for (const QRectF &part : partsOf(letter)) {
                // Matched by height only: a dotted body may be wider than its skeleton.
                const bool shared = std::any_of(skeleton.begin(), skeleton.end(), [&part](const QRectF &s) {
                    // Top and bottom must both agree within half a pixel, because shaping and
                    // outlines may differ slightly between the two letters.
                    return std::abs(s.top() - part.top()) < 0.5 && std::abs(s.bottom() - part.bottom()) < 0.5;
                });
                // The signs flip and the edges swap to give a low and a high height: a part from
                // top -30 to bottom -24 becomes the range 24 to 30.
                if (!shared)
                    dots.append({-part.bottom(), -part.top()});
            }
            return dots;
        };
        // Two ranges hit when they overlap by more than an edge: a line from 10 to 13 does not hit
        // a dot from 13 to 18. An empty list of dots never hits.
        const auto hits = [](QPair<qreal, qreal> b, const QList<QPair<qreal, qreal>> &dots) {
            return std::any_of(dots.begin(), dots.end(),
                               [b](const auto &d) { return d.first < b.second && b.first < d.second; });
        };
        // Counts the letters for which dots were found. With a font that yields none, the loop
        // below would pass without testing anything; the limit of 5 lets one of the six letters go
        // unmatched.
        int dotted = 0;
        const QList<QPair<QString, QString>> letters{{QStringLiteral("ت"), QStringLiteral("ٮ")},
                                                     {QStringLiteral("ث"), QStringLiteral("ٮ")},
                                                     {QStringLiteral("ب"), QStringLiteral("ٮ")},
                                                     {QStringLiteral("ن"), QStringLiteral("ں")},
                                                     {QStringLiteral("ي"), QStringLiteral("ى")},
                                                     {QStringLiteral("ف"), QStringLiteral("ڡ")}};
        for (const auto &[letter, dotless] : letters) {
            const QList<QPair<qreal, qreal>> dots = dotsOf(letter, dotless);
            dotted += dots.isEmpty() ? 0 : 1;
            QVERIFY2(!hits(band(height), dots), qPrintable(letter + QStringLiteral(" at ") + QString::number(height)));
        }
        QVERIFY(dotted >= 5); // the fixture finds the dots it checks
        // Still through the letters, above the baseline.
        QVERIFY(height - half > 0);
        QVERIFY(height < QFontMetricsF(font).xHeight());
        // Latin text keeps the face's own position.
        QCOMPARE(StrikeThrough::heightAboveBaseline(font, QStringLiteral("Books and pages")),
                 QFontMetricsF(font).strikeOutPos());
    }

    void phaseClampsAndEases()
    {
        // Times outside the window are clamped, so callers may ask for a phase before it starts or
        // long after it ends.
        QCOMPARE(obPhase(-100, 0, 500), 0.0);
        QCOMPARE(obPhase(900, 0, 500), 1.0);
        // Without a curve argument the phase is eased out cubically. Passing clamp01 as the curve
        // leaves it linear, so 250 of 500 ms gives plain 0.5.
        QVERIFY(close(obPhase(250, 0, 500), MotionMath::easeOutCubic(0.5)));
        QVERIFY(close(obPhase(250, 0, 500, MotionMath::clamp01), 0.5));
        // The window need not start at 0: (2700 - 2300) / 800 is 0.5 before the curve is applied.
        QVERIFY(close(obPhase(2700, 2300, 3100, MotionMath::easeOutBack), MotionMath::easeOutBack(0.5)));
    }

    void marksAreDrawnStrokeAfterStroke()
    {
        using namespace OnboardingMark;
        const auto check = strokes(Kind::Check, 20);
        QCOMPARE(check.size(), size_t(1));
        // The points scale with the box: 4 and 11 in a box of 20 are 0.2 and 0.55 of its side.
        QCOMPARE(check[0].first(), QPointF(4, 11));
        QCOMPARE(check[0].last(), QPointF(16, 5.6));
        const auto cross = strokes(Kind::Cross, 100);
        QCOMPARE(cross.size(), size_t(2));
        // Each stroke of the cross spans 48 by 48, about 67.9 long. Both have the same length, so
        // a progress of 0.5 falls exactly between them.
        const double diagonal = QLineF(26, 26, 74, 74).length();
        QVERIFY(close(polylineLength(cross), 2 * diagonal));
        // Half the progress is exactly the first stroke; nothing of the second.
        const QPainterPath half = drawn(Kind::Cross, 100, 0.5);
        QVERIFY(close(PathMeasure(half).length(), diagonal, 1e-3));
        QCOMPARE(half.toSubpathPolygons().size(), 1);
        // At 0.75 the second stroke is half drawn, which already makes two subpaths.
        QCOMPARE(drawn(Kind::Cross, 100, 0.75).toSubpathPolygons().size(), 2);
        // No progress means an empty path, not a zero-length stroke that a round cap could turn
        // into a dot.
        QVERIFY(drawn(Kind::Check, 20, 0).isEmpty());
        QVERIFY(close(PathMeasure(drawn(Kind::Check, 20, 1)).length(), polylineLength(check), 1e-3));
    }

    void shelfAtOneSecondHasItsBaselineAndFiveRisingBooks()
    {
        const double s = 400;
        // By the times noted below, book 0 starts at 350 ms and book 4 at 870, a step of 130 ms.
        // The next start would fall exactly on 1000, and a book with no growth yet is not in the
        // list, so the list's size depends on the time.
        const LogoArt::Frame f = LogoArt::at(s, 1000);
        QVERIFY(close(f.baseline.length(), 0.72 * s));
        QCOMPARE(f.baseline.p1(), QPointF(0.14 * s, 0.9 * s));
        QCOMPARE(f.books.size(), size_t(5));
        QCOMPARE(f.archDrawn, 0.0);
        QVERIFY(f.arch.isEmpty());
        QCOMPARE(f.markOpacity, 0.0);
        const double gap = 0.008 * s;
        // Nine spines and eight gaps fill 0.6 of the side: for 400, a gap is 3.2 and a spine (240
        // - 25.6) / 9, about 23.82. The row starts at 80, and its width is reserved for all nine
        // from the beginning.
        const double b = (0.6 * s - 8 * gap) / 9;
        for (int i = 0; i < 5; ++i) {
            const LogoArt::Book &book = f.books[size_t(i)];
            QVERIFY(close(book.rect.left(), 0.2 * s + i * (b + gap)));
            QVERIFY(close(book.rect.width(), b));
            QVERIFY(close(book.rect.bottom(), 0.9 * s)); // standing on the baseline
            // The fill cycles through three strengths, so the five books have 0.10, 0.17, 0.24,
            // 0.10 and 0.17.
            QVERIFY(close(book.fillAlpha, 0.10 + 0.07 * (i % 3)));
        }
        // Book 0 has grown for 650 of its 600 ms; book 4 started 130 ms ago.
        QVERIFY(close(f.books[0].rect.height(), 0.34 * s));
        QCOMPARE(f.books[0].bands.size(), size_t(2));
        QVERIFY(close(f.books[4].rect.height(), 0.44 * s * MotionMath::easeOutCubic(130.0 / 600)));
        // A book that is still growing has no bands, so its list must not be indexed before the
        // book is ready. The end frame below may do so.
        QVERIFY(f.books[4].bands.empty());
    }

    void shelfEndsWithEveryBookTheWholeArchAndTheMark()
    {
        const double s = 300;
        const LogoArt::Frame f = LogoArt::at(s, LogoArt::kDurationMs);
        QCOMPARE(f.books.size(), size_t(9));
        // Final heights as shares of the side, in shelf order. Book 3 is the tallest at 0.52,
        // which is 156 for a side of 300.
        const double heights[9] = {0.34, 0.46, 0.40, 0.52, 0.44, 0.50, 0.38, 0.46, 0.36};
        for (int i = 0; i < 9; ++i) {
            QVERIFY(close(f.books[size_t(i)].rect.height(), heights[i] * s));
            // Bands at 0.22 and 0.34 of the height above the baseline, inset 2.
            const QLineF low = f.books[size_t(i)].bands[0];
            // For book 3 this is 270 - 0.22 * 156 = 235.68. Index 0 is the lower of the two bands.
            QVERIFY(close(low.y1(), 0.9 * s - 0.22 * heights[i] * s));
            QVERIFY(close(low.x1(), f.books[size_t(i)].rect.left() + 2));
        }
        QCOMPARE(f.archDrawn, 1.0);
        QVERIFY(close(PathMeasure(f.arch).length(), PathMeasure(LogoArt::archPath(s)).length(), 1e-6));
        // The arch is one path from its left foot at 51 to its right foot at 249, both at the ends
        // of the same baseline, so a partial arch grows from the left.
        QCOMPARE(QPointF(f.arch.elementAt(0)), QPointF(0.17 * s, 0.9 * s));
        QVERIFY(close(QPointF(f.arch.elementAt(f.arch.elementCount() - 1)).x(), 0.83 * s));
        QCOMPARE(f.markScale, 1.0);
        QCOMPARE(f.markOpacity, 1.0);
        // Centred, 0.2 s, crowning the arch with room above its apex.
        QCOMPARE(f.markBox, QRectF(0.4 * s, 0.015 * s, 0.2 * s, 0.2 * s));
        // Half way through the arch's second, it is drawn by its eased share.
        const LogoArt::Frame mid = LogoArt::at(s, 1600);
        // The share is eased twice: obPhase turns the raw 0.1 (100 of 1000 ms) into its ease-out
        // value, and easeInOutCubic is applied to that.
        const double a = MotionMath::easeInOutCubic(obPhase(1600, 1500, 2500));
        // Half a pixel is allowed here because the length of a path cut part way along a curve is
        // measured again; the complete arch above must agree much more closely.
        QVERIFY(close(PathMeasure(mid.arch).length(), a * PathMeasure(LogoArt::archPath(s)).length(), 0.5));
    }

    // The mark never touches the arch's line nor leaves the square, through
    // its whole entrance (it grows past its size for a moment).
    void shelfMarkKeepsClearOfTheArch_data()
    {
        QTest::addColumn<double>("s");
        QTest::newRow("small") << 180.0;
        QTest::newRow("middle") << 320.0;
        QTest::newRow("large") << 560.0;
    }
    void shelfMarkKeepsClearOfTheArch()
    {
        QFETCH(double, s);
        QPainterPathStroker stroker;
        stroker.setWidth(2.0);
        stroker.setCapStyle(Qt::RoundCap);
        // The stroke's outline stands for the painted 2 px line. The bare path would not do:
        // intersects treats a path as a closed, filled shape, so the space under the arch would
        // count as a hit.
        const QPainterPath line = stroker.createStroke(LogoArt::archPath(s));
        // Samples from 2300 ms to the end in steps of 20, so a collision in the middle of the
        // movement is found too, not only one at rest.
        for (int t = 2300; t <= LogoArt::kDurationMs; t += 20) {
            const LogoArt::Frame f = LogoArt::at(s, t);
            const QPointF centre = f.markBox.center();
            // The box in the frame is the resting one; the scale is separate and applies about its
            // centre.
            const QSizeF size = f.markBox.size() * f.markScale;
            const QRectF drawn(centre - QPointF(size.width(), size.height()) / 2, size);
            QVERIFY2(!line.intersects(drawn), qPrintable(QStringLiteral("t=%1").arg(t)));
            // The top edge is the tight one. For a side of 180 the box is 36 high and starts 2.7
            // below the top, so a scale above 1.15 would leave the square.
            QVERIFY2(drawn.top() >= 0, qPrintable(QStringLiteral("t=%1").arg(t)));
            for (const LogoArt::Book &book : f.books)
                QVERIFY(!book.rect.intersects(drawn));
        }
    }

    void versusTimingFollowsItsRows()
    {
        QCOMPARE(VersusArt::durationMs(3), 5150);
        QCOMPARE(VersusArt::rowStart(2), 3100.0);
        // Row 2 starts at 3100 ms, so 100 ms earlier it is invisible and its app card still has
        // its full offset of 18.
        const VersusArt::Row before = VersusArt::row(2, 3000);
        QCOMPARE(before.generalOpacity, 0.0);
        QCOMPARE(before.appShift, 18.0);
        const VersusArt::Row shaking = VersusArt::row(0, 950);
        QVERIFY(close(shaking.shake,
                      std::sin(0.09 * 950) * 2.2 * (1 - obPhase(950, 920, 1300)) * obPhase(950, 600, 920)));
        QVERIFY(!shaking.struck);
        const VersusArt::Row settled = VersusArt::row(0, 2000);
        // Exactly zero rather than merely small, because the fade-out factor reaches 0 at 1300 ms.
        QCOMPARE(settled.shake, 0.0);
        QVERIFY(settled.struck);
        QCOMPARE(settled.appOpacity, 1.0);
        QCOMPARE(settled.appShift, 0.0);
        QCOMPARE(settled.checkProgress, 1.0);
        QVERIFY(VersusArt::row(0, 1050).struck); // x passes 0.5 shortly after the cross starts
    }

    void fieldsHighlightStepsAndRests_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("highlighted");
        QTest::addColumn<bool>("chip");
        // Each field is lit for 650 ms from 1900 on, in the order 0, 2, 3, 4 and finally 1. The
        // rows at 3200, 3850 and 4500 fall exactly on a change and check that such a moment
        // belongs to the new field.
        QTest::newRow("none yet") << 1899.0 << -1 << false;
        QTest::newRow("first field") << 2000.0 << 0 << false;
        QTest::newRow("third field") << 2600.0 << 2 << false;
        QTest::newRow("fourth") << 3200.0 << 3 << false;
        QTest::newRow("fifth") << 3850.0 << 4 << false;
        QTest::newRow("second, for good") << 4500.0 << 1 << false;
        QTest::newRow("chip faded in") << 4780.0 << 1 << true;
        QTest::newRow("end") << 5200.0 << 1 << true;
    }
    void fieldsHighlightStepsAndRests()
    {
        QFETCH(double, t);
        QFETCH(int, highlighted);
        QFETCH(bool, chip);
        QCOMPARE(FieldsArt::highlighted(t), highlighted);
        const FieldsArt::Frame f = FieldsArt::at(300, 5, t);
        // With -1 no index matches, so that row also proves that all five nodes, spokes and labels
        // are plain.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(f.nodes[size_t(i)].highlighted, i == highlighted);
            QCOMPARE(f.spokes[size_t(i)].alpha, i == highlighted ? 0.7 : 0.2);
            QCOMPARE(f.labels[size_t(i)].highlighted, i == highlighted);
        }
        QCOMPARE(f.hasDot, highlighted >= 0);
        // The flag means fully opaque; a chip that is still fading in counts as false.
        QCOMPARE(f.chipOpacity == 1.0, chip);
    }

    void fieldsRingGeometry()
    {
        const double s = 500;
        QVERIFY(close(FieldsArt::node(0, 5, s).x(), 250));
        // For a side of 500 the radius is 170, so node 0 sits at the top, at (250, 80).
        QVERIFY(close(FieldsArt::node(0, 5, s).y(), 250 - 0.34 * s));
        // Clockwise: the second node is to the right of the first.
        QVERIFY(FieldsArt::node(1, 5, s).x() > 250);
        QVERIFY(close(QLineF(FieldsArt::centre(s), FieldsArt::node(3, 5, s)).length(), 0.34 * s));
        const FieldsArt::Frame end = FieldsArt::at(s, 5, FieldsArt::kDurationMs);
        QVERIFY(close(end.ringSweep, 2 * M_PI));
        const double r = 0.062 * s;
        // Field 1 keeps the highlight at the end, so its node is a quarter larger than the others:
        // 38.75 against 31.
        QVERIFY(close(end.nodes[1].radius, r * 1.25));
        QVERIFY(close(end.nodes[0].radius, r));
        QVERIFY(close(end.spokes[2].line.p2().x(), FieldsArt::node(2, 5, s).x()));
        // Labels start 1.25 r + 16 out from their node and grow away from
        // it: the top one upwards, the lower right one to the right and down.
        const QPointF out0 = FieldsArt::node(0, 5, s) - QPointF(0, 1.25 * r + 16);
        QVERIFY(close(end.labels[0].anchor.x(), out0.x()) && close(end.labels[0].anchor.y(), out0.y()));
        QCOMPARE(end.labels[0].grows, Qt::AlignHCenter | Qt::AlignBottom);
        QCOMPARE(end.labels[0].boxFor(QSizeF(60, 16)), QRectF(out0 - QPointF(30, 16), QSizeF(60, 16)));
        QCOMPARE(end.labels[2].grows, Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(end.labels[2].boxFor(QSizeF(60, 16)).topLeft(), end.labels[2].anchor);
        // The alignment names the side of the box that touches the anchor, so AlignRight with
        // AlignBottom makes the upper left label grow left and up.
        QCOMPARE(end.labels[4].grows, Qt::AlignRight | Qt::AlignBottom);
        QVERIFY(close(end.labels[3].maxWidth, 0.34 * s));
        QVERIFY(close(end.chipBottom, s - 0.015 * s));
        // The travelling dot on the highlighted spoke.
        const FieldsArt::Frame mid = FieldsArt::at(s, 5, 1900 + 325);
        const double g = MotionMath::easeInOut(0.5);
        const QPointF expected = FieldsArt::centre(s) + g * (FieldsArt::node(0, 5, s) - FieldsArt::centre(s));
        QVERIFY(close(mid.dot.x(), expected.x()) && close(mid.dot.y(), expected.y()));
    }

    void questionIsTypedByGraphemeCluster()
    {
        const QString twenty = QStringLiteral("abcdefghijklmnopqrst");
        // These counts fit steady typing from 500 to 1700 ms: 600 of 1200 ms gives 10 of 20, and
        // 820 gives 13.67, shown as 14.
        QCOMPARE(AskArt::typedClusters(20, 1100), 10);
        QVERIFY(!AskArt::cursorShown(20, 1100)); // floor(1100/330) = 3
        QCOMPARE(AskArt::typedClusters(20, 1320), 14);
        // 1320 / 330 is 4, and even counts show the cursor. 1980 / 330 is 6, also even, but typing
        // is over by then and the cursor stays hidden.
        QVERIFY(AskArt::cursorShown(20, 1320));
        QCOMPARE(AskArt::typedClusters(20, 1700), 20);
        QVERIFY(!AskArt::cursorShown(20, 1980));
        QCOMPARE(OnboardingAskArt::shownQuestion(twenty, 1320), twenty.left(14) + QString::fromUtf8("\u258D"));
        // A letter with its vowel marks is one cluster: never cut between them.
        const QString voweled = QString::fromUtf8("تَحَقَّقْ");
        QCOMPARE(OnboardingAskArt::clusterCount(voweled), 4);
        // Half of the four clusters are typed at 1100 ms, and the cursor is in its hidden phase,
        // so the string holds the text alone: two letters and two marks, four code units.
        const QString shown = OnboardingAskArt::shownQuestion(voweled, 1100);
        QCOMPARE(shown, voweled.left(4)); // two clusters: each letter keeps its mark
    }

    void answerCardTiming()
    {
        QCOMPARE(AskArt::dotsOpacity(1700), 0.0);
        QVERIFY(AskArt::dotsOpacity(2500) == 1.0);
        QCOMPARE(AskArt::dotsOpacity(3200), 0.0);
        // The sine of 11.1 is negative, so the expected lift is 0: a dot rests on its line for the
        // lower half of the wave instead of dipping below it.
        QVERIFY(close(AskArt::dotLift(1, 1000), 4 * std::max(0.0, std::sin(12 - 0.9))));
        QCOMPARE(AskArt::answerOpacity(2900), 0.0);
        QCOMPARE(AskArt::answerShift(2900), 18.0);
        QCOMPARE(AskArt::answerShift(3500), 0.0);
        QCOMPARE(AskArt::barWidth(0.62, 3700, 3700), 0.0);
        // The bar grows from nothing to its share of the width in 520 ms, and that share is the
        // value returned.
        QCOMPARE(AskArt::barWidth(0.62, 3700, 4220), 0.62);
        QCOMPARE(AskArt::referenceOpacity(5100), 1.0);
        QCOMPARE(AskArt::referenceCheck(5400) < 1.0, true);
        QCOMPARE(AskArt::referenceCheck(5500), 1.0);
    }

    void fittedColumnsScaleUniformlyWithinTheirCap()
    {
        const FittedColumn wide = fitColumn(QSizeF(352, 400), QSizeF(1000, 1000), 560, 720);
        // The space alone would allow 2.5 (1000 / 400), but the width cap of 560 gives about 1.59,
        // and the smallest limit wins for both directions.
        QVERIFY(close(wide.scale, 560.0 / 352));
        QVERIFY(close(wide.box.center().x(), 500) && close(wide.box.center().y(), 500));
        const FittedColumn tall = fitColumn(QSizeF(352, 600), QSizeF(500, 300), 560, 720);
        // Here the space is the limit: 300 / 600 is 0.5, less than 500 / 352.
        QVERIFY(close(tall.scale, 0.5));
        // A widget that has no width yet gets scale 0.
        QCOMPARE(fitColumn(QSizeF(352, 600), QSizeF(0, 300), 560, 720).scale, 0.0);
    }

    // The painted frames at fixed times show what the geometry says.
    void shelfFramesMatchItsGeometry_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("dpr");
        QTest::newRow("light") << false << 1.0;
        QTest::newRow("dark, double density") << true << 2.0;
    }
    void shelfFramesMatchItsGeometry()
    {
        QFETCH(bool, dark);
        QFETCH(double, dpr);
        TestEnvironment env;
        Themed host(dark, QSize(400, 400));
        auto *art = new OnboardingLogoArt(&host.root);
        art->resize(400, 400);
        const double s = 400;

        // previewAt fixes the time, so the widget can be painted without being shown and without a
        // running clock.
        art->previewAt(1000);
        QImage early = render(*art, dark, dpr);
        const LogoArt::Frame f = LogoArt::at(s, 1000);
        QVERIFY(inkAt(early, f.baseline.center(), dark) > 0.3);
        // The threshold is low because books 0 and 6 have the faintest fill, an alpha of 0.10.
        QVERIFY(inkAt(early, f.books[0].rect.center(), dark) > 0.05); // a filled spine
        // Taken from the end frame, since at 1000 ms the list holds only five books.
        const QRectF book6 = LogoArt::at(s, LogoArt::kDurationMs).books[6].rect;
        QCOMPARE(inkAt(early, book6.center(), dark), 0.0); // not grown yet
        QCOMPARE(inkAt(early, QPointF(0.17 * s, 0.6 * s), dark), 0.0); // no arch yet

        art->previewAt(LogoArt::kDurationMs);
        QImage done = render(*art, dark, dpr);
        QVERIFY(inkAt(done, QPointF(0.17 * s, 0.6 * s), dark) > 0.5); // the arch's left side
        QVERIFY(inkAt(done, book6.center(), dark) > 0.05);
        if (dpr > 1) {
            // Drawn at the device's density: the 2-px arch line covers whole
            // device pixels at full strength, not a blurred upscale.
            int strong = 0;
            // Looks at seven device columns around x 136, where the line should be four pixels
            // wide. Asking for two strong ones leaves room for antialiased edges and rounding.
            for (int x = int(0.17 * s * dpr) - 3; x <= int(0.17 * s * dpr) + 3; ++x) {
                const QColor c = done.pixelColor(x, int(0.6 * s * dpr));
                if (std::abs(c.lightnessF() - OnboardingPalette::of(dark).primary.lightnessF()) < 0.15)
                    ++strong;
            }
            QVERIFY(strong >= 2);
        }
    }

    void fieldsFramesMatchItsGeometry()
    {
        TestEnvironment env;
        // The locale is set before the copy functions are called, because the widget is given
        // their results at construction.
        AppConfig::localeNotifier().setValue("en");
        Themed host(false, QSize(520, 520));
        auto *art = new OnboardingFieldsArt(OnboardingCopy::p3Fields(), OnboardingCopy::p3Exclusive(), &host.root);
        art->resize(520, 520);
        const QRectF sq = art->square();
        const double s = sq.width();
        // The ring's geometry is relative to its square, so points are moved by the square's
        // corner before a pixel is read.
        auto at = [&](QPointF p) { return p + sq.topLeft(); };

        art->previewAt(2000);
        QImage first = render(*art, false);
        QVERIFY(inkAt(first, at(FieldsArt::node(0, 5, s)), false) > 0.9); // filled disc
        QCOMPARE(inkAt(first, at(FieldsArt::node(1, 5, s)), false), 0.0);  // an open ring
        QCOMPARE(inkAt(first, at(art->chipRect().center()), false), 0.0);

        art->previewAt(FieldsArt::kDurationMs);
        QImage last = render(*art, false);
        QVERIFY(inkAt(last, at(FieldsArt::node(1, 5, s)), false) > 0.9);
        // The spokes run to the centre of their nodes, so an exact 0 shows that none is visible
        // through an open ring.
        QCOMPARE(inkAt(last, at(FieldsArt::node(0, 5, s)), false), 0.0);
        const QRectF chip = art->chipRect();
        // Four pixels in from the left edge at mid height reads the chip's fill, away from its
        // corners and its text.
        QVERIFY(inkAt(last, at(QPointF(chip.left() + 4, chip.center().y())), false) > 0.9);
    }

    // On a small ring the exclusive chip would cover the lower labels: it
    // goes under them, and the ring shrinks so all of it stays in the space.
    void fieldsChipNeverCoversALabel_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char *lang : {"id", "en", "ar"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 small").arg(lang))) << QString::fromLatin1(lang) << QSize(552, 380);
            QTest::newRow(qPrintable(QStringLiteral("%1 large").arg(lang))) << QString::fromLatin1(lang) << QSize(600, 600);
        }
    }
    void fieldsChipNeverCoversALabel()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(language);
        Themed host(false, size);
        // Child widgets inherit the direction from the root, so setting it here mirrors the art as
        // well.
        if (language == QLatin1String("ar"))
            host.root.setLayoutDirection(Qt::RightToLeft);
        auto *art = new OnboardingFieldsArt(OnboardingCopy::p3Fields(), OnboardingCopy::p3Exclusive(), &host.root);
        art->resize(size);
        const QRectF sq = art->square();
        const auto placement = art->placement(sq.width());
        for (const QRectF &label : placement.labels)
            QVERIFY2(!label.intersects(placement.chip), qPrintable(language));
        // The placement is relative to the square, so its top is added before comparing with the
        // widget's height. Half a pixel is allowed for rounding.
        QVERIFY(sq.top() + placement.chip.bottom() <= size.height() + 0.5);
        if (size.height() >= 600)
            QVERIFY(!placement.chipMoved); // room enough: where it belongs
    }

    // The labels stand clear of the ring, the spokes, the nodes, the mark
    // and each other, and inside the space, at every size.
    void fieldsLabelsStandClearOfTheRing_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        // Three languages at five sizes give 15 rows, from a cramped space to very tall and very
        // wide ones.
        for (const char *lang : {"id", "en", "ar"})
            for (const QSize size : {QSize(300, 260), QSize(552, 380), QSize(600, 600), QSize(640, 900), QSize(900, 520)})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3").arg(lang).arg(size.width()).arg(size.height())))
                    << QString::fromLatin1(lang) << size;
    }
    void fieldsLabelsStandClearOfTheRing()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(language);
        Themed host(false, size);
        if (language == QLatin1String("ar"))
            host.root.setLayoutDirection(Qt::RightToLeft);
        auto *art = new OnboardingFieldsArt(OnboardingCopy::p3Fields(), OnboardingCopy::p3Exclusive(), &host.root);
        art->resize(size);
        const QRectF sq = art->square();
        const double s = sq.width();
        // Keeps the layout from passing by shrinking the ring to almost nothing: at 300 by 260 the
        // side must be more than 78.
        QVERIFY(s > 0.3 * std::min(size.width(), size.height()));
        const QPointF c = FieldsArt::centre(s);
        const double R = FieldsArt::ringRadius(s);
        const double r = FieldsArt::nodeRadius(s);
        const auto placement = art->placement(s);
        const QRectF space(QPointF(0, 0), QSizeF(size));
        for (size_t i = 0; i < placement.labels.size(); ++i) {
            const QRectF box = placement.labels[i];
            const QString where = QStringLiteral("label %1").arg(i);
            QVERIFY2(space.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box.translated(sq.topLeft())), qPrintable(where));
            // The nearest point of the box to the centre lies beyond the ring.
            const QPointF nearest(std::clamp(c.x(), box.left(), box.right()), std::clamp(c.y(), box.top(), box.bottom()));
            QVERIFY2(QLineF(c, nearest).length() > R + 2, qPrintable(where));
            for (int j = 0; j < 5; ++j) {
                const QPointF node = FieldsArt::node(j, 5, s);
                const QPointF near(std::clamp(node.x(), box.left(), box.right()), std::clamp(node.y(), box.top(), box.bottom()));
                // Uses the enlarged radius of a highlighted node, and checks each label against
                // all five nodes, not just its own.
                QVERIFY2(QLineF(node, near).length() >= 1.25 * r, qPrintable(where));
            }
            // Starting after i compares each pair of labels once.
            for (size_t j = i + 1; j < placement.labels.size(); ++j)
                QVERIFY2(!box.intersects(placement.labels[j]), qPrintable(where));
            QVERIFY2(!box.intersects(placement.chip), qPrintable(where));
        }
    }

    void askFramesMatchItsGeometry()
    {
        TestEnvironment env;
        AppConfig::localeNotifier().setValue("en");
        Themed host(true, QSize(400, 560));
        auto *art = new OnboardingAskArt(OnboardingCopy::p4Question(), OnboardingCopy::p4Explain(),
                                         OnboardingCopy::p4Passage(), OnboardingCopy::p4Reference(), &host.root);
        art->resize(400, 560);
        const FittedColumn fit = art->fitted();
        const OnboardingAskArt::Geometry g = art->columnGeometry();
        // Column geometry is in unscaled units; it is multiplied by the fitted scale and then
        // moved to where the column sits in the widget.
        auto at = [&](QPointF p) { return fit.box.topLeft() + p * fit.scale; };
        // The question bubble sits at the end side.
        QVERIFY(close(g.bubble.right(), AskArt::kColumnWidth));

        // At 2500 ms the waiting dots are fully opaque and the answer, still invisible at 2900,
        // has not begun.
        art->previewAt(2500);
        QImage waiting = render(*art, true);
        QCOMPARE(inkAt(waiting, at(g.card.center()), true), 0.0); // no answer yet
        // The first dot, lifted by its wave, in the secondary colour.
        const QPointF dot(g.dots.left() + 4, g.dots.center().y() - AskArt::dotLift(0, 2500));
        QVERIFY(inkAt(waiting, at(dot), true) > 0.5);

        art->previewAt(AskArt::kDurationMs);
        QImage answered = render(*art, true);
        // The card's fill is #292929 on the dark theme.
        const QColor fill = answered.pixelColor(at(QPointF(g.card.left() + 6, g.card.center().y())).toPoint());
        QCOMPARE(fill.name(), QStringLiteral("#292929"));
        // The passage box's border is on its end side, in the primary colour.
        const QPointF border(g.passageBox.right() - 1, g.passageBox.center().y());
        QVERIFY(inkAt(answered, at(border), true) > 0.8);
        QVERIFY(inkAt(answered, at(QPointF(g.referenceChip.left() + 0.5, g.referenceChip.center().y())), true) > 0.1);
    }

    void versusColumnMirrorsInArabic()
    {
        TestEnvironment env;
        AppConfig::localeNotifier().setValue("ar");
        Themed host(false, QSize(400, 600));
        host.root.setLayoutDirection(Qt::RightToLeft);
        // Lives on the stack although it has a parent. It is declared after the host and so
        // destroyed first, which removes it from the root before the root deletes its children.
        OnboardingVersusArt art(OnboardingCopy::p2Left(), QStringLiteral("Zarqelin"), OnboardingCopy::p2Rows(), &host.root);
        art.resize(400, 600);
        const auto g = art.columnGeometry();
        QCOMPARE(g.rows.size(), size_t(3));
        for (const auto &[general, app] : g.rows) {
            QVERIFY(general.left() > app.left()); // the general side starts on the right
            QVERIFY(close(general.height(), app.height()));
            // The two cards of a row share equally what is left of the column after one gap.
            QVERIFY(close(general.width(), (VersusArt::kColumnWidth - VersusArt::kCardGap) / 2));
        }
        QVERIFY(close(g.generalChip.right(), VersusArt::kColumnWidth));
        // A row gap follows the last row too, so the column is taller than its last card's lower
        // edge.
        QVERIFY(close(g.size.height(), g.rows.back().first.bottom() + VersusArt::kRowGap));
    }

    void reducedMotionShowsTheFinalPictureAtOnce()
    {
        TestEnvironment env;
        // Set before the widgets are built and shown, so the setting is in force when they start.
        env.display->reduce = true;
        Themed host(false, QSize(400, 400));
        OnboardingTimeline *arts[] = {
            new OnboardingLogoArt(&host.root),
            new OnboardingVersusArt(QStringLiteral("General AI"), QStringLiteral("Zarqelin"), OnboardingCopy::p2Rows(),
                                    &host.root),
            new OnboardingFieldsArt(OnboardingCopy::p3Fields(), OnboardingCopy::p3Exclusive(), &host.root),
            new OnboardingAskArt(OnboardingCopy::p4Question(), OnboardingCopy::p4Explain(), OnboardingCopy::p4Passage(),
                                 OnboardingCopy::p4Reference(), &host.root),
        };
        // Showing the root shows the four children, and that is what starts their timelines.
        // Started does not mean moving: with reduced motion the clock stays still and the time is
        // already at the end.
        host.root.show();
        for (OnboardingTimeline *art : arts) {
            QVERIFY(art->started());
            QVERIFY(!art->clock()->isRunning());
            QCOMPARE(art->elapsedMs(), double(art->durationMs()));
        }
        QCOMPARE(arts[1]->durationMs(), 5150);
    }

    void entranceRunsOnceFromTheFirstShow()
    {
        TestEnvironment env;
        Themed host(false, QSize(400, 400));
        auto *art = new OnboardingLogoArt(&host.root);
        QVERIFY(!art->started());
        host.root.show();
        QVERIFY(art->started());
        QVERIFY(art->clock()->isRunning());
        // The clock runs from 0 to 1 over the art's duration, so 0.5 of the shelf's 3600 ms is
        // 1800.
        art->clock()->setValue(0.5);
        QCOMPARE(art->elapsedMs(), 1800.0);
        art->hide();
        art->show(); // shown again: the same instance does not restart
        QCOMPARE(art->elapsedMs(), 1800.0);
    }

    void promisesAreCardsInAColumnAtMost420Wide()
    {
        TestEnvironment env;
        AppConfig::localeNotifier().setValue("en");
        Themed host(false, QSize(800, 600));
        auto *art = new OnboardingPromiseArt(OnboardingCopy::p5Promises(), &host.root);
        art->resize(800, 600);
        host.root.show();
        // Lets the pending layout work finish; before that, the cards' sizes and positions cannot
        // be relied on.
        QApplication::processEvents();
        const QList<ZQText *> texts = art->promiseTexts();
        QCOMPARE(texts.size(), 5);
        for (ZQText *text : texts) {
            QWidget *card = text->parentWidget();
            QVERIFY(card->width() <= OnboardingPromiseArt::kMaxWidth);
            // Together with the line above this allows 419 or 420, so a card fills the maximum
            // instead of merely staying under it.
            QVERIFY(card->width() >= OnboardingPromiseArt::kMaxWidth - 1);
            const QPoint centre = card->mapTo(art, card->rect().center());
            QVERIFY(std::abs(centre.x() - 400) <= 1);
        }
        // QRect's bottom is y + height - 1, hence the extra -1: a card at y 100 with height 50 has
        // bottom 149, and the next at 158 leaves a gap of 8.
        QCOMPARE(texts[1]->parentWidget()->y() - texts[0]->parentWidget()->geometry().bottom() - 1, 8);
    }
};

// Supplies main with the application object that widgets and fonts need. The moc file is included
// below because a Q_OBJECT class defined in a .cpp needs its generated code in the same unit.
QTEST_MAIN(OnboardingArtTest)
#include "onboarding_art_test.moc"
