#pragma once

#include <QWidget>

class QLabel;

// Stands in for a screen that this build does not have yet.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderScreen(QString route, QString detail = {}, QWidget *parent = nullptr);
    QString route() const { return m_route; }
    QString detail() const { return m_detail; }

private:
    QString m_route;
    QString m_detail;
};
