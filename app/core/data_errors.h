#pragma once

#include <QString>

#include <stdexcept>

// A data file or record of the wrong shape. The message is the one shown in
// logs and tests ("Invalid library metadata", "<key>: full_title kosong").
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// An argument no table knows; carries the argument's name and the value
// exactly as it was passed.
class InvalidArgumentError : public std::invalid_argument {
public:
    InvalidArgumentError(QString name, QString value, const QString &message)
        : std::invalid_argument(message.toStdString()), m_name(std::move(name)), m_value(std::move(value))
    {
    }
    const QString &name() const { return m_name; }
    const QString &value() const { return m_value; }
    QString message() const { return QString::fromStdString(what()); }

private:
    QString m_name;
    QString m_value;
};
