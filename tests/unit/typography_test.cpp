#include "core/app_config.h"
#include "core/design/app_fonts.h"
#include "core/design/native_fonts.h"
#include "core/design/native_type.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_block.h"
#include "core/design/zq_typography.h"
#include "test_environment.h"

#include <QFontInfo>
#include <QPainter>
#include <memory>
#include <tuple>
#include <QtTest>

class TypographyTest : public QObject {
    Q_OBJECT
private slots:
    void snapping_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("snapped");
        QTest::newRow("13 -> 12") << 13.0 << 12.0;
        QTest::newRow("15 -> 14") << 15.0 << 14.0;
        QTest::newRow("17 -> 16") << 17.0 << 16.0;
        QTest::newRow("24 -> 22") << 24.0 << 22.0;
        QTest::newRow("31 -> 26") << 31.0 << 26.0;
        QTest::newRow("19 -> 18 (tie)") << 19.0 << 18.0;
        QTest::newRow("11.5 -> 11 (tie)") << 11.5 << 11.0;
        QTest::newRow("25 -> 26 (nearer)") << 25.0 << 26.0;
        QTest::newRow("below the scale") << 4.0 << 11.0;
        QTest::newRow("above the scale") << 60.0 << 36.0;
        QTest::newRow("on the scale") << 20.0 << 20.0;
    }
    void snapping()
    {
        QFETCH(double, size);
        QFETCH(double, snapped);
        QCOMPARE(NativeType::snap(size), snapped);
    }

    void nativeType()
    {
        TestEnvironment env;
        const ZQTextStyle body = NativeType::body(false, 17);
        QCOMPARE(body.size.value(), 16.0);
        QCOMPARE(body.color.value(), QColor(0x171717));
        QCOMPARE(body.height.value(), 1.5);
        const ZQTextStyle darkBody = NativeType::body(true, 15);
        QCOMPARE(darkBody.size.value(), 14.0);
        QCOMPARE(darkBody.color.value(), QColor(0xF5F5F5));
        QCOMPARE(NativeType::title(false).size.value(), 26.0);
        QCOMPARE(NativeType::title(false, 40).size.value(), 36.0);
        QCOMPARE(NativeType::title(false).letterSpacing.value(), -0.35);
        QCOMPARE(NativeType::arabic(true, 21).family, QStringLiteral("NativeArabic"));
        QCOMPARE(NativeType::arabic(true, 21).size.value(), 20.0);
        QCOMPARE(NativeType::meta(true).color.value(), QColor(0xB8B8B8));
        QCOMPARE(NativeType::meta(true).size.value(), 14.0);
    }

    // Arabic interface: the tokens swap faces and line heights as listed.
    void arabicTokens_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("height");
        QTest::newRow("caption") << "caption" << "NativeArabicUI" << 1.5;
        QTest::newRow("captionMedium") << "captionMedium" << "NativeArabicUI" << 1.5;
        QTest::newRow("button") << "button" << "NativeArabicUI" << 1.5;
        QTest::newRow("screenTitle") << "screenTitle" << "NativeArabicUI" << 1.5;
        QTest::newRow("metadataTag") << "metadataTag" << "NativeArabicUI" << 1.5;
        QTest::newRow("editorialHero") << "editorialHero" << "NativeArabicUI" << 1.5;
        QTest::newRow("brandLogo") << "brandLogo" << "NativeArabicUI" << 1.5;
        QTest::newRow("body keeps") << "body" << "NativeArabicUI" << 1.45;
        QTest::newRow("bodyMedium keeps") << "bodyMedium" << "NativeArabicUI" << 1.4;
        QTest::newRow("tagline keeps") << "tagline" << "NativeArabicUI" << 1.4;
        QTest::newRow("arabicDisplay") << "arabicDisplay" << "NativeArabic" << 1.85;
        QTest::newRow("arabicReading") << "arabicReading" << "NativeArabic" << 1.85;
    }
    void arabicTokens()
    {
        QFETCH(QString, token);
        QFETCH(QString, family);
        QFETCH(double, height);
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        const QHash<QString, std::function<ZQTextStyle()>> tokens{
            {"caption", [] { return ZQTypography::caption(); }},
            {"captionMedium", [] { return ZQTypography::captionMedium(); }},
            {"button", [] { return ZQTypography::button(); }},
            {"screenTitle", [] { return ZQTypography::screenTitle(); }},
            {"metadataTag", [] { return ZQTypography::metadataTag(); }},
            {"editorialHero", [] { return ZQTypography::editorialHero(); }},
            {"brandLogo", [] { return ZQTypography::brandLogo(); }},
            {"body", [] { return ZQTypography::body(); }},
            {"bodyMedium", [] { return ZQTypography::bodyMedium(); }},
            {"tagline", [] { return ZQTypography::tagline(); }},
            {"arabicDisplay", [] { return ZQTypography::arabicDisplay(); }},
            {"arabicReading", [] { return ZQTypography::arabicReading(); }}};
        const ZQTextStyle style = tokens.value(token)();
        QCOMPARE(style.family, family);
        QCOMPARE(style.height.value(), height);
        QCOMPARE(style.letterSpacing.value_or(0), 0.0);
    }

    void latinTokensOutsideArabic()
    {
        TestEnvironment env;
        for (const char *lang : {"id", "en"}) {
            AppConfig::localeNotifier().setValue(QString::fromLatin1(lang));
            const ZQTextStyle outfit = ScholarlyFonts::outfit({.height = 1.2});
            QCOMPARE(outfit.family, QStringLiteral("NativeOutfit"));
            QCOMPARE(outfit.height.value(), 1.2);
            QCOMPARE(ZQTypography::caption().height.value(), 1.35);
            QVERIFY(!ZQTypography::button().height.has_value());
            QCOMPARE(ZQTypography::button().letterSpacing.value(), 0.1);
            QCOMPARE(ZQTypography::editorialHero().family, QStringLiteral("NativeNewsreader"));
            QCOMPARE(ZQTypography::arabicReading().family, QStringLiteral("NativeArabic"));
        }
    }

    void lineHeightMinimums()
    {
        TestEnvironment env;
        QCOMPARE(ScholarlyFonts::scheherazadeNew({.height = 1.6}).height.value(), 1.85);
        QCOMPARE(ScholarlyFonts::scheherazadeNew().height.value(), 1.85);
        QCOMPARE(NativeFonts::scheherazadeNew(QColor(Qt::black), 20, 1.6).height.value(), 1.9);
        QCOMPARE(NativeFonts::scheherazadeNew(QColor(Qt::black), 20, 2.0).height.value(), 2.0);
        QCOMPARE(NativeFonts::scheherazadeNew(QColor(Qt::black), 20, 1.85).height.value(), 1.85);
        QCOMPARE(NativeFonts::scheherazadeNew(QColor(Qt::black), 20, 2.0).letterSpacing.value(), 0.0);

        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        const ZQTextStyle kept = NativeFonts::outfit(QColor(Qt::black), 14, 400, 1.42, 0.5);
        QCOMPARE(kept.height.value(), 1.42);
        QCOMPARE(kept.letterSpacing.value(), 0.0);
        QCOMPARE(kept.family, QStringLiteral("NativeOutfit")); // the typeface layer keeps its face
        QCOMPARE(NativeFonts::outfit(QColor(Qt::black), 14, 400, 1.39).height.value(), 1.5);
        QCOMPARE(NativeFonts::outfit(QColor(Qt::black), 14).height.value(), 1.5);
        QCOMPARE(ScholarlyFonts::outfit({.height = 1.2}).height.value(), 1.5);
        QCOMPARE(ScholarlyFonts::outfit({.height = 1.6}).height.value(), 1.6);
        QCOMPARE(NativeType::title(false).height.value(), 1.5);
    }

    // The family names resolve to the bundled files, at the weights asked for.
    void bundledFaces_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QString>("real");
        QTest::newRow("outfit 600") << "NativeOutfit" << 600 << "Outfit";
        QTest::newRow("outfit 500") << "NativeOutfit" << 500 << "Outfit";
        QTest::newRow("newsreader 700") << "NativeNewsreader" << 700 << "Newsreader";
        QTest::newRow("arabic 600") << "NativeArabic" << 600 << "Scheherazade New";
        QTest::newRow("arabic ui 400") << "NativeArabicUI" << 400 << "Noto Sans Arabic";
        QTest::newRow("inter 400") << "NativeInter" << 400 << "Inter";
    }
    void bundledFaces()
    {
        QFETCH(QString, family);
        QFETCH(int, weight);
        QFETCH(QString, real);
        ZQTextStyle style;
        style.family = family;
        style.size = 20;
        style.weight = weight;
        const QFontInfo info(style.font());
        QCOMPARE(info.family(), real);
        QCOMPARE(info.weight(), weight);
        QCOMPARE(info.pixelSize(), 20);
        QCOMPARE(AppFonts::realFamily(family), real);
    }

    // Lines are size x height apart, not the face's own spacing.
    void blockLineHeight()
    {
        TestEnvironment env;
        ZQTextBlock block(QStringLiteral("one\ntwo\nthree"), ZQTypography::body());
        block.layout(400);
        QCOMPARE(block.lineCount(), 3);
        QCOMPARE(block.lineHeight(), 14 * 1.45);
        QCOMPARE(block.size().height(), std::ceil(3 * 14 * 1.45));

        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        ZQTextBlock caption(QString::fromUtf8("سطر\nسطر"), ZQTypography::caption());
        caption.layout(400, 0, Qt::AlignLeading, Qt::RightToLeft);
        QCOMPARE(caption.lineHeight(), 12 * 1.5);
        QCOMPARE(caption.size().height(), 36.0);
    }

    void blockCutsAtMaxLines()
    {
        TestEnvironment env;
        const QString text = QStringLiteral("word ").repeated(80);
        ZQTextBlock block(text, ZQTypography::body());
        block.layout(120, 3);
        QCOMPARE(block.lineCount(), 3);
        QVERIFY(block.elided());
        QVERIFY(block.size().width() <= 120);
        ZQTextBlock whole(QStringLiteral("short"), ZQTypography::body());
        whole.layout(120, 3);
        QCOMPARE(whole.lineCount(), 1);
        QVERIFY(!whole.elided());
    }

    // Start alignment follows the direction: right to left starts at the right.
    void startAlignmentFollowsDirection()
    {
        TestEnvironment env;
        QImage image(300, 30, QImage::Format_ARGB32);
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            image.fill(Qt::white);
            ZQTextBlock block(QStringLiteral("Salam"), ZQTypography::body());
            block.layout(300, 0, Qt::AlignLeading, direction);
            QPainter p(&image);
            block.draw(&p, QPointF(0, 0), Qt::black);
            p.end();
            int firstInk = -1;
            for (int x = 0; x < image.width() && firstInk < 0; ++x)
                for (int y = 0; y < image.height(); ++y)
                    if (qGray(image.pixel(x, y)) < 128) {
                        firstInk = x;
                        break;
                    }
            if (direction == Qt::LeftToRight)
                QVERIFY(firstInk >= 0 && firstInk < 20);
            else
                QVERIFY(firstInk > 200);
        }
    }

    // A text view built from a token function follows a language change.
    void textViewSwapsFaceWithLanguage()
    {
        TestEnvironment env;
        ZQText text(QStringLiteral("Catatan"), [] { return ZQTypography::caption(); });
        text.resize(300, 40);
        QCOMPARE(QFontInfo(text.style().font()).family(), QStringLiteral("Outfit"));
        const int latinHeight = text.heightForWidth(300);
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        QCOMPARE(QFontInfo(text.style().font()).family(), QStringLiteral("Noto Sans Arabic"));
        QCOMPARE(text.lineHeight(), 18.0);
        QVERIFY(text.heightForWidth(300) > latinHeight);
    }

    // A text view keeps its last layouts; a change of anything a layout
    // depends on, also a style function that now gives another size or line
    // height without telling the view, lays the text out anew: the view
    // then measures and paints as one made in the new state.
    void textViewLaysOutAgainWhenItsInputsChange_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *change : {"style size", "style line height", "alignment", "line limit", "direction", "text",
                                   "no wrap", "width"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void textViewLaysOutAgainWhenItsInputsChange()
    {
        QFETCH(QString, change);
        TestEnvironment env;
        struct State {
            double size = 15;
            double height = 1.3;
            Qt::Alignment alignment = Qt::AlignLeading;
            int maxLines = 0;
            Qt::LayoutDirection direction = Qt::LeftToRight;
            QString text = QStringLiteral("Kitab Fathul Qarib dibaca bersama syarahnya setiap malam Jumat");
            bool wrap = true;
            int width = 180;
        };
        const auto make = [](const std::shared_ptr<State> &state) {
            auto view = std::make_unique<ZQText>(state->text, [state] {
                return ZQTypography::body(QColor(Qt::black)).withSize(state->size).withHeight(state->height);
            });
            view->setAlignment(state->alignment);
            view->setMaxLines(state->maxLines);
            view->setTextDirection(state->direction);
            view->setWrap(state->wrap);
            return view;
        };
        const auto shown = [](ZQText &view, int width) {
            const int height = view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height();
            view.resize(width, height);
            QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            view.render(&image);
            return std::make_tuple(height, view.lines(), view.sizeHint(), view.minimumSizeHint(), image);
        };

        auto state = std::make_shared<State>();
        std::unique_ptr<ZQText> kept = make(state);
        const auto before = shown(*kept, state->width);
        if (change == QLatin1String("style size"))
            state->size = 19;
        else if (change == QLatin1String("style line height"))
            state->height = 1.8;
        else if (change == QLatin1String("alignment"))
            kept->setAlignment(state->alignment = Qt::AlignHCenter);
        else if (change == QLatin1String("line limit"))
            kept->setMaxLines(state->maxLines = 2);
        else if (change == QLatin1String("direction"))
            kept->setTextDirection(state->direction = Qt::RightToLeft);
        else if (change == QLatin1String("text"))
            kept->setText(state->text = QStringLiteral("Safinatun Najah"));
        else if (change == QLatin1String("no wrap"))
            kept->setWrap(state->wrap = false);
        else
            state->width = 260;
        const auto after = shown(*kept, state->width);
        std::unique_ptr<ZQText> fresh = make(std::make_shared<State>(*state));
        const auto expected = shown(*fresh, state->width);
        QVERIFY(after != before);
        QCOMPARE(std::get<0>(after), std::get<0>(expected));
        QCOMPARE(std::get<1>(after), std::get<1>(expected));
        QCOMPARE(std::get<2>(after), std::get<2>(expected));
        QCOMPARE(std::get<3>(after), std::get<3>(expected));
        QVERIFY(std::get<4>(after) == std::get<4>(expected));
    }
};

QTEST_MAIN(TypographyTest)
#include "typography_test.moc"
