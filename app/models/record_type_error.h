#pragma once

#include <stdexcept>

// A stored record holds a value of the wrong type under a known key. Its
// text names the key only, never the stored value.
class RecordTypeError : public std::runtime_error {
public:
    explicit RecordTypeError(const std::string &key) : std::runtime_error("Unexpected type for \"" + key + "\"") {}
};
