/*
 * Shows a waiting page while one coroutine reads a module's figures and then its books, and puts
 * the library page over it once both have arrived. Two stacks are nested: the outer one holds the
 * waiting page and later the library, the inner one swaps loader and failure panel. The
 * constructor and the retry button both start fetch(), and each run takes a new generation number.
 * After its reads a run goes on only if the page still lives and no newer run has begun. A failed
 * read leads to the failure panel, from which a retry starts the same path again.
 */
#include "screens/research_library_loader.h"

#include "base/async.h"
#include "base/detached.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "core/locale_scope.h"
#include "core/navigator.h"
#include "core/design/app_theme.h"
#include "screens/zarqelin_book_library_page.h"
#include "services/telemetry_service.h"
#include "services/zarqelin_catalog_repository.h"
#include "widgets/app_loader.h"
#include "widgets/catalog/catalog_app_bar.h"
#include "widgets/catalog/catalog_style.h"

#include <QDebug>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

QCoro::Task<void> showResearchLibrary(QWidget *context, std::optional<AgentModel> agent)
{
    // A null context and a context without a navigator end alike: a warning is logged and the task
    // completes without opening anything.
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator) {
        qWarning().noquote() << "[ResearchLibrary] No navigator above the calling view";
        co_return;
    }
    co_await navigator->pushPage(new CatalogCollectionLoader(std::move(agent)));
}

CatalogCollectionLoader::CatalogCollectionLoader(std::optional<AgentModel> agent, QWidget *parent)
    : QWidget(parent), m_agent(std::move(agent))
{
    setObjectName(QStringLiteral("CatalogCollectionLoader"));
    setAutoFillBackground(true);
    CatalogStyle::focusWhenShown(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    root->addWidget(m_stack);

    m_waiting = new QWidget(m_stack);
    auto *column = new QVBoxLayout(m_waiting);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = new CatalogAppBar(m_waiting);
    column->addWidget(m_appBar);

    // The inner stack sits below the app bar, so the title stays in place while loader and failure
    // panel change.
    auto *panels = new QStackedWidget(m_waiting);
    AppLoader::Options options;
    options.branded = false;
    options.message = Loc::tr(QStringLiteral("loadingReferences"));
    m_loader = new AppLoader(options, panels);
    m_loadingPanel = m_loader;
    panels->addWidget(m_loadingPanel);

    m_failurePanel = new QWidget(panels);
    auto *failure = new QVBoxLayout(m_failurePanel);
    failure->setContentsMargins(32, 24, 32, 24);
    failure->setSpacing(16);
    failure->addStretch(1);
    // Text and button start empty; applyTexts() fills them here and again whenever the language
    // changes.
    m_failureText = new ZQText(QString(), [this] {
        return ZQTypography::body(ZQColors::ink(AppTheme::isDarkAt(this)));
    }, m_failurePanel);
    m_failureText->setAlignment(Qt::AlignHCenter);
    m_failureText->setMaximumWidth(420);
    failure->addWidget(m_failureText, 0, Qt::AlignHCenter);
    m_retry = new ZQButton(ZQButton::Variant::Filled, QString(), QString(), m_failurePanel);
    connect(m_retry, &QAbstractButton::clicked, this, &CatalogCollectionLoader::retry);
    failure->addWidget(m_retry, 0, Qt::AlignHCenter);
    failure->addStretch(2);
    panels->addWidget(m_failurePanel);
    column->addWidget(panels, 1);
    m_stack->addWidget(m_waiting);

    // Runs only after the app bar, loader, failure text and button exist, because applyTexts()
    // uses all four without a null check.
    applyTexts();
    LocaleScope::watch(this, [this] { applyTexts(); });
    // Comes last because a QCoro task runs at once up to its first suspension, and fetch() begins
    // by switching the panels built above.
    zq::runDetached(fetch());
}

// The default applies only when there is no assistant at all; an assistant with an empty id yields
// an empty key.
QString CatalogCollectionLoader::moduleKeyFor(const std::optional<AgentModel> &agent)
{
    return agent ? agent->agentId : QString::fromLatin1(kDefaultModule);
}

QString CatalogCollectionLoader::titleFor(const std::optional<AgentModel> &agent,
                                          const std::optional<AiLibraryMetadata> &metadata)
{
    if (agent)
        return Loc::text(agent->title());
    if (metadata)
        return Loc::text(metadata->displayName);
    return Loc::text(Loc::tr(QStringLiteral("libraryShort")));
}

void CatalogCollectionLoader::applyTexts()
{
    m_appBar->setTitle(Loc::tr(QStringLiteral("libraryShort")), [this] {
        return ZQTypography::screenTitle(ZQColors::ink(AppTheme::isDarkAt(this)));
    });
    m_loader->setMessage(Loc::tr(QStringLiteral("loadingReferences")));
    m_failureText->setText(Loc::tr(QStringLiteral("catalogFailure")));
    m_retry->setText(Loc::tr(QStringLiteral("retryCatalog")));
}

void CatalogCollectionLoader::retry()
{
    // A further fetch would set the state back to loading and add a second library page. While a
    // fetch is still running a retry does go through, and the older run then drops its result.
    if (m_state == State::loaded)
        return;
    zq::runDetached(fetch());
}

QCoro::Task<void> CatalogCollectionLoader::fetch()
{
    // Taken before the first await, since the page can be closed while a read is under way.
    QPointer<CatalogCollectionLoader> self(this);
    // The first run gets 1 and a retry makes the counter 2; when run 1 resumes it sees 1 against 2
    // and leaves the panels to run 2.
    const quint64 generation = ++m_generation;
    const QString module = moduleKeyFor(m_agent);
    m_state = State::loading;
    // The inner stack has no member of its own. Adding the loading panel made the stack its
    // parent, so the cast holds as long as that panel is not moved elsewhere.
    auto *panels = static_cast<QStackedWidget *>(m_loadingPanel->parentWidget());
    panels->setCurrentWidget(m_loadingPanel);

    std::optional<AiLibraryMetadata> metadata;
    QList<ZarqelinBook> books;
    bool ok = true;
    try {
        // The figures first, then the books: a broken figures file fails every library.
        auto &repository = ZarqelinCatalogRepository::instance();
        // The reads follow one another and each has its own limit, so a run may wait up to about
        // 30 seconds (2 × 15000 ms) before it fails.
        std::optional<AiLibraryMetadata> figures =
            co_await zq::withTimeoutOrThrow(repository.getMetadataForModule(module), kLoadLimitMs);
        metadata = std::move(figures);
        QList<ZarqelinBook> list = co_await zq::withTimeoutOrThrow(repository.loadBooksForModule(module), kLoadLimitMs);
        books = std::move(list);
    } catch (...) {
        // Touches only local values, because the page may already be gone when the exception
        // arrives.
        qWarning().noquote() << "[ResearchLibrary] The library of" << module
                             << "could not be read:" << describeException(std::current_exception());
        ok = false;
    }
    // The pointer is tested first: m_generation belongs to the page and must not be read once the
    // page is destroyed.
    if (!self || generation != m_generation)
        co_return;
    if (!ok) {
        m_state = State::failed;
        panels->setCurrentWidget(m_failurePanel);
        co_return;
    }
    showLibrary(std::move(books), std::move(metadata));
}

void CatalogCollectionLoader::showLibrary(QList<ZarqelinBook> books, std::optional<AiLibraryMetadata> metadata)
{
    m_state = State::loaded;
    // The metadata is copied, not moved, into the page: titleFor() reads it in the same call, and
    // the order in which arguments are evaluated is not fixed.
    m_library = new ZarqelinBookLibraryPage(std::move(books), titleFor(m_agent, metadata), metadata, m_stack);
    m_stack->addWidget(m_library);
    m_stack->setCurrentWidget(m_library);
    // The focus moves on with the page, never to its first control.
    m_library->setFocus(Qt::OtherFocusReason);
}
