#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <vector>

class QPainter;

// A row of equal thin segments, each followed by its gap, each a track
// filled from the start side by its share (0..1). A new set of fills eases
// from what is shown over 320 ms, ease-out cubic. The subclass says what its
// fills are and how a segment looks.
class SegmentedProgress : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFillMs = 320;
    static constexpr int kTrackHeight = 4;
    static constexpr int kGap = 4;

    // Whether the fill still eases when the platform reduces motion, or
    // jumps to its new share.
    enum class UnderReducedMotion { Jump, Ease };

    int count() const { return int(m_target.size()); }
    // How much of segment i is filled now (0..1), and where it is heading.
    double fill(int i) const;
    double target(int i) const { return i >= 0 && i < count() ? m_target[size_t(i)] : 0; }
    QVariantAnimation *animation() { return &m_animation; }
    // The track of segment i.
    QRectF segmentRect(int i) const;

    QSize sizeHint() const override { return {240, 16}; }

protected:
    SegmentedProgress(UnderReducedMotion underReducedMotion, QWidget *parent);

    // Shows fills at once (also a new number of segments).
    void showFills(std::vector<double> fills);
    // Eases from what is shown to fills; the number of segments stays.
    void easeTo(std::vector<double> fills);
    // Paints one segment: its track and, when not empty, the filled part.
    virtual void paintSegment(QPainter &p, const QRectF &track, const QRectF &filled, bool dark) const = 0;

    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    UnderReducedMotion m_underReducedMotion;
    std::vector<double> m_from;
    std::vector<double> m_target;
    QVariantAnimation m_animation;
};
