/*
 * Shows a centred loader with a loading text, and adds a second text once a single-shot timer has
 * run out. The constructor builds the widgets and starts the timer; refresh() then sets texts,
 * styles and visibility from m_slow and the current theme. The timer, the Loc watcher and palette
 * changes all go through refresh(), so they may arrive in any order.
 */
#include "widgets/native_loading.h"

#include "core/design/app_theme.h"
#include "core/design/native_type.h"
#include "core/design/zq_text.h"
#include "core/loc.h"
#include "core/native_copy.h"
#include "widgets/app_loader.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// One value shared by all views. The constructor reads it when it starts the timer, so a change
// affects only views created afterwards.
int &slowDelay()
{
    static int ms = NativeLoading::kSlowMs;
    return ms;
}
} // namespace

void NativeLoading::setSlowDelayForTests(int ms) { slowDelay() = ms; }

NativeLoading::NativeLoading(QWidget *parent) : QWidget(parent)
{
    setAccessibleDescription(QStringLiteral("live"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    // This stretch and the equal one at the end keep the content vertically centred.
    layout->addStretch(1);
    AppLoader::Options o;
    o.branded = false;
    o.color = AppTheme::isDarkAt(parent) ? QColor(0xB8B8B8) : QColor(0x606060);
    auto *loader = new AppLoader(o);
    loader->setObjectName(QStringLiteral("NativeLoadingIndicator"));
    loader->setFixedHeight(24);
    layout->addWidget(loader);
    layout->addSpacing(16);
    m_loading = new ZQText;
    m_loading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_loading);
    // A widget rather than layout spacing, so that refresh() can hide the gap together with the
    // slow text and it takes no room until then.
    m_slowGap = new QWidget;
    m_slowGap->setFixedHeight(8);
    layout->addWidget(m_slowGap);
    m_slowText = new ZQText;
    m_slowText->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_slowText);
    layout->addStretch(1);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // A destroyed view takes its timer with it, so nothing fires later.
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_slow = true;
        refresh();
    });
    m_timer->start(slowDelay());
    Loc::watch(this, [this] { refresh(); });
    refresh();
}

QString NativeLoading::loadingText() const { return m_loading->text(); }
QString NativeLoading::slowText() const { return m_slowText->text(); }
// isHidden() reports the text's own flag, whereas isVisible() would also be false while a parent
// is not shown.
bool NativeLoading::slowTextShown() const { return !m_slowText->isHidden(); }

void NativeLoading::refresh()
{
    const bool dark = AppTheme::isDarkAt(this);
    m_loading->setStyle(NativeType::meta(dark));
    m_loading->setText(NativeCopy::text(QStringLiteral("loading")));
    m_slowText->setStyle(NativeType::meta(dark));
    m_slowText->setText(NativeCopy::text(QStringLiteral("slow")));
    m_slowGap->setVisible(m_slow);
    m_slowText->setVisible(m_slow);
}

void NativeLoading::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The text styles are picked for dark or light when refresh() runs, so a new palette needs
    // them picked again.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}
