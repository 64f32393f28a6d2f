#pragma once

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QWidget>

namespace learning {

// The three quiet folds of the hero surface on a canvas of size: cubic
// sweeps from above the top edge to beyond the bottom end corner.
QList<QPainterPath> quietFolds(const QSizeF &size);
// The opacity the artwork keeps at a fraction (0..1) of its width or
// height: 0 at the edges, rising to 1 over the outer 14 % of each side.
double artworkEdgeOpacity(double fraction);
// The diagram's accessibility label in a language: its four parts joined
// by ", ".
QString diagramLabel(const QString &language);

} // namespace learning

// The dark rounded surface of the learning module's hero: ink #171717 in
// both themes, three faint folds across it, the content inset by `insets`,
// and a thin light border drawn over everything.
class VavezedazeHeroSurface : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInk = 0x171717;

    VavezedazeHeroSurface(QWidget *child, int insets, int radius, QWidget *parent = nullptr);

    void setInsets(int insets);
    void setRadius(int radius);
    int insets() const { return m_insets; }
    int radius() const { return m_radius; }
    QWidget *child() const { return m_child; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QWidget *m_child;
    QWidget *m_border;
    int m_insets;
    int m_radius;
};

// The sculpture image of the learning module, square, fitted inside and
// fading out over the outer 14 % of each side. Decorative: hidden from
// accessibility.
class VavezedazeArtwork : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kAsset = ":/assets/images/vavezedaze-sculpture-v2.png";

    explicit VavezedazeArtwork(QWidget *parent = nullptr);

    // The faded picture at a size in device pixels (tests read its alpha).
    static QImage faded(const QSize &devicePixels);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return {280, 280}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_cache;
};

// The artwork as the hero shows it: an image named for the four parts it
// stands for (faith, Islam, ihsan and the signs of the Hour).
class VavezedazeDiagram : public VavezedazeArtwork {
    Q_OBJECT
public:
    explicit VavezedazeDiagram(QWidget *parent = nullptr);
};
