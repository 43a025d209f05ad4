// Temporaries made new beside a file (NAME.xxxxxx.tmp, never through a link,
// never over anything that is there), and the plain descriptor calls they
// are written with. All but IsTemporaryOf is the files room's own: the
// replacements, the file sets and the write probe are built on it.
#pragma once

#include <fcntl.h>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace poprange {

// Whether name is one of the temporaries made beside a file called target.
bool IsTemporaryOf(std::string_view name, std::string_view target);

namespace files_internal {

#ifdef _WIN32
inline constexpr int kNoFollow = 0;
inline constexpr int kCloseOnExec = 0;
#else
inline constexpr int kNoFollow = O_NOFOLLOW;
inline constexpr int kCloseOnExec = O_CLOEXEC;
#endif

int Fsync(int fd);
// What the old file had: its mode, and its owner and group where this user
// may give them (root may; a member of the file's group may give the group).
void KeepOwnerAndMode(int fd, const std::filesystem::path& old);
int Open(const std::filesystem::path& path, int flags, int mode = 0);
// Writes all of bytes, in one call where the system takes it so.
bool WriteAll(int fd, std::string_view bytes);
int Close(int fd);
void SyncFolder(const std::filesystem::path& dir);

struct NewFile {
  int fd = -1;
  std::filesystem::path path;
  int error = 0;
};

// target.xxxxxx.tmp beside target, made new: never an existing name, never
// through a link planted at the name.
NewFile CreateTemporary(const std::filesystem::path& target, int mode = 0666);

// bytes into a new temporary beside target, flushed to the disk, with the
// old file's mode; the temporary's name, or empty with error set.
std::filesystem::path WriteTemporary(const std::filesystem::path& target, std::string_view bytes, int& error);

// from renamed over to, and a file removed. Windows replaces or removes no
// file that another program has open, if only for a moment (a game reading
// the table): there both try again for a while. ec holds the errno-style
// code ReasonFor words; a file already gone is no error to RemoveFile.
void RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);
void RemoveFile(const std::filesystem::path& path, std::error_code& ec);

// A written temporary renamed over target, then target's folder synced; 0,
// or the rename's errno-style code with the temporary removed.
int PutInPlace(const std::filesystem::path& temporary, const std::filesystem::path& target);

}  // namespace files_internal
}  // namespace poprange
