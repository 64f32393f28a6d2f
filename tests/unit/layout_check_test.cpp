/*
 * Tests the layout checker itself, then uses it on the shared widgets. For the first part, build
 * makes one small widget tree per Fixture inside a 400 x 300 root, and findsWhatDoesNotHold
 * compares the reported lines with the fragments that row expects, or expects none. Further tests
 * pin down the contrast arithmetic, the limits for large text, and how the helper switches
 * language and theme and restores the language. The last test builds the gallery, the error state
 * and the web-view gate in every language and wants no problems at all.
 */
#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_runs.h"
#include "core/design/zq_typography.h"
#include "assembly/startup.h"
#include "design_gallery.h"
#include "layout_check.h"
#include "services/desktop_web_view_runtime.h"
#include "test_environment.h"
#include "widgets/app_error_state.h"
#include "widgets/desktop_web_view_gate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// One case for each widget tree that build can make. The data table carries them as int, which
// needs no metatype registration. A new case needs a branch in build and a row in
// findsWhatDoesNotHold_data.
enum class Fixture {
    SqueezedButton,
    ElidedLabel,
    ClippedText,
    ChildOutside,
    TextAtItsLineLimit,
    ScrolledContent,
    // As cramped as a button can be, to show that visibility is looked at before size.
    HiddenSqueezed,
    // Contrast: a card of #292929 holding one text.
    LightInkOnDarkCard,
    DarkInkOnDarkCard,
    MutedTextOnDarkCard,
    LargeMutedTextOnDarkCard,
    BoldMutedTextOnDarkCard,
    TranslucentInkOnDarkCard,
    DarkInkUnderASheet,
    DarkInkDisabled,
    DarkInkInactiveOption,
    DarkLabelOnDarkCard,
};

// Long enough to wrap over several lines at the widths used here, which the clipped and
// line-limited fixtures depend on.
const QString kParagraph = QStringLiteral(
    "Riwayat obrolan AI ini akan dihapus dari halaman buku catatan. Catatan yang sudah Anda simpan tidak terpengaruh.");

ZQText *bodyText(const QString &text, QWidget *parent)
{
    return new ZQText(text, [] { return ZQTypography::body(); }, parent);
}

// A card painted #292929 (the dark theme's raised surface) across root.
QWidget *darkCard(QWidget *root)
{
    auto *card = new QWidget(root);
    card->setObjectName(QStringLiteral("card"));
    // A plain QWidget does not paint its palette's window colour unless this is set, and the card
    // would then only seem dark in its palette.
    card->setAutoFillBackground(true);
    QPalette pal = card->palette();
    // A QColor made from a bare RGB number is opaque, whatever its top byte holds.
    pal.setColor(QPalette::Window, QColor(0x292929));
    card->setPalette(pal);
    // The same size that root is fixed to later, so the card covers it wholly.
    card->setGeometry(0, 0, 400, 300);
    return card;
}

// One line of text in a colour at a size and weight on the dark card.
ZQText *textOnCard(QWidget *card, QColor colour, double size = 14, int weight = 400)
{
    // The values are captured by copy because the text keeps the style function after this helper
    // has returned.
    auto *text = new ZQText(QStringLiteral("Adab menuntut ilmu"), [colour, size, weight] {
        ZQTextStyle style = ZQTypography::body(colour).withSize(size).withWeight(weight);
        return style;
    }, card);
    // The expected lines look for this name, so it must match the rows below.
    text->setObjectName(QStringLiteral("cardText"));
    // Roomy enough for one line at 18 px too, so that contrast is the only thing these fixtures
    // can fail on.
    text->setGeometry(20, 20, 360, 60);
    return text;
}

// Builds one small widget tree inside root (400 x 300).
void build(Fixture fixture, QWidget *root)
{
    // Everything made here ends up under root, directly or through a layout or scroll area, and is
    // deleted with it.
    switch (fixture) {
    case Fixture::SqueezedButton: {
        // Three buttons in a row that is given less than they need.
        auto *row = new QWidget(root);
        auto *layout = new QHBoxLayout(row);
        layout->addWidget(new ZQButton(ZQButton::Variant::Filled, QStringLiteral("Buka AI"), QStringLiteral("arrow_forward_rounded")));
        layout->addWidget(new ZQButton(ZQButton::Variant::Filled, QStringLiteral("Hapus akun"), QStringLiteral("delete_outline")));
        layout->addWidget(new ZQButton(ZQButton::Variant::Text, QStringLiteral("Batal")));
        // Root gets no layout in this fixture, so nothing resizes the row again and the 180 px
        // stand.
        row->setGeometry(0, 0, 180, 60);
        break;
    }
    case Fixture::ElidedLabel: {
        auto *label = bodyText(QStringLiteral("Lanjutkan percakapan terakhir"), root);
        // Without wrapping, the text has a single line of 90 px to fit in and must be shortened.
        label->setWrap(false);
        label->setGeometry(0, 0, 90, 30);
        break;
    }
    case Fixture::ClippedText: {
        auto *text = bodyText(kParagraph, root);
        // The height of exactly one line, rounded up so that the first line counts as whole. The
        // lines after it are cut, which gives the expected "1 of".
        text->setFixedSize(200, qCeil(text->lineHeight()));
        break;
    }
    case Fixture::ChildOutside: {
        auto *child = new QWidget(root);
        child->setObjectName(QStringLiteral("strayPanel"));
        // Ends at 450 x 350 in a root of 400 x 300, so it sticks out by 50 px on the right and at
        // the bottom.
        child->setGeometry(350, 250, 100, 100);
        break;
    }
    case Fixture::TextAtItsLineLimit: {
        // Cut on purpose: two lines and an ellipsis.
        auto *column = new QVBoxLayout(root);
        // The paragraph is doubled so that two lines cannot hold it at the root's width.
        auto *text = bodyText(kParagraph + QLatin1Char(' ') + kParagraph, root);
        text->setMaxLines(2);
        column->addWidget(text);
        // Takes up the spare height, so the text is not stretched beyond what its two lines need.
        column->addStretch(1);
        break;
    }
    case Fixture::ScrolledContent: {
        auto *outer = new QVBoxLayout(root);
        auto *scroll = zqVerticalScrollArea(root);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        // Twelve paragraphs are far taller than the 300 px root. What lies beyond the view can be
        // scrolled to, so it must not be reported as cut off.
        for (int i = 0; i < 12; ++i)
            column->addWidget(bodyText(kParagraph, page));
        // The page has no parent until here. The scroll area takes ownership of it, and its layout
        // is already in place by then.
        scroll->setWidget(page);
        outer->addWidget(scroll);
        break;
    }
    case Fixture::HiddenSqueezed: {
        auto *button = new ZQButton(ZQButton::Variant::Filled, QStringLiteral("Hapus akun"), QString(), root);
        button->setGeometry(0, 0, 20, 20);
        // An explicit hide is needed: root.show() later shows every child that was not hidden by
        // name.
        button->hide();
        break;
    }
    case Fixture::LightInkOnDarkCard:
        textOnCard(darkCard(root), QColor(0xF5F5F5));
        break;
    case Fixture::DarkInkOnDarkCard:
        textOnCard(darkCard(root), QColor(0x171717));
        break;
    case Fixture::MutedTextOnDarkCard:
        // 3.2:1: too little for body text.
        textOnCard(darkCard(root), QColor(0x767676));
        break;
    case Fixture::LargeMutedTextOnDarkCard:
        textOnCard(darkCard(root), QColor(0x767676), 18);
        break;
    case Fixture::BoldMutedTextOnDarkCard:
        textOnCard(darkCard(root), QColor(0x767676), 14, 700);
        break;
    case Fixture::TranslucentInkOnDarkCard:
        // White at 30 % shows as #6A6A6A on the card.
        textOnCard(darkCard(root), QColor(255, 255, 255, 77));
        break;
    case Fixture::DarkInkUnderASheet: {
        textOnCard(darkCard(root), QColor(0x171717));
        // Made after the card, so it is stacked above it and covers the text completely.
        auto *sheet = new QWidget(root);
        // Without a filled background the sheet would be see-through and the text below still
        // visible.
        sheet->setAutoFillBackground(true);
        sheet->setGeometry(0, 0, 400, 300);
        break;
    }
    case Fixture::DarkInkDisabled:
        textOnCard(darkCard(root), QColor(0x171717))->setEnabled(false);
        break;
    case Fixture::DarkInkInactiveOption: {
        QWidget *card = darkCard(root);
        // Set on the card and not on the text, so the check has to take notice of a parent's
        // property.
        card->setProperty(ZQTextRuns::kInactiveProperty, true);
        textOnCard(card, QColor(0x171717));
        break;
    }
    case Fixture::DarkLabelOnDarkCard: {
        auto *label = new QLabel(QStringLiteral("Baca panduan"), darkCard(root));
        QPalette pal = label->palette();
        // A QLabel draws plain text in the WindowText colour, so this is the ink the check has to
        // find for a label that is no ZQText.
        pal.setColor(QPalette::WindowText, QColor(0x171717));
        label->setPalette(pal);
        label->setGeometry(20, 20, 200, 30);
        break;
    }
    }
}
} // namespace

class LayoutCheckTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every data row as well as every plain test, so each starts with a fresh
    // environment. The cleanup below takes it down again before the next one.
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void findsWhatDoesNotHold_data()
    {
        QTest::addColumn<int>("fixture");
        QTest::addColumn<QStringList>("expected"); // every part appears in one reported line; empty: no problems
        // Only one of the three buttons is named. Others in the row may be reported too, since one
        // matching line is enough.
        QTest::newRow("squeezed button") << int(Fixture::SqueezedButton)
                                         << QStringList{"ZQButton \"Hapus akun\"", "smaller than its minimum"};
        QTest::newRow("elided label") << int(Fixture::ElidedLabel)
                                      << QStringList{"ZQText \"Lanjutkan percakapan terakhir\"", "text elided"};
        QTest::newRow("clipped text") << int(Fixture::ClippedText) << QStringList{"ZQText", "text clipped: 1 of"};
        QTest::newRow("child outside its parent") << int(Fixture::ChildOutside)
                                                  << QStringList{"#strayPanel", "reaches outside its parent"};
        QTest::newRow("text cut at its own line limit") << int(Fixture::TextAtItsLineLimit) << QStringList();
        QTest::newRow("content taller than its scroll area") << int(Fixture::ScrolledContent) << QStringList();
        QTest::newRow("hidden widgets are not looked at") << int(Fixture::HiddenSqueezed) << QStringList();
        QTest::newRow("light text on a dark card") << int(Fixture::LightInkOnDarkCard) << QStringList();
        QTest::newRow("dark text on a dark card")
            << int(Fixture::DarkInkOnDarkCard)
            << QStringList{"ZQText #cardText", "text contrast 1.23:1 (#171717 on #292929, 14 px) is below 4.5:1"};
        // The same grey and the same 3.20:1 in this row and the next two. Only size and weight
        // decide whether that is enough.
        QTest::newRow("muted body text") << int(Fixture::MutedTextOnDarkCard)
                                         << QStringList{"#cardText", "3.20:1", "below 4.5:1"};
        QTest::newRow("muted text from 18 px") << int(Fixture::LargeMutedTextOnDarkCard) << QStringList();
        QTest::newRow("muted bold text from 14 px") << int(Fixture::BoldMutedTextOnDarkCard) << QStringList();
        // Alpha 77 of 255 over the card's 41 gives 41 + (255 - 41) x 77 / 255, about 105.6, which
        // rounds to 106 or #6A. The check must measure this mixed colour and not the white that
        // was set.
        QTest::newRow("translucent text as it shows")
            << int(Fixture::TranslucentInkOnDarkCard) << QStringList{"#cardText", "(#6A6A6A on #292929"};
        QTest::newRow("text under a view painted above it") << int(Fixture::DarkInkUnderASheet) << QStringList();
        QTest::newRow("disabled text") << int(Fixture::DarkInkDisabled) << QStringList();
        QTest::newRow("an option not open yet") << int(Fixture::DarkInkInactiveOption) << QStringList();
        QTest::newRow("a Qt label") << int(Fixture::DarkLabelOnDarkCard)
                                    << QStringList{"QLabel \"Baca panduan\"", "1.23:1", "below 4.5:1"};
    }
    void findsWhatDoesNotHold()
    {
        QFETCH(int, fixture);
        QFETCH(QStringList, expected);
        QWidget root;
        // Lets show() run the layouts and make the children visible without a window appearing.
        root.setAttribute(Qt::WA_DontShowOnScreen);
        AppTheme::applyTo(&root, false);
        build(Fixture(fixture), &root);
        // Fixed after building but before showing, so the layouts are worked out for 400 x 300 the
        // first time.
        root.setFixedSize(400, 300);
        root.show();

        const QStringList problems = LayoutCheck::problems(&root);
        // Rows without expected parts demand a clean result, so any reported line fails them.
        if (expected.isEmpty()) {
            ZQ_VERIFY_LAYOUT(problems);
            return;
        }
        // All parts must stand in the same line. Otherwise the name from one problem and the
        // reason from another could pass together. With no problems at all, any_of is false and
        // the row fails.
        const bool found = std::any_of(problems.begin(), problems.end(), [&](const QString &line) {
            return std::all_of(expected.begin(), expected.end(), [&](const QString &part) { return line.contains(part); });
        });
        QVERIFY2(found, qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void contrastRatioOfTwoColours_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // Luminance 1 against 0 gives (1 + 0.05) / (0 + 0.05) = 21, the highest ratio there is.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        // The lighter colour has to go on top of the fraction whichever argument it is, or this
        // would give 1/21.
        QTest::newRow("either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("the same colour") << QColor(0x292929) << QColor(0x292929) << 1.0;
        QTest::newRow("the light theme's outline grey") << QColor(0x767676) << QColor(Qt::white) << 4.54;
        // Luminances of about 0.0086 and 0.0222 give 0.0722 / 0.0586, or 1.23, the figure the
        // dark-card rows above expect.
        QTest::newRow("light ink on the dark card") << QColor(0x171717) << QColor(0x292929) << 1.23;
    }
    void contrastRatioOfTwoColours()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // Rounded to two decimals to match the table: a ratio near 4.542 becomes 454 / 100 = 4.54.
        QCOMPARE(std::round(LayoutCheck::contrastRatio(a, b) * 100) / 100, ratio);
    }

    // The rows stand on both sides of each limit: 17 and 18 px at regular weight, 13 and 14 px in
    // bold. Weight 600 does not count as bold, so 14 px semibold still needs 4.5.
    void largeTextNeedsLess_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("weight");
        QTest::addColumn<double>("needed");
        QTest::newRow("body") << 14 << 400 << 4.5;
        QTest::newRow("17 px") << 17 << 400 << 4.5;
        QTest::newRow("18 px") << 18 << 400 << 3.0;
        QTest::newRow("13 px bold") << 13 << 700 << 4.5;
        QTest::newRow("14 px semibold") << 14 << 600 << 4.5;
        QTest::newRow("14 px bold") << 14 << 700 << 3.0;
    }
    void largeTextNeedsLess()
    {
        QFETCH(int, pixels);
        QFETCH(int, weight);
        QFETCH(double, needed);
        // Starts from the app's own body font, so only size and weight differ between the rows.
        QFont font = ZQTypography::body().font();
        font.setPixelSize(pixels);
        font.setWeight(QFont::Weight(weight));
        QCOMPARE(LayoutCheck::requiredContrast(font), needed);
    }

    // The helper builds in the language and theme asked for, names them on
    // every line, and gives the language back afterwards.
    void checkRendersInALanguageAndTheme()
    {
        // A known language other than the one asked for, so that both the switch and the return
        // can be seen.
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        // These start at the opposite of what is expected, so a builder that never runs fails the
        // test.
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool dark = false;
        QString language;
        QImage picture;
        // The builder notes language, direction and theme while it runs, because the language has
        // been given back by the time check returns.
        const QStringList problems = LayoutCheck::check(
            [&](QWidget *host) {
                direction = host->layoutDirection();
                dark = AppTheme::isDarkAt(host);
                language = AppConfig::localeNotifier().value();
                auto *page = new QWidget(host);
                auto *stray = new QWidget(page);
                stray->setObjectName(QStringLiteral("stray"));
                // Reaches 10 px past the left edge of the page, the one problem that the count
                // below allows.
                stray->setGeometry(-10, 0, 50, 50);
                return page;
            },
            QStringLiteral("ar"), true, QSize(300, 200), &picture);
        QCOMPARE(direction, Qt::RightToLeft);
        QVERIFY(dark);
        QCOMPARE(language, QStringLiteral("ar"));
        QCOMPARE(picture.size(), QSize(300, 200));
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().startsWith(QStringLiteral("[ar dark 300x200] QWidget #stray")), qPrintable(problems.first()));
        QCOMPARE(AppConfig::localeNotifier().value(), QStringLiteral("en"));
    }

    // The shared widgets hold their shape at the narrow, middle and wide
    // sizes in every language and both themes.
    void sharedWidgetsHoldTheirShape_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::newRow("design gallery") << "gallery";
        QTest::newRow("error state") << "error";
        QTest::newRow("web-view gate") << "gate";
    }
    void sharedWidgetsHoldTheirShape()
    {
        QFETCH(QString, widget);
        // Shared state, set before the builder below makes any gate.
        if (widget == QLatin1String("gate"))
            DesktopWebViewRuntime::unavailableMessage = Startup::kWebRuntimeUnavailable;
        // The builder runs anew for each language, so the texts are picked inside it. Picked
        // outside, they would stay in one language. The return type is spelled out because the
        // branches return different widget types.
        const LayoutCheck::Builder build = [widget](QWidget *host) -> QWidget * {
            if (widget == QLatin1String("gallery"))
                return new DesignGallery(host);
            if (widget == QLatin1String("gate"))
                return new DesktopWebViewGate(nullptr, host);
            AppErrorState::Fields f;
            f.title = DesignGallery::pick("Tidak dapat terhubung", "Unable to connect", "تعذر الاتصال");
            f.message = DesignGallery::pick("Periksa koneksi internet, lalu coba lagi.",
                                            "Check your internet connection and try again.",
                                            "تحقق من اتصالك بالإنترنت وأعد المحاولة.");
            f.icon = QStringLiteral("wifi_off_rounded");
            // The handlers do nothing. They are set so that the error state has its actions to lay
            // out along with the icon and the step.
            f.onAction = [] {};
            f.actionLabel = DesignGallery::pick("Coba lagi", "Try again", "أعد المحاولة");
            f.actionIcon = QStringLiteral("refresh_rounded");
            f.onSecondary = [] {};
            f.secondaryLabel = DesignGallery::pick("Kirim laporan", "Send report", "إرسال تقرير");
            f.onTertiary = [] {};
            f.steps = QStringList{DesignGallery::pick("Tutup AI, lalu buka lagi.", "Close the AI, then open it again.",
                                                      "أغلق المساعد ثم افتحه من جديد.")};
            return new AppErrorState(f, host);
        };
        // Fails if any language yields a line, whatever the widget.
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage(build));
    }

private:
    // Held by pointer so that init and cleanup can replace it between rows, while this test object
    // lives for the whole run.
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_MAIN(LayoutCheckTest)
#include "layout_check_test.moc"
