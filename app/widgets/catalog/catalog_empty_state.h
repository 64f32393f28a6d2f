#pragma once

#include <QWidget>

class ZQButton;
class ZQIconView;
class ZQText;

// The centred panel of a list with nothing to show: an icon, a line, a
// lighter line under it and an optional action below.
class CatalogEmptyState : public QWidget {
    Q_OBJECT
public:
    CatalogEmptyState(const QString &icon, const QString &title, const QString &message, QWidget *parent = nullptr);

    ZQText *titleView() const { return m_title; }
    ZQText *messageView() const { return m_message; }
    // Adds the action under the texts (the panel owns it).
    void setAction(QWidget *action);
    QWidget *action() const { return m_action; }

protected:
    bool event(QEvent *event) override;

private:
    ZQIconView *m_glyph;
    QWidget *m_column;
    ZQText *m_title;
    ZQText *m_message;
    QWidget *m_action = nullptr;
};
