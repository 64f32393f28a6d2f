/*
 * Builds the common frame of a page that shows one loaded file, and handles its opening and
 * closing on the navigator. addBody stacks the spinner and the failure panel, so it has to come
 * before showFailurePanel. loadFile then ends in showFile or showFailure, where the subclass
 * decides what the stack shows next.
 */
#include "widgets/learning/learning_page.h"

#include "core/asset_bundle.h"
#include "base/async.h"
#include "core/design/app_theme.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "widgets/app_loader.h"
#include "widgets/learning/learning_palette.h"

#include <QDebug>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

LearningPage::LearningPage(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then leaves the background uncleared, so paintEvent has to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void LearningPage::addBody(const QString &failureName)
{
    m_bodyWidget = new QWidget(this);
    m_body = new QStackedLayout(m_bodyWidget);
    AppLoader::Options spinner;
    spinner.branded = false;
    m_spinner = new AppLoader(spinner, m_bodyWidget);
    // The first widget added to a stacked layout becomes its current one, so the spinner shows
    // until another is chosen.
    m_body->addWidget(m_spinner);
    m_failurePanel = new QWidget(m_bodyWidget);
    auto *failure = new QVBoxLayout(m_failurePanel);
    failure->setContentsMargins(32, 24, 32, 24);
    m_failureText = new ZQText(Loc::tr(QStringLiteral("moduleLoadFailed")),
                               [this] { return ZQTypography::body(learning::muted(AppTheme::isDarkAt(this))); }, m_failurePanel);
    m_failureText->setObjectName(failureName);
    m_failureText->setAlignment(Qt::AlignHCenter);
    failure->addStretch(1);
    failure->addWidget(m_failureText);
    failure->addStretch(1);
    m_body->addWidget(m_failurePanel);
    m_column->addWidget(m_bodyWidget, 1);
}

void LearningPage::showFailurePanel() { m_body->setCurrentWidget(m_failurePanel); }

QCoro::Task<void> LearningPage::loadFile(QString file)
{
    // The page may be deleted while the load is suspended, so no member may be touched after it
    // until self has been checked.
    QPointer<LearningPage> self(this);
    QByteArray bytes;
    QString why;
    try {
        bytes = co_await AssetBundle::load(file);
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
    }
    // A file that arrives after the page closed is dropped.
    if (!self)
        co_return;
    if (why.isEmpty())
        showFile(bytes);
    else
        showFailure(why);
}

void LearningPage::close()
{
    Navigator *navigator = Navigator::of(this);
    // Popping takes the top page, so without this test a second call, or one from a covered page,
    // would close some other page.
    if (navigator && navigator->currentPage() == this && navigator->canPop())
        navigator->pop();
}

QCoro::Task<void> LearningPage::pushOnce(QWidget *context, QString routeName, std::function<QWidget *()> make,
                                         Navigator::Transition transition, QString tag)
{
    // context is used only before the wait, so the calling view may go while the page is open.
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator) {
        qWarning().noquote() << QStringLiteral("[%1] No navigator above the calling view").arg(tag);
        co_return;
    }
    if (navigator->currentRouteName() == routeName)
        co_return;
    try {
        // make runs only after both checks, so a refused push builds no page.
        co_await navigator->pushPage(make(), routeName, transition);
    } catch (const OwnerGoneError &) {
        // The navigator went first (quitting): nothing is waiting for the page.
    }
}

void LearningPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), learning::ground(AppTheme::isDarkAt(this)));
}

void LearningPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}
