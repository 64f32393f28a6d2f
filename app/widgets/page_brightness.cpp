/*
 * Watches a page for events that can change its brightness and calls back only when the value
 * differs from the last one recorded.
 */
#include "widgets/page_brightness.h"

#include "core/design/app_theme.h"
#include "core/design/zq_colors.h"

#include <QEvent>
#include <QWidget>

PageBrightness::PageBrightness(QWidget *page, std::optional<bool> madeFor, std::function<void(bool dark)> onChange)
    : QObject(page), m_page(page), m_dark(madeFor), m_onChange(std::move(onChange))
{
    page->installEventFilter(this);
}

bool PageBrightness::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page
        && (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange || event->type() == QEvent::Show))
        check();
    return QObject::eventFilter(watched, event);
}

void PageBrightness::check()
{
    const bool dark = AppTheme::isDarkAt(m_page);
    // With no recorded value the first check always goes through.
    if (m_dark && *m_dark == dark)
        return;
    // Recorded before setPalette, whose own PaletteChange event leads back here and must find
    // nothing new.
    m_dark = dark;
    QPalette pal = m_page->palette();
    pal.setColor(QPalette::Window, ZQColors::page(dark));
    m_page->setPalette(pal);
    m_onChange(dark);
}
