/*
 * Gathers the journal's text in two places at once, the plain file and a copy in memory, and makes
 * the compressed file from that copy at Close. Once the copy would pass its limit, overflowed_ is
 * set and nothing here clears it: the compressed file is then given up, while the plain one goes
 * on. Open comes before the first Write, and KeepRoom belongs between frames.
 */
#include "replay/recording_places.hpp"

#include <algorithm>

#include "files/path_text.hpp"
#include "replay/recording_file.hpp"

namespace poprange {

bool RecordingPlaces::Open(const std::filesystem::path& record, const std::filesystem::path& recordText,
                           std::string& error) {
  for (auto [file, path] : {std::pair{&record_, &record}, std::pair{&recordText_, &recordText}}) {
    if (path->empty()) continue;
    if (const FileFault fault = file->Open(*path)) {
      error = "cannot write the recording " + path->string() + " (" + fault.why + ")";
      return false;
    }
  }
  copy_.reserve(kRecordingRoom);
  return true;
}

void RecordingPlaces::Write(std::string_view text) {
  // Goes out before the limit is looked at, so the plain file may grow past what the copy can
  // hold.
  recordText_.Write(text);
  if (overflowed_) return;
  // Past the most a recording holds the copy in memory is given up.
  if (copy_.size() + text.size() > kMaxRecordingBytes) {
    overflowed_ = true;
    copy_ = std::string();
    return;
  }
  copy_.append(text);
}

void RecordingPlaces::KeepRoom() {
  if (overflowed_ || copy_.capacity() - copy_.size() >= kFrameRoom || copy_.capacity() >= kMaxRecordingBytes) return;
  // Doubles the room: 4 MB become 8 once less than 64 KB is free, and so on up to 128 MB.
  copy_.reserve(std::min(std::max(2 * copy_.capacity(), kRecordingRoom), kMaxRecordingBytes));
}

std::optional<std::string> RecordingPlaces::CopyWith(std::string_view tail) const {
  if (overflowed_ || copy_.size() + tail.size() > kMaxRecordingBytes) return std::nullopt;
  std::string whole = copy_;
  whole.append(tail);
  return whole;
}

bool RecordingPlaces::Close(std::string_view tail, const std::string& fault, std::string& error) {
  // The tail can itself overflow the copy, so it is written before overflowed_ is consulted below.
  Write(tail);
  bool ok = true;
  // One file's failure does not keep the other from being finished; error keeps the first problem,
  // the plain file's before the compressed one's.
  for (ReplacementFile* file : {&recordText_, &record_}) {
    if (!file->IsOpen()) continue;
    std::string problem;
    if (!fault.empty()) {
      file->Abandon();
      problem = "the recording " + PathText(file->Path()) + " was not written: " + fault;
    } else if (file == &record_ && overflowed_) {
      file->Abandon();
      problem =
          "the recording " + PathText(file->Path()) + " grew past " + RecordingLimitText() + " and was not written";
    } else {
      // The compressed file gets its content here in one piece; until now it was merely open.
      if (file == &record_) file->Write(CompressRecording(copy_));
      const FileFault written = file->Commit();
      if (written.kind == FileFault::Kind::Rename) {
        problem = "cannot put the recording in place at " + PathText(file->Path()) + " (" + written.why + ")";
      } else if (written) {
        problem = "cannot write the recording " + PathText(file->Path()) + " (the disk may be full)";
      }
    }
    if (problem.empty()) continue;
    if (ok) error = problem;
    ok = false;
  }
  return ok;
}

}  // namespace poprange
