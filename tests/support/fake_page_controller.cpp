#include "fake_page_controller.h"

#include "base/async.h"

#include <QTimer>

namespace {

// Draws its picture as soon as it shows, on the next turn.
class FakePageView : public QWidget {
public:
    FakePageView(FakePageController *owner, QWidget *parent) : QWidget(parent), m_owner(owner) {}

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        QPointer<FakePageController> owner = m_owner;
        QTimer::singleShot(0, this, [owner] {
            if (owner && owner->drawsViews)
                emit owner->viewDrawn();
        });
    }

private:
    QPointer<FakePageController> m_owner;
};

} // namespace

FakePageController::FakePageController(QWidget *parent) : m_view(new FakePageView(this, parent)) {}

FakePageController::~FakePageController()
{
    delete m_view.data();
}

QCoro::Task<QJsonValue> FakePageController::callHandlerFromPage(QString name, QJsonArray args)
{
    const auto it = handlers.constFind(name);
    if (it == handlers.constEnd())
        throw ScriptError(QStringLiteral("no handler ") + name);
    Handler handler = it.value();
    co_return co_await handler(std::move(args));
}

bool FakePageController::navigate(const QUrl &url, bool mainFrame, bool userInitiated)
{
    return !decider || decider(NavigationRequest{url, mainFrame, userInitiated});
}

void FakePageController::load(const QUrl &url)
{
    loads << url;
    currentUrl = url;
    if (finishLoads)
        QTimer::singleShot(0, this, [this, url] { emit loadFinished(url, true); });
}

void FakePageController::setHtml(const QString &, const QUrl &baseUrl)
{
    loads << baseUrl;
    currentUrl = baseUrl;
}

QCoro::Task<void> FakePageController::stall(int limitMs)
{
    const bool timesOut = unresponsive || (evaluationDelayMs > 0 && evaluationDelayMs >= limitMs);
    const int waitMs = timesOut ? limitMs : evaluationDelayMs;
    // As with a real page, the page going away ends the wait (OwnerGoneError).
    if (waitMs > 0 || timesOut)
        co_await zq::delay(waitMs, this);
    if (timesOut)
        throw TimeoutError();
}

QCoro::Task<QVariant> FakePageController::evaluate(QString script, int limitMs)
{
    evaluated << script;
    co_await stall(limitMs);
    co_return evaluator ? evaluator(script) : QVariant();
}

QCoro::Task<QJsonValue> FakePageController::callAsyncFunction(QString body, QVariantMap arguments, int limitMs)
{
    evaluated << body;
    co_await stall(limitMs);
    co_return asyncEvaluator ? asyncEvaluator(body, arguments) : QJsonValue();
}

void FakePageController::addUserScript(const UserScript &script)
{
    removeUserScript(script.name);
    userScripts << script;
}

void FakePageController::removeUserScript(const QString &name)
{
    userScripts.removeIf([&](const UserScript &s) { return s.name == name; });
}

void FakePageController::addHandler(const QString &name, Handler handler)
{
    handlerNames.removeAll(name);
    handlerNames << name;
    handlers.insert(name, std::move(handler));
}

void FakePageController::removeHandler(const QString &name)
{
    removedHandlers << name;
    handlerNames.removeAll(name);
    handlers.remove(name);
}
