#include "widgets/placeholder_screen.h"

#include "core/app_copy.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(QString route, QString detail, QWidget *parent)
    : QWidget(parent), m_route(std::move(route)), m_detail(std::move(detail))
{
    setObjectName(QStringLiteral("PlaceholderScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(AppCopy::appName(), this);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.8);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto *routeLabel = new QLabel(m_detail.isEmpty() ? m_route : m_route + QStringLiteral(" · ") + m_detail, this);
    routeLabel->setAlignment(Qt::AlignCenter);
    routeLabel->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(title);
    layout->addWidget(routeLabel);
}
