#pragma once

#include "core/design/zq_chip_button.h"

#include <functional>

// A choice chip: shows `selected` as given and, on any tap, asks for the
// selection click and calls onSelected; the caller decides what it means.
class ZQChip : public ZQChipButton {
    Q_OBJECT
public:
    ZQChip(const QString &label, bool selected, std::function<void()> onSelected, QWidget *parent = nullptr);

    void setSelected(bool selected) { setChecked(selected); }
    bool selected() const { return isChecked(); }

protected:
    // A tap never flips the chip by itself.
    void nextCheckState() override {}

private:
    std::function<void()> m_onSelected;
};
