#pragma once

#include <QMargins>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

// A card that is dark in both themes (#171717 light, #292929 dark) with
// 24-pixel corners, an ink ripple on tap and an optional Arabic watermark
// drawn faintly behind the content.
class ZQInkCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColorMs = 200;

    struct Options {
        QString watermark;
        std::function<void()> onTap;
        QString semanticsLabel;
        QMargins insets{20, 20, 20, 20};
    };

    ZQInkCard(QWidget *child, Options options, QWidget *parent = nullptr);

    static QColor fillFor(bool isDark);
    QColor currentFill() const;
    // The decorative watermark layer, or null without a watermark.
    QWidget *watermarkLayer() const { return m_watermark; }
    QWidget *child() const { return m_child; }
    // Where the watermark text goes: the bottom centre, 85 % x 65 % of the card.
    static QRectF watermarkBox(const QSizeF &card);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *m_child;
    Options m_options;
    QWidget *m_watermark = nullptr;
    QVariantAnimation m_fill;
    QVariantAnimation m_ripple;
    QPointF m_rippleCentre;
    bool m_pressed = false;
    bool m_dark = false;
};
