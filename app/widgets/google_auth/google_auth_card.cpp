/*
 * Stacks a web view, a report button, a loading cover and a recovery panel inside one bordered,
 * rounded card and decides which of them show. The three visibility setters store a flag and call
 * relayout(), which works out geometry, visibility and stacking from the stored state, so they can
 * be called in whatever order. A new web view keeps the cover up until noteWebViewDrawn() is
 * called for it or the timer does so in its place.
 */
#include "widgets/google_auth/google_auth_card.h"

#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_radius.h"
#include "core/loc.h"
#include "widgets/google_auth/google_auth_cover.h"
#include "widgets/google_auth/google_auth_recovery_panel.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTimer>

GoogleAuthCard::GoogleAuthCard(GoogleConnectionPurpose purpose, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("googleAuthCard"));
    m_webHost = new QWidget(this);
    m_webHost->setObjectName(QStringLiteral("webHost"));
    m_report = new ZQButton(ZQButton::Variant::Filled, QString(), QStringLiteral("flag_outlined"), this);
    m_report->setObjectName(QStringLiteral("report"));
    // It always lies on Google's light page: the dark filled style in both themes.
    m_report->setStyleFn([](bool) { return AppTheme::forBrightness(false).filledButton; });
    m_report->hide();
    m_cover = new GoogleAuthCover(purpose, this);
    m_recovery = new GoogleAuthRecoveryPanel(this);
    m_recovery->hide();
    m_firstPictureLimit = new QTimer(this);
    m_firstPictureLimit->setSingleShot(true);
    m_firstPictureLimit->setInterval(kFirstPictureLimitMs);
    // The view is looked up when the timer fires; one destroyed by then reads as null through the
    // QPointer and is ignored.
    connect(m_firstPictureLimit, &QTimer::timeout, this, [this] { noteWebViewDrawn(m_webView); });
    m_report->setText(Loc::tr(QStringLiteral("reportSend")));
    Loc::watch(this, [this] { m_report->setText(Loc::tr(QStringLiteral("reportSend"))); });
    relayout();
}

void GoogleAuthCard::setWebView(QWidget *view)
{
    m_webView = view;
    m_webViewDrawn = false;
    if (view) {
        view->setParent(m_webHost);
        view->show();
        // Starting a running timer restarts it, so a second view gets the full 2000 ms and not
        // what the first one left over.
        m_firstPictureLimit->start();
    }
    relayout();
}

void GoogleAuthCard::noteWebViewDrawn(QWidget *view)
{
    // A late report from a replaced view must not uncover the new one, and a repeated report
    // changes nothing.
    if (!view || view != m_webView || m_webViewDrawn)
        return;
    m_webViewDrawn = true;
    m_firstPictureLimit->stop();
    relayout();
}

void GoogleAuthCard::setRecoveryVisible(bool visible)
{
    m_recoveryVisible = visible;
    relayout();
}

void GoogleAuthCard::setCoverVisible(bool visible)
{
    m_coverVisible = visible;
    relayout();
}

void GoogleAuthCard::setReportVisible(bool visible)
{
    m_reportVisible = visible;
    relayout();
}

void GoogleAuthCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void GoogleAuthCard::relayout()
{
    // Inside the 1-pixel border, clipped to the rounded corners.
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    // A mask uses the child's own coordinates, so the shape starts at (0, 0). Its radius is 19,
    // one less than the card's 20, to follow the inner edge of the border.
    const QPainterPath shape = ZQCorners::all(kCorner - 1).path(QRectF(QPointF(0, 0), QSizeF(inner.size())));
    const QRegion clip(shape.toFillPolygon().toPolygon());

    m_recovery->setGeometry(inner);
    m_recovery->setMask(clip);
    m_recovery->setVisible(m_recoveryVisible);

    m_webHost->setGeometry(inner);
    m_webHost->setMask(clip);
    m_webHost->setVisible(!m_recoveryVisible);
    if (m_webView)
        m_webView->setGeometry(m_webHost->rect());

    const int reportHeight = m_report->minimumSizeHint().height();
    // An inner width of 300 gives a button 268 wide. In a very narrow card the minimum width wins
    // and the margins shrink.
    const int reportWidth = std::max(m_report->minimumSizeHint().width(), inner.width() - 2 * kReportMargin);
    m_report->setGeometry(inner.x() + (inner.width() - reportWidth) / 2,
                          inner.bottom() + 1 - kReportMargin - reportHeight, reportWidth, reportHeight);
    m_report->setVisible(!m_recoveryVisible && m_reportVisible);

    m_cover->setGeometry(inner);
    m_cover->setMask(clip);
    // A view that has not drawn yet forces the cover on even when m_coverVisible is false; the
    // recovery panel overrides both.
    m_cover->setVisible(!m_recoveryVisible && (m_coverVisible || (m_webView && !m_webViewDrawn)));

    // The order matters: the report button must lie above the page, and the cover above the
    // button.
    m_webHost->lower();
    m_report->raise();
    m_cover->raise();
}

void GoogleAuthCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDarkAt(this);
    // The half-pixel inset centres the 1-pixel pen on whole pixels, which keeps the straight edges
    // sharp.
    const QPainterPath shape = ZQCorners::all(kCorner).path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(shape, ZQColors::page(dark));
    p.setPen(QPen(ZQColors::border(dark), 1));
    p.drawPath(shape);
}
