#pragma once

#include <functional>
#include <string>

// Replaces the file at path with what write puts into a temporary file
// beside it (path + ".tmp"), renamed over path only once it is complete and
// flushed to disk. write reports failure by throwing. On any failure path
// keeps its old content, the temporary file is removed, false is returned
// and error holds one line saying why.
bool ReplaceFileContent(const std::string& path,
                        const std::function<void(const std::string& tempPath)>& write, std::string& error);
