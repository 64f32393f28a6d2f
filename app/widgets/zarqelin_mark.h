#pragma once

#include <QWidget>
#include <optional>

// The brand mark: the logo image in a size x size box, drawn in one colour
// (ink of the theme when none is given).
class ZarqelinMark : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kLogoResource = ":/assets/images/Zarqelin_logo_transparent.svg";

    explicit ZarqelinMark(double size, std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);

    void setColor(std::optional<QColor> color);
    // The colour the mark is drawn in now.
    QColor effectiveColor() const;
    static QColor defaultColor(bool isDark);
    static void paint(QPainter *painter, const QRectF &box, const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    double m_size;
    std::optional<QColor> m_color;
};
