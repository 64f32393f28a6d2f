#include "widgets/zq_title_spacing.h"

#include "core/navigator.h"

double zqTitleSpacing(const QWidget *context)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        return 20;
    // The page is the navigator's child that holds the widget.
    const QWidget *page = context;
    while (page && page->parentWidget() != navigator)
        page = page->parentWidget();
    // Only the top page is built and shown; it can go back when a page lies below.
    return page && page == navigator->currentPage() && navigator->canPop() ? 0 : 20;
}
