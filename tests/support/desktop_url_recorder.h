#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Stands in for the desktop's handler of one URL scheme while it lives:
// whatever would have started another program is recorded instead.
class DesktopUrlRecorder : public QObject {
    Q_OBJECT
public:
    explicit DesktopUrlRecorder(const QString &scheme);
    ~DesktopUrlRecorder() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url);

private:
    QString m_scheme;
};
