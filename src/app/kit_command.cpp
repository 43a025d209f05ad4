/*
 * Carries out the theme-kit requests of a command line and turns each outcome into an exit status.
 * The template is written first, then a sheet is converted, then a theme is checked, so a later
 * step can read what an earlier one wrote; a step that writes nothing ends the sequence. Both
 * writing steps choose the format from the output's name and ask whether an existing file may be
 * replaced before they write. The checker's findings go to the stream given, while refusals about
 * an output path go to the error line.
 */
#include "app/kit_command.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "files/console.hpp"
#include "files/path_text.hpp"
#include "themekit/theme_kit.hpp"

namespace poprange {

namespace {

// A painting in true colour at the largest size decoded, and its headers.
constexpr std::uintmax_t kLargestInput = 4096u * 4096u * 4u + 65536u;

// Run again, a documented first step would paint over the painting.
bool MayWrite(const std::filesystem::path& path, bool force) {
  // The error_code form does not throw: a lookup that fails outright counts as absent, and the
  // write itself then reports the trouble.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) || force) return true;
  WriteErrorLine("poprange: " + PathText(path) + " is already there; add --force to replace it");
  return false;
}

std::optional<SheetFormat> FormatOrRefuse(const std::filesystem::path& path, const char* what) {
  const std::optional<SheetFormat> format = SheetFormatFor(path);
  if (!format)
    WriteErrorLine("poprange: " + PathText(path) + ": " + what +
                   " is written as a BMP or a PNG, by its name's ending: name it .bmp or .png; nothing was written");
  return format;
}

// Unusable is tested before the findings, so a sheet that cannot be used is bad input however many
// findings it has.
int PrintCheck(const ThemeCheck& check, const std::string& name, std::FILE* out) {
  for (const std::string& line : CheckLines(check, name)) std::fprintf(out, "%s\n", line.c_str());
  if (!check.usable) return kExitBadInput;
  return check.findings.empty() ? kExitOk : kExitFailed;
}

int MakeTemplate(const Options& options, std::FILE* out) {
  // The name's ending is judged first, so a wrong one is reported even where a file of that name
  // exists. Each helper has already printed its own refusal.
  const std::optional<SheetFormat> format = FormatOrRefuse(options.makeTemplate, "the template");
  if (!format || !MayWrite(options.makeTemplate, options.force)) return kExitBadInput;
  if (!WriteSheet(options.makeTemplate, *format, TemplatePixels(), TemplatePalette())) {
    WriteErrorLine("poprange: cannot write the template " + PathText(options.makeTemplate));
    return kExitBadInput;
  }
  const std::string made = PathText(options.makeTemplate);
  std::fprintf(out, "wrote %s (%s): paint over it, then run poprange --check-theme %s\n", made.c_str(),
               *format == SheetFormat::png ? "a palette PNG" : "an 8-bit BMP", made.c_str());
  return kExitOk;
}

int ConvertSheet(const Options& options, std::FILE* out) {
  const std::filesystem::path& fromFile = options.convertFrom;
  const std::filesystem::path& toFile = options.convertTo;
  const std::string from = PathText(fromFile), to = PathText(toFile);
  const std::optional<SheetFormat> format = FormatOrRefuse(toFile, "the converted sheet");
  if (!format) return kExitBadInput;
  const ThemeCheck unreadable = CheckThemeFile(fromFile);
  // The checker's reasons for a file that is missing, a folder or empty.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fromFile, ec) || std::filesystem::file_size(fromFile, ec) == 0)
    return PrintCheck(unreadable, from, out);
  std::vector<uint8_t> bytes(std::filesystem::file_size(fromFile, ec));
  std::ifstream in(fromFile, std::ios::binary);
  // A short read sets the stream's fail state, so a file that shrank after it was measured is
  // refused too. One over 67,174,400 bytes gets the same message.
  if (ec || bytes.size() > kLargestInput ||
      !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    std::fprintf(out, "%s: not converted: the file cannot be read.\n", from.c_str());
    return kExitBadInput;
  }
  const ConvertedSheet sheet = ConvertSheetBytes(bytes);
  if (!sheet.usable) {
    std::fprintf(out, "%s: not converted: the file %s\n", from.c_str(), sheet.reason.c_str());
    return kExitBadInput;
  }
  // Asked only once the conversion has succeeded, so a bad input is reported ahead of an output
  // that is already there.
  if (!MayWrite(toFile, options.force)) return kExitBadInput;
  if (!WriteSheet(toFile, *format, sheet.pixels, sheet.palette)) {
    WriteErrorLine("poprange: cannot write the converted sheet " + to);
    return kExitBadInput;
  }
  std::fprintf(out, "wrote %s from %s, in the template's palette order\n", to.c_str(), from.c_str());
  for (const std::string& note : sheet.notes) std::fprintf(out, "%s: %s\n", from.c_str(), note.c_str());
  // What is still to mend in the sheet written.
  return PrintCheck(CheckThemeFile(toFile), to, out);
}

}  // namespace

std::optional<int> RunThemeKit(const Options& options, std::FILE* out) {
  // convertTo stands for the whole pair, since --convert-sheet stores both names together. No
  // value tells the caller to carry on towards a game.
  if (options.makeTemplate.empty() && options.checkTheme.empty() && options.convertTo.empty()) return std::nullopt;
  if (!options.makeTemplate.empty())
    if (const int status = MakeTemplate(options, out); status != kExitOk) return status;
  // When --check-theme is given as well, a sheet written with findings (kExitFailed) does not stop
  // here: the check follows, and its status is the one returned.
  if (!options.convertTo.empty())
    if (const int status = ConvertSheet(options, out); status == kExitBadInput || options.checkTheme.empty())
      return status;
  if (options.checkTheme.empty()) return kExitOk;
  return PrintCheck(CheckThemeFile(options.checkTheme), PathText(options.checkTheme), out);
}

}  // namespace poprange
