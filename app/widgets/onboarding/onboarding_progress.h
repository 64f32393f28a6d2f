#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <vector>

// The introduction's progress: one thin segment per page, filled up to the
// current page from the start side; each change of fill eases over 320 ms.
class OnboardingProgress : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFillMs = 320;
    static constexpr int kTrackHeight = 4;
    static constexpr int kGap = 4;

    explicit OnboardingProgress(int count, QWidget *parent = nullptr);

    void setPage(int page);
    int page() const { return m_page; }
    // How much of segment i is filled now (0..1).
    double fill(int i) const;
    QVariantAnimation *animation() { return &m_animation; }
    // The track of segment i.
    QRectF segmentRect(int i) const;

    QSize sizeHint() const override { return {240, 16}; }
    QSize minimumSizeHint() const override { return {count() * (kGap + 8), 16}; }
    int count() const { return int(m_target.size()); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::vector<double> m_from;
    std::vector<double> m_target;
    int m_page = 0;
    QVariantAnimation m_animation;
};
