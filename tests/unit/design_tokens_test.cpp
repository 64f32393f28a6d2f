/*
 * Pins the look of the application: colours, corner radii, text roles and component styles as
 * numbers, then the same values as widgets really paint them. The first tests call the token
 * functions directly; later ones build themes, put a brightness on a root widget and read back
 * pixels, palettes, fonts and size hints. The language in AppConfig is shared state that theme and
 * typography read at each call, so the tests that depend on it create a TestEnvironment first. The
 * last tests change language, style, font or parent and check that nothing worked out earlier is
 * still in use.
 */
#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_chip_button.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_icon.h"
#include "core/design/zq_radius.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "test_environment.h"

#include <QPainter>
#include <QtTest>
#include <functional>

namespace {
// Renders the widget into an image without showing it. The point counts image pixels, which match
// widget coordinates at a device pixel ratio of 1.
QColor pixelAt(QWidget *w, QPoint p) { return w->grab().toImage().pixelColor(p); }
} // namespace

class DesignTokensTest : public QObject {
    Q_OBJECT
private slots:
    void colorTokens_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("border light") << "border" << false << QColor(0xDADADA);
        QTest::newRow("border dark") << "border" << true << QColor(0x454545);
        QTest::newRow("borderSubtle light") << "borderSubtle" << false << QColor(0xEBEBEB);
        QTest::newRow("borderSubtle dark") << "borderSubtle" << true << QColor(0x2D2D2D);
        QTest::newRow("surfaceSubtle light") << "surfaceSubtle" << false << QColor(0xEDEDED);
        QTest::newRow("surfaceSubtle dark") << "surfaceSubtle" << true << QColor(0x353535);
        QTest::newRow("onInverted light") << "onInverted" << false << QColor(0xF6F6F6);
        QTest::newRow("onInverted dark") << "onInverted" << true << QColor(0x151515);
        // Alpha 184 of 255 is 0.7216, the nearest step to the 0.72 that colorTokens checks.
        QTest::newRow("onInvertedMuted light") << "onInvertedMuted" << false << QColor(0xF6, 0xF6, 0xF6, 184);
        QTest::newRow("onInvertedMuted dark") << "onInvertedMuted" << true << QColor(0x15, 0x15, 0x15, 184);
    }
    void colorTokens()
    {
        QFETCH(QString, token);
        QFETCH(bool, dark);
        QFETCH(QColor, expected);
        // A row naming a token that is not in this table would get an empty std::function, and
        // calling that throws. A new row for a new token needs an entry here too.
        const QHash<QString, std::function<QColor(bool)>> tokens{
            {"border", ZQColors::border},           {"borderSubtle", ZQColors::borderSubtle},
            {"surfaceSubtle", ZQColors::surfaceSubtle}, {"onInverted", ZQColors::onInverted},
            {"onInvertedMuted", ZQColors::onInvertedMuted}};
        const QColor actual = tokens.value(token)(dark);
        // rgb() reports full alpha whatever the colour holds, so transparency has to be compared
        // apart.
        QCOMPARE(actual.rgb(), expected.rgb());
        // The tolerance of 0.005 lets alpha 183 (0.7176) and 184 (0.7216) pass, while 182 (0.7137)
        // and 185 (0.7255) fail.
        if (token == QLatin1String("onInvertedMuted"))
            QVERIFY(qAbs(actual.alphaF() - 0.72) < 0.005);
        else
            QCOMPARE(actual.alpha(), 255);
    }

    void radiusTokens()
    {
        QCOMPARE(ZQRadius::xsBorder(), ZQCorners::all(8));
        QCOMPARE(ZQRadius::cardBorder(), ZQCorners::all(24));
        QCOMPARE(ZQRadius::inputBorder(), ZQCorners::all(28));
        QCOMPARE(ZQRadius::dialogBorder(), ZQCorners::all(28));
        QCOMPARE(ZQRadius::chipBorder(), ZQCorners::all(999));
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(ZQRadius::sheetBorder(), (ZQCorners{32, 32, 0, 0}));
        // Shared for the life of the process.
        QCOMPARE(&ZQRadius::cardBorder(), &ZQRadius::cardBorder());
        // A pill never reaches outside its box, and square corners stay square.
        const QPainterPath pill = ZQRadius::chipBorder().path(QRectF(0, 0, 100, 32));
        // A radius of 999 has to shrink to fit a box 32 high. At 16, half the height, the point
        // (1, 1) is about 21 from the corner's centre at (16, 16) and so falls outside.
        QCOMPARE(pill.boundingRect(), QRectF(0, 0, 100, 32));
        QVERIFY(!pill.contains(QPointF(1, 1)));
        QVERIFY(pill.contains(QPointF(50, 16)));
        const QPainterPath sheet = ZQRadius::sheetBorder().path(QRectF(0, 0, 200, 200));
        // The top left corner is rounded by 32: (2, 2) is about 42 from its centre at (32, 32).
        // The bottom left has radius 0, so a point close to it is still inside.
        QVERIFY(!sheet.contains(QPointF(2, 2)));
        QVERIFY(sheet.contains(QPointF(1, 198)));
    }

    void colorScheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QColor>("expected");
        // Adds one row and names it after brightness and role, as in "dark primary". QColor made
        // from a QRgb is opaque, so the upper byte of the numbers can stay zero.
        const auto row = [](bool dark, const char *role, QRgb rgb) {
            QTest::addRow("%s %s", dark ? "dark" : "light", role) << dark << QString::fromLatin1(role) << QColor(rgb);
        };
        row(false, "primary", 0x171717);
        row(true, "primary", 0xF5F5F5);
        row(true, "onPrimary", 0x171717);
        row(false, "tertiary", 0x606060);
        row(true, "onSecondary", 0x151515);
        row(false, "error", 0xB91C1C);
        row(true, "errorContainer", 0x2F1616);
        row(false, "surface", 0xF6F6F6);
        row(true, "surfaceContainer", 0x292929);
        row(true, "surfaceContainerHighest", 0x353535);
        row(false, "outlineVariant", 0xEBEBEB);
        row(false, "inverseSurface", 0x292929);
        row(true, "inverseSurface", 0xFFFFFF);
        row(true, "inversePrimary", 0x171717);
        row(false, "scaffold", 0xF6F6F6);
        row(true, "scaffold", 0x151515);
    }
    void colorScheme()
    {
        QFETCH(bool, dark);
        QFETCH(QString, role);
        QFETCH(QColor, expected);
        const AppThemeData t = AppTheme::forBrightness(dark);
        // The scaffold colour sits beside the colour scheme in the theme, not within it; the table
        // puts both under role names.
        const QHash<QString, QColor> roles{{"primary", t.colors.primary},
                                           {"onPrimary", t.colors.onPrimary},
                                           {"tertiary", t.colors.tertiary},
                                           {"onSecondary", t.colors.onSecondary},
                                           {"error", t.colors.error},
                                           {"errorContainer", t.colors.errorContainer},
                                           {"surface", t.colors.surface},
                                           {"surfaceContainer", t.colors.surfaceContainer},
                                           {"surfaceContainerHighest", t.colors.surfaceContainerHighest},
                                           {"outlineVariant", t.colors.outlineVariant},
                                           {"inverseSurface", t.colors.inverseSurface},
                                           {"inversePrimary", t.colors.inversePrimary},
                                           {"scaffold", t.scaffoldBackground}};
        // Without this check a misspelt role would come back as an invalid QColor and look like a
        // wrong colour.
        QVERIFY(roles.contains(role));
        QCOMPARE(roles.value(role), expected);
    }

    // Each read gives the theme of the language of the moment, and of
    // nothing else: Arabic changes the text styles, back again they return.
    void themesFollowTheLanguage()
    {
        TestEnvironment env;
        // Kept as a value to compare with the themes read after each change of language.
        const AppThemeData first = AppTheme::lightTheme();
        QCOMPARE(AppTheme::lightTheme(), first);
        QCOMPARE(first.text.titleMedium.family, QStringLiteral("NativeOutfit"));
        QCOMPARE(first.text.displayLarge.family, QStringLiteral("NativeNewsreader"));

        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        const AppThemeData arabic = AppTheme::lightTheme();
        QVERIFY(!(arabic == first));
        const ZQTextTheme &t = arabic.text;
        // Pointers let one loop go over the roles without copying the styles. The first role that
        // fails ends the test.
        for (const ZQTextStyle *role : {&t.displayLarge, &t.displayMedium, &t.headlineLarge, &t.headlineMedium,
                                        &t.titleLarge, &t.titleMedium, &t.titleSmall, &t.bodyLarge, &t.bodyMedium,
                                        &t.bodySmall, &t.labelLarge, &t.labelSmall}) {
            QCOMPARE(role->family, QStringLiteral("NativeArabicUI"));
            // The fallbacks make an unset field fail: spacing must be set to 0 outright, since a
            // missing one reads as -1, and a missing line height reads as 0, below 1.4.
            QCOMPARE(role->letterSpacing.value_or(-1), 0.0);
            QVERIFY(role->height.value_or(0) >= 1.4);
        }
        // Component labels follow too.
        QCOMPARE(arabic.filledButton.label.family, QStringLiteral("NativeArabicUI"));
        QCOMPARE(arabic.snackBar.textStyle.family, QStringLiteral("NativeArabicUI"));
        // The language must not hide the brightness: under Arabic, dark and light still differ.
        QVERIFY(!(AppTheme::darkTheme() == arabic));
        QCOMPARE(AppTheme::darkTheme().text.titleMedium.family, QStringLiteral("NativeArabicUI"));

        // Going back and forth catches a theme kept from the language before: English must equal
        // the first reading, and Arabic the second.
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        QCOMPARE(AppTheme::lightTheme(), first);
        QCOMPARE(AppTheme::darkTheme().text.titleMedium.family, QStringLiteral("NativeOutfit"));
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        QCOMPARE(AppTheme::lightTheme(), arabic);
    }

    void textRoles()
    {
        TestEnvironment env;
        // These numbers belong to a language other than Arabic, which sets letter spacing to 0
        // where displayLarge has -0.6 here.
        const ZQTextTheme t = AppTheme::lightTheme().text;
        QCOMPARE(t.displayLarge.size.value(), 36.0);
        QCOMPARE(t.displayLarge.weight.value(), 700);
        QCOMPARE(t.displayLarge.letterSpacing.value(), -0.6);
        QCOMPARE(t.bodyLarge.height.value(), 1.55);
        QCOMPARE(t.bodyMedium.color.value(), QColor(0x606060));
        QCOMPARE(t.bodySmall.color.value(), QColor(0x6B6B6B));
        QCOMPARE(t.labelSmall.weight.value(), 500);
        QCOMPARE(AppTheme::darkTheme().text.bodySmall.color.value(), QColor(0x9A9A9A));
    }

    void componentThemes()
    {
        TestEnvironment env;
        const AppThemeData light = AppTheme::lightTheme();
        const AppThemeData dark = AppTheme::darkTheme();
        QCOMPARE(dark.filledButton.disabledFill, QColor(0x353535));
        QCOMPARE(dark.filledButton.disabledForeground, QColor(0xB8B8B8));
        QCOMPARE(light.filledButton.fill, QColor(0x171717));
        QCOMPARE(light.filledButton.foreground, QColor(0xFFFFFF));
        QCOMPARE(light.filledButton.minHeight, 48);
        QCOMPARE(light.filledButton.paddingH, 24);
        // Compares the whole style, so a field changed for one of the two buttons alone fails
        // here.
        QCOMPARE(light.elevatedButton, light.filledButton);
        QCOMPARE(light.outlinedButton.border, QColor(0x767676));
        QCOMPARE(dark.outlinedButton.border, QColor(0x808080));
        QCOMPARE(light.textButton.minHeight, 44);
        QCOMPARE(light.textButton.paddingH, 16);
        // Several values here equal those tested above: the selected chip has the light primary
        // 0x171717, and the plain chip the light surfaceSubtle 0xEDEDED. A change to such a token
        // may need new numbers in both places.
        QCOMPARE(light.chip.selectedFill, QColor(0x171717));
        QCOMPARE(light.chip.selectedLabelColor, QColor(0xFFFFFF));
        QCOMPARE(light.chip.fill, QColor(0xEDEDED));
        QCOMPARE(light.chip.labelColor, QColor(0x171717));
        QCOMPARE(dark.snackBar.border, QColor(0x454545));
        QCOMPARE(light.snackBar.borderWidth, 0.0);
        QCOMPARE(light.input.focusedBorderWidth, 1.5);
        QCOMPARE(dark.input.focusedBorder, QColor(0xF5F5F5));
        // 0x66 is 102 of 255, an opacity of 0.4.
        QCOMPARE(dark.popupMenu.shadow.alpha(), 0x66);
        QCOMPARE(light.dialog.maxWidth, 560);
        QCOMPARE(light.navigationBar.height, 68);
        QCOMPARE(dark.navigationBar.indicator, QColor(0x222222));
        QCOMPARE(light.navigationBar.selectedLabel.weight.value(), 600);
        QCOMPARE(light.navigationBar.label.color.value(), QColor(0x606060));
        QCOMPARE(light.navigationRail.selectedLabel.size.value(), 14.0);

        // The argument asks for the dark variant, so the border is the one of the dark outlined
        // button. Height, padding and label are smaller than in the full-size styles.
        const ZQButtonStyle compact = ZQButtons::compactOutlined(true);
        QCOMPARE(compact.border, QColor(0x808080));
        QCOMPARE(compact.minHeight, 36);
        QCOMPARE(compact.minWidth, 0);
        QCOMPARE(compact.paddingH, 12);
        QCOMPARE(compact.label.size.value(), 12.0);
        QCOMPARE(ZQButtons::onInk().fill, QColor(0xF5F5F5));
        QCOMPARE(ZQButtons::onInk(true).foreground, QColor(0x171717));
        // The fill is the light error colour from the colorScheme rows.
        QCOMPARE(ZQButtons::destructive(false).fill, QColor(0xB91C1C));
        QCOMPARE(ZQButtons::destructive(true).foreground, QColor(0x171717));
    }

    // The painted widgets draw what the theme says, in the brightness of their root.
    void paintedChipAndButton()
    {
        TestEnvironment env;
        QWidget root;
        AppTheme::applyTo(&root, false);
        root.resize(400, 200);
        // The root owns the chip and deletes it at the end of the test. It also supplies the
        // brightness, set before the chip exists.
        auto *chip = new ZQChipButton(QStringLiteral("Fikih"), &root);
        chip->resize(chip->sizeHint());
        QCOMPARE(chip->height(), 32);
        // At half height the pill's round end reaches the left edge, so six pixels in is already
        // fill; the same x near the top would fall outside the curve.
        const QPoint inside(6, chip->height() / 2);
        QCOMPARE(pixelAt(chip, inside).rgb(), QColor(0xEDEDED).rgb());
        chip->setChecked(true);
        // No event loop runs between setChecked and the grab, so the new fill must be there at the
        // next paint, without waiting for a timer.
        QCOMPARE(pixelAt(chip, inside).rgb(), QColor(0x171717).rgb());

        QWidget darkRoot;
        AppTheme::applyTo(&darkRoot, true);
        auto *button = new ZQButton(ZQButton::Variant::Filled, QStringLiteral("Kirim"), QString(), &darkRoot);
        button->setEnabled(false);
        button->resize(button->sizeHint());
        QCOMPARE(button->height(), 48);
        QVERIFY(AppTheme::isDarkAt(button));
        // Halfway down the 48 pixels and 12 from the left, within the 24 of side padding, so the
        // point meets the fill and not the label. The colour is the dark disabledFill.
        QCOMPARE(pixelAt(button, QPoint(12, 24)).rgb(), QColor(0x353535).rgb());
    }

    void applyToSetsPaletteAndFont()
    {
        TestEnvironment env;
        QWidget root;
        AppTheme::applyTo(&root, true);
        // Declared after the root so that it is destroyed first and leaves its parent. In the
        // other order the root would delete an object that lives on the stack.
        QWidget child(&root);
        QVERIFY(AppTheme::isDarkAt(&child));
        QCOMPARE(child.palette().color(QPalette::Window), QColor(0x151515));
        QCOMPARE(child.palette().color(QPalette::WindowText), QColor(0xF5F5F5));
        // QFontInfo tells which font was really found, not which was asked for, so this fails if
        // the font is not loaded.
        QCOMPARE(QFontInfo(child.font()).family(), QStringLiteral("Outfit"));
        // No widget means no root, and that counts as light.
        QVERIFY(!AppTheme::isDarkAt(nullptr));
    }

    // An icon painted again comes in the colour, size and direction asked
    // each time, as painted the first time.
    void anIconIsPaintedAsAskedEachTime()
    {
        TestEnvironment env;
        // Each call paints on a new transparent image, so two results differ only by what
        // ZQIcon::paint drew.
        const auto paint = [](const QColor &color, Qt::LayoutDirection direction) {
            QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            ZQIcon::paint(&p, QRectF(0, 0, 24, 24), QStringLiteral("arrow_back_rounded"), color, direction);
            return image;
        };
        const QImage red = paint(QColor(0xC6, 0x28, 0x28), Qt::LeftToRight);
        QCOMPARE(paint(QColor(0xC6, 0x28, 0x28), Qt::LeftToRight), red);
        // Looks for the first fully opaque pixel. Edge pixels are partly transparent, and their
        // premultiplied colour is rounded, so they would not give back the exact colour asked for.
        // The outer loop stops once x is no longer negative.
        QPoint solid(-1, -1);
        for (int y = 0; y < red.height() && solid.x() < 0; ++y)
            for (int x = 0; x < red.width(); ++x)
                if (qAlpha(red.pixel(x, y)) == 255) {
                    solid = QPoint(x, y);
                    break;
                }
        QVERIFY(solid.x() >= 0);
        QCOMPARE(red.pixelColor(solid), QColor(0xC6, 0x28, 0x28));
        // The same pixel in another colour: the shape stays in place and the earlier red must not
        // come back.
        QCOMPARE(paint(QColor(0x15, 0x65, 0xC0), Qt::LeftToRight).pixelColor(solid), QColor(0x15, 0x65, 0xC0));
        // Read right to left, the arrow is the exact mirror image, flipped across but not top to
        // bottom. The next line checks that this left the unmirrored icon unchanged.
        QCOMPARE(paint(QColor(0xC6, 0x28, 0x28), Qt::RightToLeft), red.mirrored(true, false));
        QCOMPARE(paint(QColor(0xC6, 0x28, 0x28), Qt::LeftToRight), red);
        // The second 24 comes after 48, so a pixmap kept from the size before would be noticed.
        for (int size : {24, 48, 24})
            QCOMPARE(ZQIcon::pixmap(QStringLiteral("arrow_back_rounded"), size, Qt::black, 1.0).size(), QSize(size, size));
        // size() counts device pixels: 24 at a ratio of 2 makes 48.
        QCOMPARE(ZQIcon::pixmap(QStringLiteral("arrow_back_rounded"), 24, Qt::black, 2.0).size(), QSize(48, 48));
    }

    // A text kept through a change measures as a text made after it: its
    // layouts never outlive the style or the font they were made in.
    void aTextMeasuresAsOneMadeNow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("its style replaced") << "style";
        QTest::newRow("the language its style follows") << "language";
        QTest::newRow("the font it inherits") << "font";
    }

    void aTextMeasuresAsOneMadeNow()
    {
        QFETCH(QString, change);
        TestEnvironment env;
        QWidget parent;
        const QString words = QStringLiteral("Kitab al-Umm karya al-Syafi'i, kitab fikih tertua yang sampai kepada kita");
        // Size and line height left to the inherited font.
        const auto unsized = [] {
            ZQTextStyle s = ZQTypography::body();
            s.size.reset();
            s.height.reset();
            return s;
        };
        // The style is handed over as a function, so a text can ask for it again after the
        // language changes.
        ZQText::StyleFn styleNow = [] { return ZQTypography::body(); };
        if (change == QLatin1String("font"))
            styleNow = unsized;
        auto *kept = new ZQText(words, styleNow, &parent);
        // These three calls make the text measure itself before the change, so that it may hold
        // layouts which could go stale. The result of the last is not needed.
        const QSize before = kept->sizeHint();
        const int tallBefore = kept->heightForWidth(160);
        kept->minimumSizeHint();

        if (change == QLatin1String("style")) {
            // styleNow is replaced too, so the fresh text below gets the same style as the kept
            // one.
            styleNow = [] { return ZQTypography::body().withSize(24); };
            kept->setStyle(styleNow);
        } else if (change == QLatin1String("language")) {
            AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        } else {
            QFont larger = parent.font();
            larger.setPixelSize(28);
            // Both texts inherit from this parent, the kept one through the font change and the
            // fresh one when it is created.
            parent.setFont(larger);
        }
        auto *fresh = new ZQText(words, styleNow, &parent);
        QCOMPARE(kept->sizeHint(), fresh->sizeHint());
        QCOMPARE(kept->minimumSizeHint(), fresh->minimumSizeHint());
        QCOMPARE(kept->heightForWidth(160), fresh->heightForWidth(160));
        // Shows that the change had an effect on size or wrapped height. Without it, stale
        // measures could pass the comparisons above because nothing had moved.
        QVERIFY(kept->sizeHint() != before || kept->heightForWidth(160) != tallBefore);
    }

    // The nearest root given a brightness decides, as it is now; a root
    // that is gone decides nothing, even for a widget later at its address.
    void theNearestRootDecides()
    {
        TestEnvironment env;
        QWidget outer;
        AppTheme::applyTo(&outer, true);
        auto *inner = new QWidget(&outer);
        AppTheme::applyTo(inner, false);
        auto *leaf = new QWidget(inner);
        // The inner root is light and nearer than the dark outer one, so it decides.
        QVERIFY(!AppTheme::isDarkAt(leaf));
        // Moving the leaf leaves the outer root as its nearest, and the answer changes without a
        // new applyTo.
        leaf->setParent(&outer);
        QVERIFY(AppTheme::isDarkAt(leaf));
        AppTheme::applyTo(&outer, false);
        QVERIFY(!AppTheme::isDarkAt(leaf));
        AppTheme::applyTo(&outer, true);

        // The allocator may or may not hand out the same address again, so this is tried eight
        // times. The check holds in both cases; the address only chooses the message shown on
        // failure.
        for (int i = 0; i < 8; ++i) {
            auto *gone = new QWidget;
            AppTheme::applyTo(gone, true);
            // Taken before the delete and used only for comparing addresses.
            const void *where = gone;
            delete gone;
            auto *next = new QWidget;
            const bool sameAddress = static_cast<const void *>(next) == where;
            QVERIFY2(!AppTheme::isDarkAt(next), sameAddress ? "a new widget at a gone root's address" : "a new widget");
            delete next;
        }
    }
};

// Widgets, pixmaps and fonts need a QApplication, which this macro creates for a test linked with
// Qt Widgets.
QTEST_MAIN(DesignTokensTest)
#include "design_tokens_test.moc"
