#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <stdexcept>

// Thrown by a cloud back end that does not run on this platform.
class UnsupportedOperationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The cloud back end's application object (initialise the default app).
class CloudApp {
public:
    virtual ~CloudApp() = default;
    // Initialises the default app with the build's options; throws on failure
    // (UnsupportedOperationError when the platform is not supported).
    virtual QCoro::Task<void> initializeDefault() = 0;
    virtual bool hasDefaultApp() const = 0;
};
