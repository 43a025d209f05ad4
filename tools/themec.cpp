// themec: compiles a theme's text-art sources into the sheet the game loads.
//
//   themec THEME_DIR OUT.bmp [--preview PREFIX]
//
// With --preview it also writes PREFIX-sheet.png and PREFIX-screen.png, three
// times enlarged, for looking at the art.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/bmp_writer.hpp"
#include "theme_preview.hpp"
#include "theme_source.hpp"

namespace {

// Returns 2 for a wrong command line, while main returns 1 when the work itself fails.
int Usage() {
  std::fprintf(stderr, "usage: themec THEME_DIR OUT.bmp [--preview PREFIX]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace poprange;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string preview;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--preview") {
      if (i + 1 >= args.size()) return Usage();
      preview = std::string(args[i + 1]);
      // Removing the option together with its value lets it stand anywhere among the arguments.
      // "--preview p a b" leaves a and b, the two that the count below requires. A second
      // --preview stays in the list and fails that count.
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      break;
    }
  }
  if (args.size() != 2) return Usage();
  const std::filesystem::path folder(args[0]);
  const std::filesystem::path out(args[1]);

  themes::Sheet sheet;
  std::vector<std::string> errors;
  if (!std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "themec: %s is not a theme folder\n", folder.generic_string().c_str());
    return 1;
  }
  // The BMP is written only after a clean compile, so a faulty theme leaves an existing output
  // file untouched.
  if (!themes::CompileTheme(folder, sheet, errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    std::fprintf(stderr, "themec: %s not written\n", out.generic_string().c_str());
    return 1;
  }
  if (!WriteBmp(out, kSheetWidth, kSheetHeight, sheet.pixels, sheet.rgb)) {
    std::fprintf(stderr, "themec: cannot write %s\n", out.generic_string().c_str());
    return 1;
  }
  // By now the BMP is on disk, so a failed preview returns 1 but does not take the sheet back. An
  // empty prefix counts as no preview.
  if (!preview.empty()) {
    const std::string sheetPng = preview + "-sheet.png";
    const std::string screenPng = preview + "-screen.png";
    if (!themes::WriteSheetPreview(sheet, sheetPng, 3) || !themes::WriteScreenPreview(sheet, screenPng, 3)) {
      std::fprintf(stderr, "themec: cannot write the previews %s-*.png\n", preview.c_str());
      return 1;
    }
  }
  return 0;
}
