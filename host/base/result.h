// Errors as values. An Error carries the text the user sees, a short Hebrew
// sentence of ours, and apart from it the system's own account of what went
// wrong (a path, the system's error text), which goes to standard error and
// never to a page. A SystemError is a failure as the operating system layer
// reports it, before its caller puts it in the user's words: it has no text a
// page could show, so it cannot be answered as it is.
#pragma once

#include <expected>
#include <string>
#include <utility>

struct Error {
    std::string text;    // the user's words
    std::string detail;  // the system's account; empty when there is none
};

template <class T>
using Result = std::expected<T, Error>;

// The outcome of an operation that gives nothing on success.
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string text, std::string detail = {}) {
    return std::unexpected<Error>(Error{std::move(text), std::move(detail)});
}

struct SystemError {
    std::string detail;  // for example a path and the system's text for errno
};

template <class T>
using SystemResult = std::expected<T, SystemError>;
using SystemStatus = std::expected<void, SystemError>;

inline std::unexpected<SystemError> systemFail(std::string detail) {
    return std::unexpected<SystemError>(SystemError{std::move(detail)});
}

// The system's failure told to the user as `text`, its account kept.
inline std::unexpected<Error> fail(std::string text, const SystemError& cause) {
    return fail(std::move(text), cause.detail);
}
