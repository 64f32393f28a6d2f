// The update banner and dialog: what each service state shows, what their
// buttons do, how often progress repaints, and their layout.
#include "account_fixture.h"
#include "app_stage.h"
#include "base/detached.h"
#include "core/app_config.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/loc.h"
#include "core/text_keys.h"
#include "coro_test.h"
#include "fake_app_info.h"
#include "layout_check.h"
#include "platform/native_services.h"
#include "screens/dashboard_screen.h"
#include "services/telemetry_service.h"
#include "services/update/update_service.h"
#include "test_environment.h"
#include "widgets/snack_bar_message.h"
#include "widgets/update/linear_progress_bar.h"
#include "widgets/update/update_ready_banner.h"
#include "widgets/update/update_ready_dialog.h"

#include <QCryptographicHash>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

// Lets UpdateStatus be stored in a QVariant, which is how addColumn and QFETCH carry the values of
// a data table. The macro specialises a Qt template, so it must stand at global scope, outside the
// unnamed namespace, and before its first use as a column.
Q_DECLARE_METATYPE(UpdateStatus)

namespace {

// Without an argument the progress stays nullopt, which stands for a download whose length is not
// known yet. The file path is not set either, and that difference from downloaded() decides
// whether a ready state can be offered.
UpdateInfo release(std::optional<double> progress = std::nullopt)
{
    UpdateInfo info;
    info.version = QStringLiteral("1.4.0");
    info.build = 42;
    info.notes = QStringLiteral("Catatan riset kini tersinkron lebih cepat.");
    // Has the length of a SHA-256 in hex, but is not computed from a file. A test that needs the
    // check to pass has to replace it, as VerifiedPackage::info() does.
    info.sha256 = QString(64, QLatin1Char('a'));
    info.progress = progress;
    return info;
}

// The default path points to nothing, so an installation started from this value is refused when
// the service looks at the file. Tests that only look at the views can use it as it is.
UpdateInfo downloaded(const QString &file = QStringLiteral("/nonexistent/Zarqelin.dmg"))
{
    return release().copyWith(true, file, 1.0);
}

// The service is a singleton that outlives each test, so a state set here stays until the next
// call. Leaving out info or error passes nullopt: setState(UpdateStatus::error) means an error
// with neither a release nor a text.
void setState(UpdateStatus status, std::optional<UpdateInfo> info = std::nullopt, std::optional<QString> error = std::nullopt)
{
    UpdateService::instance().setStateForTests(status, std::move(info), std::move(error));
}

// Looks through the whole tree below root and returns the last match, or null when there is none.
// Callers pass the app window, because the message is not a child of the banner or dialog that
// caused it.
SnackBarMessage *shownMessage(QWidget *root)
{
    const QList<SnackBarMessage *> all = root->findChildren<SnackBarMessage *>();
    return all.isEmpty() ? nullptr : all.last();
}

// The task from show() is started without being awaited, since awaiting it would hold the test
// while the dialog is open. The lookup follows at once, so it relies on show() putting up its
// sheet before it first suspends. Returns null when no sheet is open.
UpdateReadyDialog *openDialog(AppStage &stage)
{
    zq::runDetached(UpdateReadyDialog::show(stage.page, &UpdateService::instance()));
    return stage.sheet() ? stage.sheet()->findChild<UpdateReadyDialog *>() : nullptr;
}

// A package the service verifies, in a folder the test owns.
struct VerifiedPackage {
    // Removes the folder and the package when this object is destroyed, so the object has to live
    // until the installation under test has finished. It comes before path because the path is
    // built from it.
    QTemporaryDir dir;
    QString path;
    QString sha;
    VerifiedPackage()
    {
        // The same bytes are written and hashed, so sha matches the file exactly.
        const QByteArray bytes(2048, 'p');
        path = dir.filePath(QStringLiteral("Zarqelin_macos_standard_42.dmg"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        // Flushes the buffered bytes to disk before the service opens the file.
        f.close();
        sha = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        UpdateService::Settings s = UpdateService::defaultSettings();
        // The package has just 2048 bytes, so the lower size limit is reduced to 1 to let it
        // through. The settings are static and apply to the service as a whole, not to this
        // object.
        s.minBytes = 1;
        UpdateService::setSettingsForTests(s);
    }
    UpdateInfo info() const
    {
        // Starts from the shared release and swaps the path and the digest together; with the
        // digest from release() the check would fail on this file.
        UpdateInfo i = downloaded(path);
        i.sha256 = sha;
        return i;
    }
};

} // namespace

// The tests put the service into a state through setState and then read the widgets of the view.
// No real download takes place: progress, files and errors are all fed in, and expected texts are
// mostly literals in the language the stage was opened with.
class UpdateViewsTest : public QObject {
    Q_OBJECT

private slots:
    void bannerStates_data()
    {
        QTest::addColumn<UpdateStatus>("status");
        QTest::addColumn<int>("info"); // 0 none, 1 release, 2 release with progress, 3 downloaded
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message"); // empty: the banner takes no space
        QTest::addColumn<int>("bar");         // 0 none, 1 indeterminate, 2 at the progress
        QTest::addColumn<QString>("action");
        QTest::newRow("idle") << UpdateStatus::idle << 0 << "" << "" << 0 << "";
        // A release is known here, yet the banner must stay hidden: the status decides, not the
        // presence of info.
        QTest::newRow("checking is silent") << UpdateStatus::checking << 1 << "" << "" << 0 << "";
        QTest::newRow("downloading") << UpdateStatus::downloading << 2 << "" << "Mengunduh pembaruan…" << 2 << "";
        QTest::newRow("downloading, no length yet") << UpdateStatus::downloading << 1 << "" << "Mengunduh pembaruan…" << 1 << "";
        // The downloaded release carries progress 1.0, but the bar must be indeterminate, because
        // that number describes the finished download and not the installation.
        QTest::newRow("installing") << UpdateStatus::installing << 3 << "" << "Menyiapkan pemasangan…" << 1 << "";
        QTest::newRow("error with the service's text")
            << UpdateStatus::error << 1 << "Berkas pembaruan perlu diperiksa ulang. Unduh kembali untuk melanjutkan."
            << "Berkas pembaruan perlu diperiksa ulang. Unduh kembali untuk melanjutkan." << 0 << "Coba lagi";
        // The empty error is turned into nullopt below, so this row checks the banner's own
        // fallback text.
        QTest::newRow("error without a text")
            << UpdateStatus::error << 0 << "" << "Pembaruan belum selesai diunduh. Coba lagi." << 0 << "Coba lagi";
        QTest::newRow("metered network") << UpdateStatus::awaitingDownload << 1 << ""
                                         << "Pembaruan tersedia. Unduh sekarang lewat data seluler, atau tunggu sampai "
                                            "tersambung ke Wi-Fi."
                                         << 0 << "Unduh sekarang";
        QTest::newRow("ready") << UpdateStatus::readyToInstall << 3 << "" << "Selesai diunduh dan diperiksa. Siap dipasang."
                               << 0 << "Perbarui";
        // release() has no file, so there is nothing to install and the banner takes no space even
        // though the status says ready.
        QTest::newRow("ready without a file") << UpdateStatus::readyToInstall << 1 << "" << "" << 0 << "";
    }
    void bannerStates()
    {
        QFETCH(UpdateStatus, status);
        QFETCH(int, info);
        QFETCH(QString, error);
        QFETCH(QString, message);
        QFETCH(int, bar);
        QFETCH(QString, action);
        AppStage stage(QStringLiteral("id"), QSize(920, 900));
        auto *column = new QVBoxLayout(stage.page);
        auto *banner = new UpdateReadyBanner(stage.page);
        column->addWidget(banner);
        column->addStretch();
        const std::optional<UpdateInfo> shown = info == 0 ? std::nullopt
            : info == 1                                    ? std::optional(release())
            : info == 2                                    ? std::optional(release(0.4))
                                                           : std::optional(downloaded());
        // The banner already exists when the state arrives, so this exercises its reaction to a
        // change and not just its first build.
        setState(status, shown, error.isEmpty() ? std::nullopt : std::optional(error));
        QCoreApplication::processEvents();
        if (message.isEmpty()) {
            // isHidden() is about the banner's own flag. A plain check for not being visible would
            // also pass if merely a parent were hidden.
            QVERIFY(banner->isHidden());
            return;
        }
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->messageView()->text(), message);
        // Checks that the bar exists before the lines below dereference it; QCOMPARE leaves the
        // test on a mismatch, so a missing bar cannot crash it.
        QCOMPARE(banner->progressBar() != nullptr, bar > 0);
        if (bar == 1)
            QVERIFY(banner->progressBar()->isIndeterminate());
        if (bar == 2)
            QCOMPARE(banner->progressBar()->value(), std::optional<double>(0.4));
        // A missing button counts as an empty text, so rows without an action also prove that no
        // button is shown.
        QCOMPARE(banner->actionButton() ? banner->actionButton()->text() : QString(), action);
        if (status == UpdateStatus::readyToInstall) {
            QVERIFY(banner->showsReadyCard());
            QCOMPARE(banner->titleView()->text(), QStringLiteral("Pembaruan v1.4.0 tersedia"));
            QCOMPARE(banner->messageView()->maxLines(), 2);
        }
    }

    void bannerButtonsReachTheService()
    {
        AppStage stage(QStringLiteral("en"), QSize(920, 900));
        auto *banner = new UpdateReadyBanner(stage.page);
        banner->show();
        setState(UpdateStatus::awaitingDownload, release());
        QCOMPARE(banner->actionButton()->text(), QStringLiteral("Download now"));
        banner->actionButton()->click();
        // Read right after the click with no event loop in between, so the button must reach the
        // service synchronously.
        QVERIFY(UpdateService::instance().allowMetered());
        setState(UpdateStatus::error, release(), QStringLiteral("The update could not be downloaded. Try again."));
        QCOMPARE(banner->actionButton()->text(), QStringLiteral("Try Again"));
        banner->actionButton()->click(); // this platform checks nothing, but the retry went through
        QVERIFY(!UpdateService::instance().lastCheck().has_value());
    }

    // A download reports every piece; the bar repaints a few times a second.
    void progressRepaintsAreThrottled()
    {
        AppStage stage(QStringLiteral("id"), QSize(920, 900));
        auto *banner = new UpdateReadyBanner(stage.page);
        banner->show();
        // No progress yet, so this creates the bar in its indeterminate form. The same bar must
        // then take over the values that follow.
        setState(UpdateStatus::downloading, release());
        LinearProgressBar *bar = banner->progressBar();
        QVERIFY(bar && bar->isIndeterminate());
        const int before = bar->valueChanges();
        // Reports 0.005, 0.01 and so on up to 1.0 without returning to the event loop. No timer
        // can fire meanwhile, so at most one report may reach the bar directly and the others have
        // to be held back.
        for (int i = 1; i <= 200; ++i)
            setState(UpdateStatus::downloading, release(i / 200.0));
        QVERIFY(bar->valueChanges() - before <= 1);
        // Spins the event loop until the held-back value arrives. It must be the latest one, 1.0;
        // a throttle that dropped late reports would leave the bar short of the end.
        QTRY_COMPARE(bar->value(), std::optional<double>(1.0));
        // One immediate change plus one delayed change makes two for all 200 reports.
        QVERIFY(bar->valueChanges() - before <= 2);
        QCOMPARE(banner->progressBar(), bar); // no rebuild for progress
    }

    void readyCardReportsARefusal()
    {
        AppStage stage(QStringLiteral("id"), QSize(920, 900));
        auto *banner = new UpdateReadyBanner(stage.page);
        banner->show();
        setState(UpdateStatus::readyToInstall, downloaded()); // the file is gone
        // Runs the install task to its end, so the new status and the message are both in place
        // for the checks below.
        awaitTask(banner->install());
        QCOMPARE(UpdateService::instance().status(), UpdateStatus::error);
        SnackBarMessage *message = shownMessage(stage.app.get());
        QVERIFY(message);
        QCOMPARE(message->text(), Loc::tr(TextKeys::updatePackageChanged));
    }

    void dialogShowsTheRelease()
    {
        AppStage stage(QStringLiteral("id"), QSize(920, 900));
        setState(UpdateStatus::readyToInstall, downloaded());
        UpdateReadyDialog *dialog = openDialog(stage);
        QVERIFY(dialog);
        // An alpha of 166 out of 255 is black at about 65 percent.
        QCOMPARE(stage.sheet()->barrierColor(), QColor(0, 0, 0, 166));
        QVERIFY(!stage.sheet()->barrierDismissible());
        QCOMPARE(dialog->versionView()->text(), QStringLiteral("Versi 1.4.0"));
        QCOMPARE(dialog->notesView()->text(), QStringLiteral("Catatan riset kini tersinkron lebih cepat."));
        QCOMPARE(dialog->notesView()->maxLines(), 3);
        QCOMPARE(dialog->installButton()->text(), QStringLiteral("Pasang dan buka ulang"));
        QVERIFY(dialog->installButton()->height() >= UpdateReadyDialog::kInstallHeight);
        QVERIFY(dialog->laterButton()->height() >= UpdateReadyDialog::kLaterHeight);
        QCOMPARE(dialog->installButton()->width(), dialog->laterButton()->width());

        // A click on the barrier leaves it open; "later" closes it and changes nothing.
        const QPoint corner(5, 5);
        // The event is built by hand and sent straight to the modal layer, so it needs both the
        // local and the global position. The corner of the 920 by 900 stage lies away from the
        // dialog.
        QMouseEvent press(QEvent::MouseButtonPress, corner, stage.app->modalLayer()->mapToGlobal(corner), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(stage.app->modalLayer(), &press);
        // Gives a close that starts late the time to show up; checking at once could pass too
        // early.
        QTest::qWait(50);
        QCOMPARE(stage.app->modalLayer()->count(), 1);
        dialog->laterButton()->click();
        // Closing may take some turns of the event loop, so the count is polled.
        QTRY_COMPARE(stage.app->modalLayer()->count(), 0);
        QCOMPARE(UpdateService::instance().status(), UpdateStatus::readyToInstall);
    }

    void dialogNotes_data()
    {
        QTest::addColumn<bool>("withInfo");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("boxShown");
        // A release with empty notes and no release at all are different cases: the first hides
        // the box, the second falls back to a default text.
        QTest::newRow("empty notes hide the box") << true << "" << false;
        QTest::newRow("without a release, the default notes") << false << "Perbaikan dan peningkatan kestabilan." << true;
    }
    void dialogNotes()
    {
        QFETCH(bool, withInfo);
        QFETCH(QString, notes);
        QFETCH(bool, boxShown);
        AppStage stage(QStringLiteral("id"), QSize(920, 900));
        UpdateInfo info = downloaded();
        info.notes = QString();
        setState(UpdateStatus::readyToInstall, withInfo ? std::optional(info) : std::nullopt);
        UpdateReadyDialog *dialog = openDialog(stage);
        QVERIFY(dialog);
        // The text is compared only when the box is shown, because a hidden box has no text the
        // user could see.
        QCOMPARE(dialog->notesBox()->isVisible(), boxShown);
        if (boxShown)
            QCOMPARE(dialog->notesView()->text(), notes);
    }

    void whileInstallingBothButtonsWait()
    {
        AppStage stage(QStringLiteral("en"), QSize(920, 900));
        setState(UpdateStatus::readyToInstall, downloaded());
        UpdateReadyDialog *dialog = openDialog(stage);
        // The dialog is already open, so it has to follow the service by itself. The step back to
        // readyToInstall then proves that the label and both buttons are restored and not left
        // locked.
        setState(UpdateStatus::installing, downloaded());
        QCOMPARE(dialog->installButton()->text(), QStringLiteral("Preparing installation…"));
        QVERIFY(!dialog->installButton()->isEnabled());
        QVERIFY(!dialog->laterButton()->isEnabled());
        setState(UpdateStatus::readyToInstall, downloaded());
        QCOMPARE(dialog->installButton()->text(), QStringLiteral("Install and Restart"));
        QVERIFY(dialog->installButton()->isEnabled());
        QVERIFY(dialog->laterButton()->isEnabled());
    }

    void aFailedInstallationKeepsTheDialogOpen()
    {
        AppStage stage(QStringLiteral("id"), QSize(920, 900));
        // The file exists and its digest matches, so the installation gets past the check and
        // fails at a later step. That is why the message expected here is updateInstallFailed and
        // not updatePackageChanged.
        VerifiedPackage package;
        auto appInfo = std::make_shared<FakeAppInfo>(); // this test program is no application bundle
        NativeServices::instance().appInfo = appInfo;
        setState(UpdateStatus::readyToInstall, package.info());
        UpdateReadyDialog *dialog = openDialog(stage);
        QVERIFY(dialog);
        // Has to be registered before the call that logs. Qt Test also fails the test if the
        // message does not appear, so this line checks the cause of the failure as well.
        QTest::ignoreMessage(QtDebugMsg, "[Updater] Installation could not start: UpdateFormatError");
        awaitTask(dialog->install());
        QCOMPARE(stage.app->modalLayer()->count(), 1);
        QVERIFY(dialog->installButton()->isEnabled());
        QVERIFY(dialog->laterButton()->isEnabled());
        SnackBarMessage *message = shownMessage(stage.app.get());
        QVERIFY(message);
        QCOMPARE(message->text(), Loc::tr(TextKeys::updateInstallFailed));
    }

    // A failed verification drops the release; the pill keeps its number,
    // also after the language changes.
    void theVersionNeverLosesItsNumber()
    {
        AppStage stage(QStringLiteral("id"), QSize(920, 900));
        setState(UpdateStatus::readyToInstall, downloaded()); // the file is gone
        UpdateReadyDialog *dialog = openDialog(stage);
        awaitTask(dialog->install());
        // With the release gone the service can no longer supply the number, so the dialog must
        // have kept its own copy.
        QVERIFY(!UpdateService::instance().info());
        QCOMPARE(shownMessage(stage.app.get())->text(), Loc::tr(TextKeys::updatePackageChanged));
        // A language change makes the dialog build its text again, which is when a number read
        // from the service would be missing.
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        QCOMPARE(dialog->versionView()->text(), QStringLiteral("Version 1.4.0"));
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
        QCOMPARE(dialog->versionView()->text(), QStringLiteral("Versi 1.4.0"));
        QVERIFY(dialog->versionPill()->isVisible());
    }

    void dashboardOffersTheReadyUpdateOnce()
    {
        AccountFixture fx;
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
        // Signs a user in before the app and the dashboard are built on top of that account.
        awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("ana@mail.test")));
        ZarqelinApp app;
        app.resize(920, 900);
        app.show();
        auto *dashboard = new DashboardScreen({}, app.modalLayer()->parentWidget());
        dashboard->setGeometry(app.rect());
        // The dashboard shares its parent with the modal layer and is created later, so it would
        // otherwise lie above the layer and cover the dialogs.
        dashboard->stackUnder(app.modalLayer());
        dashboard->show();
        // Looks up the top sheet anew on each call, because the dialog comes and goes during the
        // test and a stored pointer would dangle.
        auto dialog = [&app]() -> UpdateReadyDialog * {
            AdaptiveSheet *top = app.modalLayer()->top();
            return top ? top->findChild<UpdateReadyDialog *>() : nullptr;
        };
        setState(UpdateStatus::downloading, release(0.5));
        QTest::qWait(30);
        QCOMPARE(app.modalLayer()->count(), 0);
        setState(UpdateStatus::readyToInstall, downloaded());
        QTRY_VERIFY(dialog());
        dialog()->laterButton()->click();
        QTRY_COMPARE(app.modalLayer()->count(), 0);
        // The same release becomes ready a second time after "later" was pressed. The dialog must
        // not return, while the banner keeps offering the update.
        setState(UpdateStatus::readyToInstall, downloaded());
        QTest::qWait(50);
        QCOMPARE(app.modalLayer()->count(), 0);
        QVERIFY(dashboard->findChild<UpdateReadyBanner *>()->showsReadyCard());
    }

    void bannerHoldsItsLayout_data()
    {
        QTest::addColumn<UpdateStatus>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("downloading") << UpdateStatus::downloading << "";
        QTest::newRow("error") << UpdateStatus::error << "";
        QTest::newRow("metered") << UpdateStatus::awaitingDownload << "";
        QTest::newRow("ready") << UpdateStatus::readyToInstall << "";
    }
    void bannerHoldsItsLayout()
    {
        QFETCH(UpdateStatus, status);
        TestEnvironment env;
        // The ready state needs a release with a file; with release() the banner would hide and
        // there would be no layout to check.
        setState(status, status == UpdateStatus::readyToInstall ? downloaded() : release(0.3));
        // The service state is set once beforehand, and the callback builds a new page under the
        // host it is given, so the banner picks up that state on creation.
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([](QWidget *host) {
            auto *page = new QWidget(host);
            auto *column = new QVBoxLayout(page);
            column->setContentsMargins(20, 20, 20, 20);
            column->addWidget(new UpdateReadyBanner(page));
            column->addStretch();
            return page;
        }));
    }

    void dialogHoldsItsLayout()
    {
        TestEnvironment env;
        setState(UpdateStatus::readyToInstall, downloaded());
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([](QWidget *host) {
            auto *app = new ZarqelinApp(host);
            // Started without waiting, because the callback has to return the app while the dialog
            // is still open for the layout check.
            zq::runDetached(UpdateReadyDialog::show(app->modalLayer(), &UpdateService::instance()));
            return app;
        }));
    }
};

// Creates the QApplication that widgets need and runs the slots above. The generated moc file is
// included afterwards because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(UpdateViewsTest)
#include "update_views_test.moc"
