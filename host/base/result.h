// Errors as values. An Error carries the text the user sees: a short Hebrew
// sentence of ours, or the operating system's own text passed on as it came.
#pragma once

#include <expected>
#include <string>
#include <utility>

struct Error {
    std::string text;
};

template <class T>
using Result = std::expected<T, Error>;

// The outcome of an operation that gives nothing on success.
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string text) {
    return std::unexpected<Error>(Error{std::move(text)});
}
