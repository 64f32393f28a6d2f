#pragma once

#include <QDateTime>
#include <QTimer>
#include <QWidget>

class QVBoxLayout;
class ZQText;

// Today twice, as a Hijri date by tabular calculation and as a Gregorian
// date, in the interface language. Turns over at local midnight by a precise
// one-shot timer, and checks the day again when the application comes back
// to the foreground.
class DualCalendar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCorner = 24;
    static constexpr int kDividerHeight = 88;
    // From this text scale up the two dates stand one under the other.
    static constexpr double kStackScale = 1.5;

    explicit DualCalendar(QWidget *parent = nullptr);

    QDateTime now() const { return m_now; }
    QTimer &midnightTimer() { return m_midnightTimer; }
    bool stacked() const { return m_stacked; }
    // Milliseconds from `now` to the start of the next local calendar day.
    static qint64 msToNextMidnight(const QDateTime &now);
    static bool stacksAt(double textScale) { return textScale >= kStackScale; }

    // Reads the clock, shows that day (rebuilt only when the day changed) and
    // arms the timer for the next midnight.
    void refresh();
    // The calendar-method dialog.
    void showMethodInfo();

    static QString methodTitle();
    static QString methodText();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    QWidget *buildBlock(const QString &name, const QString &label, int day, const QString &month,
                        const QString &yearLine);

    QDateTime m_now;
    QTimer m_midnightTimer;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
    bool m_stacked = false;
    bool m_dark = false;
};
