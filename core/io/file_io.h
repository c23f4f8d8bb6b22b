#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

// Whole-file reads and writes for the binary formats, with the operating system's error kept.
namespace tavlon {

// A failure of the operating system, kept as its error number.
struct IoError {
  int code;
};

// "No such file or directory (os error 2)".
std::string to_string(const IoError& error);
std::string os_error_text(int error_number);

// The whole content of a file; a path holding a NUL (which would name another file) is EINVAL, a
// directory EISDIR.
std::expected<std::vector<std::uint8_t>, IoError> read_whole_file(const std::string& path);
// The bytes of a regular file of at most `limit` bytes, into `bytes`, for a caller that reads many
// small files and leaves the unusual ones to a slower road: false, the reason not kept, for any
// other kind of file (opened without waiting, a FIFO included), a larger one, one that grew
// while it was read, and any failure.
bool read_regular_file(const std::string& path, std::uint64_t limit, std::string& bytes);
// Creates or truncates the file and writes the bytes.
std::expected<void, IoError> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes);

// Opens a file for reading with the same refusals as read_whole_file; the descriptor or the error.
std::expected<int, IoError> open_for_reading(const std::string& path);
// Creates or truncates a file for writing; the descriptor or the error.
std::expected<int, IoError> create_for_writing(const std::string& path);
// Writes everything, retrying short writes and interruptions.
std::expected<void, IoError> write_all(int descriptor, std::span<const std::uint8_t> bytes);

}  // namespace tavlon
