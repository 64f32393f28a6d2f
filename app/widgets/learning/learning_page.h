#pragma once

#include "core/navigator.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class AppLoader;
class QStackedLayout;
class QVBoxLayout;
class ZQText;

// A full-screen learning page read from a shipped file, on the learning
// ground, taking the keyboard focus once shown. Its body shows a spinner
// while the file loads and a centred line in the body style in the muted
// colour when it could not be read; the page adds what it read as another
// page of the body's stack.
class LearningPage : public QWidget {
    Q_OBJECT
public:
    AppLoader *spinner() const { return m_spinner; }
    ZQText *failureText() const { return m_failureText; }

    // Closes the page while it is the page on top.
    void close();

    // Pushes the page make builds on the navigator of context under
    // routeName, unless that route is on top already (a second tap opens no
    // second page); completes when it closes. tag names the page in the log.
    static QCoro::Task<void> pushOnce(QWidget *context, QString routeName, std::function<QWidget *()> make,
                                      Navigator::Transition transition, QString tag);

protected:
    LearningPage(const QString &name, QWidget *parent);

    // The page's column, top to bottom.
    QVBoxLayout *column() const { return m_column; }
    // Makes the body and adds it to the column, taking the height left;
    // failureName names the failure line.
    void addBody(const QString &failureName);
    QWidget *body() const { return m_bodyWidget; }
    QStackedLayout *bodyStack() const { return m_body; }
    void showFailurePanel();
    // Reads file from the shipped assets and hands its bytes to showFile, or
    // the reason it could not be read to showFailure; a page closed
    // meanwhile hears nothing.
    QCoro::Task<void> loadFile(QString file);
    virtual void showFile(const QByteArray &bytes) = 0;
    virtual void showFailure(const QString &why) = 0;

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *m_column = nullptr;
    QWidget *m_bodyWidget = nullptr;
    QStackedLayout *m_body = nullptr;
    AppLoader *m_spinner = nullptr;
    QWidget *m_failurePanel = nullptr;
    ZQText *m_failureText = nullptr;
};
