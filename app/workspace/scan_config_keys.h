#pragma once

// The keys the scan reads from its JSON files (the camera configuration,
// offline3dscan.json), read so that a failure names the file and the key,
// and the reasons a user is shown when such a file cannot be used.
#include <exception>
#include <string>

#include "camhub.h"

// The integer or text at key of tree, which was read from file. A missing
// key or a value of another type throws std::runtime_error naming file and
// key.
int RequiredInt(const ulvo::JsonParser& tree, const std::string& file, const char* key);
std::string RequiredText(const ulvo::JsonParser& tree, const std::string& file, const char* key);

// The reason of a failed set-up in plain words: for a JSON file that cannot
// be read its name, line and the parser's message; otherwise what().
std::string SetUpFailureReason(const std::exception& error);
