/*
 * Lays out the head of a book card: a column of texts with two buttons under it, wrapped in a
 * tile. The pair of buttons has no layout of its own; one routine both measures and places them,
 * so the height reported to the parent layout and the real positions follow the same rule. The
 * block tells the pair how much width its insets take, and the pair adds that to its own width
 * when it chooses between a row and a stack.
 */
#include "widgets/catalog/book_title_block.h"

#include "core/arabic_catalog.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "widgets/catalog/catalog_style.h"
#include "widgets/zq_bento_tile.h"

#include <QVBoxLayout>

BookActionPair::BookActionPair(ZQButton *first, ZQButton *second, int insets, QWidget *parent)
    : QWidget(parent), m_first(first), m_second(second), m_insets(insets)
{
    // The pair owns both buttons from here on and sets their geometry by hand in arrange.
    m_first->setParent(this);
    m_second->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// With apply false this only measures and moves nothing, which lets the const size queries share
// it with resizeEvent. The returned height is the same either way.
int BookActionPair::arrange(int width, bool apply) const
{
    const int h1 = m_first->sizeHint().height();
    const int h2 = m_second->sizeHint().height();
    if (sideBySideAt(width)) {
        // At 401 px each half is (401 - 12) / 2 = 194, rounded down; the far button is placed from
        // the far edge, at 207, so the odd pixel goes into the gap.
        const int half = (width - kRowGap) / 2;
        const int h = std::max(h1, h2);
        if (apply) {
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            // The geometry is set by hand, so Qt does not mirror it: the first button has to be
            // put on the right for right-to-left.
            const QRect start(rtl ? width - half : 0, 0, half, h);
            const QRect end(rtl ? 0 : width - half, 0, half, h);
            m_first->setGeometry(start);
            m_second->setGeometry(end);
        }
        return h;
    }
    if (apply) {
        m_first->setGeometry(0, 0, width, h1);
        m_second->setGeometry(0, h1 + kStackGap, width, h2);
    }
    return h1 + kStackGap + h2;
}

int BookActionPair::heightForWidth(int width) const { return arrange(width, false); }

QSize BookActionPair::sizeHint() const
{
    // Hints of 100 and 120 px give 2 * 120 + 12 = 252. With insets of 40 that is 292, below 420,
    // so the height returned is still that of the stack.
    const int width = 2 * std::max(m_first->sizeHint().width(), m_second->sizeHint().width()) + kRowGap;
    return QSize(width, heightForWidth(width));
}

QSize BookActionPair::minimumSizeHint() const
{
    // Layouts that know the width ask heightForWidth; this is the least height.
    const int width = std::max(m_first->minimumSizeHint().width(), m_second->minimumSizeHint().width());
    return QSize(width, heightForWidth(sizeHint().width()));
}

void BookActionPair::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

BookTitleBlock::BookTitleBlock(Texts texts, ZQButton *copy, ZQButton *save, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BookTitleBlock"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Without a section the pointer stays null, and so does the short title's below; callers of
    // those two views must check for it.
    if (texts.section) {
        m_section = new ZQText(*texts.section, [content] { return ArabicCatalog::ui(CatalogStyle::secondary(content), 12, 600); },
                               content);
        column->addWidget(m_section);
    }
    m_title = new ZQText(texts.title, [content] {
        return ScholarlyFonts::scheherazadeNew({.color = CatalogStyle::ink(content), .fontSize = 26, .fontWeight = 400, .height = 1.75});
    }, content);
    column->addWidget(m_title);
    if (texts.shortTitle) {
        m_shortTitle = new ZQText(*texts.shortTitle, [content] {
            return ScholarlyFonts::scheherazadeNew({.color = CatalogStyle::secondary(content), .fontSize = 16, .height = 1.7});
        }, content);
        column->addWidget(m_shortTitle);
    }
    m_author = new ZQText(texts.author, [content] {
        return ScholarlyFonts::scheherazadeNew({.color = CatalogStyle::secondary(content), .fontSize = 18, .height = 1.7});
    }, content);
    column->addWidget(m_author);
    column->addSpacing(14);
    // The insets of both sides make 40 px, so the pair goes side by side from a width of its own
    // of 380 px.
    m_actions = new BookActionPair(copy, save, 2 * kInsets, content);
    column->addWidget(m_actions);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ZQBentoTile::Options options;
    options.insets = QMargins(kInsets, kInsets, kInsets, kInsets);
    outer->addWidget(new ZQBentoTile(content, options, this));
}
