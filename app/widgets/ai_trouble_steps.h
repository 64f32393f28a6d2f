#pragma once

#include <QStringList>
#include <QWidget>

// The four trouble steps in the interface language of the moment.
QStringList aiTroubleSteps();

// The numbered trouble steps: one row per step, a small numbered circle and
// the step text beside it.
class AiTroubleSteps : public QWidget {
    Q_OBJECT
public:
    explicit AiTroubleSteps(QStringList steps, QWidget *parent = nullptr);
    const QStringList &steps() const { return m_steps; }

private:
    QStringList m_steps;
};
