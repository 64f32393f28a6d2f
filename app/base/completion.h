#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <exception>
#include <memory>

namespace zq {

// A one-shot mark that any number of coroutines may await, before or after it
// was set. It may carry the error of the work it stands for; awaiting it does
// not throw that error, the waiter reads error() afterwards. Only quitting
// (zq::endAllWaits) ends a wait early, with OwnerGoneError.
class Completion : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isDone() const { return m_done; }
    std::exception_ptr error() const { return m_error; }

    // The first call wins; later calls do nothing.
    void complete(std::exception_ptr error = nullptr);

    // Completes once `completion` is done (at once when it already is).
    static QCoro::Task<void> wait(std::shared_ptr<Completion> completion);

signals:
    void completed();

private:
    bool m_done = false;
    std::exception_ptr m_error;
};

} // namespace zq
