#pragma once

#include "widgets/learning/rich_spans.h"

#include <QWidget>
#include <memory>
#include <optional>

class QTextLayout;

// A paragraph of styled runs, wrapped at word boundaries. Each line is as
// tall as the tallest line height of the runs on it, with the glyphs centred
// in it, so an Arabic phrase inside a Latin paragraph widens only its own line.
// Its minimum width is its longest word; nothing is ever cut.
class RichTextView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
public:
    explicit RichTextView(QList<RichRun> runs, QWidget *parent = nullptr);
    ~RichTextView() override;

    const QList<RichRun> &runs() const { return m_runs; }
    void setRuns(QList<RichRun> runs);
    QString text() const { return richPlainText(m_runs); }
    // Forces a direction instead of the widget's own.
    void setTextDirection(std::optional<Qt::LayoutDirection> direction);
    int lineCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    struct Laid;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Qt::LayoutDirection direction() const;
    const Laid &laidAt(int width) const;

    QList<RichRun> m_runs;
    std::optional<Qt::LayoutDirection> m_direction;
    mutable std::unique_ptr<Laid> m_laid;
    mutable int m_minWidth = -1;
};
