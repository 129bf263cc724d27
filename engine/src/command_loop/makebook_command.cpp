/*
 * Runs the makebook sub-commands. merge, sort and the two conversions follow one path: take the
 * file names from the rest of the line, stop if one is missing, read the sources into local book
 * databases, and write last, so that an early return leaves the destination as it was.
 * makebook_command tries makebook_subcommand first, then peta_shock, and prints the usage when
 * neither knows the word.
 */
#include "command_loop/makebook_command.hpp"

#include <cstdint>
#include <initializer_list>
#include <iostream>
#include <memory>

#include "book/apery_convert.hpp"
#include "book/book_db.hpp"
#include "book/book_file_kind.hpp"
#include "book/makebook_from_sfen.hpp"
#include "book/peta_shock.hpp"
#include "util/path.hpp"

namespace engine {
namespace {

// Splits at whitespace, so a name cannot contain a space. An exhausted line gives an empty string,
// which is what names_given looks for.
std::string next_word(std::istream& line) {
  std::string word;
  line >> word;
  return word;
}

void print_usage() {
  std::cout << "usage\n"
               "> makebook from_sfen book.sfen book.db moves 24\n"
               "> makebook think book.sfen book.db moves 16 depth 18\n"
               "> makebook merge book_src1.db book_src2.db book_merged.db\n"
               "> makebook sort book_src.db book_sorted.db\n"
               "> makebook convert_from_apery book_src.bin book_converted.db\n"
               "> makebook convert_to_apery book_src.db book.bin\n"
               "> makebook peta_shock book.db user_book1.db"
            << std::endl;
}

// Every name the sub-command needs; false after the error line when one is missing.
bool names_given(std::initializer_list<std::string_view> names) {
  // Stops at the first empty name: one error line is printed however many are missing.
  for (const std::string_view name : names) {
    if (!name.empty()) continue;
    std::cout << "Error! book name is empty." << std::endl;
    return false;
  }
  return true;
}

}  // namespace

bool read_tool_source(BookDB& book, const std::string& path) {
  if (book.read_text_book(path) != ResultCode::Success) return false;
  // A read can succeed and still give nothing, as with a file that holds just the header line.
  if (book.size() != 0) return true;
  std::cout << "Error! : no position was read from " << path << " : nothing is written." << std::endl;
  return false;
}

namespace {

// Of a position's two lists the one with the deeper first move, then the longer one; the first list on
// a tie. An empty list gives way to the other.
const std::shared_ptr<BookMoveList>& merge_choice(const std::shared_ptr<BookMoveList>& first,
                                                  const std::shared_ptr<BookMoveList>& second) {
  // The empty cases come first because front() below needs at least one move. With both lists
  // empty the second is returned.
  if (first->empty()) return second;
  if (second->empty()) return first;
  // Only the front move's depth counts. Depth 12 with one move beats depth 10 with five; at equal
  // depth three moves beat two, and three against three keeps the first list.
  const int32_t first_depth = first->moves().front().depth;
  const int32_t second_depth = second->moves().front().depth;
  if (first_depth != second_depth) return first_depth > second_depth ? first : second;
  return second->moves().size() > first->moves().size() ? second : first;
}

void merge(const OptionsMap& options, std::istream& line) {
  BookDB first, second, merged;
  first.set_options(options);
  second.set_options(options);
  merged.set_options(options);
  const std::string first_name = next_word(line);
  const std::string second_name = next_word(line);
  const std::string merged_name = next_word(line);
  if (!names_given({first_name, second_name, merged_name})) return;
  std::cout << "book merge from " << first_name << " and " << second_name << " to " << merged_name
            << std::endl;
  // The second source is not read when the first one fails, so a single error is reported.
  if (!read_tool_source(first, first_name) || !read_tool_source(second, second_name)) return;

  // Flushed because the line has no end yet; "..done" completes it after both passes.
  std::cout << "merge.." << std::flush;
  uint64_t in_both = 0, only_first = 0, only_second = 0;
  // The first pass settles every position of the first book, shared or not, and leaves the second
  // book's own positions to the next pass.
  first.foreach([&](const std::string& key, const std::shared_ptr<BookMoveList>& list) {
    const std::shared_ptr<BookMoveList> other = second.find_by_sfen(key);
    if (other != nullptr) {
      ++in_both;
      merged.put_list(key, merge_choice(list, other));
    } else {
      ++only_first;
      merged.put_list(key, list);
    }
  });
  second.foreach([&](const std::string& key, const std::shared_ptr<BookMoveList>& list) {
    // Already settled by the first pass, where merge_choice picked the list; putting this one
    // would undo that choice.
    if (merged.find_by_sfen(key) != nullptr) return;
    ++only_second;
    merged.put_list(key, list);
  });
  std::cout << "..done" << std::endl;
  std::cout << "same nodes = " << in_both << " , different nodes =  " << only_first << " + " << only_second
            << std::endl;
  merged.write_book(merged_name);
}

void sort(const OptionsMap& options, std::istream& line) {
  BookDB book;
  book.set_options(options);
  const std::string source = next_word(line);
  const std::string destination = next_word(line);
  if (!names_given({source, destination})) return;
  std::cout << "book sort from " << source << " , write to " << destination << std::endl;
  // An empty book must not replace the destination.
  if (!read_tool_source(book, source)) return;
  book.write_book(destination);
}

void convert_from_apery(const OptionsMap& options, std::istream& line) {
  BookDB converted;
  converted.set_options(options);
  const std::string source = next_word(line);
  const std::string destination = next_word(line);
  if (!names_given({source, destination})) return;
  std::cout << "convert apery book from " << source << " , write to " << destination << std::endl;
  {
    // The object returned by hold() lives to the end of this block: it spans the walk and is gone
    // before the book is counted and written.
    const auto lock = converted.hold();
    // The kind check and the reader both get this path, while the messages keep the name as it was
    // typed.
    const std::string resolved = Path::Combine(program_directory(), source);
    const BookFileKind kind = book_file_kind(resolved);
    // A missing file is the reader's to report; text or a folder would read as a book of nothing.
    if (kind == BookFileKind::Text || kind == BookFileKind::Folder || kind == BookFileKind::Other) {
      std::cout << "Error! : " << source << " is no Apery book : nothing is written." << std::endl;
      return;
    }
    const std::shared_ptr<const AperyBook> apery = AperyBook::read_book_if_readable(resolved);
    if (apery == nullptr) return;
    std::cout << "size of apery book = " << apery->size() << std::endl;
    AperyBookConverter converter(*apery, converted);
    converter.allowance = 1;
    Position pos;
    StateInfo root;
    (void)pos.set(START_SFEN, &root);
    // The conversion follows moves from the start position, so the book receives what this walk
    // meets on its way.
    converter.walk(pos, 1);
    std::cout << converter.report_line() << std::endl;
  }
  // Checked after the walk, since the kind check alone cannot tell: random bytes can pass it and
  // still match no position.
  if (converted.size() == 0) {
    std::cout << "Error! : no position was read from " << source << " : nothing is written." << std::endl;
    return;
  }
  converted.write_book(destination);
}

// Shares the source check with sort, so an Apery file given as source is refused as no text book;
// only the writer differs.
void convert_to_apery(const OptionsMap& options, std::istream& line) {
  BookDB book;
  book.set_options(options);
  const std::string source = next_word(line);
  const std::string destination = next_word(line);
  if (!names_given({source, destination})) return;
  std::cout << "convert book from " << source << " , write apery book to " << destination << std::endl;
  if (!read_tool_source(book, source)) return;
  book.write_apery_book(destination);
}

}  // namespace

bool makebook_subcommand(const OptionsMap& options, std::istream& line, const std::string& word) {
  if (word == "from_sfen" || word == "think") {
    // One function serves both words; the flag is true for "think" alone.
    makebook_from_sfen(options, line, word == "think");
  } else if (word == "merge") {
    merge(options, line);
  } else if (word == "sort") {
    sort(options, line);
  } else if (word == "convert_from_apery") {
    convert_from_apery(options, line);
  } else if (word == "convert_to_apery") {
    convert_to_apery(options, line);
  } else {
    // Nothing has been taken from the line at this point, so the caller can still pass the
    // arguments on to a sub-command of its own.
    return false;
  }
  return true;
}

void makebook_command(IEngine& engine, std::istream& line) {
  engine.isready();
  const std::string word = next_word(line);
  if (makebook_subcommand(engine.get_options(), line, word)) return;
  if (word == "peta_shock") {
    PetaShock peta_shock;
    // Takes its file names from the line itself and gets the BookDir text instead of the whole
    // option table.
    peta_shock.make_book(line, engine.get_options()["BookDir"].text());
    return;
  }
  print_usage();
}

}  // namespace engine
