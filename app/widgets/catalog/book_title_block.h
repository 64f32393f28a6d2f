#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class ZQBentoTile;
class ZQButton;
class ZQText;

// The two actions of a book card: side by side with equal widths (12 px
// apart) once the block holding them is 420 px wide, else one above the
// other (8 px apart).
class BookActionPair : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBlockWideFrom = 420;
    static constexpr int kRowGap = 12;
    static constexpr int kStackGap = 8;

    // insets: what the block adds around the pair on both sides together.
    BookActionPair(ZQButton *first, ZQButton *second, int insets, QWidget *parent = nullptr);
    bool sideBySide() const { return sideBySideAt(width()); }
    bool sideBySideAt(int width) const { return width + m_insets >= kBlockWideFrom; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int arrange(int width, bool apply) const;

    ZQButton *m_first;
    ZQButton *m_second;
    int m_insets;
};

// The title block of a book card, in a tile that is not tappable: the section
// label, the title, a short title when it differs, the author, and the copy
// and save actions.
class BookTitleBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInsets = 20;

    struct Texts {
        std::optional<QString> section; // already a label
        QString title;
        std::optional<QString> shortTitle;
        QString author;
    };

    BookTitleBlock(Texts texts, ZQButton *copy, ZQButton *save, QWidget *parent = nullptr);

    ZQText *sectionView() const { return m_section; }
    ZQText *titleView() const { return m_title; }
    ZQText *shortTitleView() const { return m_shortTitle; }
    ZQText *authorView() const { return m_author; }
    BookActionPair *actions() const { return m_actions; }

private:
    ZQText *m_section = nullptr;
    ZQText *m_title = nullptr;
    ZQText *m_shortTitle = nullptr;
    ZQText *m_author = nullptr;
    BookActionPair *m_actions = nullptr;
};
