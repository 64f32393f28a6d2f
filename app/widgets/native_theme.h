#pragma once

#include "core/design/app_theme.h"

#include <QWidget>

// The theme of the native-look screens, derived from the surrounding one:
// ink text in the Inter face (the Arabic reading face in Arabic), grey page,
// ink filled buttons, thin dividers and 32-pixel sheet corners.
class NativeTheme : public QWidget {
    Q_OBJECT
public:
    explicit NativeTheme(QWidget *child, QWidget *parent = nullptr);

    // The derived theme for a surrounding theme.
    static AppThemeData derive(const AppThemeData &surrounding);
    // The native theme in effect for a widget inside a NativeTheme, or none.
    static std::optional<AppThemeData> at(const QWidget *widget);

    QWidget *child() const { return m_child; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void apply();

    QWidget *m_child;
    bool m_applying = false;
};
