#pragma once

#include "widgets/learning/learning_json.h"
#include "widgets/learning/learning_page.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class PageAppBar;
class QScrollArea;
class ZQButton;
class ZQText;

// The study path of the Vavezedaze field: one scrolling page, read from the
// shipped study-path file, in seven sections (its opening, the questions the
// field answers, what it is, its benefits, its branches, how it differs, and
// where to begin), ending with a button that hands over to the sub-assistant
// picker.
class VavezedazeModuleScreen : public LearningPage {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 760;
    static constexpr const char *kModuleFile = "assets/data/modul_mengenal.json";
    static constexpr const char *kRouteName = "/vavezedaze_module";

    enum class State { Loading, Failed, Ready };

    explicit VavezedazeModuleScreen(std::function<void()> onAsk, QWidget *parent = nullptr);

    // Pushes the page on the navigator of context; completes when it closes.
    static QCoro::Task<void> show(QWidget *context, std::function<void()> onAsk);

    // The number of a benefit: its position written with at least two digits.
    static QString benefitNumber(int position);
    // The number of a step of "start": "0" before its position, so the tenth
    // step reads 010.
    static QString stepNumber(int position);

    State state() const { return m_state; }
    PageAppBar *appBar() const { return m_bar; }
    QScrollArea *scrollArea() const { return m_scroll; }
    ZQButton *callToAction() const { return m_cta; }
    // The texts of the numbers shown in a section ("benefit", "branch", "start").
    QStringList numbers(const QString &section) const;

signals:
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showFile(const QByteArray &bytes) override;
    void showFailure(const QString &why) override;
    void showData(learning::Json data);
    void rebuild();
    // Hands the keys to the path once it shows, while the page holds them.
    void takeKeys();

    std::function<void()> m_onAsk;
    State m_state = State::Loading;
    learning::Json m_data;
    bool m_builtDark = false;
    QHash<QString, QStringList> m_numbers;
    PageAppBar *m_bar = nullptr;
    QScrollArea *m_scroll = nullptr;
    ZQButton *m_cta = nullptr;
};
