// Loaded into the game with LD_PRELOAD: counts the calls that change a
// file or a folder, and kills the process at the one POPRANGE_KILL_AT
// names (from 1), before it is made. With 0, it only counts, and says how
// many on standard error at exit ("changing calls: N").
#define _GNU_SOURCE  // NOLINT(bugprone-reserved-identifier): the C library offers RTLD_NEXT only so
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// Stands in front of the C library's file calls by defining functions of the same names. Each
// wrapper passes through Count first, for open, open64, openat and write only under a condition,
// and then hands its arguments on to the real function found by NEXT. Count and Report share the
// counter and killAt, so a run either dies at a chosen call or prints its total on the way out.
static long calls = 0;
// -1 until the first counted call reads the variable; a run that makes no such call keeps it and
// prints nothing at exit.
static long killAt = -1;

static void Count(void) {
  if (killAt < 0) {
    const char* at = getenv("POPRANGE_KILL_AT");
    killAt = at ? atol(at) : 0;
  }
  ++calls;
  // SIGKILL cannot be caught, so no exit handler or buffer flush tidies up after it.
  if (killAt > 0 && calls == killAt) kill(getpid(), SIGKILL);
}

__attribute__((destructor)) static void Report(void) {
  if (killAt == 0) {
    char line[64];
    const int n = snprintf(line, sizeof line, "changing calls: %ld\n", calls);
    // This goes through the wrapper below, which leaves descriptor 2 uncounted.
    if (n > 0) (void)!write(2, line, (size_t)n);
  }
}

// RTLD_NEXT skips this library; calling the plain name would recurse.
#define NEXT(name) ((__typeof__(&(name)))dlsym(RTLD_NEXT, #name))

static int Changes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  // The mode argument exists only with O_CREAT.
  const mode_t mode = (flags & O_CREAT) ? (mode_t)va_arg(ap, int) : 0;
  va_end(ap);
  if (Changes(flags)) Count();
  return NEXT(open)(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = (flags & O_CREAT) ? (mode_t)va_arg(ap, int) : 0;
  va_end(ap);
  if (Changes(flags)) Count();
  return NEXT(open64)(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = (flags & O_CREAT) ? (mode_t)va_arg(ap, int) : 0;
  va_end(ap);
  if (Changes(flags)) Count();
  return NEXT(openat)(dir, path, flags, mode);
}

ssize_t write(int fd, const void* buf, size_t n) {
  if (fd > 2) Count();
  return NEXT(write)(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  Count();
  return NEXT(pwrite)(fd, buf, n, at);
}

int rename(const char* from, const char* to) {
  Count();
  return NEXT(rename)(from, to);
}

int renameat(int a, const char* from, int b, const char* to) {
  Count();
  return NEXT(renameat)(a, from, b, to);
}

int unlink(const char* path) {
  Count();
  return NEXT(unlink)(path);
}

int unlinkat(int dir, const char* path, int flags) {
  Count();
  return NEXT(unlinkat)(dir, path, flags);
}

int remove(const char* path) {
  Count();
  return NEXT(remove)(path);
}

int rmdir(const char* path) {
  Count();
  return NEXT(rmdir)(path);
}

int mkdir(const char* path, mode_t mode) {
  Count();
  return NEXT(mkdir)(path, mode);
}

int fsync(int fd) {
  Count();
  return NEXT(fsync)(fd);
}

int ftruncate(int fd, off_t size) {
  Count();
  return NEXT(ftruncate)(fd, size);
}

int fchmod(int fd, mode_t mode) {
  Count();
  return NEXT(fchmod)(fd, mode);
}

int fchown(int fd, uid_t uid, gid_t gid) {
  Count();
  return NEXT(fchown)(fd, uid, gid);
}
