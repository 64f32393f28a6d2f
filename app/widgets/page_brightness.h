#pragma once

#include <QObject>
#include <functional>
#include <optional>

class QWidget;

// A page is made before it is placed, so its brightness is known only once
// it has a parent or is shown. This follows the page's parent, palette and
// showing; when the brightness differs from the one the page was last made
// for, it fills the page's window with the page colour and calls onChange.
class PageBrightness : public QObject {
public:
    PageBrightness(QWidget *page, std::optional<bool> madeFor, std::function<void(bool dark)> onChange);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void check();

    QWidget *m_page;
    std::optional<bool> m_dark;
    std::function<void(bool dark)> m_onChange;
};
