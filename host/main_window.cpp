#include "main_window.h"

#include "frame_extents_watch.h"
#include "window_frame_rule.h"

#include "core/app_frame.h"
#include "platform/method_channel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    m_frame = new AppFrame(this);
    // Extents that change without a move (the window manager publishing
    // them late) fit the window again.
    m_frameExtents = new FrameExtentsWatch(this);
    connect(m_frameExtents, &FrameExtentsWatch::changed, this, &MainWindow::fitToVisibleArea, Qt::QueuedConnection);

    const QRectF visible = visibleArea();
    const QRect frame = WindowFrameRule::initialFrame(visible).toRect();
    setFixedSize(frame.size());
    // Placed by its own corner from the start, as every fit places it: a
    // window placed by its frame's corner first makes the window manager
    // reckon a later position the other way round. Where the frame is to
    // open is kept until the window manager has framed the window.
    setGeometry(frame);
    m_openingFrameX = frame.x();
    setWindowTitle(QStringLiteral("Zarqelin AI"));

    m_updaterChannel = MethodChannel::named(QString::fromLatin1(kUpdaterChannel));
    m_updaterChannel->setHandler([](const QString &method, const QVariant &) {
        if (method != QLatin1String("quitForUpdate"))
            return MethodResult::notImplemented();
        QTimer::singleShot(kQuitDelayMs, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
        return MethodResult::success(true);
    });
}

void MainWindow::showWhenReady(int waitMs)
{
    if (m_frame->application()) {
        show();
        return;
    }
    QPointer<MainWindow> self(this);
    auto showOnce = [self] {
        if (self && !self->isVisible())
            self->show();
    };
    connect(m_frame, &AppFrame::applicationChanged, this, showOnce, Qt::SingleShotConnection);
    QTimer::singleShot(waitMs, this, showOnce);
}

void MainWindow::comeForward()
{
    if (!isVisible())
        return;
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

QRectF MainWindow::visibleArea() const
{
    QScreen *screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->availableGeometry()) : WindowFrameRule::fallbackVisibleArea();
}

QMargins MainWindow::frameExtents() const
{
    // As the window manager publishes them, else as Qt last read them; not
    // the widget's, which learns of new extents only with the next move.
    if (const std::optional<QMargins> published = m_frameExtents->extents())
        return *published;
    const QWindow *window = windowHandle();
    return window ? window->frameMargins() : QMargins();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_constraining)
        return;
    // A window manager frames the window only after it is shown, and moves
    // it as it does; a move by the user or the program is held to the rule
    // as well.
    fitToVisibleArea();
}

void MainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isFullScreen() || !windowHandle())
        return;
    // The window has one size. A window manager may make it full screen all
    // the same (a key binding, a request from another program): it is asked
    // at once to take that back. The request goes through the window handle,
    // so the widget keeps counting as full screen, and leaves the moves that
    // come with it alone, until the window manager reports the normal state;
    // the move that puts the frame back then fits the window again.
    windowHandle()->setWindowStates(windowHandle()->windowStates() & ~Qt::WindowFullScreen);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The title bar is known only once the window is shown: the whole frame,
    // not just the content, must fit the visible height.
    QTimer::singleShot(0, this, &MainWindow::fitToVisibleArea);
}

void MainWindow::fitToVisibleArea()
{
    if (!isVisible() || isFullScreen())
        return;
    const QRectF visible = visibleArea();
    const QMargins extents = frameExtents();
    const int height = int(visible.height()) - std::max(0, extents.top() + extents.bottom());
    if (height > 0 && height != this->height())
        setFixedSize(int(WindowFrameRule::kWidth), height);
    QRectF proposed = QRectF(geometry().marginsAdded(extents));
    if (m_openingFrameX && !extents.isNull()) {
        proposed.moveLeft(*m_openingFrameX);
        m_openingFrameX.reset();
    }
    const QRect frame = WindowFrameRule::constrain(proposed, visible).toRect();
    // Placed by the window's own corner: where the widget thinks its frame
    // lies may be older than the window manager's extents.
    const QPoint corner = frame.topLeft() + QPoint(extents.left(), extents.top());
    if (corner == geometry().topLeft())
        return;
    m_constraining = true;
    setGeometry(QRect(corner, size()));
    m_constraining = false;
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_frame->setGeometry(rect());
}
