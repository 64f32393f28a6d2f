/*
 * Fills the frame with one application widget and paints a plain page colour until there is one.
 * An event filter on the application catches its first paint, after which firstFrame is emitted
 * once in the frame's life.
 */
#include "core/app_frame.h"

#include "core/app_config.h"
#include "core/design/zq_colors.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

AppFrame::AppFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AppFrame"));
}

void AppFrame::setApplication(QWidget *application)
{
    if (m_application == application)
        return;
    if (m_application) {
        m_application->removeEventFilter(this);
        m_application->hide();
        // Deferred deletion lets the old application finish an event it may be handling when it is
        // replaced.
        m_application->deleteLater();
    }
    m_application = application;
    if (application) {
        application->setParent(this);
        application->setGeometry(rect());
        // If the first application is replaced before it paints, its successor takes over the
        // watch.
        if (!m_firstFrameDrawn)
            application->installEventFilter(this);
        application->show();
    }
    emit applicationChanged();
}

bool AppFrame::openingPictureIsDark() { return AppConfig::isDark(); }

void AppFrame::paintEvent(QPaintEvent *)
{
    // The application covers the frame once it is there.
    if (m_application)
        return;
    QPainter p(this);
    p.fillRect(rect(), ZQColors::page(openingPictureIsDark()));
}

void AppFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_application)
        m_application->setGeometry(rect());
}

bool AppFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_firstFrameDrawn && watched == m_application) {
        m_firstFrameDrawn = true;
        m_application->removeEventFilter(this);
        // Told once the frame has been drawn, not while it is painted.
        QTimer::singleShot(0, this, &AppFrame::firstFrame);
    }
    // The paint event is passed on, so watching does not stop the application from drawing.
    return QWidget::eventFilter(watched, event);
}
