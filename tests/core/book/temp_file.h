/*
 * Gives a test a file of its own in the temporary directory, named by process id and a running
 * counter, and deletes it when the object is destroyed.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace tavlon::test {

// A file in the temporary directory, removed when the test is done with it.
class TempFile {
 public:
  explicit TempFile(std::string_view content = {}) {
    static int counter = 0;
    path_ = (std::filesystem::temp_directory_path() /
             ("tavlon_book_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
                .string();
    write(content);
  }
  // A copy would share the path, and the first one destroyed would delete the other's file.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { std::filesystem::remove(path_); }

  void write(std::string_view content) const {
    // Binary mode keeps line ends as given, and each write replaces the whole content.
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tavlon::test
