#include "widgets/adaptive_sheet.h"

#include "base/async.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/app_theme.h"
#include "core/design/zq_radius.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

// ---- geometry

QSize AdaptiveSheetGeometry::cappedSize(const QSize &window)
{
    const int width = std::clamp(window.width() - 2 * kInset, 0, kMaxWidth);
    const int height = std::clamp(window.height() - 2 * kInset, 0, kMaxHeight);
    return QSize(width, height);
}

QRect AdaptiveSheetGeometry::dialogRect(const QSize &window, int contentHeight)
{
    const QSize cap = cappedSize(window);
    const int height = std::clamp(contentHeight, 0, cap.height());
    return QRect((window.width() - cap.width()) / 2, (window.height() - height) / 2, cap.width(), height);
}

QSize AdaptiveSheetGeometry::bottomCappedSize(const QSize &window)
{
    return QSize(std::clamp(window.width(), 0, kBottomMaxWidth), std::max(window.height(), 0));
}

QRect AdaptiveSheetGeometry::bottomRect(const QSize &window, int contentHeight)
{
    const QSize cap = bottomCappedSize(window);
    const int height = std::clamp(contentHeight, 0, cap.height());
    return QRect((window.width() - cap.width()) / 2, window.height() - height, cap.width(), height);
}

// ---- result

void SheetResult::complete(std::optional<QVariant> value)
{
    if (m_done)
        return;
    m_done = true;
    m_value = std::move(value);
    emit done();
}

// ---- sheet

AdaptiveSheet::AdaptiveSheet(QColor background, bool scrollControlled, std::shared_ptr<SheetResult> result,
                             QWidget *parent)
    : QWidget(parent), m_background(background), m_scrollControlled(scrollControlled), m_result(std::move(result))
{
    setObjectName(QStringLiteral("AdaptiveSheet"));
    setAttribute(Qt::WA_NoSystemBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

AdaptiveSheet::~AdaptiveSheet()
{
    // Taken away with its window: the caller is told it was dismissed.
    if (m_result)
        m_result->complete(std::nullopt);
}

AdaptiveSheet *AdaptiveSheet::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *sheet = qobject_cast<AdaptiveSheet *>(const_cast<QWidget *>(w)))
            return sheet;
    return nullptr;
}

QSize AdaptiveSheet::screenSizeOf(const QWidget *widget)
{
    if (const AdaptiveSheet *sheet = of(widget))
        return sheet->screenSize();
    return widget ? widget->window()->size() : QSize();
}

void AdaptiveSheet::setContent(QWidget *content)
{
    m_content = content;
    if (m_scrollControlled) {
        m_frame = content;
        content->setParent(this);
    } else {
        auto *scroll = zqVerticalScrollArea(this);
        scroll->setWidget(content);
        content->setAutoFillBackground(false); // the sheet paints the fill
        m_frame = scroll;
    }
    layout()->addWidget(m_frame);
    // The scroll area around the content is no stop of its own for Tab: it
    // would show nothing there. It still scrolls to the control Tab reaches
    // and takes the scrolling keys the content leaves.
    if (m_frame != content)
        m_frame->setFocusPolicy(Qt::NoFocus);
    content->installEventFilter(this);
}

QAbstractScrollArea *AdaptiveSheet::scrollFrame() const
{
    return m_frame != m_content ? qobject_cast<QAbstractScrollArea *>(m_frame) : nullptr;
}

bool AdaptiveSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Content that grows or shrinks gets a dialog of its new height.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        if (auto *layer = qobject_cast<ModalLayer *>(parentWidget()))
            layer->relayout();
    return QWidget::eventFilter(watched, event);
}

int AdaptiveSheet::preferredHeight(int width) const
{
    if (!m_content)
        return 0;

    if (m_content->hasHeightForWidth())
        return m_content->heightForWidth(width);
    return m_content->sizeHint().height();
}

int AdaptiveSheet::fitHeight(int width)
{
    const int full = preferredHeight(width);
    auto *scroll = qobject_cast<QScrollArea *>(m_frame);
    if (!scroll)
        return full;
    // Content that fits never gets a scroll bar: one shown while the sheet
    // settled would stay and cut the last line. Content that does not fit is
    // measured beside the bar.
    const bool fits = full <= m_screenSize.height();
    scroll->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    return fits ? full : preferredHeight(width - scroll->verticalScrollBar()->sizeHint().width());
}

void AdaptiveSheet::close(const QVariant &value) { finish(value); }

void AdaptiveSheet::dismiss() { finish(std::nullopt); }

void AdaptiveSheet::finish(std::optional<QVariant> value)
{
    if (!m_result || m_result->isDone())
        return;
    m_result->complete(std::move(value));
    emit closed();
}

void AdaptiveSheet::setAtBottom(bool atBottom)
{
    m_atBottom = atBottom;
    update();
}

namespace {
ZQCorners sheetCorners(bool atBottom, int corner)
{
    return atBottom ? ZQRadius::sheetBorder() : ZQCorners::all(corner);
}
} // namespace

void AdaptiveSheet::setCornerRadius(int radius)
{
    m_corner = std::max(0, radius);
    if (m_frame)
        resizeEvent(nullptr);
    update();
}

void AdaptiveSheet::setOutline(QColor color, double width)
{
    m_outline = color;
    m_outlineWidth = std::max(0.0, width);
    update();
}

void AdaptiveSheet::playEntrance(const SheetEntrance &entrance)
{
    m_entrance = entrance;
    auto *effect = new SheetEntranceEffect(entrance, this);
    m_entranceEffect = effect;
    connect(effect, &SheetEntranceEffect::progressed, this, [this] {
        if (parentWidget())
            parentWidget()->update(); // the barrier fades in with the dialog
    });
    // Once in, the sheet is drawn as usual again.
    connect(effect, &SheetEntranceEffect::finished, this, [this, effect] {
        if (graphicsEffect() == effect)
            setGraphicsEffect(nullptr);
    }, Qt::QueuedConnection);
    setGraphicsEffect(effect);
    effect->start();
}

double AdaptiveSheet::barrierOpacity() const
{
    if (!m_entrance || !m_entranceEffect)
        return 1.0;
    return m_entrance->opacityAt(m_entranceEffect->progress());
}

void AdaptiveSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZQCorners corners = sheetCorners(m_atBottom, m_corner);
    p.fillPath(corners.path(QRectF(rect())), m_background);
    if (m_outlineWidth > 0 && m_outline.alpha() > 0) {
        // Inside the edge, so that the clip of the panel leaves it whole.
        const double half = m_outlineWidth / 2;
        p.setPen(QPen(m_outline, m_outlineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(corners.path(QRectF(rect()).adjusted(half, half, -half, -half)));
    }
}

void AdaptiveSheet::resizeEvent(QResizeEvent *event)
{
    if (event)
        QWidget::resizeEvent(event);
    // Content is clipped to the rounded panel.
    const QPainterPath shape = sheetCorners(m_atBottom, m_corner).path(QRectF(rect()));
    if (m_frame)
        m_frame->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void AdaptiveSheet::mousePressEvent(QMouseEvent *event) { event->accept(); }

// ---- layer

ModalLayer::ModalLayer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ModalLayer"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Holds the keys (Escape) while no control of the sheet has them; never
    // a stop of its own for Tab.
    setFocusPolicy(Qt::ClickFocus);
    if (parent)
        setGeometry(parent->rect());
    connect(qApp, &QApplication::focusChanged, this, &ModalLayer::keepFocusInside);
    hide();
}

ModalLayer *ModalLayer::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *layer = qobject_cast<ModalLayer *>(const_cast<QWidget *>(w)))
            return layer;
        if (auto *layer = w->findChild<ModalLayer *>(QString(), Qt::FindDirectChildrenOnly))
            return layer;
    }
    return nullptr;
}

AdaptiveSheet *ModalLayer::top() const
{
    for (auto it = m_sheets.rbegin(); it != m_sheets.rend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

int ModalLayer::count() const
{
    return int(std::count_if(m_sheets.begin(), m_sheets.end(), [](const auto &s) { return !s.isNull(); }));
}

void ModalLayer::open(AdaptiveSheet *sheet)
{
    // The window's own focus: a popup menu that opened the sheet may still
    // hold the application's.
    if (QWidget *focused = window()->focusWidget(); focused && focused != this && !sheet->isAncestorOf(focused))
        sheet->setReturnFocus(focused);
    sheet->setParent(this);
    m_sheets.emplace_back(sheet);
    connect(sheet, &AdaptiveSheet::closed, this, [this, sheet] { removeSheet(sheet); });
    labelBarrier();
    show();
    raise();
    relayout();
    sheet->show();
    // Keys go to the layer (Escape) until Tab or the content picks a control.
    setFocus(Qt::PopupFocusReason);
    update();
}

void ModalLayer::removeSheet(AdaptiveSheet *sheet)
{
    const QPointer<QWidget> back = sheet->returnFocus();
    // Used with Tab, the sheet hands the focus back so that it shows.
    const bool byKeyboard = m_tabbedTo && sheet->isAncestorOf(m_tabbedTo);
    m_sheets.erase(std::remove_if(m_sheets.begin(), m_sheets.end(),
                                  [sheet](const QPointer<AdaptiveSheet> &s) { return s.isNull() || s == sheet; }),
                   m_sheets.end());
    labelBarrier();
    AdaptiveSheet *below = top();
    // The focus moves before anything hides: a hidden focus would otherwise
    // pass to the next control of the window, wherever that is.
    if (back && back->isVisible() && (!below || below->isAncestorOf(back)))
        back->setFocus(byKeyboard ? Qt::TabFocusReason : Qt::PopupFocusReason);
    else if (below)
        setFocus(Qt::PopupFocusReason);
    else if (QWidget *focused = window()->focusWidget(); focused && (focused == this || isAncestorOf(focused)))
        focused->clearFocus();
    sheet->hide();
    sheet->deleteLater();
    if (!below)
        hide();
    update();
}

QList<QWidget *> ModalLayer::tabStops(const QWidget *sheet)
{
    QList<QWidget *> stops;
    if (!sheet)
        return stops;
    // The focus chain runs through the whole window; the sheet's part of it,
    // in its order, as Tab would walk it.
    for (QWidget *w = sheet->nextInFocusChain(); w && w != sheet; w = w->nextInFocusChain()) {
        if (!sheet->isAncestorOf(w) || w->isWindow())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisible() && !w->focusProxy())
            stops << w;
    }
    return stops;
}

bool ModalLayer::focusNextPrevChild(bool next)
{
    AdaptiveSheet *sheet = top();
    if (!sheet)
        return QWidget::focusNextPrevChild(next);
    const QList<QWidget *> stops = tabStops(sheet);
    if (stops.isEmpty()) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    QWidget *focused = window()->focusWidget();
    const qsizetype at = stops.indexOf(focused);
    QWidget *target = nullptr;
    if (at < 0)
        target = next ? stops.first() : stops.last();
    else
        target = stops.at((at + (next ? 1 : stops.size() - 1)) % stops.size());
    m_tabbedTo = target;
    m_tabbedReason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    target->setFocus(m_tabbedReason);
    // A control in a scrolled part of the sheet comes into view.
    for (QWidget *w = target->parentWidget(); w && w != this; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w); area && area->widget() && area->widget()->isAncestorOf(target))
            area->ensureWidgetVisible(target);
    return true;
}

void ModalLayer::keepFocusInside(QWidget *old, QWidget *now)
{
    AdaptiveSheet *sheet = top();
    if (m_refocusing || !sheet || !now || !isVisible() || now == this || sheet->isAncestorOf(now)
        || now->window() != window())
        return;
    // Something behind the barrier (or in a sheet below) took the keyboard:
    // it goes back to the control of the sheet on top that had it, looking as
    // it did, or else to the layer.
    m_refocusing = true;
    if (old && sheet->isAncestorOf(old) && old->isVisible())
        old->setFocus(old == m_tabbedTo ? m_tabbedReason : Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    m_refocusing = false;
}

void ModalLayer::labelBarrier()
{
    const AdaptiveSheet *sheet = top();
    setAccessibleName(sheet ? sheet->barrierLabel() : QString());
}

void ModalLayer::relayout()
{
    for (const QPointer<AdaptiveSheet> &sheet : m_sheets) {
        if (!sheet)
            continue;
        if (sheet->atBottom()) {
            const QSize cap = AdaptiveSheetGeometry::bottomCappedSize(size());
            sheet->setScreenSize(cap);
            sheet->setGeometry(AdaptiveSheetGeometry::bottomRect(size(), sheet->fitHeight(cap.width())));
            continue;
        }
        QSize cap = AdaptiveSheetGeometry::cappedSize(size());
        cap.setWidth(std::min(cap.width(), sheet->maxWidth()));
        sheet->setScreenSize(cap);
        QRect box = AdaptiveSheetGeometry::dialogRect(size(), sheet->fitHeight(cap.width()));
        box.setLeft(box.left() + (box.width() - cap.width()) / 2);
        box.setWidth(cap.width());
        sheet->setGeometry(box);
    }
}

void ModalLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AdaptiveSheet *sheet = top();
    QColor barrier = sheet ? sheet->barrierColor() : QColor(0, 0, 0, kBarrierAlpha);
    // A first dialog's barrier fades in with it; one over another stays.
    if (sheet && count() == 1)
        barrier.setAlphaF(float(barrier.alphaF() * sheet->barrierOpacity()));
    p.fillRect(rect(), barrier);
}

void ModalLayer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        if (AdaptiveSheet *sheet = top(); sheet && sheet->barrierDismissible())
            sheet->dismiss();
}

void ModalLayer::keyPressEvent(QKeyEvent *event)
{
    AdaptiveSheet *sheet = top();
    if (event->key() == Qt::Key_Escape) {
        if (sheet && sheet->barrierDismissible())
            sheet->dismiss();
        return;
    }
    // While no control of the sheet has the keys, they scroll its content.
    if (QAbstractScrollArea *frame = sheet ? sheet->scrollFrame() : nullptr; frame && zqScrollForKey(frame, *event))
        return;
    QWidget::keyPressEvent(event);
}

void ModalLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

QCoro::Task<std::optional<QVariant>> showAdaptiveSheetValue(QWidget *context, AdaptiveSheetBuilder builder,
                                                            AdaptiveSheetOptions options)
{
    ModalLayer *layer = ModalLayer::of(context);
    if (!layer) {
        qWarning().noquote() << "[AdaptiveSheet] No modal layer above the calling view";
        co_return std::nullopt;
    }
    auto result = std::make_shared<SheetResult>();
    const QColor background = options.backgroundColor.value_or(AppTheme::at(context).dialog.fill);
    auto *sheet = new AdaptiveSheet(background, options.isScrollControlled, result, layer);
    sheet->setAtBottom(options.atBottom);
    sheet->setScreenSize(options.atBottom ? AdaptiveSheetGeometry::bottomCappedSize(layer->size())
                                          : AdaptiveSheetGeometry::cappedSize(layer->size()));
    sheet->setBarrierDismissible(options.barrierDismissible);
    if (options.barrierColor)
        sheet->setBarrierColor(*options.barrierColor);
    if (options.maxWidth)
        sheet->setMaxWidth(*options.maxWidth);
    if (options.cornerRadius)
        sheet->setCornerRadius(*options.cornerRadius);
    if (options.outlineWidth > 0)
        sheet->setOutline(AppTheme::at(context).dialog.border, options.outlineWidth);
    sheet->setBarrierLabel(options.barrierLabel);
    if (!options.atBottom) {
        QSize screen = AdaptiveSheetGeometry::cappedSize(layer->size());
        screen.setWidth(std::min(screen.width(), sheet->maxWidth()));
        sheet->setScreenSize(screen);
    }
    if (QWidget *content = builder ? builder(sheet) : nullptr)
        sheet->setContent(content);
    layer->open(sheet);
    if (options.entrance)
        sheet->playEntrance(*options.entrance);
    // The sheet completes the result when it goes; only quitting ends this
    // wait early (OwnerGoneError).
    if (!result->isDone())
        co_await zq::waitForSignalOrThrow(result.get(), &SheetResult::done);
    co_return result->value();
}
