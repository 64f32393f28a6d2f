#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// The errors of the self-update chain. The user never sees their texts: the
// update service logs them by type name and shows its own texts instead.

// A request that the current state does not allow.
class UpdateStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Data that does not have the expected form (release, package, paths).
class UpdateFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A download that was refused, redirected wrongly or went past its limits.
class UpdateHttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A transport failure of the download (no connection, reset, refused).
class UpdateNetworkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file or folder that could not be made, written, moved or read.
class UpdateFileSystemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The type name of an error, as the updater's log lines give it.
QString updateErrorTypeName(std::exception_ptr error);
