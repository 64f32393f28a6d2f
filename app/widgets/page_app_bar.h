#pragma once

#include <QWidget>
#include <functional>

class ZQButton;
class ZQText;

// A flat bar at the top of a page: an optional back arrow at the start edge
// and the title beside it, on the page colour (or a given one).
class PageAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    explicit PageAppBar(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // Shows the back arrow calling onBack; an empty callback hides it.
    void setOnBack(std::function<void()> onBack);
    // The bar's fill; the page colour of the theme when unset.
    void setFill(std::function<QColor(bool isDark)> fill);

    ZQButton *backButton() const { return m_back; }
    ZQText *titleView() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyTexts();

    ZQButton *m_back = nullptr;
    ZQText *m_title = nullptr;
    std::function<void()> m_onBack;
    std::function<QColor(bool)> m_fill;
};
