/*
 * Compares an old and a new line of text, letting their figures differ slightly but not the text
 * around them. Both lines are cut into pieces, which are compared pair by pair; the first pair
 * that breaks its rule ends the comparison. A duration may move by a hundredth and a share by one
 * unit of its last decimal.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "line_rules.h"
#include "mended_numbers.h"

namespace {

enum class piece_kind { text, duration, share };

// The text is a view into the line that was cut, so a piece must not outlive that line.
struct piece {
  piece_kind kind;
  std::string_view text;
};

// With '.', ':' and '-' counted in, the 5 of "1.5" or the 30 of "12:30" cannot begin a figure of
// its own.
bool is_word_byte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '.' || c == ':' || c == '-';
}

// The length of a share ("-?D+.D+" before a '%') at the start of `text`, or 0.
std::size_t share_length(std::string_view text) {
  const std::size_t percent = text.find('%');
  // The '%' found may belong to a later figure far along the line; the limit of 24 bytes turns
  // most of those away before the number is read. For "12.5% of" the result is 4, so the '%'
  // itself stays with the text that follows.
  if (percent == std::string_view::npos || percent > 24) return 0;
  const auto number = read_decimal(text.substr(0, percent));
  return number && number->decimals > 0 ? percent : 0;
}

// The line cut into the report's durations and shares and the text around them. A number
// counts only where it stands alone (not inside a word or a longer figure).
std::vector<piece> pieces_of(std::string_view line) {
  std::vector<piece> pieces;
  std::size_t text_start = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (!((c >= '0' && c <= '9') || c == '-') || (at > 0 && is_word_byte(line[at - 1]))) continue;
    const std::string_view rest = line.substr(at);
    piece_kind kind = piece_kind::duration;
    std::size_t length = duration_length(rest);
    // The share is tried only when no duration starts here, so a duration takes precedence.
    if (length == 0) {
      kind = piece_kind::share;
      length = share_length(rest);
    }
    if (length == 0) continue;
    if (at > text_start)
      pieces.push_back({piece_kind::text, line.substr(text_start, at - text_start)});
    pieces.push_back({kind, rest.substr(0, length)});
    // The loop's own step then lands on the first byte after the figure, where the next text piece
    // begins.
    at += length - 1;
    text_start = at + 1;
  }
  if (text_start < line.size()) pieces.push_back({piece_kind::text, line.substr(text_start)});
  return pieces;
}

// The outcome of lines whose text around the figures differs, with the first byte that does.
line_outcome other_text(std::string_view old_line, std::string_view new_line) {
  const auto ends =
      std::mismatch(old_line.begin(), old_line.end(), new_line.begin(), new_line.end());
  // Bytes count from 1: "abc" against "abd" differs from byte 3, and against the longer "abcd"
  // from byte 4.
  return differs("other text from byte " + std::to_string(ends.first - old_line.begin() + 1));
}

class text_rules : public line_rules {
 public:
  line_outcome compare(std::string_view old_line, std::string_view new_line) override {
    if (old_line == new_line) return {};
    const std::vector<piece> old_pieces = pieces_of(old_line);
    const std::vector<piece> new_pieces = pieces_of(new_line);
    if (old_pieces.size() != new_pieces.size()) return other_text(old_line, new_line);
    line_outcome outcome;
    for (std::size_t i = 0; i < old_pieces.size(); ++i) {
      const piece& old_piece = old_pieces[i];
      const piece& new_piece = new_pieces[i];
      if (old_piece.kind != new_piece.kind) return other_text(old_line, new_line);
      if (old_piece.text == new_piece.text) continue;
      switch (old_piece.kind) {
        case piece_kind::text: return other_text(old_line, new_line);
        case piece_kind::duration:
          if (!within_one_hundredth(read_duration(old_piece.text), read_duration(new_piece.text))) {
            return differs("duration " + quoted(old_piece.text) + " against " +
                           quoted(new_piece.text) + ", more than a hundredth apart");
          }
          outcome.moved_duration = true;
          break;
        case piece_kind::share: {
          // share_length() read both, so both are decimals.
          const printed_decimal old_share = *read_decimal(old_piece.text);
          const printed_decimal new_share = *read_decimal(new_piece.text);
          if (!within_one_last_unit(old_share, new_share)) {
            // The reason looks at the decimals first: a refused 12.5 against 12.50 is put down to
            // their number, 12.5 against 12.7 to the distance.
            return differs("share " + quoted(old_piece.text) + " against " +
                           quoted(new_piece.text) +
                           (old_share.decimals != new_share.decimals
                                ? ", another number of decimals"
                                : ", more than one unit of its last decimal"));
          }
          outcome.moved_share = true;
          break;
        }
      }
    }
    // The pieces joined give back the whole line and the two lines are unequal, so at least one
    // figure has moved and one of the flags is set.
    outcome.verdict = line_verdict::mended;
    return outcome;
  }
};

}  // namespace

std::unique_ptr<line_rules> make_text_rules() { return std::make_unique<text_rules>(); }
