// Random identifiers: the per-run token and the identifiers of library
// entries and jobs. Safe from any thread.
#pragma once

#include <string>
#include <string_view>

// 48 lowercase hexadecimal characters from 24 random bytes.
std::string newToken();

// 20 lowercase hexadecimal characters from 10 random bytes.
std::string newID();

// Whether `id` is a well-formed identifier: exactly 20 of 0-9 a-f.
bool isID(std::string_view id);

// Equality that takes the same time wherever the texts differ; texts of
// different length never match.
bool sameSecret(std::string_view a, std::string_view b);
