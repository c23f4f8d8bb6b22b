// Times the hcpe rows of CSA files' bytes, the work of `tavlon hcpe` a file once it is read:
// microseconds per file over the .csa files of a folder (bench/csa_archive.py makes one), best of
// three rounds, unfiltered and with --min-moves 60 --decisive --min-rating 2000, and the rating
// scan alone, which --min-rating adds to every file.
//   csa_hcpe_rows FOLDER [LIMIT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/formats/csa/floodgate_ratings.h"
#include "training/csa_hcpe_file.h"

namespace {

std::vector<std::string> csa_texts(const std::filesystem::path& folder, std::size_t limit) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".csa") paths.push_back(entry.path());
  }
  std::ranges::sort(paths);
  if (paths.size() > limit) paths.resize(limit);
  std::vector<std::string> texts;
  for (const auto& path : paths) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    texts.push_back(std::move(text).str());
  }
  return texts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [LIMIT]\n", argv[0]);
    return 2;
  }
  const std::size_t limit = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : SIZE_MAX;
  const std::vector<std::string> texts = csa_texts(argv[1], limit);
  for (const tavlon::RowFilters& filters : {tavlon::RowFilters{}, tavlon::RowFilters{60, true, 2000.0}}) {
    double best = 1e300;
    std::size_t bytes = 0;
    for (int round = 0; round < 3; ++round) {
      std::string rows;
      const auto start = std::chrono::steady_clock::now();
      for (const std::string& text : texts) tavlon::append_csa_file_hcpe_rows(text, filters, rows);
      best = std::min(best, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      bytes = rows.size();
    }
    std::printf("%s: %zu files, %zu rows: %.2f us a file\n", filters.decisive ? "filtered" : "unfiltered",
                texts.size(), bytes / 38, best / static_cast<double>(texts.size()));
  }
  double best = 1e300;
  std::size_t rated = 0;
  for (int round = 0; round < 3; ++round) {
    rated = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& text : texts) rated += tavlon::plain_floodgate_ratings(text).has_value();
    best = std::min(best, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::printf("rating scan: %zu of %zu files read plainly: %.2f us a file\n", rated, texts.size(),
              best / static_cast<double>(texts.size()));
}
