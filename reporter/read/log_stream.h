#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

/// Longest piece of a line that one read hands out, its line feed included.
inline constexpr std::size_t longest_line_piece = 383;

/// Bytes after the zero byte that ends a line handed out which its reader may look at; the
/// buffers hold as many after the bytes read, for find_line_feed too.
inline constexpr std::size_t room_after_line = 128;

/// Size of the buffer that a piece of a line is copied to when it cannot stay in place.
inline constexpr std::size_t line_copy_size = longest_line_piece + 1 + room_after_line;

/// Where the line rules below cut the next line or piece out of a log's bytes.
struct line_cut {
  std::size_t text;      ///< characters of the line or piece, its line end left out
  std::size_t consumed;  ///< bytes it takes from the log; more than text when a line end follows
};

#if defined(__SSE2__)
namespace line_feed_detail {

// One bit for each of the 64 bytes at `p` that is a line feed, the first byte's lowest.
inline std::uint64_t line_feeds_in_64(const char* p, __m128i feeds) {
  std::uint64_t found = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const auto in_16 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feeds)));
    found |= std::uint64_t{in_16} << (16 * i);
  }
  return found;
}

}  // namespace line_feed_detail
#endif

/// The first line feed among the first `window` bytes at `start`, or null. Where SSE2 is at
/// hand it reads the first 128 bytes at once, whatever the window, and beyond them 16 bytes
/// at a time up to 15 bytes past the window; all must be readable (the buffers keep
/// room_after_line bytes after what they hold). That search takes 2.77 ns a line against
/// memchr's 3.28 ns (bench/README.md, the routines' table); every other CPU uses memchr.
inline const char* find_line_feed(const char* start, std::size_t window) {
#if defined(__SSE2__)
  using namespace line_feed_detail;
  const __m128i feeds = _mm_set1_epi8('\n');
  // Most lines end within 128 bytes; their feed is found without a branch on where.
  const std::uint64_t low = line_feeds_in_64(start, feeds);
  const std::uint64_t high = line_feeds_in_64(start + 64, feeds);
  if ((low | high) != 0) {
    const std::uint64_t low_empty = std::uint64_t{0} - static_cast<std::uint64_t>(low == 0);
    const std::uint64_t first = low | (high & low_empty);
    const std::size_t position =
        (low_empty & 64) + static_cast<std::size_t>(std::countr_zero(first));
    return position < window ? start + position : nullptr;
  }
  for (std::size_t at = 128; at < window; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + at));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feeds)));
    if (found != 0) {
      const std::size_t position = at + static_cast<std::size_t>(std::countr_zero(found));
      return position < window ? start + position : nullptr;
    }
  }
  return nullptr;
#else
  return static_cast<const char*>(std::memchr(start, '\n', window));
#endif
}

/// Cuts the line or piece that begins at `start`, where `available` bytes of the log are at
/// hand and `at_end` says that no more will come; false when more bytes are needed to tell,
/// or at the end with none. The cut depends on the bytes alone, not on how they were read:
/// a line feed within the first 384 bytes ends a line when what stands before it, without a
/// carriage return just before the feed, is shorter than 383 characters; otherwise the
/// next 383 bytes are a piece, and so is whatever a log's last line holds. A piece never
/// holds a line feed, so the byte after every line feed begins a line. No byte after the
/// available ones is read.
inline bool cut_line(const char* start, std::size_t available, bool at_end, line_cut& cut) {
  // One byte more than a piece, so that a line feed after a carriage return at the end of a
  // full piece is seen: the two are one line end, which fits in the piece.
  constexpr std::size_t reach = longest_line_piece + 1;
  const std::size_t window = std::min(available, reach);
  const char* const feed = find_line_feed(start, window);
  if (feed != nullptr) {
    const std::size_t before = static_cast<std::size_t>(feed - start);
    const std::size_t text = before > 0 && start[before - 1] == '\r' ? before - 1 : before;
    if (text < longest_line_piece) {
      cut = {text, before + 1};
      return true;
    }
  } else if (window < reach && !at_end) {
    return false;
  }
  if (available == 0) return false;
  const std::size_t piece = std::min(available, longest_line_piece);
  cut = {piece, piece};
  return true;
}

/// The pause before the given look again for the rest of an unfinished last line, counting
/// from 0: none before the first, then 1, 2, 4, ... ms.
void pause_before_look(int look);

/// Makes the next read of a stream that met the end of its file look at the file again: a
/// seek to where it stands clears the end-of-file indicator, and on Windows the descriptor's
/// own as well, which clearerr leaves set.
inline void look_at_the_file_again(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_CUR) != 0) std::clearerr(file);
}

/// A log opened for reading and handed out line by line, the way a text stream with a
/// 384-byte line buffer reads it: a line of up to 383 characters, its line feed included,
/// comes whole, a longer one in pieces of 383. A carriage return just before a line feed
/// is dropped, as text mode does on the systems that write it.
class log_stream {
 public:
  /// A stream that makes the given pauses (reading_settings) for the rest of a last line.
  explicit log_stream(int unfinished_line_pauses)
      : unfinished_line_pauses_(unfinished_line_pauses) {}
  log_stream(const log_stream&) = delete;
  log_stream& operator=(const log_stream&) = delete;
  ~log_stream() { close(); }

  /// Opens the file from its start; false when it cannot be opened or read, or is a FIFO,
  /// a socket or a directory (see open_failure).
  bool open(const std::string& path);
  /// Why the last open failed, as the host says it ("Permission denied").
  const std::string& open_failure() const { return open_failure_; }
  void close();
  bool is_open() const { return file_ != nullptr; }

  /// The text of the next line or piece without its line end, ending in a zero byte and
  /// followed by room_after_line bytes that may be read; valid until the next call. Most
  /// lines stay where they were read; a piece that cannot is copied to copy, which holds
  /// line_copy_size bytes. Null at the end of the file or on a read error (see failed).
  const char* next_line(char* copy);
  /// next_line when the line is buffered whole, so that nothing is read from the file; null
  /// with nothing taken otherwise. A line that stayed in place stays valid through calls of
  /// this one, up to the next call of next_line.
  const char* next_buffered_line(char* copy);

  /// True when the last line handed out was a piece of a longer line: its text filled a
  /// whole piece and no line end came after it, so the next piece belongs to the same line.
  bool last_was_piece() const { return last_was_piece_; }

  /// True once reading the file has failed; the end of the file is no failure.
  bool failed() const { return failed_; }

  /// Bytes taken from the file at a time, at most.
  static constexpr std::size_t buffer_size = std::size_t{1} << 17;

 private:
  // Moves the bytes not yet handed out to the front and reads more after them; false when
  // nothing more could be read.
  bool read_more();
  // Hands out the line that the cut finds at the next position.
  const char* take_line(const line_cut& cut, char* copy);

  int unfinished_line_pauses_;
  std::FILE* file_ = nullptr;
  std::string open_failure_;
  int read_error_ = 0;
  bool failed_ = false;
  bool at_end_ = false;
  bool last_was_piece_ = false;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  char buffer_[buffer_size + room_after_line];
};
