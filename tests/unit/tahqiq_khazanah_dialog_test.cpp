// The shared coming-soon dialog: its title in each language, how it opens,
// closes and follows the language, and its layout.
#include "base/detached.h"
#include "core/app_config.h"
#include "core/design/zq_text.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "layout_check.h"
#include "test_environment.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/apple_interactive_wrapper.h"
#include "widgets/catalog/tahqiq_khazanah_dialog.h"
#include "services/telemetry_service.h"
#include "widgets/haptics.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {
// A coming-soon agent whose Arabic title varies, since that title decides between the Arabic text
// and the stored one; an empty string means it has none.
AgentModel tafsir(const QString &titleArabic)
{
    AgentModel a;
    a.agentId = QStringLiteral("tafsir");
    a.storedTitle = QStringLiteral("Kajian Turats Khusus");
    a.titleArabic = titleArabic;
    a.status = QString::fromLatin1(AgentModel::kComingSoon);
    return a;
}
} // namespace

// The titles are tested through the static resolver alone, the rest through a dialog opened in a
// whole app, because its sheet lives in the app's modal layer.
class TahqiqKhazanahDialogTest : public QObject {
    Q_OBJECT
private slots:
    void title_data();
    void title();
    void opensClosesAndFollowsTheLanguage();
    void aTapOnTheBarrierCloses();
    void holdsItsLayout();
};

// A given title wins in every language and is used unchanged. Without one, Arabic takes the
// agent's Arabic title if it has any; otherwise the stored title is used with "AI " in front, as
// in "AI Kajian Turats Khusus".
void TahqiqKhazanahDialogTest::title_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("titleArabic");
    QTest::addColumn<std::optional<QString>>("given");
    QTest::addColumn<QString>("expected");
    const std::optional<QString> none;
    const std::optional<QString> given(QStringLiteral("Fikih Vavezedaze: Al-Habib"));
    QTest::newRow("id") << "id" << "التفسير" << none << "AI Kajian Turats Khusus";
    QTest::newRow("ar, Arabic title") << "ar" << "التفسير" << none << "التفسير";
    QTest::newRow("ar, no Arabic title") << "ar" << "" << none << "AI Kajian Turats Khusus";
    QTest::newRow("given, id") << "id" << "التفسير" << given << *given;
    QTest::newRow("given, en") << "en" << "التفسير" << given << *given;
    QTest::newRow("given, ar") << "ar" << "التفسير" << given << *given;
}

void TahqiqKhazanahDialogTest::title()
{
    QFETCH(QString, language);
    QFETCH(QString, titleArabic);
    QFETCH(std::optional<QString>, given);
    QFETCH(QString, expected);
    TestEnvironment env;
    // Set after the environment is built and before the title is resolved, which reads the current
    // language.
    AppConfig::localeNotifier().setValue(language);
    QCOMPARE(TahqiqKhazanahDialog::resolveTitle(tafsir(titleArabic), given), expected);
}

void TahqiqKhazanahDialogTest::opensClosesAndFollowsTheLanguage()
{
    TestEnvironment env;
    QList<HapticFeedbackType> haptics;
    Haptics::setObserver([&](HapticFeedbackType t) { haptics << t; });
    // Serves as a scope guard: the deleter removes the observer even when a failed check returns
    // early. It needs a pointer that isn't null to run at all, and it is declared after the list
    // so that it runs before the list is destroyed.
    const std::unique_ptr<void, void (*)(void *)> stopWatching(&haptics, [](void *) { Haptics::setObserver(nullptr); });
    ZarqelinApp app;
    app.resize(920, 1000);
    app.show();
    bool closed = false;
    // The call runs up to its first suspension, by which time the haptic has been given and the
    // sheet is open, so both are checked without waiting. The task completes only when the dialog
    // closes.
    QCoro::Task<void> shown = TahqiqKhazanahDialog::show(app.navigator(), tafsir(QStringLiteral("التفسير")));
    shown.then([&] { closed = true; });
    QCOMPARE(haptics, QList<HapticFeedbackType>{HapticFeedbackType::Light});
    AdaptiveSheet *sheet = app.modalLayer()->top();
    QVERIFY(sheet);
    // An alpha of 191 out of 255 is black at about 75 per cent.
    QCOMPARE(sheet->barrierColor(), QColor(0, 0, 0, 191));
    QVERIFY(sheet->width() <= TahqiqKhazanahDialog::kMaxWidth);
    auto *dialog = sheet->findChild<TahqiqKhazanahDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->titleView()->text(), QStringLiteral("AI Kajian Turats Khusus"));
    QCOMPARE(dialog->subtitleView()->text(), QStringLiteral("Segera hadir"));
    QCOMPARE(dialog->closeButton()->accessibleName(), QStringLiteral("Tutup"));
    QCOMPARE(dialog->closeButton()->height(), TahqiqKhazanahDialog::kCloseHeight);

    // The language changes while the dialog is open. The same views must show the new texts at
    // once, with no reopening and no turn of the event loop.
    AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
    QCOMPARE(dialog->titleView()->text(), QStringLiteral("التفسير"));
    QCOMPARE(dialog->subtitleView()->text(), QStringLiteral("قريبًا"));
    QCOMPARE(dialog->closeButton()->accessibleName(), QStringLiteral("إغلاق"));

    dialog->closeButton()->click();
    QTRY_VERIFY(closed);
    // Waited for separately, since the sheet may leave the layer later than the task completes.
    QTRY_COMPARE(app.modalLayer()->count(), 0);
}

void TahqiqKhazanahDialogTest::aTapOnTheBarrierCloses()
{
    TestEnvironment env;
    ZarqelinApp app;
    app.resize(600, 900);
    app.show();
    bool closed = false;
    QCoro::Task<void> shown = TahqiqKhazanahDialog::show(app.navigator(), tafsir(QString()), QStringLiteral("Mengenal Fikih Vavezedaze"));
    shown.then([&] { closed = true; });
    QVERIFY(app.modalLayer()->top());
    // Near the corner of the layer, away from the sheet, so the press counts as one on the
    // barrier.
    const QPoint corner(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, corner, app.modalLayer()->mapToGlobal(corner), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the layer and handled before the call returns, which is why the event may
    // live on the stack. The press alone is enough to close; no release follows.
    QApplication::sendEvent(app.modalLayer(), &press);
    QTRY_VERIFY(closed);
}

void TahqiqKhazanahDialogTest::holdsItsLayout()
{
    TestEnvironment env;
    // The lambda builds a fresh app with the dialog open for the layout check. The host is its
    // parent and so owns it.
    ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([](QWidget *host) {
        auto *app = new ZarqelinApp(host);
        // Nothing here waits for the dialog to close, so its task is detached; awaiting it would
        // keep the app from being returned while the dialog is open. The long title puts the text
        // layout under strain.
        zq::runDetached(TahqiqKhazanahDialog::show(
            app->navigator(), tafsir(QStringLiteral("التفسير")),
            QStringLiteral("Fikih Vavezedaze: Al-Mukhtabir wa Uji Pemahaman Nalar Para Penuntut Ilmu")));
        return app;
    }));
}

QTEST_MAIN(TahqiqKhazanahDialogTest)
#include "tahqiq_khazanah_dialog_test.moc"
