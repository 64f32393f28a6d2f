#pragma once

#include <QWidget>
#include <optional>

// One bundled icon at a fixed size, tinted; the palette's text colour when no
// colour is given. Its minimum size is the icon's box; squeezed below it, the
// whole icon shrinks rather than losing its sides.
class ZQIconView : public QWidget {
    Q_OBJECT
public:
    explicit ZQIconView(const QString &name = QString(), int size = 24, std::optional<QColor> color = {},
                        QWidget *parent = nullptr);

    void setIconName(const QString &name);
    QString iconName() const { return m_name; }
    void setColor(std::optional<QColor> color);
    void setIconSize(int size);
    int iconSize() const { return m_size; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    int m_size;
    std::optional<QColor> m_color;
};
