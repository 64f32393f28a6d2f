#include "core/app_config.h"
#include "core/build_config.h"
#include "core/design/app_theme.h"
#include "fake_http_server.h"
#include "host_session.h"
#include "log_capture.h"
#include "log_scan.h"
#include "main_window.h"
#include "platform/native_services.h"
#include "platform/page_controller.h"
#include "qt_page_controller.h"
#include "qt_web_view_platform.h"
#include "screens/main_shell_screen.h"
#include "services/agent_service.h"
#include "test_hosts.h"
#include "user_driver.h"
#include "web_fixture_server.h"
#include "web_test_harness.h"
#include "widgets/catalog/book_card_list.h"
#include "widgets/notes/note_card_list.h"
#include "widgets/notes/note_list_model.h"
#include "widgets/specialists/assistant_grid_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QWebEngineView>

#include <cstdio>

// The whole study path, as a user walks it, in the real program: two starts
// of the host session in one fresh profile, with the real web engine, against
// the fixture hosts over TLS and the maker's service on loopback. Each start
// runs in a child process (this program again, with ZQ_JOURNEY_CHILD set);
// both log into one file, which the parent then searches for secrets.
namespace {

constexpr const char *kChildVariable = "ZQ_JOURNEY_CHILD";
constexpr const char *kLogVariable = "ZQ_JOURNEY_LOG";
constexpr const char *kSecretVariable = "ZQ_JOURNEY_SECRET";
constexpr const char *kPlantVariable = "ZQ_JOURNEY_PLANT";

const QString kEmail = QStringLiteral("aisyah.rahma@gmail.com");
// The two notebooks the maker's service hands out.
const QString kFirstNotebook = QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
const QString kSecondNotebook = QStringLiteral("1b2c3d4e-5f6a-4b7c-8d9e-0f1a2b3c4d5e");

bool sanitized()
{
    return qEnvironmentVariable("ASAN_OPTIONS").contains(QLatin1String("detect_leaks"));
}

// ------------------------------------------------------------------ the child

// The real runtime whose pages accept the fixture certificate, with every
// page's console written to the run's log.
class JourneyWebViewPlatform : public WebTestHarness::FixtureWebViewPlatform {
public:
    JourneyWebViewPlatform(QString root, LogCapture *capture)
        : WebTestHarness::FixtureWebViewPlatform(std::move(root)), m_capture(capture)
    {
    }
    std::unique_ptr<PageController> createPage(QWidget *parent = nullptr) override
    {
        std::unique_ptr<PageController> page = FixtureWebViewPlatform::createPage(parent);
        LogCapture *capture = m_capture;
        QObject::connect(page.get(), &PageController::consoleMessage, page.get(),
                         [capture](int level, const QString &message, int line, const QString &source) {
                             capture->addConsoleMessage(level, message, line, source);
                         });
        return page;
    }

private:
    LogCapture *m_capture;
};

struct Fixtures {
    WebFixtureServer web;
    FakeHttpServer maker;
    QString configPath;

    static WebFixtureServer::Response page(const QString &name, const QString &folder = QStringLiteral("google"))
    {
        WebFixtureServer::Response r;
        r.body = WebTestHarness::fixture(name, folder).toUtf8();
        return r;
    }

    bool start(const QString &sessionCookie, const QString &configFolder)
    {
        if (!web.start())
            return false;
        web.route("/ServiceLogin", page(QStringLiteral("accounts_sign_in.html")));
        WebFixtureServer::Response complete;
        complete.status = 302;
        complete.headers << "Location: https://" + QByteArray(TestHosts::notebook) + "/"
                         << "Set-Cookie: SID=" + sessionCookie.toUtf8() + "; Path=/; Secure; Max-Age=3600";
        web.route("/signin/complete", complete);
        web.route("/", page(QStringLiteral("notebook_home.html")));
        WebTestHarness::routeNotebookFixture(web);
        // The notebooks answer questions.
        WebFixtureServer::Response notebook = page(QStringLiteral("notebook.html"), QStringLiteral("notebook"));
        notebook.body.replace("<body class=\"light-theme\">", "<body class=\"light-theme\" data-reply=\"stream\">");
        for (const QString &id : {kFirstNotebook, kSecondNotebook})
            web.route("/notebook/" + id.toLatin1(), notebook);

        // The maker's service: every built-in assistant is on; the first
        // address asked for is the first notebook, later ones the second.
        QJsonArray ids;
        for (const QString &id : AgentService::defaultActiveAgentIds())
            ids.append(id);
        maker.setReply("GET", AgentService::kAvailabilityPath,
                       ScriptedReply::json(200, QJsonDocument(QJsonObject{{QStringLiteral("active_agent_ids"), ids}}).toJson()));
        const auto address = [](const QString &id) {
            const QJsonObject result{{QStringLiteral("url"), QStringLiteral("https://%1/notebook/%2").arg(QLatin1String(TestHosts::notebook), id)}};
            return ScriptedReply::json(200, QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}).toJson());
        };
        maker.enqueueReply("POST", AgentService::kAgentUrlPath, address(kFirstNotebook));
        maker.setReply("POST", AgentService::kAgentUrlPath, address(kSecondNotebook));

        // The program's own override file names the test hosts and the service.
        const BuildConfig hosts = TestHosts::config();
        QJsonObject config{
            {QStringLiteral("notebookHost"), hosts.notebookHost},
            {QStringLiteral("notebookAltHost"), hosts.notebookAltHost},
            {QStringLiteral("accountsHost"), hosts.accountsHost},
            {QStringLiteral("accountsRegionalHosts"), QJsonArray::fromStringList(hosts.accountsRegionalHosts)},
            {QStringLiteral("accountManagementHost"), hosts.accountManagementHost},
            {QStringLiteral("videoAccountsHost"), hosts.videoAccountsHost},
            {QStringLiteral("consentHost"), hosts.consentHost},
            {QStringLiteral("accountBarHost"), hosts.accountBarHost},
            {QStringLiteral("accountInterstitialHost"), hosts.accountInterstitialHost},
            {QStringLiteral("providerDomain"), hosts.providerDomain},
            {QStringLiteral("assistantHost"), hosts.assistantHost},
            {QStringLiteral("providerFamilyDomains"), QJsonArray::fromStringList(hosts.providerFamilyDomains)},
            {QStringLiteral("upsellHosts"), QJsonArray::fromStringList(hosts.upsellHosts)},
            {QStringLiteral("webViewDownloadUrl"), hosts.webViewDownloadUrl.toString()},
            {QStringLiteral("apiBase"), maker.baseUrl().toString()},
        };
        configPath = QDir(configFolder).filePath(QStringLiteral("journey-config.json"));
        QFile file(configPath);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QJsonDocument(config).toJson());
        return true;
    }
};

// ---- the steps

const QString kQuestion = QStringLiteral("Apa yang dimaksud dengan air mutlak?");
// Words of the streamed answer's quotation, written here without diacritics.
const QString kPlainQuotation = QStringLiteral("الماء الطهور");

// The open assistant cards of the assistants page, in their order.
QList<AssistantGridCard *> openAssistantCards()
{
    QList<AssistantGridCard *> out;
    for (QWidget *window : QApplication::topLevelWidgets())
        for (AssistantGridCard *card : window->findChildren<AssistantGridCard *>())
            if (card->isVisible() && !card->comingSoon())
                out << card;
    return out;
}

// What the notebook page of the tab in front shows: the composer once the
// page is ready and the tab's cover is gone.
bool notebookReady(UserDriver &user, const QString &notebookId)
{
    QWebEngineView *view = UserDriver::visibleWebView();
    return view && view->url().path().endsWith(notebookId) && !UserDriver::shows(QStringLiteral("agentTabCover"))
           && user.lookInPage(QStringLiteral("!!document.querySelector('textarea.query-box-input')"), 2000).toBool();
}

void waitForNotebook(UserDriver &user, const QString &notebookId)
{
    user.waitUntil(QStringLiteral("the notebook page ready in the tab in front"),
                   [&] { return notebookReady(user, notebookId); }, 60000);
}

void openAssistant(UserDriver &user, int position)
{
    user.clickNavigation(MainShellScreen::Assistants);
    user.widget(QStringLiteral("assistantGrid"));
    AssistantGridCard *card = nullptr;
    user.waitUntil(QStringLiteral("an open assistant card"), [&] {
        const QList<AssistantGridCard *> cards = openAssistantCards();
        card = cards.size() > position ? cards.at(position) : nullptr;
        return card != nullptr;
    });
    if (user.failed())
        return;
    auto *open = card->findChild<QWidget *>(QStringLiteral("assistantOpen"));
    user.scrollIntoView(open);
    user.click(open);
}

void signInWithGoogle(UserDriver &user, const QString &plant)
{
    user.click(QStringLiteral("login-google"));
    user.step(QStringLiteral("Google sign-in"));
    user.clickInPage(QStringLiteral("#identifier"), 60000);
    // A secret written on purpose to a page's console, for the scan to find.
    user.lookInPage(QStringLiteral("console.log('[JourneyPlant] page %1'), true").arg(plant));
    user.type(kEmail);
    user.clickInPage(QStringLiteral("#next"));
}

// The notes list's model, to read which notes it shows.
NoteListModel *notesShown()
{
    QWidget *screen = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (!screen)
            screen = window->findChild<QWidget *>(QStringLiteral("BookmarkScreen"));
    return screen ? screen->findChild<NoteListModel *>() : nullptr;
}

bool notesListed(int count)
{
    NoteListModel *model = notesShown();
    return model && model->shownCount() == count && UserDriver::shows(QStringLiteral("noteCardList"));
}

// A book of the first assistant's library, found by words of its title
// written without diacritics.
const QString kCatalogueQuery = QStringLiteral("المجموع");
const QString kCatalogueTitle = QStringLiteral("المجموع");

void openCatalogue(UserDriver &user)
{
    user.clickNavigation(MainShellScreen::Assistants);
    AssistantGridCard *card = nullptr;
    user.waitUntil(QStringLiteral("an open assistant card"), [&] {
        const QList<AssistantGridCard *> cards = openAssistantCards();
        card = cards.isEmpty() ? nullptr : cards.first();
        return card != nullptr;
    });
    if (user.failed())
        return;
    auto *references = card->findChild<QWidget *>(QStringLiteral("assistantReferences"));
    user.scrollIntoView(references);
    user.click(references);
    user.widget(QStringLiteral("ZarqelinBookLibraryPage"), 30000);
}

void firstStart(UserDriver &user, const QString &plant)
{
    user.step(QStringLiteral("language screen"));
    user.click(QStringLiteral("language-ar"));
    user.click(QStringLiteral("language-continue"));

    user.step(QStringLiteral("introduction"));
    user.widget(QStringLiteral("OnboardingScreen"));
    for (int page = 0; page < 12 && !user.failed() && !UserDriver::shows(QStringLiteral("start")); ++page) {
        user.click(QStringLiteral("next"));
        QTest::qWait(400);
    }
    user.click(QStringLiteral("start"));

    user.step(QStringLiteral("login screen"));
    user.widgetWithText(QStringLiteral("تسجيل الدخول إلى زرقلين"));
    signInWithGoogle(user, plant);

    user.step(QStringLiteral("home"));
    user.widget(QStringLiteral("greeting"), 60000);

    user.step(QStringLiteral("first assistant"));
    openAssistant(user, 0);
    waitForNotebook(user, kFirstNotebook);

    user.step(QStringLiteral("second assistant"));
    user.click(QStringLiteral("roomBack"));
    openAssistant(user, 1);
    waitForNotebook(user, kSecondNotebook);
    user.waitUntil(QStringLiteral("two tabs in the strip"), [] {
        int tabs = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            for (QWidget *w : window->findChildren<QWidget *>())
                tabs += w->isVisible() && w->objectName().startsWith(QLatin1String("roomTab_"));
        return tabs == 2;
    });
    // Back to the first tab: its page is still there, ready.
    user.click(user.widgetWhere(QStringLiteral("the first tab"), [](QWidget *w) {
        QWidget *entry = w->parentWidget();
        return w->objectName() == QLatin1String("selectTab") && entry && entry->parentWidget()
               && entry->parentWidget()->layout() && entry->parentWidget()->layout()->indexOf(entry) == 0;
    }));
    waitForNotebook(user, kFirstNotebook);

    user.step(QStringLiteral("ask"));
    user.clickInPage(QStringLiteral("textarea.query-box-input"));
    user.type(kQuestion);
    user.clickInPage(QStringLiteral("#send"));
    user.waitUntil(QStringLiteral("the streamed answer, finished"), [&] {
        return user.lookInPage(QStringLiteral(
                                   "(function () { var a = document.querySelectorAll('.chat-message-pair');"
                                   " var last = a[a.length - 1]; return !!last && !!last.querySelector('.chat-actions')"
                                   " && last.textContent.indexOf('الْمَاءُ الطَّهُورُ') >= 0"
                                   " && !!last.querySelector('.zq-copy-answer'); })()"),
                               2000)
            .toBool();
    }, 30000);

    user.step(QStringLiteral("copy the answer"));
    user.clickInPage(QStringLiteral(".chat-message-pair:last-of-type .zq-copy-answer"));
    user.snackBar(QStringLiteral("نُسخ الجواب."), true);
    user.snackBar(QStringLiteral("تم الحفظ في الملاحظات"));

    user.step(QStringLiteral("saved notes"));
    user.click(QStringLiteral("roomBack"));
    user.clickNavigation(MainShellScreen::Saved);
    user.waitUntil(QStringLiteral("one note listed"), [] { return notesListed(1); });
    if (NoteListModel *model = notesShown(); model && !user.failed()) {
        auto *list = user.widget(QStringLiteral("noteCardList"));
        auto *cards = qobject_cast<NoteCardList *>(list);
        if (cards)
            user.clickAt(cards->viewport(), cards->cardRect(0).center());
    }
    user.widget(QStringLiteral("NoteReaderScreen"));
    user.waitUntil(QStringLiteral("the answer in the note"), [] {
        return UserDriver::showsText(QStringLiteral("air mutlak adalah air yang suci"));
    });
    user.click(QStringLiteral("back"));

    user.step(QStringLiteral("notes search"));
    user.click(QStringLiteral("searchToggle"));
    user.click(QStringLiteral("noteSearch"));
    user.type(kPlainQuotation);
    user.waitUntil(QStringLiteral("the note found"), [] {
        NoteListModel *model = notesShown();
        return model && model->query().contains(kPlainQuotation) && model->shownCount() == 1;
    });
    user.type(QStringLiteral("ية"));
    user.waitUntil(QStringLiteral("nothing found for a longer query"), [] {
        NoteListModel *model = notesShown();
        return model && model->shownCount() == 0;
    });

    user.step(QStringLiteral("catalogue"));
    openCatalogue(user);
    auto *books = qobject_cast<BookCardList *>(user.widgetWhere(QStringLiteral("the book cards"), [](QWidget *w) {
        auto *list = qobject_cast<BookCardList *>(w);
        return list && !list->cards().isEmpty();
    }));
    const int everyBook = books ? int(books->cards().size()) : 0;
    if (auto *search = user.widget(QStringLiteral("librarySearch")); search && !user.failed()) {
        user.click(search->findChild<QLineEdit *>());
        user.type(kCatalogueQuery);
    }
    user.waitUntil(QStringLiteral("the search narrowing the books"), [&] {
        return books && !books->cards().isEmpty() && books->cards().size() < everyBook
               && books->cards().first().title.contains(kCatalogueTitle);
    });
    if (books && !user.failed())
        user.clickAt(books->viewport(), books->cardRect(0).center());

    user.step(QStringLiteral("book card"));
    user.widget(QStringLiteral("ZarqelinBookDetailPage"));
    QGuiApplication::clipboard()->clear();
    user.click(user.widgetWithText(QStringLiteral("نسخ الإحالة")));
    user.snackBar(QStringLiteral("تم نسخ الإحالة"));
    user.waitUntil(QStringLiteral("the citation on the clipboard"), [] {
        return QGuiApplication::clipboard()->text().contains(kCatalogueTitle);
    });
    user.click(user.widgetWithText(QStringLiteral("حفظ في الملاحظات")));
    user.snackBar(QStringLiteral("تم الحفظ في الملاحظات"));
    for (int page = 0; page < 2; ++page)
        user.click(user.widgetWhere(QStringLiteral("the catalogue's back button"), [](QWidget *w) {
            return w->toolTip() == QStringLiteral("رجوع") && qobject_cast<QAbstractButton *>(w);
        }));

    user.step(QStringLiteral("settings"));
    user.clickNavigation(MainShellScreen::Settings);
    user.click(QStringLiteral("theme_dark"));
    user.waitUntil(QStringLiteral("the dark theme"), [] {
        return UserDriver::shows(QStringLiteral("themeChoice"))
               && AppTheme::isDarkAt(UserDriver::visibleWidget(QStringLiteral("themeChoice")));
    });
    user.click(QStringLiteral("language_en"));
    QWidget *logout = user.widget(QStringLiteral("logoutRow"));
    user.waitUntil(QStringLiteral("the settings in English"), [] {
        return UserDriver::showsText(QStringLiteral("Sign out")) || UserDriver::showsText(QStringLiteral("Log out"));
    });
    user.screenshot(QStringLiteral("settings"));

    user.step(QStringLiteral("sign out"));
    user.scrollIntoView(logout);
    user.click(logout);
    user.click(QStringLiteral("confirm"));
    user.widgetWithText(QStringLiteral("Sign in to Zarqelin"), 30000);
}

void secondStart(UserDriver &user, const QString &plant)
{
    // The login screen keeps its light look whatever the theme; the dark
    // theme chosen shows once signed in.
    user.step(QStringLiteral("login screen in English with the dark theme kept"));
    QWidget *login = user.widget(QStringLiteral("LoginScreen"), 60000);
    user.widgetWithText(QStringLiteral("Sign in to Zarqelin"));
    user.waitUntil(QStringLiteral("the login screen left to right, the dark theme chosen"), [&] {
        return login && login->layoutDirection() == Qt::LeftToRight
               && AppConfig::themeNotifier().value() == ThemeMode::Dark;
    });
    signInWithGoogle(user, plant);

    user.step(QStringLiteral("home again, dark"));
    QWidget *greeting = user.widget(QStringLiteral("greeting"), 60000);
    user.waitUntil(QStringLiteral("the home page dark"), [&] { return greeting && AppTheme::isDarkAt(greeting); });

    user.step(QStringLiteral("both notes"));
    user.clickNavigation(MainShellScreen::Saved);
    user.waitUntil(QStringLiteral("two notes listed"), [] { return notesListed(2); });
}

int runChild(int argc, char **argv, const QString &phase)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    LogCapture capture(qEnvironmentVariable(kLogVariable));
    QApplication app(argc, argv);

    Fixtures fixtures;
    QTemporaryDir scratch;
    if (!capture.isOpen() || !fixtures.start(qEnvironmentVariable(kSecretVariable), scratch.path())) {
        std::printf("failed: fixtures could not start\n");
        return 2;
    }
    qputenv("ZQ_CONFIG_FILE", QFile::encodeName(fixtures.configPath));
    WebTestHarness::routeTestHostsTo(fixtures.web.port());

    HostSession session;
    // The program's own runtime, except that its pages accept the fixture
    // certificate (as only the test harness may) and report their consoles.
    NativeServices::instance().webView =
        std::make_shared<JourneyWebViewPlatform>(QtWebViewPlatform::defaultStorageRoot(), &capture);
    session.start();

    UserDriver user(session.window(), QStringLiteral("study_journey-") + phase);
    user.setLimitScale(sanitized() ? 4.0 : 1.0);
    QTimer::singleShot(0, &app, [&] {
        const QString plant = qEnvironmentVariable(kPlantVariable);
        // A secret written on purpose to the log, for the scan to find.
        qDebug().noquote() << "[JourneyPlant]" << plant << "Authorization: Bearer" << plant
                           << "planted.reader@example.com";
        if (phase == QLatin1String("first"))
            firstStart(user, plant);
        else
            secondStart(user, plant);
        session.window()->close();
    });
    session.exec();
    if (user.failed()) {
        std::printf("failed: %s\n", qPrintable(user.failure()));
        return 1;
    }
    std::printf("passed\n");
    return 0;
}

// ----------------------------------------------------------------- the parent

struct ChildRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray errors;
};

} // namespace

class StudyJourneyTest : public QObject {
    Q_OBJECT

    static ChildRun runPhase(const QString &phase, const QTemporaryDir &home, const QString &logPath,
                             const QString &secret, const QString &plant)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildVariable), phase);
        environment.insert(QString::fromLatin1(kLogVariable), logPath);
        environment.insert(QString::fromLatin1(kSecretVariable), secret);
        environment.insert(QString::fromLatin1(kPlantVariable), plant);
        for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            environment.insert(QString::fromLatin1(variable), home.filePath(QString::fromLatin1(variable)));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        ChildRun run;
        if (!child.waitForStarted())
            return run;
        const int limit = sanitized() ? 420000 : 140000;
        if (!child.waitForFinished(limit)) {
            child.kill();
            child.waitForFinished();
        }
        run.out = child.readAllStandardOutput();
        run.errors = child.readAllStandardError();
        run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        return run;
    }

private slots:
    void wholeStudyPathOverTwoStarts()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString logPath = home.filePath(QStringLiteral("journey.log"));
        const QString cookie = QStringLiteral("zq-session-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString plant = QStringLiteral("zq-plant-") + QUuid::createUuid().toString(QUuid::WithoutBraces);

        // What both starts logged stays next to the test's output, with the
        // screenshots of a failing step.
        const QString kept = QDir::current().filePath(QStringLiteral("study_journey.log"));
        const auto keepLog = qScopeGuard([&] {
            QFile::remove(kept);
            QFile::copy(logPath, kept);
        });
        QStringList printed; // what the starts wrote to their error output besides
        for (const QString &phase : {QStringLiteral("first"), QStringLiteral("second")}) {
            const ChildRun run = runPhase(phase, home, logPath, cookie, plant);
            printed << QString::fromUtf8(run.errors).split(QLatin1Char('\n'));
            std::fwrite(run.out.constData(), 1, size_t(run.out.size()), stdout);
            const QString message = phase + QStringLiteral(" start: ") + QString::fromUtf8(run.out.right(2000))
                                    + QString::fromUtf8(run.errors.right(3000));
            QVERIFY2(run.exitCode == 0, qPrintable(message));
            QVERIFY2(!run.errors.contains("Sanitizer") && !run.errors.contains("runtime error"), qPrintable(message));
        }

        // Everything both starts logged: the planted secret is found on both
        // paths, and nothing else that must stay unwritten.
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
        QVERIFY2(lines.filter(QStringLiteral("[SplashScreen]")).size() == 2, "the application's log lines were not captured");
        int plantedInLog = 0;
        int plantedInConsole = 0;
        QStringList leaks;
        for (const LogScan::Finding &finding : LogScan::scan(lines, {cookie, plant})) {
            if (finding.line.contains(QLatin1String("[JourneyPlant]"))) {
                const bool console = finding.line.startsWith(QLatin1String("[console"));
                (console ? plantedInConsole : plantedInLog) += finding.kind == QLatin1String("secret");
                continue;
            }
            leaks << finding.kind + QStringLiteral(" \"") + finding.match + QStringLiteral("\" in: ") + finding.line;
        }
        // The web engine's own output reaches only the error output.
        for (const LogScan::Finding &finding : LogScan::scan(printed, {cookie}))
            if (!finding.line.contains(QLatin1String("[JourneyPlant]")))
                leaks << finding.kind + QStringLiteral(" \"") + finding.match + QStringLiteral("\" in: ") + finding.line;
        QCOMPARE(plantedInLog, 2);     // one per start
        QCOMPARE(plantedInConsole, 2); // one per sign-in
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char **argv)
{
    const QString phase = qEnvironmentVariable(kChildVariable);
    if (!phase.isEmpty())
        return runChild(argc, argv, phase);
    QApplication app(argc, argv);
    StudyJourneyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "study_journey_test.moc"
