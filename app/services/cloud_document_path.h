#pragma once

#include <QString>

#include <initializer_list>
#include <stdexcept>

// An id the cloud database cannot hold as one path segment. The text never
// holds the id.
class CloudPathError : public std::invalid_argument {
public:
    CloudPathError() : std::invalid_argument("document id not allowed") {}
};

// True when the text is one segment the cloud database can hold as a
// document or collection id: not empty, well-formed, no "/", not "." or "..", not
// "__…__", at most 1,500 bytes of UTF-8.
bool isCloudPathSegment(const QString &segment);

// The slash-separated path of the segments; throws CloudPathError when any
// of them is not one valid segment, so an id never addresses another document.
QString cloudPath(std::initializer_list<QString> segments);
