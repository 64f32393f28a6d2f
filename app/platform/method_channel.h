#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

// The answer of a method channel call.
struct MethodResult {
    enum class Kind { Success, NotImplemented, Error };
    Kind kind = Kind::NotImplemented;
    QVariant value;

    static MethodResult success(QVariant v) { return {Kind::Success, std::move(v)}; }
    static MethodResult notImplemented() { return {Kind::NotImplemented, {}}; }
    static MethodResult error(QString message) { return {Kind::Error, QVariant(std::move(message))}; }
};

// A named channel between the library and the host, e.g.
// "com.zarqelin.ai/updater". The host installs the handler; the library calls.
class MethodChannel : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<MethodResult(const QString &method, const QVariant &arguments)>;

    // The channel of that name, created on first use as a child of the
    // application object.
    static MethodChannel *named(const QString &name);
    static void resetAll();

    QString name() const { return m_name; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    bool hasHandler() const { return bool(m_handler); }

    // Delivered on the next turn of the event loop, as a platform channel
    // would; no handler answers "not implemented".
    QCoro::Task<MethodResult> invoke(QString method, QVariant arguments = {});

private:
    MethodChannel(QString name, QObject *parent) : QObject(parent), m_name(std::move(name)) {}
    QString m_name;
    Handler m_handler;
};
