#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <vector>

// The deck's chapter progress: one thin segment per chapter, each filled from
// the start side by its share. A new set of fills eases from what is shown
// over 320 ms, ease-out cubic, also when the platform reduces motion: the
// bar is the one thing that says how far the reader has come. The first set
// shows at once.
class ChapterProgress : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFillMs = 320;
    static constexpr int kTrackHeight = 4;
    static constexpr int kGap = 4;

    explicit ChapterProgress(QWidget *parent = nullptr);

    void setFills(std::vector<double> fills);
    int count() const { return int(m_target.size()); }
    // How much of segment i is filled now (0..1), and where it is heading.
    double fill(int i) const;
    double target(int i) const { return i >= 0 && i < count() ? m_target[size_t(i)] : 0; }
    QVariantAnimation *animation() { return &m_animation; }
    // The track of segment i.
    QRectF segmentRect(int i) const;

    QSize sizeHint() const override { return {240, 16}; }
    QSize minimumSizeHint() const override { return {count() * (kGap + 4), 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::vector<double> m_from;
    std::vector<double> m_target;
    bool m_set = false;
    QVariantAnimation m_animation;
};
