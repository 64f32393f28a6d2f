// Renders one route of the real application offscreen to a PNG:
//   zq_snapshot --route NAME [--arg TEXT] --lang id|en|ar --theme light|dark
//               --size WxH [--wait MS] [--check-layout] --out FILE.png
// --check-layout prints every squeezed, cut or overflowing widget after
// rendering (one per line) and exits with 3 when there is any.
// "--route gallery" shows the design gallery over the root view instead;
// with "--arg sheet" an adaptive sheet is open over it, with "--arg failure"
// the start-up failure application is shown instead of the root view, with
// "--arg data-folder" the panel of a start-up stopped by a refused data folder.
// Motion previews, frozen --at-ms after they start: "--route loader" (branded,
// --arg gives the title), "loader-compact", "arch", "arch-compact", "splash".
// "--route library --arg MODULE" shows the research library of a module
// ("small:MODULE" its first three books; add ",cards" for the card view,
// ",multi" for the multi-volume filter, ",query=TEXT" for a search),
// "--route library-book --arg MODULE,book=N" the card of its book N.
// "--route /onboarding --arg page=N" shows the introduction at page N
// as it looks --at-ms after the page appeared (its final picture without it).
// "--route /" shows the splash screen held at --at-ms of its animation.
// "--route /language" is a fresh first start: the system locale is that of
// --lang unless --system-locale names another (e.g. "fr").
// "--route /login" shows the login screen after its entrance ("--arg menu":
// with the language menu open).
// "--route legal --arg terms|privacy|guideline|contact" opens that legal
// document in its sheet (--scroll N scrolls its sections N pixels down).
// "--route guidance" shows the sign-in guidance; "--arg details" opens its
// details dialog.
// "--route dashboard" shows the home page standalone (the shell owns the
// route "/dashboard"); it and "/profile" are shown for a signed-in user with
// a few saved notes. "--arg dialog=NAME" opens one of their dialogs
// (tablimit, calendar; logout, delete, about, logo).
// "--route /dashboard --arg home|studies|saved|settings[:room]" shows the
// signed-in shell on that page; ":room" opens two assistants in the room
// above it; "home:query=TEXT" types TEXT into the home page's search (two
// assistants not yet available);
// ":update=STATE" shows the update banner in STATE (downloading,
// waiting, installing, error, metered, ready: with the dialog it opens,
// card: the dialog closed, dialog-installing).
// "--route /google_session_auth --arg PURPOSE[:STATE]" shows the Google
// sign-in screen for appEntry or aiRoom (a signed-in user) in one state:
// cover (default), page, recovery, connected, rejected, warning, mismatch,
// same-account, cancel, help, details.
// "--route /bookmarks --arg STATE" shows the saved notes with the sample
// notes: "kinds" (default: one of every kind), "one", "many" (200),
// "empty", "damaged" (an unreadable list), "pending" (notes waiting for the
// cloud), "search=TEXT" (search open with TEXT).
// "--route note-reader --arg fiqh|personal|arabic|book|tafsir|hadith|english"
// shows one sample note in the reader; "--route note-editor --arg
// new|edit|preview|draft" shows the editor (draft: a new note's draft restored).
// "--route scholarly-answer" shows an assistant's answer mixing Arabic and
// Latin text in the scholarly answer view.
// "--route agent-room --arg N[:menu|menu-away|font|language|clear|stop]" shows
// the assistant room with N tabs, optionally with its options menu (over the
// notebook page, or "menu-away" over a Google page) or a sheet.
// "--route agent-tab --arg STATE" shows one assistant tab in STATE: fetching,
// loading, load-failure, timeout, http-500, same-account, permission, limit.
// "--route specialists" shows the assistants page with a few assistants not
// yet available; --arg picks a state: "query=TEXT", "field=ID", "scholar",
// "loading", "picker", "tab-limit", "coming-soon", "trouble", "trouble-sheet",
// "slow-waiting", "slow-actions".
// "--route scene --arg mNN [--at-ms T]" shows one scene of the learning
// module in its player, T ms after it started (its end without --at-ms);
// "--route scenes [--arg F]" a gallery of all 32, each at its end (or at the
// fraction F of its length).
// "--route learning-deck --arg N" shows slide N (counted from 0) of the
// learning module's introduction deck with its texts and scene finished;
// "--route study-path [--scroll N]" the study-path page scrolled N pixels;
// "--route flagship --arg ready|soon[,bare]" the Vavezedaze card as the
// specialist list holds it (soon: introduction switched off; bare: no
// figures and no references button).
#include "base/detached.h"
#include "core/app_config.h"
#include "core/loc.h"
#include "assembly/startup.h"
#include "services/desktop_web_view_runtime.h"
#include "widgets/desktop_web_view_gate.h"
#include "core/app_copy.h"
#include "core/app_frame.h"
#include "base/async.h"
#include "core/navigator.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_field.h"
#include "core/design/zq_typography.h"
#include "assembly/zarqelin_app.h"
#include "core/asset_bundle.h"
#include "design_gallery.h"
#include "fake_asset_bundle.h"
#include "layout_check.h"
#include "screens/initialization_failure_app.h"
#include "screens/ai_trouble_screen.h"
#include "screens/onboarding_screen.h"
#include "screens/specialist_list_screen.h"
#include "services/agent_session_manager.h"
#include "services/feature_flags_service.h"
#include "fake_http_server.h"
#include "services/telemetry_service.h"
#include "services/update/update_service.h"
#include "widgets/ai_slow_load_hint.h"
#include "widgets/update/update_ready_dialog.h"
#include "widgets/ai_trouble_sheet.h"
#include "widgets/specialists/vavezedaze_flagship_card.h"
#include "core/design/zq_text_field.h"
#include "screens/dashboard_screen.h"
#include "screens/main_shell_screen.h"
#include "screens/onboarding_screen.h"
#include "screens/profile_screen.h"
#include "services/auth_service.h"
#include "services/agent_session_manager.h"
#include "services/bookmark_service.h"
#include "widgets/dual_calendar.h"
#include "fake_page_controller.h"
#include "models/agent_model.h"
#include "screens/book_catalog_screen.h"
#include "screens/google_session_auth_screen.h"
#include "widgets/room/agent_multi_tab_room.h"
#include "widgets/room/room_sheets.h"
#include "screens/language_screen.h"
#include "screens/login_screen.h"
#include "screens/onboarding_screen.h"
#include "screens/research_library_loader.h"
#include "screens/splash_screen.h"
#include "screens/vavezedaze_module_screen.h"
#include "widgets/onboarding/centred_column.h"
#include "screens/vavezedaze_slides_screen.h"
#include "screens/zarqelin_book_detail_page.h"
#include "screens/zarqelin_book_library_page.h"
#include "services/canonical_library_service.h"
#include "services/language_gate.h"
#include "services/persistent_google_session.h"
#include "services/telemetry_service.h"
#include "services/zarqelin_catalog_repository.h"
#include "test_hosts.h"
#include "widgets/language_switcher.h"
#include "widgets/legal_document_sheet.h"
#include "widgets/login_guidance.h"
#include "widgets/zq_reveal.h"
#include "screens/note_editor_sheet.h"
#include "screens/note_reader_screen.h"
#include "screens/bookmark_screen.h"
#include "sample_notes.h"
#include "widgets/native_theme.h"
#include "core/design/zq_text_field.h"
#include <QLineEdit>
#include "test_environment.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/app_loader.h"
#include "widgets/app_snack_bar.h"
#include "widgets/arch_echo_canvas.h"
#include "widgets/catalog/tahqiq_khazanah_dialog.h"
#include "core/motion/motion_clock.h"
#include "widgets/scholarly_answer.h"
#include "widgets/room/single_agent_tab_web_view.h"
#include "services/agent_session_manager.h"
#include "services/auth_service.h"
#include "core/text_keys.h"
#include "widgets/zq_splash_intro.h"
#include "core/design/zq_scroll_area.h"
#include "widgets/learning/scene_painter.h"
#include "core/motion/motion_math.h"
#include "widgets/learning/scene_player_view.h"
#include "widgets/learning/scenes/scene_library.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QHBoxLayout>
#include <QCursor>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {
// A sample sheet: a title, a paragraph and two actions at the end.
QWidget *sampleSheet(AdaptiveSheet *sheet)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    const bool dark = AppTheme::isDarkAt(sheet->parentWidget());
    column->addWidget(new ZQText(DesignGallery::pick("Hapus riwayat obrolan?", "Clear chat history?", "مسح سجل المحادثة؟"),
                                 [dark] { return ScholarlyFonts::outfit({.color = ZQColors::ink(dark), .fontSize = 18, .fontWeight = 600}); },
                                 content));
    column->addWidget(new ZQText(DesignGallery::pick(
                                     "Riwayat obrolan AI ini akan dihapus dari halaman buku catatan. Catatan yang sudah "
                                     "Anda simpan tidak terpengaruh.",
                                     "This AI's chat history will be removed from the notebook page. Notes you have "
                                     "saved are not affected.",
                                     "سيُحذف سجل محادثة هذا المساعد من صفحة الدفتر. لا تتأثر الملاحظات التي حفظتها."),
                                 [dark] { return ZQTypography::body(ZQColors::secondaryText(dark)); }, content));
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(new ZQButton(ZQButton::Variant::Text, DesignGallery::pick("Batal", "Cancel", "إلغاء"), QString(), content));
    actions->addWidget(new ZQButton(ZQButton::Variant::Filled, DesignGallery::pick("Hapus", "Delete", "حذف"),
                                    QStringLiteral("delete_outline"), content));
    column->addSpacing(8);
    column->addLayout(actions);
    return content;
}

void showGallery(ZarqelinApp *app, const QString &variant)
{
    auto *gallery = new DesignGallery(app->modalLayer()->parentWidget());
    gallery->setGeometry(app->rect());
    gallery->stackUnder(app->modalLayer());
    gallery->show();
    if (variant == QLatin1String("sheet")) {
        showAdaptiveSheet(gallery, sampleSheet);
        return;
    }
    AppSnackBar::success(gallery,
                         DesignGallery::pick("Jawaban disalin ke papan klip", "Answer copied to the clipboard",
                                             "تم نسخ الإجابة إلى الحافظة"),
                         6000, SnackAction{DesignGallery::pick("Simpan", "Save", "حفظ"), [] {}});
}

// The web-view gate as a tab shows it when the runtime was not ready in time.
void showWebViewGate(ZarqelinApp *app)
{
    DesktopWebViewRuntime::unavailableMessage = Startup::kWebRuntimeUnavailable;
    auto *gate = new DesktopWebViewGate(nullptr, app->modalLayer()->parentWidget());
    gate->setGeometry(app->rect());
    gate->setAutoFillBackground(true);
    gate->stackUnder(app->modalLayer());
    gate->show();
    AppSnackBar::error(gate, Loc::tr(QStringLiteral("browserOpenFailed")));
}

// An answer about the waters of purification, quoting the opening of Matn Abi
// Shuja', in the interface language's prose, on a scrolling page.
void showScholarlyAnswer(ZarqelinApp *app)
{
    QWidget *host = app->modalLayer()->parentWidget();
    const bool dark = AppTheme::isDarkAt(app);
    auto *panel = new QWidget(host);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, ZQColors::page(dark));
    panel->setPalette(pal);
    panel->setGeometry(host->rect());
    panel->stackUnder(app->modalLayer());
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = zqVerticalScrollArea(panel);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 28, 24, 28);
    const QString matn = QStringLiteral(
        "المياه التي يجوز التطهير بها سبع مياه: ماء السماء، وماء البحر، وماء النهر، وماء البئر، وماء العين، "
        "وماء الثلج، وماء البرد.");
    const QString answer = DesignGallery::pick(
        "## Air yang sah untuk bersuci\n\n"
        "Menurut **Matan Abi Syuja'** (Al-Ghayah wat-Taqrib), air yang boleh dipakai untuk bersuci ada tujuh "
        "macam. Abu Syuja' menyebutnya di awal كتاب الطهارة sebelum membahas wudu.\n\n%1\n\n"
        "> Kutipan di atas adalah teks matan; penjelasannya dapat ditelusuri dalam *Fathul Qarib* karya Ibnu "
        "Qasim Al-Ghazzi.\n\n"
        "- Air hujan, air laut dan air sungai\n- Air sumur dan air mata air\n- Air salju dan air hujan es",
        "## Water that is valid for purification\n\n"
        "According to **Matn Abi Shuja'** (al-Ghayah wa al-Taqrib), seven kinds of water may be used for "
        "purification. Abu Shuja' lists them at the opening of كتاب الطهارة, before he turns to ablution.\n\n%1\n\n"
        "> The quotation above is the text of the matn; its explanation can be traced in *Fath al-Qarib* by Ibn "
        "Qasim al-Ghazzi.\n\n"
        "- Rain water, sea water and river water\n- Well water and spring water\n- Snow water and hail water",
        "## المياه التي يجوز التطهير بها\n\n"
        "نصّ أبو شجاع في **متن الغاية والتقريب** في أول كتاب الطهارة على أن المياه التي يجوز التطهير بها "
        "سبعة:\n\n%1\n\n"
        "> وقد شرح هذا الموضع ابن قاسم الغزي في *فتح القريب المجيب*.\n\n"
        "In Latin script the matn is known as *Matn Abi Syuja'* or al-Ghayah wa al-Taqrib (الغاية والتقريب).")
                               .arg(matn);
    column->addWidget(new ScholarlyAnswer(answer, ZQColors::ink(dark), ZQColors::secondaryText(dark)));
    column->addStretch(1);
    scroll->setWidget(content);
    panel->show();
}

// The maker's service names every assistant active but two.
void serveTwoComingSoon(FakeHttpServer *server)
{
    QStringList active;
    for (const QString &id : AgentService::defaultActiveAgentIds())
        if (id != QLatin1String("tajwid_qiraat") && id != QLatin1String("bibliografi_faharis"))
            active << QLatin1Char('"') + id + QLatin1Char('"');
    server->serveAsApiHost();
    server->setReply("GET", "/api/v1/config/agents",
                     ScriptedReply::json(200, QStringLiteral("{\"active_agent_ids\": [%1]}").arg(active.join(QLatin1Char(','))).toUtf8()));
}

// The assistants page in one of its states, over availability and flags as
// the maker's service and the remote switches might give them.
QCoro::Task<void> showSpecialists(ZarqelinApp *app, QString arg, TestEnvironment *env, FakeHttpServer *server)
{
    // Everything active but two assistants; two sub-assistants coming soon.
    serveTwoComingSoon(server);
    co_await env->cloud->initializeDefault();
    env->documents->put(QStringLiteral("app_config/features"),
                        DocumentData::parse(R"({"soon_sub_agent_ids": ["fiqh_vavezedaze_habib", "fiqh_vavezedaze_khatib"], "introduction_enabled": false})"));
    co_await FeatureFlagsService::sync(true);
    if (arg == QLatin1String("loading")) {
        server->setReply("GET", "/api/v1/config/agents", [] {
            ScriptedReply r;
            r.hang = true;
            return r;
        }());
        AgentService::Timings t;
        t.availabilityWaitMs = 60000;
        t.availabilityRequestMs = 60000;
        AgentService::setTimingsForTests(t);
    }

    QWidget *host = app->modalLayer()->parentWidget();
    const bool dark = AppTheme::isDarkAt(app);
    const auto panel = [&]() {
        auto *p = new QWidget(host);
        p->setAutoFillBackground(true);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, ZQColors::page(dark));
        p->setPalette(pal);
        p->setGeometry(host->rect());
        p->stackUnder(app->modalLayer());
        return p;
    };
    if (arg == QLatin1String("trouble")) {
        auto *p = panel();
        auto *layout = new QVBoxLayout(p);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AiTroubleScreen);
        p->show();
        co_return;
    }
    if (arg.startsWith(QLatin1String("slow-"))) {
        auto *p = panel();
        auto *layout = new QVBoxLayout(p);
        layout->addStretch(1);
        layout->addWidget(new AppLoader([] {
            AppLoader::Options o;
            o.branded = false;
            o.title = Loc::tr(QStringLiteral("loadingProcess"));
            o.message = Loc::tr(QStringLiteral("loadingReferences"));
            return o;
        }()));
        AiSlowLoadHint::Options o;
        o.onRestart = [] {};
        o.onMore = [] {};
        o.waitingAfterMs = 0;
        o.actionsAfterMs = arg == QLatin1String("slow-actions") ? 0 : 600000;
        layout->addWidget(new AiSlowLoadHint(o));
        layout->addStretch(1);
        p->show();
        co_return;
    }
    if (arg == QLatin1String("trouble-sheet")) {
        auto *p = panel();
        p->show();
        const std::function<void()> restart = [] {};
        zq::runDetached(showAiTroubleSheet(p, restart));
        co_return;
    }

    QVariant routeArg;
    if (arg.startsWith(QLatin1String("field=")))
        routeArg = arg.mid(6);
    app->navigator()->pushReplacementNamed(QStringLiteral("/specialists"), routeArg);
    auto *screen = qobject_cast<SpecialistListScreen *>(app->navigator()->currentPage());
    if (!screen)
        co_return;
    for (int waited = 0; screen->loading() && arg != QLatin1String("loading") && waited < 5000; waited += 20)
        co_await zq::delay(20);
    const QList<AgentModel> agents = AgentService::getActiveAgentsSync();
    const auto byId = [&agents](const QString &id) {
        for (const AgentModel &a : agents)
            if (a.agentId == id)
                return a;
        return agents.first();
    };
    if (arg.startsWith(QLatin1String("query="))) {
        screen->searchField()->setText(arg.mid(6));
        co_await zq::delay(SpecialistListScreen::kSearchDebounceMs + 50);
    } else if (arg == QLatin1String("scholar")) {
        screen->selectCorpus(CorpusKind::scholar);
    } else if (arg == QLatin1String("picker")) {
        co_await zq::delay(100);
        if (screen->flagshipCard())
            screen->flagshipCard()->choose();
    } else if (arg == QLatin1String("coming-soon")) {
        screen->openAgent(byId(QStringLiteral("tajwid_qiraat")));
    } else if (arg == QLatin1String("tab-limit")) {
        for (const char *id : {"fiqh_syafii", "hadits", "tafsir", "aqidah", "tarikh"})
            AgentSessionManager::instance().openAgent(byId(QString::fromLatin1(id)));
        AgentSessionManager::instance().selectTab(0);
        screen->openAgent(byId(QStringLiteral("ushul_fiqh")));
    }
}

// A signed-in web-session user with a name of her own and three saved notes.
QCoro::Task<void> signInWithNotes(TestEnvironment &env)
{
    const QString email = QStringLiteral("aisyah.rahmawati@mail.test");
    env.preferences->values.insert(QStringLiteral("zarqelin_cached_user_web_") + email,
                                   QStringLiteral("{\"name\":\"Aisyah Rahmawati\",\"email\":\"%1\",\"photoUrl\":\"\"}").arg(email));
    co_await AuthService::establishVerifiedWebUser(email);
    const struct {
        const char *title;
        const char *answer;
        const char *book;
        int daysAgo;
    } notes[] = {
        {"Air yang sah untuk bersuci", "Tujuh macam air yang boleh dipakai bersuci menurut Matan Abi Syuja'.",
         "Matan Abi Syuja'", 9},
        {"Syarat sah salat Jumat", "Catatan dari Fathul Qarib tentang jumlah jamaah dan tempat.", "Fathul Qarib", 4},
        {"Niat puasa Ramadan di malam hari", "Kewajiban tabyit an-niyyah menurut mazhab Syafi'i dalam Al-Majmu'.",
         "Al-Majmu' Syarh al-Muhadzdzab", 1},
    };
    const QString uid = QStringLiteral("web_") + email;
    for (const auto &n : notes) {
        BookmarkModel::Fields f;
        f.id = QStringLiteral("note-%1").arg(n.daysAgo);
        f.title = QString::fromUtf8(n.title);
        f.fullAnswer = QString::fromUtf8(n.answer);
        f.bookReference = QString::fromUtf8(n.book);
        f.agentId = QStringLiteral("fiqh_syafii");
        f.createdAt = zq::DateTime::fromQDateTime(QDateTime::currentDateTime().addDays(-n.daysAgo));
        co_await BookmarkService::instance().addBookmark(BookmarkModel(f), uid);
    }
}

// The home page standalone, or with one of its dialogs open.
void showDashboard(ZarqelinApp *app, const QString &arg)
{
    QWidget *host = app->modalLayer()->parentWidget();
    auto *screen = new DashboardScreen({}, host);
    screen->setAutoFillBackground(true);
    screen->setGeometry(host->rect());
    screen->stackUnder(app->modalLayer());
    screen->show();
    if (arg == QLatin1String("dialog=calendar")) {
        if (auto *calendar = screen->findChild<DualCalendar *>())
            calendar->showMethodInfo();
    } else if (arg == QLatin1String("dialog=tablimit")) {
        for (const AgentModel &a : AgentModel::defaultAgents().mid(0, 5))
            AgentSessionManager::instance().openAgent(a);
        AgentSessionManager::instance().closeRoom();
        screen->confirmReplaceOldestTab(AgentModel::defaultAgents().value(6));
    }
}

void showProfileDialog(ZarqelinApp *app, const QString &arg)
{
    auto *screen = qobject_cast<ProfileScreen *>(app->navigator()->currentPage());
    if (!screen)
        return;
    if (arg == QLatin1String("dialog=logout"))
        screen->logout();
    else if (arg == QLatin1String("dialog=delete"))
        screen->deleteAccount();
    else if (arg == QLatin1String("dialog=about"))
        screen->showAboutModal();
    else if (arg == QLatin1String("dialog=logo"))
        screen->showLogoPhilosophy();
}

int save(QWidget &frame, const QString &out, bool checkLayout)
{
    // Open popup menus are windows of their own: drawn over the frame where
    // they stand, and checked with it.
    QPixmap shot = frame.grab();
    QList<QWidget *> popups;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != &frame && w->isVisible() && w->windowType() == Qt::Popup)
            popups << w;
    {
        QPainter painter(&shot);
        for (QWidget *popup : popups)
            painter.drawPixmap(popup->geometry().topLeft() - frame.geometry().topLeft(), popup->grab());
    }
    if (!shot.save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    if (!checkLayout)
        return 0;
    QStringList problems = LayoutCheck::problems(&frame);
    for (QWidget *popup : popups)
        problems << LayoutCheck::problems(popup);
    for (const QString &line : problems)
        std::printf("%s\n", qPrintable(line));
    return problems.isEmpty() ? 0 : 3;
}

bool isMotionPreview(const QString &route)
{
    return route == QLatin1String("loader") || route == QLatin1String("loader-compact") || route == QLatin1String("arch")
        || route == QLatin1String("arch-compact") || route == QLatin1String("splash");
}

// A page-coloured panel over the root view holding one motion view, frozen
// at atMs after it started.
void showMotionPreview(ZarqelinApp *app, const QString &route, const QString &arg, int atMs)
{
    QWidget *host = app->modalLayer()->parentWidget();
    const bool dark = AppTheme::isDarkAt(app);
    auto *panel = new QWidget(host);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, ZQColors::page(dark));
    panel->setPalette(pal);
    panel->setGeometry(host->rect());
    panel->stackUnder(app->modalLayer());
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    if (route == QLatin1String("loader")) {
        AppLoader::Options o;
        o.title = arg.isEmpty() ? std::optional<QString>(QStringLiteral("Fiqh Syafi'i")) : std::optional<QString>(arg);
        o.message = Loc::tr(QStringLiteral("loadingReferences"));
        o.onCancel = [] {};
        auto *loader = new AppLoader(o);
        layout->addWidget(loader);
        panel->show();
        loader->previewAt(atMs);
    } else if (route == QLatin1String("loader-compact")) {
        AppLoader::Options o;
        o.branded = false;
        o.title = Loc::tr(QStringLiteral("loadingProcess"));
        o.message = arg.isEmpty() ? Loc::tr(QStringLiteral("loadingReferences")) : arg;
        auto *loader = new AppLoader(o);
        layout->addWidget(loader);
        panel->show();
        loader->previewAt(atMs);
    } else if (route.startsWith(QLatin1String("arch"))) {
        // The canvas belongs on the login screen's dark panels.
        pal.setColor(QPalette::Window, dark ? QColor(0x202020) : ZQColors::ink(false));
        panel->setPalette(pal);
        auto *canvas = new ArchEchoCanvas(route == QLatin1String("arch-compact"));
        layout->addWidget(canvas);
        panel->show();
        canvas->previewAt(atMs);
    } else {
        auto *skip = new ValueNotifier<bool>(false, panel);
        auto *intro = new ZQSplashIntro(ZQColors::ink(dark), skip);
        layout->addStretch(1);
        layout->addWidget(intro, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        panel->show();
        intro->clock()->setValue(std::min(1.0, atMs / 2700.0));
    }
}

// The learning module's scenes: one in its player, or all 32 painted in a
// grid of four columns on the scenes' paper, each box outlined.
class SceneGallery : public QWidget {
public:
    SceneGallery(double fraction, QWidget *parent) : QWidget(parent), m_fraction(fraction) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AppTheme::isDarkAt(this);
        QPainter p(this);
        p.fillRect(rect(), scene::paperColor(dark));
        const double cellW = width() / 4.0;
        const double boxW = cellW - 16, boxH = boxW * 0.56;
        int k = 0;
        for (auto it = scene::scenesMengenal().cbegin(); it != scene::scenesMengenal().cend(); ++it, ++k) {
            const QPointF at(8 + (k % 4) * cellW, 8 + (k / 4) * (boxH + 26));
            p.setPen(scene::inkColor(dark));
            p.setFont(ZQTypography::caption().font());
            p.drawText(QRectF(at, QSizeF(boxW, 18)), Qt::AlignLeft | Qt::AlignVCenter, it.key());
            p.save();
            p.translate(at + QPointF(0, 20));
            p.setPen(QPen(MotionMath::atOpacity(scene::inkColor(dark), 0.25), 1));
            p.drawRect(QRectF(0, 0, boxW, boxH));
            const scene::OpList ops = it.value().build();
            scene::ScenePainter::styled(&ops, m_fraction * it.value().duration, dark).paint(p, QSizeF(boxW, boxH));
            p.restore();
        }
    }

private:
    double m_fraction;
};

void showScenePreview(ZarqelinApp *app, const QString &route, const QString &arg, std::optional<int> atMs)
{
    QWidget *host = app->modalLayer()->parentWidget();
    QWidget *panel = nullptr;
    if (route == QLatin1String("scenes")) {
        panel = new SceneGallery(arg.isEmpty() ? 1.0 : std::clamp(arg.toDouble(), 0.0, 1.0), host);
    } else {
        panel = new QWidget(host);
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, scene::paperColor(AppTheme::isDarkAt(app)));
        panel->setPalette(pal);
        auto *layout = new QVBoxLayout(panel);
        auto *view = new ScenePlayerView(arg, panel);
        layout->addWidget(view);
        view->previewAt(atMs ? *atMs / 1000.0 : view->def().duration);
    }
    panel->setGeometry(host->rect());
    panel->stackUnder(app->modalLayer());
    panel->show();
}

// The learning module's pages over a blank page of the navigator.
QCoro::Task<void> showLearning(ZarqelinApp *app, QString route, QString arg, int scroll)
{
    auto *base = new QWidget;
    zq::runDetached(app->navigator()->pushPage(base, QStringLiteral("base")));
    if (route == QLatin1String("learning-deck")) {
        zq::runDetached(VavezedazeSlidesScreen::show(base, [] {}));
        VavezedazeSlidesScreen *deck = nullptr;
        for (int waited = 0; waited < 5000; waited += 20) {
            deck = qobject_cast<VavezedazeSlidesScreen *>(app->navigator()->currentPage());
            if (deck && deck->state() != VavezedazeSlidesScreen::State::Loading && deck->isVisible())
                break;
            co_await zq::delay(20);
        }
        if (!deck)
            co_return;
        co_await zq::delay(50);
        deck->previewSlide(std::max(0, arg.toInt()));
        co_await zq::delay(50);
        deck->previewSlide(std::max(0, arg.toInt()));
        co_return;
    }
    zq::runDetached(VavezedazeModuleScreen::show(base, [] {}));
    VavezedazeModuleScreen *path = nullptr;
    for (int waited = 0; waited < 5000; waited += 20) {
        path = qobject_cast<VavezedazeModuleScreen *>(app->navigator()->currentPage());
        if (path && path->state() != VavezedazeModuleScreen::State::Loading && path->isVisible())
            break;
        co_await zq::delay(20);
    }
    if (path && scroll > 0) {
        co_await zq::delay(100);
        path->scrollArea()->verticalScrollBar()->setValue(scroll);
    }
}

// The Vavezedaze card at the width the specialist list gives it.
QCoro::Task<void> showFlagship(ZarqelinApp *app, TestEnvironment *env, QString arg)
{
    const QStringList options = arg.split(QLatin1Char(','));
    co_await env->cloud->initializeDefault();
    env->documents->put(QStringLiteral("app_config/features"),
                        DocumentData{{"introduction_enabled", !options.contains(QStringLiteral("soon"))}});
    co_await FeatureFlagsService::sync(true);
    const bool bare = options.contains(QStringLiteral("bare"));
    std::optional<AiLibraryMetadata> figures;
    if (!bare) {
        const AiLibraryMetadataMap map = co_await ZarqelinCatalogRepository::instance().loadAllMetadata();
        figures = ZarqelinCatalogRepository::exactMetadata(map, QStringLiteral("fiqh_vavezedaze"));
    }
    AgentModel agent;
    for (const AgentModel &a : AgentModel::defaultAgents())
        if (a.agentId == QLatin1String("fiqh_vavezedaze"))
            agent = a;
    QWidget *host = app->modalLayer()->parentWidget();
    auto *panel = new QWidget(host);
    panel->setAutoFillBackground(true);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 4, 20, 32);
    column->addWidget(new VavezedazeFlagshipCard(agent, [](const SubAgentModel &) {}, bare ? std::function<void()>() : [] {},
                                                 figures));
    column->addStretch(1);
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 16, 0, 0);
    outer->addWidget(new CentredColumn(inner, SpecialistListScreen::kMaxContentWidth, panel));
    panel->setGeometry(host->rect());
    panel->stackUnder(app->modalLayer());
    panel->show();
}

// The introduction at one page and moment.
QCoro::Task<void> showOnboarding(ZarqelinApp *app, QString arg, int atMs)
{
    const int page = arg.mid(arg.indexOf(QLatin1String("page=")) + 5).toInt();
    app->navigator()->pushReplacementNamed(QStringLiteral("/onboarding"));
    // Frozen only once shown: the reveals start when they first appear.
    auto *screen = qobject_cast<OnboardingScreen *>(app->navigator()->currentPage());
    for (int waited = 0; screen && !screen->isVisible() && waited < 3000; waited += 20)
        co_await zq::delay(20);
    if (screen)
        screen->previewAt(page, atMs);
}

// Tab views that never get an address or poll their page: the states a
// picture sets stay as they are.
void holdAgentTabsStill()
{
    SingleAgentTabWebView::Services services;
    services.fetchAgentUrl = [](QString, std::optional<UserModel>, bool, AgentService::UrlUpdated) -> QCoro::Task<QString> {
        return []() -> QCoro::Task<QString> {
            co_await zq::delay(600000);
            co_return QString();
        }();
    };
    SingleAgentTabWebView::setServicesForTests(services);
    SingleAgentTabWebView::Timings timings;
    timings.readinessPollMs = 600000;
    timings.coverFadeMs = 0;
    SingleAgentTabWebView::setTimingsForTests(timings);
}

// One assistant tab in a state, as the room shows it.
QCoro::Task<void> showAgentTab(ZarqelinApp *app, QString state)
{
    holdAgentTabsStill();
    if (state == QLatin1String("same-account"))
        co_await AuthService::establishVerifiedWebUser(QStringLiteral("aisyah.rahmawati@gmail.com"));

    AgentModel agent = AgentModel::defaultAgents().first();
    for (const AgentModel &a : AgentModel::defaultAgents())
        if (a.agentId.contains(QLatin1String("fiqh")) || a.agentId.contains(QLatin1String("syafi")))
            agent = a;
    AgentSessionManager::instance().openAgent(agent);
    auto tab = AgentSessionManager::instance().activeTab();
    if (state != QLatin1String("fetching")) {
        tab->notebookUrl = QStringLiteral("https://notebook.provider.test/notebook/n1");
        tab->isFetchingUrl = false;
    }
    if (state == QLatin1String("load-failure")) {
        tab->errorMessage = Loc::tr(TextKeys::roomConnectFailed) + QStringLiteral(" (invalid-argument)");
    } else if (state == QLatin1String("timeout")) {
        tab->timeout = true;
        tab->errorMessage = Loc::tr(TextKeys::roomNotReadyBody);
    } else if (state == QLatin1String("http-500")) {
        tab->errorMessage = Loc::tr(TextKeys::roomHttpFailure, {QStringLiteral("500")});
    } else if (state == QLatin1String("same-account")) {
        tab->googleAuthPage = true;
        tab->errorMessage = Loc::tr(TextKeys::roomSameAccountBodyPlain);
    } else if (state == QLatin1String("permission")) {
        tab->permissionError = true;
        tab->errorMessage = Loc::tr(TextKeys::roomGooglePermissionDetail);
    } else if (state == QLatin1String("limit")) {
        tab->sessionReady = true;
        tab->isLoading = false;
        tab->chatLimited = true;
        tab->limitResetTime = QStringLiteral("07.00");
    }
    QWidget *host = app->modalLayer()->parentWidget();
    auto *view = new SingleAgentTabWebView(tab, true, host);
    view->setGeometry(host->rect());
    view->stackUnder(app->modalLayer());
    view->show();
}

// The update service held in one state, as the dashboard's banner and
// dialog show it.
QCoro::Task<void> showUpdateState(ZarqelinApp *app, QString state)
{
    UpdateInfo info;
    info.version = QStringLiteral("1.4.0");
    info.build = 42;
    info.notes = QStringLiteral("Catatan riset kini tersinkron lebih cepat, dan tampilan kalender Hijriah diperbaiki.");
    UpdateService &service = UpdateService::instance();
    const UpdateInfo ready = info.copyWith(true, QStringLiteral("/tmp/Zarqelin_macos_standard_42.dmg"), 1.0);
    if (state == QLatin1String("downloading"))
        service.setStateForTests(UpdateStatus::downloading, info.copyWith(std::nullopt, std::nullopt, 0.42), std::nullopt);
    else if (state == QLatin1String("waiting"))
        service.setStateForTests(UpdateStatus::downloading, info, std::nullopt);
    else if (state == QLatin1String("installing"))
        service.setStateForTests(UpdateStatus::installing, ready, std::nullopt);
    else if (state == QLatin1String("error"))
        service.setStateForTests(UpdateStatus::error, info, Loc::tr(TextKeys::updateDownloadFailed));
    else if (state == QLatin1String("metered"))
        service.setStateForTests(UpdateStatus::awaitingDownload, info, std::nullopt);
    else
        service.setStateForTests(UpdateStatus::readyToInstall, ready, std::nullopt);
    co_await zq::delay(100);
    auto *dialog = app->findChild<UpdateReadyDialog *>();
    if (dialog && state == QLatin1String("card"))
        dialog->laterButton()->click();
    else if (dialog && state == QLatin1String("dialog-installing"))
        service.setStateForTests(UpdateStatus::installing, ready, std::nullopt);
}

// The shell on one of its pages, the room open above it when asked.
QCoro::Task<void> showShell(ZarqelinApp *app, QString arg)
{
    holdAgentTabsStill();
    QCursor::setPos(-100, -100);
    const QStringList parts = arg.split(QLatin1Char(':'));
    const QStringList pages{QStringLiteral("home"), QStringLiteral("studies"), QStringLiteral("saved"),
                            QStringLiteral("settings")};
    app->navigator()->pushReplacementNamed(QStringLiteral("/dashboard"));
    co_await zq::delay(50);
    auto *shell = qobject_cast<MainShellScreen *>(app->navigator()->currentPage());
    if (!shell)
        co_return;
    shell->onTabSelected(std::max<int>(0, int(pages.indexOf(parts.value(0)))));
    for (const QString &part : parts) {
        if (!part.startsWith(QLatin1String("update=")))
            continue;
        const QString state = part.mid(7); // named: GCC 12 mishandles a temporary passed to a coroutine
        co_await showUpdateState(app, state);
    }
    for (const QString &part : parts) {
        if (!part.startsWith(QLatin1String("query=")))
            continue;
        // Typed into the field, as a user searches, once the assistants'
        // availability is read.
        auto *home = shell->findChild<DashboardScreen *>();
        if (!home)
            break;
        co_await home->loadData(true);
        QTest::keyClicks(home->searchFocusTarget(), part.mid(6));
        co_await zq::delay(50);
    }
    if (parts.value(1) == QLatin1String("room")) {
        const QList<AgentModel> agents = AgentModel::defaultAgents();
        AgentSessionManager::instance().openAgent(agents.at(0));
        AgentSessionManager::instance().openAgent(agents.at(1));
    }
}

// The assistant room with N tabs (the last active), their pages still being
// fetched; with a second part it also shows the options menu or one sheet.
QCoro::Task<void> showAgentRoom(ZarqelinApp *app, QString arg)
{
    const QStringList parts = arg.split(QLatin1Char(':'));
    const int count = std::clamp(parts.value(0).toInt(), 1, AgentSessionManager::kMaxTabs);
    const QString extra = parts.value(1);
    holdAgentTabsStill();
    QCursor::setPos(-100, -100);
    const QList<AgentModel> agents = AgentModel::defaultAgents();
    for (int i = 0; i < count && i < agents.size(); ++i)
        AgentSessionManager::instance().openAgent(agents.at(i));
    QWidget *host = app->modalLayer()->parentWidget();
    auto *room = new AgentMultiTabRoom(host);
    room->setGeometry(host->rect());
    room->stackUnder(app->modalLayer());
    room->show();
    co_await zq::delay(100);
    const auto tab = AgentSessionManager::instance().activeTab();
    if (extra == QLatin1String("menu") || extra == QLatin1String("menu-away")) {
        // The page the menu works on: the notebook, or a Google page the tab
        // passes through, where the entries reading the page are off.
        tab->notebookUrl = QStringLiteral("https://notebook.provider.test/notebook/n1");
        tab->isFetchingUrl = false;
        SingleAgentTabWebView *view = room->viewFor(tab->id);
        if (view)
            view->refresh();
        co_await zq::delay(50);
        if (auto *page = qobject_cast<FakePageController *>(tab->controller.data()))
            page->currentUrl = QUrl(extra == QLatin1String("menu")
                                        ? QStringLiteral("https://notebook.provider.test/notebook/n1")
                                        : QStringLiteral("https://accounts.provider.test/signin/v2/identifier"));
        room->openStudyOptions();
    } else if (extra == QLatin1String("font")) {
        tab->fontScale = 1.15;
        room->showFontScaleDialog(tab);
    } else if (extra == QLatin1String("language")) {
        room->showOutputLanguage(tab);
    } else if (extra == QLatin1String("clear")) {
        room->confirmDeleteChatHistory(tab);
    } else if (extra == QLatin1String("stop")) {
        showStopGeneratingDialog(room);
    }
}

// A page-coloured panel over the root view to hold a preview.
QWidget *previewPanel(ZarqelinApp *app)
{
    QWidget *host = app->modalLayer()->parentWidget();
    auto *panel = new QWidget(host);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, ZQColors::page(AppTheme::isDarkAt(app)));
    panel->setPalette(pal);
    panel->setGeometry(host->rect());
    panel->stackUnder(app->modalLayer());
    panel->show();
    return panel;
}

// The splash as the first route shows it, its mark frozen at atMs.
QCoro::Task<void> showSplash(ZarqelinApp *app, int atMs)
{
    auto *splash = qobject_cast<SplashScreen *>(app->navigator()->currentPage());
    if (!splash)
        co_return;
    co_await zq::delay(50);
    splash->intro()->clock()->stop();
    splash->intro()->clock()->setValue(std::min(1.0, atMs / 2700.0));
}

// The login screen with its entrance finished.
QCoro::Task<void> showLogin(ZarqelinApp *app, QString variant)
{
    app->navigator()->pushReplacementNamed(QStringLiteral("/login"));
    co_await zq::delay(120);
    for (ZQReveal *r : app->findChildren<ZQReveal *>())
        r->clock()->setValue(1.0);
    for (ArchEchoCanvas *canvas : app->findChildren<ArchEchoCanvas *>())
        canvas->previewAt(6000);
    if (variant == QLatin1String("menu")) {
        if (auto *switcher = app->findChild<LanguageSwitcher *>())
            switcher->openMenu();
        co_await zq::delay(50);
    }
}

QCoro::Task<void> showLegal(ZarqelinApp *app, QString document, int scroll)
{
    QWidget *panel = previewPanel(app);
    LegalDocumentId id = LegalDocumentId::terms;
    for (LegalDocumentId candidate : LocalizedLegal::kAll)
        if (LocalizedLegal::name(candidate) == document)
            id = candidate;
    LegalDocumentSheet::open(panel, id);
    co_await zq::delay(50);
    if (auto *sheet = app->findChild<LegalDocumentSheet *>())
        sheet->sectionsArea()->verticalScrollBar()->setValue(scroll);
}

QCoro::Task<void> showGuidance(ZarqelinApp *app, QString variant)
{
    QWidget *panel = previewPanel(app);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(32, 48, 32, 48);
    auto *guidance = new LoginGuidance(panel);
    layout->addWidget(guidance);
    layout->addStretch(1);
    guidance->show();
    if (variant == QLatin1String("details"))
        LoginGuidance::showDetails(panel);
    co_return;
}

// The research library of a module ("--arg fiqh_syafii", or "small:<module>"
// for its first three books), or with "book=N" the card of its book N.
QCoro::Task<void> showResearchLibraryPreview(ZarqelinApp *app, QString route, QString arg)
{
    QString module = arg.section(QLatin1Char(','), 0, 0);
    const bool small = module.startsWith(QLatin1String("small:"));
    if (small)
        module = module.mid(6);
    if (module.isEmpty())
        module = QStringLiteral("fiqh_syafii");
    const int bookNumber = arg.section(QStringLiteral("book="), 1, 1).toInt();
    auto &repository = ZarqelinCatalogRepository::instance();
    const std::optional<AiLibraryMetadata> metadata = co_await repository.getMetadataForModule(module);
    QList<ZarqelinBook> books = co_await repository.loadBooksForModule(module);
    if (small)
        books = books.mid(0, 3);
    app->navigator()->pushReplacementNamed(QStringLiteral("/"));
    if (route == QLatin1String("library-book")) {
        ZarqelinBook book = books.value(0);
        for (const ZarqelinBook &b : books)
            if (b.id == bookNumber)
                book = b;
        zq::runDetached(app->navigator()->pushPage(new ZarqelinBookDetailPage(book)));
    } else {
        auto *page = new ZarqelinBookLibraryPage(books, metadata ? metadata->displayName : QString(), metadata);
        zq::runDetached(app->navigator()->pushPage(page));
        const QStringList options = arg.split(QLatin1Char(','));
        if (options.contains(QLatin1String("cards")))
            page->setCompact(false);
        if (options.contains(QLatin1String("multi")))
            page->setVolumeFilter(LibraryVolumeFilter::multiVolume);
        for (const QString &option : options)
            if (option.startsWith(QLatin1String("query=")))
                page->searchField()->setText(option.mid(6));
    }
}

// The catalogue of an assistant ("--route /catalog --arg fiqh_hanafi"; no
// assistant for "-" or nothing; ",small" keeps the first three books of its
// file; ",query=TEXT", ",band=N", ",section=N" search and filter; ",sheet"
// opens the filter sheet), or "--route /book_detail --arg ASSISTANT,book=N" the card of its book N.
QCoro::Task<void> showCatalogPreview(ZarqelinApp *app, FakeAssetBundle *assets, QString route, QString arg)
{
    const QStringList options = arg.split(QLatin1Char(','));
    std::optional<AgentModel> agent;
    for (const AgentModel &a : AgentModel::defaultAgents())
        if (a.agentId == options.value(0))
            agent = a;
    const QString asset = agent ? CanonicalLibraryService::catalogAssetFor(agent->catalogKey.value_or(QString()),
                                                                           agent->agentId, agent->fieldId)
                                      .value_or(QString())
                                : QString::fromLatin1(CanonicalLibraryService::kSyafiiAsset);
    if (options.contains(QLatin1String("small")) && !asset.isEmpty()) {
        const auto whole = nlohmann::ordered_json::parse(AssetBundle::loadBundled(asset).toStdString());
        // The card list: the root array, or an object's "kitab" (else "books").
        const auto &list = whole.is_array() ? whole : (whole.contains("kitab") ? whole.at("kitab") : whole.at("books"));
        nlohmann::ordered_json first = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < list.size() && i < 3; ++i)
            first.push_back(list.at(i));
        assets->put(asset, QByteArray::fromStdString(first.dump()));
    }
    if (route == QLatin1String("/catalog")) {
        app->navigator()->pushReplacementNamed(route, agent ? QVariant::fromValue(*agent) : QVariant());
        auto *screen = qobject_cast<BookCatalogScreen *>(app->navigator()->currentPage());
        for (int waited = 0; screen && screen->isLoading() && waited < 3000; waited += 20)
            co_await zq::delay(20);
        if (!screen)
            co_return;
        for (const QString &option : options) {
            if (option.startsWith(QLatin1String("query="))) {
                screen->searchField()->setText(option.mid(6));
                screen->debounce()->stop();
                emit screen->debounce()->timeout({});
            } else if (option.startsWith(QLatin1String("band="))) {
                screen->toggleDeathPeriod(BookCatalogScreen::deathPeriodOptions().value(option.mid(5).toInt()));
            } else if (option.startsWith(QLatin1String("section="))) {
                screen->toggleSection(screen->sections().value(option.mid(8).toInt()));
            }
        }
        if (options.contains(QLatin1String("sheet")))
            zq::runDetached(screen->showFilterSheet());
        co_return;
    }
    const QList<CanonicalBookPresentation> books = co_await CanonicalLibraryService::instance().loadCatalogFromAsset(asset);
    const QString number = arg.section(QStringLiteral("book="), 1, 1).section(QLatin1Char(','), 0, 0);
    CanonicalBookPresentation book = books.value(0);
    for (const CanonicalBookPresentation &b : books)
        if (b.id() == number)
            book = b;
    QVariantMap map{{QStringLiteral("book"), QVariant::fromValue(book)}};
    if (agent)
        map.insert(QStringLiteral("agent"), QVariant::fromValue(*agent));
    app->navigator()->pushReplacementNamed(QStringLiteral("/catalog"), agent ? QVariant::fromValue(*agent) : QVariant());
    zq::runDetached(app->navigator()->pushNamed(route, map));
}

// "--route coming-soon --arg ASSISTANT[,title=TEXT]": the coming-soon dialog
// over the splash; "--route research-library --arg ASSISTANT" (or "-" for
// none, "missing" for a module without a catalogue) opens the library through
// its loader, as the specialist list does.
void showCatalogEntryPoint(ZarqelinApp *app, const QString &route, const QString &arg)
{
    std::optional<AgentModel> agent;
    const QString id = arg.section(QLatin1Char(','), 0, 0);
    for (const AgentModel &a : AgentModel::defaultAgents())
        if (a.agentId == id)
            agent = a;
    if (id == QLatin1String("missing")) {
        agent = AgentModel::defaultAgents().value(0);
        agent->agentId = QStringLiteral("lughah_nahwu");
    }
    app->navigator()->pushReplacementNamed(QStringLiteral("/"));
    if (route == QLatin1String("coming-soon")) {
        const QString title = arg.section(QStringLiteral("title="), 1);
        zq::runDetached(TahqiqKhazanahDialog::show(app->navigator()->currentPage(),
                                                   agent.value_or(AgentModel::defaultAgents().value(0)),
                                                   title.isEmpty() ? std::nullopt : std::optional<QString>(title)));
    } else {
        zq::runDetached(showResearchLibrary(app->navigator()->currentPage(), agent));
    }
}

// Google's sign-in page as the fake web view shows it: a white page with a
// sign-in card, so the screen is seen with the page it is built around.
class MockGooglePage : public QWidget {
public:
    MockGooglePage(bool refused, QWidget *parent) : QWidget(parent), m_refused(refused) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::white);
        const int w = std::min(width() - 48, 400);
        const QRect card((width() - w) / 2, 48, w, 340);
        p.setPen(QPen(QColor(0xDADCE0), 1));
        p.drawRoundedRect(card, 8, 8);
        QFont f = font();
        f.setPixelSize(24);
        p.setFont(f);
        p.setPen(QColor(0x202124));
        p.drawText(card.adjusted(0, 40, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   m_refused ? QStringLiteral("Couldn't sign you in") : QStringLiteral("Sign in"));
        f.setPixelSize(15);
        p.setFont(f);
        if (m_refused) {
            p.drawText(card.adjusted(32, 96, -32, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                       QStringLiteral("This browser or app may not be secure. Try using a different browser."));
            return;
        }
        p.drawText(card.adjusted(0, 84, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Use your Google Account"));
        p.setPen(QPen(QColor(0x747775), 1));
        p.drawRoundedRect(QRect(card.x() + 32, card.y() + 140, card.width() - 64, 54), 4, 4);
        p.setPen(QColor(0x444746));
        p.drawText(QRect(card.x() + 48, card.y() + 140, card.width() - 96, 54), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Email or phone"));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0B57D0));
        const QRect next(card.right() - 32 - 88, card.bottom() - 72, 88, 40);
        p.drawRoundedRect(next, 20, 20);
        p.setPen(Qt::white);
        p.drawText(next, Qt::AlignCenter, QStringLiteral("Next"));
    }

private:
    bool m_refused;
};

// The sign-in screen in one of its states, driven through its own state
// object on the fake web view.
QCoro::Task<void> showGoogleSessionAuth(ZarqelinApp *app, TestEnvironment *env, QString arg)
{
    const QStringList parts = arg.split(QLatin1Char(':'));
    const bool room = parts.value(0) == QLatin1String("aiRoom");
    const QString variant = parts.value(1, QStringLiteral("cover"));
    TestHosts::install();
    const QString appEmail = QStringLiteral("aisyah.rahma@gmail.com");
    if (room)
        co_await AuthService::establishVerifiedWebUser(appEmail);
    GoogleSessionAuthTimings timings;
    timings.connectedHoldMs = 600000;
    GoogleSessionAuthState::setTimingsForTests(timings);
    // The offscreen cursor rests where the back button is; a picture shows no hover.
    QCursor::setPos(-100, -100);
    app->navigator()->pushReplacementNamed(
        QStringLiteral("/google_session_auth"),
        QVariant::fromValue(room ? GoogleConnectionPurpose::aiRoom : GoogleConnectionPurpose::appEntry));
    auto *screen = qobject_cast<GoogleSessionAuthScreen *>(app->navigator()->currentPage());
    if (!screen)
        co_return;
    GoogleSessionAuthState *state = screen->state();
    auto *page = qobject_cast<FakePageController *>(state->controller());
    const QUrl signIn = GoogleSessionAuthState::targetLoginUrl();
    const QUrl notebook(QStringLiteral("https://notebook.provider.test/notebook/3f2a"));
    auto showPage = [&](const QUrl &url) {
        if (!page)
            return;
        auto *fill = new QVBoxLayout(page->view());
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(new MockGooglePage(variant == QLatin1String("rejected"), page->view()));
        page->currentUrl = url;
        emit page->loadProgress(100);
        emit page->loadFinished(url, true);
    };
    if (variant == QLatin1String("page") || variant == QLatin1String("warning") || variant == QLatin1String("help")) {
        showPage(signIn);
        co_await zq::delay(50);
        // The target address is Google's redirect hop: the page shows once it
        // stays (a moment later).
        for (int waited = 0; state->coverVisible() && waited < 2000; waited += 50)
            co_await zq::delay(50);
        if (variant == QLatin1String("warning"))
            state->handleManualContinue();
        else if (variant == QLatin1String("help"))
            screen->showSignInHelp();
    } else if (variant == QLatin1String("recovery")) {
        state->showVerificationRecovery();
    } else if (variant == QLatin1String("connected") && page) {
        env->web->cookieView.addCookie(QStringLiteral("SID"), QStringLiteral("accounts.provider.test"));
        page->evaluator = [appEmail](const QString &) { return QVariant(appEmail); };
        page->currentUrl = notebook;
        state->onSessionAuthenticated(false);
    } else if (variant == QLatin1String("rejected") && page) {
        page->evaluator = [](const QString &) { return QVariant(QStringLiteral("Couldn't sign you in")); };
        showPage(QUrl(QStringLiteral("https://accounts.provider.test/v3/signin/rejected")));
    } else if (variant == QLatin1String("mismatch")) {
        state->showAccountMismatchDialog(QStringLiteral("abdullah.faqih@gmail.com"), appEmail);
    } else if (variant == QLatin1String("same-account")) {
        state->confirmSameAccount();
    } else if (variant == QLatin1String("cancel")) {
        state->confirmCancelConnection();
    } else if (variant == QLatin1String("details")) {
        LoginGuidance::showDetails(screen);
    }
}

// The sample notes a saved-notes picture starts from.
QCoro::Task<void> seedNotes(TestEnvironment &env, QString state)
{
    if (state == QLatin1String("empty"))
        co_return;
    if (state == QLatin1String("damaged")) {
        SampleNotes::storeDamaged(*env.preferences);
        co_return;
    }
    if (state == QLatin1String("pending")) {
        co_await env.cloud->initializeDefault();
        const QString uid = QStringLiteral("uid-snapshot");
        env.auth->signIn(uid, QStringLiteral("aisyah@example.com"));
        env.documents->mode = FakeCloudDocuments::Mode::Offline;
        SampleNotes::store(*env.preferences, SampleNotes::all(), uid);
        co_return;
    }
    if (state == QLatin1String("one"))
        SampleNotes::store(*env.preferences, {SampleNotes::fiqhAnswer()});
    else if (state == QLatin1String("many"))
        SampleNotes::store(*env.preferences, SampleNotes::generated(200));
    else
        SampleNotes::store(*env.preferences, SampleNotes::all());
}

BookmarkModel sampleNote(const QString &name)
{
    if (name == QLatin1String("personal"))
        return SampleNotes::personalNote();
    if (name == QLatin1String("arabic"))
        return SampleNotes::arabicNote();
    if (name == QLatin1String("book"))
        return SampleNotes::bookCard();
    if (name == QLatin1String("tafsir"))
        return SampleNotes::tafsirAnswer();
    if (name == QLatin1String("hadith"))
        return SampleNotes::hadithAnswer();
    if (name == QLatin1String("english"))
        return SampleNotes::englishNote();
    return SampleNotes::fiqhAnswer();
}

// Notes pages pushed over the saved-notes screen, as the screen opens them.
QCoro::Task<void> showNotesPage(TestEnvironment &env, ZarqelinApp *app, QString route, QString arg)
{
    SampleNotes::store(*env.preferences, SampleNotes::all());
    if (route == QLatin1String("note-editor") && arg == QLatin1String("draft"))
        env.preferences->values.insert(NoteEditorSheet::draftKey(std::nullopt, std::nullopt),
                                       QStringLiteral("{\"title\":\"Batas aurat laki-laki\",\"body\":\"Menurut "
                                                      "*Fathul Qarib*, aurat laki-laki adalah antara pusar dan "
                                                      "lutut.\",\"savedAt\":\"2026-12-16T08:00:00\"}"));
    app->navigator()->pushReplacementNamed(QStringLiteral("/bookmarks"));
    co_await zq::delay(50);
    QWidget *page = nullptr;
    NoteEditorSheet *editor = nullptr;
    if (route == QLatin1String("note-reader")) {
        page = new NativeTheme(new NoteReaderScreen(sampleNote(arg)));
    } else {
        const bool edit = arg == QLatin1String("edit") || arg == QLatin1String("preview");
        editor = new NoteEditorSheet(edit ? std::optional(SampleNotes::personalNote()) : std::nullopt);
        page = new NativeTheme(editor);
    }
    app->navigator()->pushPage(page, route);
    co_await zq::delay(100);
    if (editor && arg == QLatin1String("preview"))
        editor->setPreview(true);
}

QCoro::Task<int> render(QCommandLineParser &args)
{
    TestEnvironment env;
    FakeHttpServer server;
    FakeAssetBundle assets;
    const QString lang = args.value(QStringLiteral("lang"));
    const QString theme = args.value(QStringLiteral("theme"));
    env.preferences->values.insert(QStringLiteral("app_locale"), lang);
    env.preferences->values.insert(QStringLiteral("app_theme_mode"), theme);
    co_await AppConfig::init();
    Navigator::setTransitionMsForTests(1);
    const QString route = args.value(QStringLiteral("route"));
    if (route == QLatin1String("/") || route == QLatin1String("/language")) {
        // A fresh first start: nothing chosen yet, the platform's locale.
        env.preferences->values.remove(QStringLiteral("app_locale"));
        const QString system = args.isSet(QStringLiteral("system-locale")) ? args.value(QStringLiteral("system-locale")) : lang;
        LanguageGate::setSystemLocaleForTests(QLocale(system));
        LaunchTimings held;
        held.minimumMs = held.reducedMotionMinimumMs = 24 * 3600 * 1000;
        SplashScreen::setTimingsForTests(held);
    }

    const QStringList size = args.value(QStringLiteral("size")).split(QLatin1Char('x'));
    const int w = size.value(0).toInt() > 0 ? size.value(0).toInt() : 920;
    const int h = size.value(1).toInt() > 0 ? size.value(1).toInt() : 1000;

    AppFrame frame;
    frame.resize(w, h);
    const QString variant = args.value(QStringLiteral("arg"));
    if (route == QLatin1String("gallery")
        && (variant == QLatin1String("failure") || variant == QLatin1String("data-folder"))) {
        if (variant == QLatin1String("failure"))
            frame.setApplication(new InitializationFailureApp(AppCopy::cannotConnectTitle(),
                                                              AppCopy::cannotConnectMessage(), 30000, [] {}));
        else
            frame.setApplication(new InitializationFailureApp(
                AppCopy::dataFolderRefusedTitle(),
                AppCopy::dataFolderRefusedMessage(QStringLiteral("/home/aisyah/.local/share/Zarqelin"))));
        frame.show();
        co_await zq::delay(args.isSet(QStringLiteral("wait")) ? args.value(QStringLiteral("wait")).toInt() : 300);
        co_return save(frame, args.value(QStringLiteral("out")), args.isSet(QStringLiteral("check-layout")));
    }
    if (route == QLatin1String("dashboard") || route == QLatin1String("/dashboard") || route == QLatin1String("/profile"))
        co_await signInWithNotes(env);
    auto *app = new ZarqelinApp();
    frame.setApplication(app);
    frame.show();
    if (route == QLatin1String("dashboard")) {
        showDashboard(app, variant);
    } else if (route == QLatin1String("/dashboard")) {
        if (variant.contains(QLatin1String("query=")))
            serveTwoComingSoon(&server);
        co_await showShell(app, variant);
    } else if (route == QLatin1String("/profile") && variant.startsWith(QLatin1String("dialog="))) {
        app->navigator()->pushReplacementNamed(route);
        co_await zq::delay(100);
        showProfileDialog(app, variant);
    } else if (route == QLatin1String("gallery")) {
        showGallery(app, variant);
    } else if (route == QLatin1String("gate")) {
        showWebViewGate(app);
    } else if (route == QLatin1String("scholarly-answer")) {
        showScholarlyAnswer(app);
    } else if (route == QLatin1String("agent-room")) {
        co_await showAgentRoom(app, variant);
    } else if (route == QLatin1String("agent-tab")) {
        co_await showAgentTab(app, variant);
    } else if (route == QLatin1String("specialists")) {
        co_await showSpecialists(app, variant, &env, &server);
    } else if (isMotionPreview(route)) {
        showMotionPreview(app, route, variant, args.value(QStringLiteral("at-ms")).toInt());
    } else if (route == QLatin1String("/onboarding") && variant.contains(QLatin1String("page="))) {
        co_await showOnboarding(app, variant,
                                args.isSet(QStringLiteral("at-ms")) ? args.value(QStringLiteral("at-ms")).toInt() : 60000);
    } else if (route == QLatin1String("scene") || route == QLatin1String("scenes")) {
        showScenePreview(app, route, variant,
                         args.isSet(QStringLiteral("at-ms")) ? std::optional<int>(args.value(QStringLiteral("at-ms")).toInt())
                                                             : std::nullopt);
    } else if (route == QLatin1String("coming-soon") || route == QLatin1String("research-library")) {
        showCatalogEntryPoint(app, route, variant);
    } else if (route == QLatin1String("/catalog") || route == QLatin1String("/book_detail")) {
        co_await showCatalogPreview(app, &assets, route, variant);
    } else if (route == QLatin1String("library") || route == QLatin1String("library-book")) {
        co_await showResearchLibraryPreview(app, route, variant);
    } else if (route == QLatin1String("/bookmarks")) {
        // Named first: GCC 12 mishandles a temporary passed to a coroutine.
        const QString state = variant.startsWith(QLatin1String("search=")) ? QString() : variant;
        co_await seedNotes(env, state);
        app->navigator()->pushReplacementNamed(route);
        if (variant.startsWith(QLatin1String("search="))) {
            co_await zq::delay(50);
            if (auto *screen = qobject_cast<BookmarkScreen *>(app->navigator()->currentPage())) {
                screen->setSearchOpen(true);
                screen->searchField()->setText(variant.mid(7));
            }
        }
    } else if (route == QLatin1String("note-reader") || route == QLatin1String("note-editor")) {
        co_await showNotesPage(env, app, route, variant);
    } else if (route == QLatin1String("/onboarding") && variant.contains(QLatin1String("page="))) {
        co_await showOnboarding(app, variant,
                                args.isSet(QStringLiteral("at-ms")) ? args.value(QStringLiteral("at-ms")).toInt() : 60000);
    } else if (route == QLatin1String("/google_session_auth")) {
        co_await showGoogleSessionAuth(app, &env, variant);
    } else if (route == QLatin1String("/")) {
        co_await showSplash(app, args.isSet(QStringLiteral("at-ms")) ? args.value(QStringLiteral("at-ms")).toInt() : 2700);
    } else if (route == QLatin1String("/login")) {
        co_await showLogin(app, variant);
    } else if (route == QLatin1String("legal")) {
        co_await showLegal(app, variant, args.value(QStringLiteral("scroll")).toInt());
    } else if (route == QLatin1String("guidance")) {
        co_await showGuidance(app, variant);
    } else if (route == QLatin1String("learning-deck") || route == QLatin1String("study-path")) {
        co_await showLearning(app, route, variant, args.value(QStringLiteral("scroll")).toInt());
    } else if (route == QLatin1String("flagship")) {
        co_await showFlagship(app, &env, variant);
    } else {
        const QVariant arg = args.isSet(QStringLiteral("arg")) ? QVariant(args.value(QStringLiteral("arg"))) : QVariant();
        app->navigator()->pushReplacementNamed(route, arg);
    }
    co_await zq::delay(args.isSet(QStringLiteral("wait")) ? args.value(QStringLiteral("wait")).toInt() : 300);
    co_return save(frame, args.value(QStringLiteral("out")), args.isSet(QStringLiteral("check-layout")));
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication a(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    for (const char *name : {"route", "arg", "lang", "theme", "size", "wait", "out", "at-ms", "system-locale", "scroll"})
        p.addOption(QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(name), QStringLiteral("value")));
    p.addOption(QCommandLineOption(QStringLiteral("check-layout"),
                                   QStringLiteral("List squeezed, cut and overflowing widgets; exit 3 when any")));
    p.process(a);
    if (!p.isSet(QStringLiteral("out"))) {
        std::fprintf(stderr, "--out FILE.png is required\n");
        return 2;
    }
    int code = 1;
    QTimer::singleShot(0, [&] {
        render(p).then([&](int c) {
            code = c;
            a.quit();
        });
    });
    a.exec();
    return code;
}
