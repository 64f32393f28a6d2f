/*
 * Fills a whole view with one centred failure text and keeps a process-wide flag beside it. The
 * widget takes its colour from the system's dark setting, not from the app theme, while the static
 * calls only read or write the flag and create no widget.
 */
#include "widgets/release_error_surface.h"

#include "core/design/zq_text.h"
#include "core/loc.h"
#include "platform/display_preferences.h"
#include "platform/native_services.h"

#include <QVBoxLayout>

namespace {
bool &installedFlag()
{
    static bool installed = false;
    return installed;
}

bool systemDark()
{
    // With no display service the answer is false, so the text gets the light-mode grey 0x606060.
    auto display = NativeServices::instance().display;
    return display && display->darkMode();
}
} // namespace

ReleaseErrorSurface::ReleaseErrorSurface(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReleaseErrorSurface"));
    setAttribute(Qt::WA_NoSystemBackground);
    setLayoutDirection(Qt::LeftToRight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    ZQTextStyle style;
    style.size = 14;
    m_text = new ZQText(Loc::tr(QStringLiteral("errorSectionFailed")), [style] { return style; }, this);
    m_text->setAlignment(Qt::AlignHCenter);
    m_text->setMaxLines(3);
    m_text->setTextDirection(Qt::LeftToRight);
    m_text->setColor(textColor(systemDark()));
    // Equal stretches above and below keep the text at mid height.
    layout->addStretch(1);
    layout->addWidget(m_text);
    layout->addStretch(1);
}

QColor ReleaseErrorSurface::textColor(bool dark) { return dark ? QColor(0xB8B8B8) : QColor(0x606060); }

void ReleaseErrorSurface::install() { installedFlag() = true; }
bool ReleaseErrorSurface::installed() { return installedFlag(); }
void ReleaseErrorSurface::resetForTests() { installedFlag() = false; }
