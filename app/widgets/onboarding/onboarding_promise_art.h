#pragma once

#include <QStringList>
#include <QWidget>

class ZQText;

// The last page's picture: one outlined card per promise, each with a check,
// in a centred column at most 420 wide that scrolls when it must. Still.
class OnboardingPromiseArt : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 420;

    explicit OnboardingPromiseArt(QStringList promises, QWidget *parent = nullptr);

    void setTextScale(double scale);
    QList<ZQText *> promiseTexts() const { return m_texts; }

    QSize sizeHint() const override { return {kMaxWidth, 360}; }
    QSize minimumSizeHint() const override { return {160, 80}; }

private:
    QList<ZQText *> m_texts;
    double m_textScale = 1.0;
};
