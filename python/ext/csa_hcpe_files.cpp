#include "ext/csa_hcpe_files.h"

#include "binding/class_def.h"
#include "ext/released_lock.h"
#include "ext/row_skip_key.h"
#include "io/file_io.h"
#include "training/csa_hcpe_file.h"
#include "types/internal_error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlon::py {
namespace {

// A file of the chunk: its path to read, or the bytes the caller already read.
struct FileEntry {
  std::size_t index;
  std::string path;
  std::optional<std::string_view> bytes;
};

// The entries the call settles: (path, True) to read, (path, bytes) read; None, (path, False)
// (a file not listed as regular, looked at first by the caller) and a path that is not text are
// left out.
Result<std::vector<FileEntry>> file_entries(PyObject* sequence) {
  std::vector<FileEntry> files;
  const Py_ssize_t count = PySequence_Fast_GET_SIZE(sequence);
  PyObject** items = PySequence_Fast_ITEMS(sequence);
  files.reserve(static_cast<std::size_t>(count));
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* item = items[i];
    if (item == Py_None) continue;
    if (!PyTuple_Check(item) || PyTuple_GET_SIZE(item) != 2 || !PyUnicode_Check(PyTuple_GET_ITEM(item, 0))) {
      return fail(PyExc_TypeError, "an entry is None or a tuple (path, bytes or bool)");
    }
    PyObject* data = PyTuple_GET_ITEM(item, 1);
    FileEntry file{static_cast<std::size_t>(i), {}, std::nullopt};
    if (PyBytes_Check(data)) {
      file.bytes = std::string_view(PyBytes_AS_STRING(data), static_cast<std::size_t>(PyBytes_GET_SIZE(data)));
    } else if (data != Py_True) {
      if (data != Py_False) return fail(PyExc_TypeError, "an entry is None or a tuple (path, bytes or bool)");
      continue;
    } else {
      Result<Ref> encoded = checked(PyUnicode_EncodeFSDefault(PyTuple_GET_ITEM(item, 0)));
      if (!encoded) {
        PyErr_Clear();
        continue;
      }
      file.path.assign(PyBytes_AS_STRING(encoded->get()), static_cast<std::size_t>(PyBytes_GET_SIZE(encoded->get())));
    }
    files.push_back(std::move(file));
  }
  return files;
}

// A buffer of the thread's kept from call to call, since filling a fresh one of a chunk's megabytes
// costs a page fault every few rows (a tenth of a run); one a call grew past a few chunks' worth
// is let go, so that a huge file does not pin its memory for the life of the process.
class KeptBuffer {
 public:
  explicit KeptBuffer(std::string& buffer) : buffer_(buffer) { buffer_.clear(); }
  ~KeptBuffer() {
    if (buffer_.capacity() > KEPT_BYTES) std::string().swap(buffer_);
  }
  KeptBuffer(const KeptBuffer&) = delete;
  KeptBuffer& operator=(const KeptBuffer&) = delete;

 private:
  static constexpr std::size_t KEPT_BYTES = std::size_t{32} << 20;
  std::string& buffer_;
};

// Why a file was skipped, as the command names it: the option of the filter it failed, else the
// key row_skip_key gives a record's rows.
Result<Ref> skip_reason(const CsaFileRows& file) {
  switch (file.rows) {
    case FileRows::MinRating: return to_python(std::string_view("--min-rating"));
    case FileRows::MinMoves: return to_python(std::string_view("--min-moves"));
    case FileRows::Decisive: return to_python(std::string_view("--decisive"));
    case FileRows::NoOutcome: return row_skip_key(RowSkip::NoOutcome, file.result);
    case FileRows::Unencodable: return row_skip_key(RowSkip::Unencodable, file.result);
    case FileRows::Kept:
    case FileRows::Unsettled: break;
  }
  internal_error("only a skipped file has a skip reason");
}

// {index: rows or why it was skipped} for the files settled here. The others are the caller's to
// read, as they would be without this call.
Result<Ref> csa_hcpe_files(PyObject* entries, std::uint64_t limit, std::optional<std::uint64_t> min_moves,
                           bool decisive, std::optional<double> min_rating) {
  Result<Ref> sequence = checked(PySequence_Fast(entries, "entries must be a sequence"));
  if (!sequence) return sequence;
  Result<std::vector<FileEntry>> files = file_entries(sequence->get());
  if (!files) return std::unexpected(std::move(files.error()));

  const RowFilters filters{min_moves, decisive, min_rating};
  thread_local std::string rows;
  const KeptBuffer kept_rows(rows);
  std::vector<CsaFileRows> outcomes(files->size());
  std::vector<std::size_t> ends(files->size());
  {
    // The bytes given stay alive in `entries`, which the caller holds for the call.
    ReleasedLock released;
    thread_local std::string read;
    const KeptBuffer kept_read(read);
    for (std::size_t k = 0; k < files->size(); ++k) {
      const FileEntry& file = (*files)[k];
      if (file.bytes) {
        outcomes[k] = append_csa_file_hcpe_rows(*file.bytes, filters, rows);
      } else if (read_regular_file(file.path, limit, read)) {
        outcomes[k] = append_csa_file_hcpe_rows(read, filters, rows);
      }
      ends[k] = rows.size();
    }
  }

  Result<Ref> settled = checked(PyDict_New());
  if (!settled) return settled;
  std::size_t begin = 0;
  for (std::size_t k = 0; k < files->size(); ++k) {
    if (outcomes[k].rows != FileRows::Unsettled) {
      Result<Ref> key = to_python((*files)[k].index);
      if (!key) return key;
      Result<Ref> value = outcomes[k].rows == FileRows::Kept
                              ? checked(PyBytes_FromStringAndSize(rows.data() + begin, static_cast<Py_ssize_t>(ends[k] - begin)))
                              : skip_reason(outcomes[k]);
      if (!value) return value;
      if (PyDict_SetItem(settled->get(), key->get(), value->get()) != 0) return fail_fetched();
    }
    begin = ends[k];
  }
  return settled;
}

}  // namespace

Result<void> register_csa_hcpe_files(PyObject* module) {
  return add_function<"csa_hcpe_files(entries, limit, min_moves, decisive, min_rating)", &csa_hcpe_files>(module);
}

}  // namespace tavlon::py
