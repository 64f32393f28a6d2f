#include "widgets/update/update_badge.h"

#include "core/design/app_theme.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_icon_view.h"

#include <QPainter>
#include <QVBoxLayout>

UpdateBadge::UpdateBadge(int diameter, QWidget *parent) : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ZQIconView(QString::fromLatin1(kIcon), diameter / 2, std::nullopt, this), 0, Qt::AlignCenter);
}

void UpdateBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ZQColors::surfaceSubtle(AppTheme::isDarkAt(this)));
    p.drawEllipse(QRectF(rect()));
}
