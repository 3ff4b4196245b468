/*
 * Drives InputReader over a real pipe. The test writes pieces into one end and calls
 * read_available and take_lines after each. It then closes the writer and checks ended, take_lines
 * and take_rest. The cases pin that only complete lines come out, that carriage returns become
 * newlines, that reading never waits, and that a long stream arrives whole and in order.
 */
#include "input_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A pipe whose read end the reader gets, written by the test piece by piece.
class PipeInput {
 public:
  PipeInput() {
    int ends[2];
    // O_CLOEXEC keeps both ends from passing into any child process the program starts.
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    read_end_ = ends[0];
    write_end_ = ends[1];
  }
  ~PipeInput() {
    close_writer();
    close(read_end_);
  }
  void write_all(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t put =
          write(write_end_, text.data() + done, text.size() - done);
      // ASSERT_GT returns from write_all only, ending the loop when a write fails or writes
      // nothing.
      ASSERT_GT(put, 0);
      done += static_cast<std::size_t>(put);
    }
  }
  // Setting the end to -1 after closing makes the destructor's second call do nothing, so no
  // descriptor is closed twice.
  void close_writer() {
    if (write_end_ >= 0) close(write_end_);
    write_end_ = -1;
  }
  int reader() const { return read_end_; }

 private:
  int read_end_ = -1;
  int write_end_ = -1;
};

struct ReadCase {
  const char* name;
  std::vector<std::string> pieces;  // each written, then read at once
  // An empty string here means take_lines must return false for that piece.
  std::vector<std::string> lines;   // what take_lines gives after each piece
  std::string rest;                 // left after the writer has closed
};

TEST(InputReaderTest, GivesCompleteLinesAndTranslatesLineEnds) {
  // A return at a piece's end already ends the line, so "a\r" gives "a\n" at once, and the "\n"
  // opening the next piece is not counted again. "a\rb\r\rc" gives three lines, one of them empty,
  // and leaves "c" as the rest.
  const ReadCase rows[] = {
      {"whole lines", {"a\nb\n"}, {"a\nb\n"}, ""},
      {"a line in pieces",
       {"pu", "ts a\nput", "s b\n"},
       {"", "puts a\n", "puts b\n"},
       ""},
      {"an unfinished last line", {"a\nlast"}, {"a\n"}, "last"},
      {"nothing at all", {""}, {""}, ""},
      {"return and newline", {"a\r\nb\r\n"}, {"a\nb\n"}, ""},
      {"a lone return ends a line", {"a\rb\r\rc"}, {"a\nb\n\n"}, "c"},
      {"return and newline split between pieces",
       {"a\r", "\nb\n"},
       {"a\n", "b\n"},
       ""},
      {"a return ends a piece, another line follows",
       {"a\r", "b\n"},
       {"a\n", "b\n"},
       ""},
      {"NUL bytes pass",
       {std::string("a\0b\n", 4)},
       {std::string("a\0b\n", 4)},
       ""},
  };
  for (const ReadCase& row : rows) {
    SCOPED_TRACE(row.name);
    PipeInput input;
    InputReader reader(input.reader());
    for (std::size_t i = 0; i < row.pieces.size(); ++i) {
      input.write_all(row.pieces[i]);
      reader.read_available();
      std::string lines;
      const bool took = reader.take_lines(lines);
      EXPECT_EQ(took, !row.lines[i].empty()) << "piece " << i;
      EXPECT_EQ(lines, row.lines[i]) << "piece " << i;
      EXPECT_FALSE(reader.ended());
    }
    input.close_writer();
    reader.read_available();
    EXPECT_TRUE(reader.ended());
    std::string lines;
    EXPECT_FALSE(reader.take_lines(lines));
    EXPECT_EQ(reader.take_rest(), row.rest);
  }
}

TEST(InputReaderTest, NeverWaitsForMoreInput) {
  PipeInput input;
  InputReader reader(input.reader());
  // Nothing written: read_available returns at once with nothing.
  reader.read_available();
  std::string lines;
  EXPECT_FALSE(reader.take_lines(lines));
  EXPECT_FALSE(reader.ended());
}

// Far more than the pipe holds arrives while the reader reads: nothing is
// lost or reordered.
TEST(InputReaderTest, KeepsEveryByteOfALongStreamInOrder) {
  std::string text;
  for (int i = 0; text.size() < 3 * InputReader::max_take; ++i) {
    text += ".canvas create line " + std::to_string(i) + ".000000\n";
  }
  PipeInput input;
  InputReader reader(input.reader());
  std::string got;
  std::size_t written = 0;
  // Writes of at most 65536 bytes alternate with reads until ended() sees the closed writer.
  while (!reader.ended()) {
    if (written < text.size()) {
      const std::size_t chunk =
          std::min<std::size_t>(65536, text.size() - written);
      input.write_all(text.substr(written, chunk));
      written += chunk;
      if (written == text.size()) input.close_writer();
    }
    reader.read_available();
    // got gathers every call's output, so take_lines must append to its argument rather than
    // replace it.
    reader.take_lines(got);
  }
  EXPECT_EQ(got, text);
  // Every generated line ends in "\n", so nothing may be left for take_rest.
  EXPECT_EQ(reader.take_rest(), "");
}

}  // namespace
