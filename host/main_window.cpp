#include "main_window.h"

#include "window_frame_rule.h"

#include "core/app_frame.h"
#include "platform/method_channel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    m_frame = new AppFrame(this);

    const QRectF visible = visibleArea();
    const QRect frame = WindowFrameRule::initialFrame(visible).toRect();
    setFixedSize(frame.size());
    move(frame.topLeft());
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

QRectF MainWindow::visibleArea() const
{
    QScreen *screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->availableGeometry()) : WindowFrameRule::fallbackVisibleArea();
}

QMargins MainWindow::frameExtents() const
{
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_constraining || !isVisible())
        return;
    // A window manager frames the window only after it is shown, and moves
    // it as it does: once the frame's extents are known, or whenever they
    // change, the height is fitted again so that the whole frame fits.
    if (frameExtents() != m_fittedExtents) {
        fitToVisibleArea();
        return;
    }
    // The rule places the frame, as move() does: the window's own left edge
    // lies a border further right.
    const QRect wanted = WindowFrameRule::constrain(QRectF(frameGeometry()), visibleArea()).toRect();
    if (wanted.topLeft() != pos()) {
        m_constraining = true;
        move(wanted.topLeft());
        m_constraining = false;
    }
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
    const QRectF visible = visibleArea();
    m_fittedExtents = frameExtents();
    const int decoration = frameGeometry().height() - height();
    const int height = int(visible.height()) - std::max(0, decoration);
    if (height > 0 && height != this->height())
        setFixedSize(int(WindowFrameRule::kWidth), height);
    const QRect frame = WindowFrameRule::constrain(QRectF(frameGeometry()), visible).toRect();
    m_constraining = true;
    move(frame.topLeft());
    m_constraining = false;
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_frame->setGeometry(rect());
}
