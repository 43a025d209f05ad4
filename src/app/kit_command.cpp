#include "app/kit_command.hpp"

#include <filesystem>
#include <system_error>

#include "files/console.hpp"
#include "files/files.hpp"
#include "themekit/theme_kit.hpp"

namespace poprange {

std::optional<int> RunThemeKit(const Options& options, std::FILE* out) {
  if (options.makeTemplate.empty() && options.checkTheme.empty()) return std::nullopt;
  if (!options.makeTemplate.empty()) {
    // Run again, the documented first step would paint over the painting.
    std::error_code ec;
    if (std::filesystem::exists(options.makeTemplate, ec) && !options.force) {
      WriteErrorLine("poprange: " + PathText(options.makeTemplate) + " is already there; add --force to replace it");
      return 2;
    }
    const std::vector<uint8_t> pixels = TemplatePixels();
    if (!WriteBmp(options.makeTemplate, kSheetWidth, kSheetHeight, pixels, TemplatePalette())) {
      WriteErrorLine("poprange: cannot write the template " + PathText(options.makeTemplate));
      return 2;
    }
    const std::string made = PathText(options.makeTemplate);
    std::fprintf(out, "wrote %s: paint over it, then run poprange --check-theme %s\n", made.c_str(), made.c_str());
  }
  if (options.checkTheme.empty()) return 0;
  const ThemeCheck check = CheckThemeFile(options.checkTheme);
  for (const std::string& line : CheckLines(check, PathText(options.checkTheme)))
    std::fprintf(out, "%s\n", line.c_str());
  if (!check.usable) return 2;
  return check.findings.empty() ? 0 : 1;
}

}  // namespace poprange
