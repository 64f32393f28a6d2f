#include "widgets/notes/note_page_parts.h"

#include "core/design/app_theme.h"
#include "core/design/native_fonts.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_text.h"
#include "widgets/scholarly_answer.h"

#include <QScrollArea>

namespace NotePageParts {

ZQText *title(const QString &text, bool rightToLeft, int size, bool dark, QWidget *parent)
{
    auto *view = new ZQText(text, [dark, rightToLeft, size] {
        return rightToLeft ? NativeFonts::scheherazadeNew(ZQColors::ink(dark), size, 1.7, 600)
                           : NativeFonts::newsreader(ZQColors::ink(dark), 700, 1.2, size);
    }, parent);
    view->setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    return view;
}

ScholarlyAnswer *body(const QString &markdown, bool dark, QWidget *parent)
{
    auto *view = new ScholarlyAnswer(markdown, ZQColors::ink(dark), ZQColors::secondaryText(dark), parent);
    view->setOpensLinks(true);
    return view;
}

void replaceContent(QScrollArea *scroll, QWidget *content)
{
    delete scroll->takeWidget();
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
}

QWidget *rule(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, ZQColors::borderSubtle(AppTheme::isDarkAt(parent)));
    line->setPalette(pal);
    return line;
}

} // namespace NotePageParts
