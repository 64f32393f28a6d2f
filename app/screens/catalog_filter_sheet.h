#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class AdaptiveSheet;
class BookCatalogScreen;
class QScrollArea;
class ZQChip;

// The catalogue's filter sheet: chips for the sections (when there are at
// least two), the periods (the three eras in a Syafi'i catalogue with era
// labels, else the four death-period bands) and the text types (when the
// catalogue has type labels), and a button that clears every filter. A chip
// toggles its filter at once; the list behind the sheet follows while the
// sheet stays open.
class CatalogFilterSheet : public QWidget {
    Q_OBJECT
public:
    CatalogFilterSheet(BookCatalogScreen *screen, AdaptiveSheet *sheet);

    bool offersEras() const { return m_eras; }
    QList<ZQChip *> sectionChips() const { return m_sectionChips; }
    QList<ZQChip *> periodChips() const { return m_periodChips; }
    QList<ZQChip *> typeChips() const { return m_typeChips; }
    QWidget *clearAllButton() const { return m_clearAll; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    void sync();

    QPointer<BookCatalogScreen> m_screen;
    bool m_eras = false;
    QWidget *m_column = nullptr;
    QScrollArea *m_scroll = nullptr;
    QList<ZQChip *> m_sectionChips, m_periodChips, m_typeChips;
    QStringList m_sectionValues, m_periodValues, m_typeValues;
    QWidget *m_clearAll = nullptr;
};
