#pragma once

#include "core/design/zq_text_style.h"

#include <QWidget>

class QScrollArea;

// One page of the introduction: its picture and its text column, side by
// side from a window width of 880 (texts 12 % larger), else stacked.
class OnboardingPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCount = 5;
    static constexpr int kWideFrom = 880;
    static constexpr int kMaxRowWidth = 1180;
    static constexpr double kWideTextScale = 1.12;

    OnboardingPage(int index, bool dark, int width, QWidget *parent = nullptr);

    int index() const { return m_index; }
    bool isDark() const { return m_dark; }
    bool isWide() const { return m_wide; }
    QWidget *artwork() const { return m_artwork; }
    QWidget *textColumn() const { return m_textColumn; }

    static bool isWideAt(int width) { return width >= kWideFrom; }
    // Narrow layout: the share of the height the picture and the text get,
    // and whether the text comes first.
    static int artworkFlex(int index);
    static int textFlex(int index);
    static bool textFirst(int index) { return index == 1; }

    static ZQTextStyle titleStyle(bool wide);
    static ZQTextStyle bodyStyle(bool wide, bool dark);
    static ZQTextStyle noteStyle(bool wide, bool dark);
    static ZQTextStyle labelStyle(bool wide, bool dark);

    // Freezes the picture and the text reveals ms after the page appeared.
    void previewAt(int ms);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    QWidget *buildArtwork();
    QWidget *buildText();

    int m_index;
    bool m_dark;
    bool m_wide;
    QWidget *m_content = nullptr;
    QWidget *m_artwork = nullptr;
    QWidget *m_textColumn = nullptr;
};
