/*
 * Decides by digest alone whether a recording fits a sheet; the sheet's name serves only for the
 * message.
 */
#include "replay/recording_header.hpp"

namespace poprange {

std::string SheetMismatch(const RecordingHeader& header, const Sha256Digest& sheet, std::string_view sheetName) {
  if (!header.sheet || *header.sheet == sheet) return {};
  return "was played on another sheet (SHA-256 " + Sha256Hex(*header.sheet) + "), not on " + std::string(sheetName) +
         " (SHA-256 " + Sha256Hex(sheet) + ")";
}

}  // namespace poprange
