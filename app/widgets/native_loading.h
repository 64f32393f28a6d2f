#pragma once

#include <QWidget>

class QTimer;
class ZQText;

// The native-look screens' loading panel: a small loader and "loading"; after
// 8 s still shown, it adds the "slow" hint.
class NativeLoading : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlowMs = 8000;

    explicit NativeLoading(QWidget *parent = nullptr);

    bool slow() const { return m_slow; }
    QString loadingText() const;
    QString slowText() const;
    bool slowTextShown() const;

    // The 8-second delay for tests.
    static void setSlowDelayForTests(int ms);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    QTimer *m_timer;
    ZQText *m_loading;
    ZQText *m_slowText;
    QWidget *m_slowGap;
    bool m_slow = false;
};
