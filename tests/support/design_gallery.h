#pragma once

#include <QWidget>

// A page of every design-system piece (type tokens, buttons, chips, fields,
// cards, icons, messages, navigation, the failure panel) for snapshots and
// visual checks, in the current theme and language.
class DesignGallery : public QWidget {
    Q_OBJECT
public:
    explicit DesignGallery(QWidget *parent = nullptr);

    // Sample text in the current language (the gallery's own copy).
    static QString pick(const char *id, const char *en, const char *ar);
};
