#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>
#include <optional>

class MotionClock;

// A slide text that appears word by word: each word fades in over 380 ms,
// one step after the previous one, after the slide delay of its position.
// Only colours change, so the line breaks never move.
class SlideWords : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWordMs = 380;

    struct Plan {
        QStringList words;
        int per = 0;   // ms between two words
        int lead = 0;  // ms before the first word
        int total = 0; // ms of the whole clock
    };
    static Plan plan(const QString &text, int index);
    // Opacity factor of word i after elapsed ms (ease-out of its own 380 ms).
    static double wordProgress(const Plan &plan, int i, double elapsedMs);

    SlideWords(const QString &text, const QFont &font, std::optional<QColor> color, int index,
               QWidget *parent = nullptr);

    MotionClock *clock() const { return m_clock; }
    const Plan &currentPlan() const { return m_plan; }
    // Lines at least `multiple` times the font's pixel size apart (0: the
    // face's own spacing); never closer than the face needs.
    void setLineHeight(double multiple);
    // The colour word i is drawn in right now.
    QColor wordColor(int i) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor baseColor() const;
    void applyColours();
    void applyLineHeight(QTextDocument &doc) const;

    Plan m_plan;
    std::optional<QColor> m_color;
    QTextDocument m_doc;
    MotionClock *m_clock;
    bool m_started = false;
    double m_lineHeight = 0;
};
