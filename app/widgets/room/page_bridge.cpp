#include "widgets/room/page_bridge.h"

#include "platform/clock.h"
#include "platform/native_services.h"
#include "services/agent_session_tab.h"
#include "services/notebook_navigation.h"
#include "widgets/room/page_scripts.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr const char *kCopiedAnswer = "zqCopiedAnswer";
constexpr const char *kChatLimitState = "zqChatLimitState";
constexpr const char *kAnswerState = "zqAnswerState";
constexpr const char *kAnswerChunk = "zqAnswerChunk";
constexpr const char *kStopRequested = "zqStopRequested";
constexpr const char *kDismissMenu = "zqDismissMenu";

qint64 monotonicMs()
{
    const auto clock = NativeServices::instance().clock;
    return clock ? clock->elapsedMs() : QDateTime::currentMSecsSinceEpoch();
}

QCoro::Task<void> evaluateQuietly(QPointer<PageController> controller, QString script, int limitMs)
{
    if (!controller)
        co_return;
    try {
        co_await controller->evaluate(std::move(script), limitMs);
    } catch (...) {
        // Page scripts sent without waiting: a failure is the page's business.
    }
}

} // namespace

QStringList PageBridge::handlerNames()
{
    return {QString::fromLatin1(kCopiedAnswer), QString::fromLatin1(kChatLimitState), QString::fromLatin1(kAnswerState),
            QString::fromLatin1(kAnswerChunk),  QString::fromLatin1(kStopRequested),  QString::fromLatin1(kDismissMenu)};
}

// The session tab removes the same handlers when it lets its page go.
QStringList PageBridge::releaseOrder() { return AgentSessionTab::pageHandlerNames(); }

void PageBridge::removeHandlers(PageController *controller)
{
    if (!controller)
        return;
    for (const QString &name : releaseOrder()) {
        try {
            controller->removeHandler(name);
        } catch (...) {
            // One handler that cannot be removed does not keep the others.
        }
    }
}

PageBridge::PageBridge(PageController *controller, QObject *parent) : QObject(parent), m_controller(controller) {}

PageBridge::~PageBridge() = default;

PageController *PageBridge::controller() const { return m_controller; }

void PageBridge::setEvaluationLimit(int ms) { m_evaluationLimitMs = ms; }

void PageBridge::setStopConfirmation(StopConfirmation confirm) { m_stopConfirmation = std::move(confirm); }

void PageBridge::attach()
{
    if (!m_controller)
        return;
    const QPointer<PageBridge> self(this);
    // Each handler reads its captures before its first wait, so a handler
    // removed while it runs leaves nothing dangling.
    m_controller->addHandler(QString::fromLatin1(kCopiedAnswer), [self](QJsonArray args) -> QCoro::Task<QJsonValue> {
        if (!self)
            return []() -> QCoro::Task<QJsonValue> { co_return QJsonValue(false); }();
        return self->onCopiedAnswer(std::move(args));
    });
    m_controller->addHandler(QString::fromLatin1(kChatLimitState), [self](QJsonArray args) -> QCoro::Task<QJsonValue> {
        const QJsonValue result = self ? self->onChatLimitState(args) : QJsonValue();
        co_return result;
    });
    m_controller->addHandler(QString::fromLatin1(kAnswerState), [self](QJsonArray args) -> QCoro::Task<QJsonValue> {
        const QJsonValue result = self ? self->onAnswerState(args) : QJsonValue();
        co_return result;
    });
    m_controller->addHandler(QString::fromLatin1(kAnswerChunk), [self](QJsonArray args) -> QCoro::Task<QJsonValue> {
        const QJsonValue result = self ? self->onAnswerChunk(args) : QJsonValue();
        co_return result;
    });
    m_controller->addHandler(QString::fromLatin1(kStopRequested), [self](QJsonArray) -> QCoro::Task<QJsonValue> {
        if (!self)
            return []() -> QCoro::Task<QJsonValue> { co_return QJsonValue(false); }();
        return self->onStopRequested();
    });
    m_controller->addHandler(QString::fromLatin1(kDismissMenu), [self](QJsonArray) -> QCoro::Task<QJsonValue> {
        const QJsonValue result = self ? self->onDismissMenu() : QJsonValue();
        co_return result;
    });
}

void PageBridge::release() { removeHandlers(m_controller); }

bool PageBridge::onNotebookPage() const
{
    return m_controller && NotebookNavigation::isNotebookHost(m_controller->url());
}

bool PageBridge::answerFromNotebook(const char *what) const
{
    if (onNotebookPage())
        return true;
    qDebug().noquote() << "[PageBridge] Dropped an answer to" << what << "from a page outside the notebook";
    return false;
}

bool PageBridge::fromNotebook(const QString &handler) const
{
    if (onNotebookPage())
        return true;
    const QString host = m_controller ? m_controller->url().host() : QString();
    qDebug().noquote() << "[PageBridge] Refused" << handler << "from a page outside the notebook:"
                       << (host.isEmpty() ? QStringLiteral("(none)") : host);
    return false;
}

// ------------------------------------------------------------------ handlers

QCoro::Task<QJsonValue> PageBridge::onCopiedAnswer(QJsonArray args)
{
    const QString handler = QString::fromLatin1(kCopiedAnswer);
    if (args.isEmpty() || !fromNotebook(handler)) {
        if (!args.isEmpty())
            emit callRefused(handler);
        co_return QJsonValue(false);
    }
    if (!args.at(0).isString())
        co_return QJsonValue(false);
    const QString text = args.at(0).toString().trimmed();
    if (text.isEmpty() || text.size() > kCopyLimit)
        co_return QJsonValue(false);
    const qint64 now = monotonicMs();
    // The page may report one copy twice.
    if (text == m_lastCopiedText && m_lastCopyAt && now - *m_lastCopyAt < kCopyRepeatMs)
        co_return QJsonValue(true);
    try {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            throw std::runtime_error("no clipboard");
        clipboard->setText(text);
        m_lastCopiedText = text;
        m_lastCopyAt = now;
        emit answerCopied(text);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[PageBridge] Copy failed:" << e.what();
        emit copyFailed();
        co_return QJsonValue(false);
    }
    co_return QJsonValue(true);
}

PageBridge::ChatLimit PageBridge::parseChatLimit(const QJsonValue &argument)
{
    ChatLimit limit;
    if (!argument.isObject())
        return limit;
    const QJsonObject map = argument.toObject();
    limit.limited = map.value(QStringLiteral("limited")).toBool(false);
    const QJsonValue reset = map.value(QStringLiteral("resetTime"));
    QString text;
    if (reset.isString())
        text = reset.toString();
    else if (reset.isDouble())
        text = QString::number(reset.toDouble());
    text = text.trimmed();
    if (!text.isEmpty())
        limit.resetTime = text;
    return limit;
}

QJsonValue PageBridge::onChatLimitState(const QJsonArray &args)
{
    const QString handler = QString::fromLatin1(kChatLimitState);
    if (args.isEmpty())
        return {};
    if (!fromNotebook(handler)) {
        emit callRefused(handler);
        return {};
    }
    const ChatLimit limit = parseChatLimit(args.at(0));
    emit chatLimitReported(limit.limited, limit.limited ? limit.resetTime.value_or(QString()) : QString());
    fire(PageScripts::nativeLimitScript(limit.limited));
    return {};
}

PageBridge::AnswerState PageBridge::parseAnswerState(const QJsonValue &argument)
{
    if (argument.isObject()) {
        const QJsonObject map = argument.toObject();
        return {map.value(QStringLiteral("state")).toString(), map.value(QStringLiteral("text")).toString()};
    }
    return {argument.toString(), QString()};
}

QJsonValue PageBridge::onAnswerState(const QJsonArray &args)
{
    const QString handler = QString::fromLatin1(kAnswerState);
    if (args.isEmpty())
        return {};
    if (!fromNotebook(handler)) {
        emit callRefused(handler);
        return {};
    }
    const AnswerState state = parseAnswerState(args.at(0));
    if (state.state == QLatin1String("generating"))
        emit answerStarted();
    else if (state.state == QLatin1String("completed"))
        emit answerFinished(state.text);
    return {};
}

QString PageBridge::parseAnswerChunk(const QJsonValue &argument)
{
    if (argument.isObject())
        return argument.toObject().value(QStringLiteral("text")).toString();
    return argument.toString();
}

QJsonValue PageBridge::onAnswerChunk(const QJsonArray &args)
{
    const QString handler = QString::fromLatin1(kAnswerChunk);
    if (args.isEmpty())
        return {};
    if (!fromNotebook(handler)) {
        emit callRefused(handler);
        return {};
    }
    const QString text = parseAnswerChunk(args.at(0));
    if (!text.isEmpty())
        emit answerGrew(text);
    return {};
}

QCoro::Task<QJsonValue> PageBridge::onStopRequested()
{
    const QString handler = QString::fromLatin1(kStopRequested);
    if (!fromNotebook(handler)) {
        emit callRefused(handler);
        co_return QJsonValue(false);
    }
    if (!m_stopConfirmation)
        co_return QJsonValue(false);
    const StopConfirmation confirm = m_stopConfirmation;
    const bool stop = co_await confirm();
    co_return QJsonValue(stop);
}

QJsonValue PageBridge::onDismissMenu()
{
    const QString handler = QString::fromLatin1(kDismissMenu);
    if (!fromNotebook(handler)) {
        emit callRefused(handler);
        return QJsonValue(false);
    }
    emit dismissMenuRequested();
    return QJsonValue(true);
}

// ------------------------------------------------------------------- mirrors

void PageBridge::mirrorAnswer(QList<VelmoraChatMessage> &messages, const QString &text, const QDateTime &now)
{
    if (!messages.isEmpty() && !messages.last().isUser) {
        messages.last() = messages.last().copyWith(text);
        return;
    }
    messages.append({QStringLiteral("bot_") + QString::number(now.toMSecsSinceEpoch()), text, false, now});
}

QList<VelmoraChatMessage> PageBridge::historyMessages(const QVariant &conversationList, const QDateTime &now)
{
    QJsonArray list;
    if (conversationList.typeId() == QMetaType::QString) {
        const QJsonDocument doc = QJsonDocument::fromJson(conversationList.toString().toUtf8());
        list = doc.array();
    } else if (conversationList.canConvert<QVariantList>()) {
        list = QJsonArray::fromVariantList(conversationList.toList());
    }
    QList<VelmoraChatMessage> out;
    const qsizetype n = list.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QJsonValue item = list.at(i);
        if (!item.isObject())
            continue;
        const QJsonObject map = item.toObject();
        const QJsonValue textValue = map.value(QStringLiteral("text"));
        const QString text = textValue.isString() ? textValue.toString() : textValue.toVariant().toString();
        if (text.isEmpty())
            continue;
        out.append({QStringLiteral("history_") + QString::number(i), text,
                    map.value(QStringLiteral("isUser")).toBool(false), now.addSecs(-60 * (n - i))});
    }
    return out;
}

// ------------------------------------------------------------ page functions

void PageBridge::fire(const QString &script) { evaluateQuietly(m_controller, script, m_evaluationLimitMs); }

QCoro::Task<std::optional<QVariant>> PageBridge::evaluate(QString script, int limitMs)
{
    QPointer<PageController> controller = m_controller;
    if (!controller)
        co_return std::nullopt;
    try {
        QVariant value = co_await controller->evaluate(std::move(script), limitMs);
        co_return value;
    } catch (...) {
        co_return std::nullopt;
    }
}

void PageBridge::pause() { fire(PageScripts::pauseScript()); }
void PageBridge::resume() { fire(PageScripts::resumeScript()); }
void PageBridge::activate() { fire(PageScripts::activateScript()); }
void PageBridge::unpause() { fire(PageScripts::unpauseScript()); }
void PageBridge::setLanguage(const QString &code) { fire(PageScripts::languageScript(code)); }
void PageBridge::setMenuOpen(bool isOpen) { fire(PageScripts::menuOpenScript(isOpen)); }
void PageBridge::setNativeLimitActive(bool active) { fire(PageScripts::nativeLimitScript(active)); }
void PageBridge::applyFontScale(double scale) { fire(PageScripts::buildFontScaleEvalScript(scale)); }
void PageBridge::openLanguageSettings()
{
    if (onNotebookPage())
        fire(PageScripts::openLanguageSettingsScript());
}

// The answers below come from whatever page the view shows when they arrive:
// each is asked of a notebook page only and used only when the view still
// shows one, as the handlers' calls are.

QCoro::Task<QString> PageBridge::conversation()
{
    QPointer<PageBridge> self(this);
    if (!onNotebookPage())
        co_return QString();
    const auto value = co_await evaluate(PageScripts::conversationScript(), m_evaluationLimitMs);
    if (!self || !self->answerFromNotebook("conversation"))
        co_return QString();
    co_return value && value->typeId() == QMetaType::QString ? value->toString() : QString();
}

QCoro::Task<bool> PageBridge::clearChat()
{
    QPointer<PageBridge> self(this);
    QPointer<PageController> controller = m_controller;
    if (!controller || !onNotebookPage())
        co_return false;
    try {
        const QJsonValue result = co_await controller->callAsyncFunction(PageScripts::clearChatBody(), {}, kClearChatLimitMs);
        if (!self || !self->answerFromNotebook("clearChat"))
            co_return false;
        co_return result.isBool() && result.toBool();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<PageBridge::OutputLanguageResult> PageBridge::setOutputLanguage(QStringList aliases)
{
    // GCC 12 rejects a braced result with literals in a co_return; named results it takes.
    OutputLanguageResult failed;
    failed.reason = QString::fromLatin1("error");
    const QString body = PageScripts::outputLanguageBody();
    const QString okKey = QString::fromLatin1("ok");
    const QString reasonKey = QString::fromLatin1("reason");
    QVariantMap arguments;
    arguments.insert(QString::fromLatin1("aliases"), aliases);
    QPointer<PageBridge> self(this);
    QPointer<PageController> controller = m_controller;
    if (!controller || !onNotebookPage())
        co_return failed;
    try {
        const QJsonValue result = co_await controller->callAsyncFunction(body, arguments, kOutputLanguageLimitMs);
        if (!self || !self->answerFromNotebook("setOutputLanguage"))
            co_return failed;
        const QJsonObject map = result.toObject();
        if (!map.value(okKey).isBool())
            co_return failed;
        OutputLanguageResult answer;
        answer.ok = map.value(okKey).toBool();
        answer.reason = map.value(reasonKey).toString();
        co_return answer;
    } catch (...) {
        co_return failed;
    }
}

QCoro::Task<bool> PageBridge::accessDenied()
{
    QPointer<PageBridge> self(this);
    if (!onNotebookPage())
        co_return false;
    const auto value = co_await evaluate(PageScripts::accessDeniedScript(), m_evaluationLimitMs);
    if (!self || !self->answerFromNotebook("accessDenied"))
        co_return false;
    co_return value && value->typeId() == QMetaType::Bool && value->toBool();
}

QCoro::Task<std::optional<QString>> PageBridge::probe()
{
    const auto value = co_await evaluate(PageScripts::probeScript(), m_evaluationLimitMs);
    if (!value || value->typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return value->toString();
}

QCoro::Task<bool> PageBridge::activateController()
{
    const auto value = co_await evaluate(PageScripts::activateControllerScript(), m_evaluationLimitMs);
    co_return value.has_value();
}

QCoro::Task<bool> PageBridge::inputReady()
{
    const auto value = co_await evaluate(PageScripts::inputReadyScript(), m_evaluationLimitMs);
    co_return value && value->typeId() == QMetaType::Bool && value->toBool();
}

QCoro::Task<bool> PageBridge::applyFontScaleAwaited(double scale)
{
    const auto value = co_await evaluate(PageScripts::buildFontScaleEvalScript(scale), m_evaluationLimitMs);
    co_return value.has_value();
}

QCoro::Task<QList<VelmoraChatMessage>> PageBridge::conversationHistory()
{
    QPointer<PageBridge> self(this);
    if (!onNotebookPage())
        co_return {};
    const auto value = co_await evaluate(PageScripts::conversationListScript(), m_evaluationLimitMs);
    if (!value || !self || !self->answerFromNotebook("conversationList"))
        co_return {};
    co_return historyMessages(*value, QDateTime::currentDateTime());
}

QCoro::Task<bool> PageBridge::ensureInjectedScripts(bool isDark)
{
    QPointer<PageBridge> self(this);
    const auto present = co_await evaluate(PageScripts::presenceCheckScript(), m_evaluationLimitMs);
    if (!present || !self)
        co_return false;
    if (present->toBool()) {
        const auto refreshed = co_await evaluate(PageScripts::refreshScript(isDark), m_evaluationLimitMs);
        co_return refreshed.has_value();
    }
    const auto injected = co_await evaluate(PageScripts::reinjectionScript(isDark), m_evaluationLimitMs);
    if (!injected || !self)
        co_return false;
    co_await applyTheme(isDark);
    co_return true;
}

QCoro::Task<void> PageBridge::applyTheme(bool isDark)
{
    co_await evaluate(PageScripts::applyThemeScript(isDark), m_evaluationLimitMs);
}

QCoro::Task<bool> PageBridge::reinstallMainScript()
{
    const auto value = co_await evaluate(PageScripts::mainPageScript(), m_evaluationLimitMs);
    co_return value.has_value();
}

QCoro::Task<std::optional<bool>> PageBridge::surfaceHealthy()
{
    QPointer<PageController> controller = m_controller;
    if (!controller)
        co_return std::nullopt;
    try {
        const QVariant value = co_await controller->evaluate(PageScripts::surfaceCheckScript(), m_evaluationLimitMs);
        const int type = value.typeId();
        const bool number = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double;
        co_return number && value.toDouble() == 2.0;
    } catch (...) {
        co_return std::nullopt;
    }
}
