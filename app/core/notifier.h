#pragma once

#include <QObject>

// An observable: listeners connect to changed().
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
};

// An observable value; listeners are told only when the value changes.
template<typename T>
class ValueNotifier : public ChangeNotifier {
public:
    explicit ValueNotifier(T initial, QObject *parent = nullptr) : ChangeNotifier(parent), m_value(std::move(initial)) {}
    const T &value() const { return m_value; }
    void setValue(T value)
    {
        if (value == m_value)
            return;
        m_value = std::move(value);
        emit changed();
    }

private:
    T m_value;
};
