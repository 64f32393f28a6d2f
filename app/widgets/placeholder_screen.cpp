/*
 * Shows the app's name above a route label, both centred. The texts are fixed at construction,
 * while the label's colour is looked up from the widget's brightness by its style function.
 */
#include "widgets/placeholder_screen.h"

#include "core/app_copy.h"
#include "core/design/app_theme.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"

#include <QVBoxLayout>

// The detail joins the route only when there is one: route "a" with detail "b" reads "a · b", and
// an empty detail leaves just "a", without a stray separator.
PlaceholderScreen::PlaceholderScreen(QString route, QString detail, QWidget *parent)
    : QWidget(parent), m_route(std::move(route)), m_detail(std::move(detail))
{
    setObjectName(QStringLiteral("PlaceholderScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(6);
    auto *title = new ZQText(AppCopy::appName(), [] { return ZQTypography::screenTitle(); }, this);
    title->setAlignment(Qt::AlignHCenter);
    // Route names read left to right in every language.
    auto *routeLabel = new ZQText(m_detail.isEmpty() ? m_route : m_route + QStringLiteral(" · ") + m_detail,
                                  [this] { return ZQTypography::metadataTag(ZQColors::secondaryText(AppTheme::isDarkAt(this))); },
                                  this);
    routeLabel->setAlignment(Qt::AlignHCenter);
    routeLabel->setTextDirection(Qt::LeftToRight);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(routeLabel, 0, Qt::AlignHCenter);
}
