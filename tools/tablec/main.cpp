// tablec: the designers' table compiler. Compiles a CSV into the game's table file format and
// dumps any table file back to CSV.
//
//   tablec compile Names_table.csv out/LocalModel/Names_table.bytes
//   tablec dump Names_table.bytes [--table Names_table | --kinds id:int,name:string] [-o out.csv]

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "TableCompiler.h"
#include "TableDumper.h"
#include "TableLayout.h"
#include "engine/assets/TextAsset.h"

namespace {

// Writes next to the target and renames, so a failed write never leaves half a file behind.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size) {
  std::error_code ec;
  const std::filesystem::path target(path);
  // The error code is not examined here: if the directory could not be made, opening the temporary
  // file below fails and reports it.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  // Staying in the target's directory keeps the rename within one file system.
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closed explicitly so that buffered data is flushed before the stream state is tested; the
    // destructor would hide a failed flush. It also releases the file before it is removed or
    // renamed.
    out.close();
    if (!out) {
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, target, ec);
  if (ec) std::filesystem::remove(temp, ec);
  return !ec;
}

// Returns the process exit code. The output is touched only after compilation succeeds, so a CSV
// with errors leaves an existing table file as it was.
int Compile(const std::string& input, const std::string& output) {
  auto csv = engine::TextAsset::ReadFile(input);
  if (!csv) {
    std::cerr << "tablec: cannot read " << input << "\n";
    return 1;
  }
  std::vector<std::uint8_t> table;
  std::string error;
  // A view over the file's bytes without copying, so csv has to stay alive until compilation is
  // done.
  const std::string_view text(reinterpret_cast<const char*>(csv->data()), csv->size());
  if (!TableCompiler::Compile(text, input, table, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  if (!WriteFileAtomically(output, table.data(), table.size())) {
    std::cerr << "tablec: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}

// Exit code 2 means the column layout could not be determined, 1 that reading, dumping or writing
// failed. The layout is settled before the input is opened.
int Dump(const std::string& input, std::string tableName, const std::string& kinds, const std::string& output) {
  TableLayout layout;
  if (!kinds.empty()) {
    std::string error;
    auto parsed = TableLayout::Parse(kinds, error);
    if (!parsed) {
      std::cerr << "tablec: --kinds: " << error << "\n";
      return 2;
    }
    layout = *parsed;
  } else {
    // The stem drops directory and extension, so "out/Names_table.bytes" looks up "Names_table".
    if (tableName.empty()) tableName = std::filesystem::path(input).stem().string();
    const TableLayout* known = TableLayout::Known(tableName);
    if (!known) {
      std::cerr << "tablec: no layout for " << input << ": give --kinds or --table with one of";
      for (const auto& name : TableLayout::KnownNames()) std::cerr << " " << name;
      std::cerr << "\n";
      return 2;
    }
    layout = *known;
  }
  auto bytes = engine::TextAsset::ReadFile(input);
  if (!bytes) {
    std::cerr << "tablec: cannot read " << input << "\n";
    return 1;
  }
  // The bytes are moved, not copied, into shared read-only storage, which leaves the vector in
  // bytes unusable from here on.
  const auto table = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
  const TableDumper::Result result = TableDumper::Dump(table, layout, input);
  // A warning goes to standard error, which keeps it out of CSV sent to standard output, and does
  // not change the exit code.
  if (!result.warning.empty()) std::cerr << "tablec: warning: " << result.warning << "\n";
  // Rows before damage are still written: they are what can be recovered.
  if (output.empty()) {
    std::cout << result.csv << std::flush;
  } else if (!WriteFileAtomically(output, result.csv.data(), result.csv.size())) {
    std::cerr << "tablec: cannot write " << output << "\n";
    return 1;
  }
  // Checked after the output is written, so a damaged table yields its recovered rows and still
  // exits with 1.
  if (!result.error.empty()) {
    std::cerr << result.error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"tablec: compiles designer CSV tables into table files and dumps table files back to CSV"};
  // Exactly one subcommand is demanded, which lets the end of main treat anything other than
  // compile as dump.
  app.require_subcommand(1);

  // Both subcommands bind to input and output. That works because only one of them runs, and
  // output stays empty when dump is given no -o.
  std::string input, output, tableName, kinds;
  CLI::App* compile = app.add_subcommand("compile", "compile a CSV (header row of name:kind pairs) into a table file");
  compile->add_option("csv", input, "the CSV file")->required();
  compile->add_option("output", output, "the table file to write")->required();

  CLI::App* dump = app.add_subcommand("dump", "write a table file as CSV");
  dump->add_option("file", input, "the table file")->required();
  auto* tableOption = dump->add_option("--table", tableName, "one of the game's tables (default: the file's name)");
  // CLI11 rejects --kinds together with --table, so Dump never has to choose between two layouts
  // the user named.
  dump->add_option("--kinds", kinds, "the columns, e.g. id:int,name:string")->excludes(tableOption);
  dump->add_option("-o,--output", output, "the CSV file to write (default: standard output)");

  // The macro returns from main on a parse error or a help request, so the lines below see only
  // validated arguments.
  CLI11_PARSE(app, argc, argv);
  if (compile->parsed()) return Compile(input, output);
  return Dump(input, tableName, kinds, output);
}
