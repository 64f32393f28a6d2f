#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/startup.h"
#include "design_gallery.h"
#include "layout_check.h"
#include "services/desktop_web_view_runtime.h"
#include "test_environment.h"
#include "widgets/app_error_state.h"
#include "widgets/desktop_web_view_gate.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

namespace {
enum class Fixture { SqueezedButton, ElidedLabel, ClippedText, ChildOutside, TextAtItsLineLimit, ScrolledContent, HiddenSqueezed };

const QString kParagraph = QStringLiteral(
    "Riwayat obrolan AI ini akan dihapus dari halaman buku catatan. Catatan yang sudah Anda simpan tidak terpengaruh.");

ZQText *bodyText(const QString &text, QWidget *parent)
{
    return new ZQText(text, [] { return ZQTypography::body(); }, parent);
}

// Builds one small widget tree inside root (400 x 300).
void build(Fixture fixture, QWidget *root)
{
    switch (fixture) {
    case Fixture::SqueezedButton: {
        // Three buttons in a row that is given less than they need.
        auto *row = new QWidget(root);
        auto *layout = new QHBoxLayout(row);
        layout->addWidget(new ZQButton(ZQButton::Variant::Filled, QStringLiteral("Buka AI"), QStringLiteral("arrow_forward_rounded")));
        layout->addWidget(new ZQButton(ZQButton::Variant::Filled, QStringLiteral("Hapus akun"), QStringLiteral("delete_outline")));
        layout->addWidget(new ZQButton(ZQButton::Variant::Text, QStringLiteral("Batal")));
        row->setGeometry(0, 0, 180, 60);
        break;
    }
    case Fixture::ElidedLabel: {
        auto *label = bodyText(QStringLiteral("Lanjutkan percakapan terakhir"), root);
        label->setWrap(false);
        label->setGeometry(0, 0, 90, 30);
        break;
    }
    case Fixture::ClippedText: {
        auto *text = bodyText(kParagraph, root);
        text->setFixedSize(200, qCeil(text->lineHeight()));
        break;
    }
    case Fixture::ChildOutside: {
        auto *child = new QWidget(root);
        child->setObjectName(QStringLiteral("strayPanel"));
        child->setGeometry(350, 250, 100, 100);
        break;
    }
    case Fixture::TextAtItsLineLimit: {
        // Cut on purpose: two lines and an ellipsis.
        auto *column = new QVBoxLayout(root);
        auto *text = bodyText(kParagraph + QLatin1Char(' ') + kParagraph, root);
        text->setMaxLines(2);
        column->addWidget(text);
        column->addStretch(1);
        break;
    }
    case Fixture::ScrolledContent: {
        auto *outer = new QVBoxLayout(root);
        auto *scroll = zqVerticalScrollArea(root);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        for (int i = 0; i < 12; ++i)
            column->addWidget(bodyText(kParagraph, page));
        scroll->setWidget(page);
        outer->addWidget(scroll);
        break;
    }
    case Fixture::HiddenSqueezed: {
        auto *button = new ZQButton(ZQButton::Variant::Filled, QStringLiteral("Hapus akun"), QString(), root);
        button->setGeometry(0, 0, 20, 20);
        button->hide();
        break;
    }
    }
}
} // namespace

class LayoutCheckTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void findsWhatDoesNotHold_data()
    {
        QTest::addColumn<int>("fixture");
        QTest::addColumn<QStringList>("expected"); // every part appears in one reported line; empty: no problems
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
    }
    void findsWhatDoesNotHold()
    {
        QFETCH(int, fixture);
        QFETCH(QStringList, expected);
        QWidget root;
        root.setAttribute(Qt::WA_DontShowOnScreen);
        AppTheme::applyTo(&root, false);
        build(Fixture(fixture), &root);
        root.setFixedSize(400, 300);
        root.show();

        const QStringList problems = LayoutCheck::problems(&root);
        if (expected.isEmpty()) {
            ZQ_VERIFY_LAYOUT(problems);
            return;
        }
        const bool found = std::any_of(problems.begin(), problems.end(), [&](const QString &line) {
            return std::all_of(expected.begin(), expected.end(), [&](const QString &part) { return line.contains(part); });
        });
        QVERIFY2(found, qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The helper builds in the language and theme asked for, names them on
    // every line, and gives the language back afterwards.
    void checkRendersInALanguageAndTheme()
    {
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool dark = false;
        QString language;
        QImage picture;
        const QStringList problems = LayoutCheck::check(
            [&](QWidget *host) {
                direction = host->layoutDirection();
                dark = AppTheme::isDarkAt(host);
                language = AppConfig::localeNotifier().value();
                auto *page = new QWidget(host);
                auto *stray = new QWidget(page);
                stray->setObjectName(QStringLiteral("stray"));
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
        if (widget == QLatin1String("gate"))
            DesktopWebViewRuntime::unavailableMessage = Startup::kWebRuntimeUnavailable;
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
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage(build));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_MAIN(LayoutCheckTest)
#include "layout_check_test.moc"
