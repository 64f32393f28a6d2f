/*
 * On each click, gives the haptic first, then runs the callback if one is set; the checked state
 * stays untouched.
 */
#include "widgets/zq_chip.h"

#include "widgets/haptics.h"

ZQChip::ZQChip(const QString &label, bool selected, std::function<void()> onSelected, QWidget *parent)
    : ZQChipButton(label, parent), m_onSelected(std::move(onSelected))
{
    setChecked(selected);
    connect(this, &QAbstractButton::clicked, this, [this] {
        Haptics::selectionClick();
        if (m_onSelected)
            m_onSelected();
    });
}
