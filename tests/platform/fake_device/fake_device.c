// SPDX-License-Identifier: GPL-3.0-or-later
/* A fake key-line device, loaded with LD_PRELOAD into a test program.
 *
 * It answers open/ioctl/close/stat for one test path, a plain file the test
 * made, as if it were a serial port (ZT_FAKE_DEVICE_KIND=serial) or a ppdev
 * parallel port (parallel), and logs every call to the file named by
 * ZT_FAKE_DEVICE_LOG, one line each:
 *   open O_RDWR|O_NOCTTY|O_NONBLOCK|O_CLOEXEC
 *   TIOCMBIC DTR|RTS          PPWCONTROL 08
 *   close
 * Every other path and descriptor goes to the real functions.
 *
 * Environment:
 *   ZT_FAKE_DEVICE_PATH      the path answered
 *   ZT_FAKE_DEVICE_KIND      serial | parallel
 *   ZT_FAKE_DEVICE_RDEV      MAJOR:MINOR reported by stat (default 188:99)
 *   ZT_FAKE_DEVICE_LOG       the call log
 *   ZT_FAKE_DEVICE_EIO_AFTER after this many line changes every call fails
 *                            with EIO, as an unplugged USB adapter does
 *   ZT_FAKE_DEVICE_CONTROL_HIGH  bits (hex, upper nibble) that PPRCONTROL
 *                            reports above the low nibble; ppdev's read 0,
 *                            a test sets them to see them kept
 *   ZT_FAKE_DEVICE_ADOPT     1: a descriptor of the test file that this
 *                            process did not open (one another process
 *                            handed it) is the device too, claimed, as
 *                            ppdev's claim belongs to the open file; its
 *                            first call logs "adopted"
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

/* Size of fakeFds, which is indexed by descriptor number. isFakeFd and openFake both test against
   it, so a larger number never reaches past the array. */
#define MAX_FDS 1024

typedef int (*OpenFn)(const char*, int, ...);
typedef int (*OpenatFn)(int, const char*, int, ...);
typedef int (*IoctlFn)(int, unsigned long, ...);
typedef int (*CloseFn)(int);
typedef int (*StatFn)(const char*, struct stat*);
typedef int (*FstatFn)(int, struct stat*);
typedef int (*FstatatFn)(int, const char*, struct stat*, int);

/* The next definitions of the functions replaced here, filled in by resolve(). Until it has run
   they are null, so each exported function that uses them calls resolve() before anything else. */
static OpenFn realOpen;
static OpenatFn realOpenat;
static IoctlFn realIoctl;
static CloseFn realClose;
static StatFn realStat;
static StatFn realLstat;
static FstatFn realFstat;
static FstatatFn realFstatat;

/* Nonzero at the number of each open descriptor that came from openFake. close clears the entry,
   because the kernel hands the number out again. */
static int fakeFds[MAX_FDS];
/* One device state for the whole process: two descriptors on the fake path share it, as two
   openings of one port would. openFake resets the modem lines and the claim. */
static int modemLines;
static int parallelClaimed;
static unsigned char parallelControl;
/* Successful line changes since the program started, compared with ZT_FAKE_DEVICE_EIO_AFTER. An
   open does not reset it, so an unplugged device still answers EIO after it is reopened. */
static int lineChanges;

/* RTLD_NEXT finds the definition after this library in the search order, which is how the fake
   avoids finding itself. realOpen is both the "already done" mark and the last one assigned, so
   when it is set the other pointers have been looked up too. Keep it last. */
static void resolve(void) {
  if (realOpen) return;
  realOpenat = (OpenatFn)dlsym(RTLD_NEXT, "openat");
  realIoctl = (IoctlFn)dlsym(RTLD_NEXT, "ioctl");
  realClose = (CloseFn)dlsym(RTLD_NEXT, "close");
  realStat = (StatFn)dlsym(RTLD_NEXT, "stat");
  realLstat = (StatFn)dlsym(RTLD_NEXT, "lstat");
  realFstat = (FstatFn)dlsym(RTLD_NEXT, "fstat");
  realFstatat = (FstatatFn)dlsym(RTLD_NEXT, "fstatat");
  realOpen = (OpenFn)dlsym(RTLD_NEXT, "open");
}

/* Lets callers pass the result straight to strcmp, sscanf or strtoul, none of which accepts a null
   pointer. */
static const char* env(const char* name) {
  const char* value = getenv(name);
  return value ? value : "";
}

/* Compares the spelling, not the file: a relative path or a symbolic link to the same file goes to
   the real open. disguise(), in contrast, compares device and inode and so knows the file under
   other names. */
static int isFakePath(const char* path) {
  const char* fake = getenv("ZT_FAKE_DEVICE_PATH");
  return path && fake && *fake && strcmp(path, fake) == 0;
}

static int isFakeFd(int fd) { return fd >= 0 && fd < MAX_FDS && fakeFds[fd]; }

static int isParallel(void) { return strcmp(env("ZT_FAKE_DEVICE_KIND"), "parallel") == 0; }

/* Appends one line to the log, or does nothing when no log is named. It may change errno, so
   callers that report an error set errno after logging. */
static void logLine(const char* format, ...) {
  const char* path = getenv("ZT_FAKE_DEVICE_LOG");
  if (!path || !*path) return;
  char line[256];
  va_list args;
  va_start(args, format);
  /* One byte is held back for the newline. In the 256-byte buffer vsnprintf stores at most 254
     characters and a NUL; it returns the untruncated length, so a longer text is cut back to 254
     before the newline takes the place of the NUL. */
  int length = vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  if (length < 0) return;
  if (length > (int)sizeof line - 2) length = (int)sizeof line - 2;
  line[length++] = '\n';
  /* Goes straight to the real functions so that the log's own open and close are not answered or
     logged. O_APPEND with a single write puts each line at the end of what is there. */
  int fd = realOpen(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t written = write(fd, line, (size_t)length);
  (void)written;
  realClose(fd);
}

/* Names of the flags a key line is opened with; the rest in hex. */
static void flagNames(int flags, char* out, size_t size) {
  static const struct {
    int bit;
    const char* name;
  } kFlags[] = {{O_NOCTTY, "O_NOCTTY"}, {O_NONBLOCK, "O_NONBLOCK"}, {O_CLOEXEC, "O_CLOEXEC"},
                {O_CREAT, "O_CREAT"},   {O_TRUNC, "O_TRUNC"},       {O_NOFOLLOW, "O_NOFOLLOW"},
                {O_APPEND, "O_APPEND"}};
  /* The access mode is a small number under O_ACCMODE, not a set of bits (O_RDONLY is 0), so it is
     compared as a whole and removed before the flags are tested bit by bit. */
  int access = flags & O_ACCMODE;
  snprintf(out, size, "%s",
           access == O_RDWR     ? "O_RDWR"
           : access == O_WRONLY ? "O_WRONLY"
                                : "O_RDONLY");
  flags &= ~O_ACCMODE;
  /* The table's order sets the order in the log, whatever order the caller wrote. Each flag found
     is cleared, so what is left at the end is exactly what the table does not name. */
  for (size_t i = 0; i < sizeof kFlags / sizeof kFlags[0]; ++i) {
    if (flags & kFlags[i].bit) {
      strncat(out, "|", size - strlen(out) - 1);
      strncat(out, kFlags[i].name, size - strlen(out) - 1);
      flags &= ~kFlags[i].bit;
    }
  }
  if (flags) snprintf(out + strlen(out), size - strlen(out), "|0x%x", (unsigned)flags);
}

/* Opens the test's plain file for real, which gives a genuine descriptor number that fstat and
   close can work on. The caller's flags are only logged: O_TRUNC or O_CREAT has no effect on the
   file, and it is opened for reading and writing in any case. */
static int openFake(const char* path, int flags) {
  char names[160];
  flagNames(flags, names, sizeof names);
  logLine("open %s", names);
  int fd = realOpen(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return fd;
  if (fd < MAX_FDS) fakeFds[fd] = 1;
  /* A tty raises DTR and RTS when it is opened. */
  modemLines = TIOCM_DTR | TIOCM_RTS;
  parallelClaimed = 0;
  return fd;
}

static int modeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
  resolve();
  va_list args;
  va_start(args, flags);
  int mode = modeOf(flags, args);
  va_end(args);
  if (isFakePath(path)) return openFake(path, flags);
  return realOpen(path, flags, mode);
}

/* A program built with large-file support refers to open64 by name, so it needs its own entry. On
   64-bit Linux both take the same arguments, and realOpen serves for either. */
int open64(const char* path, int flags, ...) {
  resolve();
  va_list args;
  va_start(args, flags);
  int mode = modeOf(flags, args);
  va_end(args);
  if (isFakePath(path)) return openFake(path, flags);
  return realOpen(path, flags, mode);
}

/* glibc's headers turn some open calls without a mode into __open_2 when _FORTIFY_SOURCE is on.
   Without this entry such calls would pass the fake by. */
int __open_2(const char* path, int flags) {
  resolve();
  if (isFakePath(path)) return openFake(path, flags);
  return realOpen(path, flags);
}

int __open64_2(const char* path, int flags) { return __open_2(path, flags); }

/* The directory descriptor plays no part in the match: the path must be spelled as in
   ZT_FAKE_DEVICE_PATH. dirfd matters only for the calls passed on. */
int openat(int dirfd, const char* path, int flags, ...) {
  resolve();
  va_list args;
  va_start(args, flags);
  int mode = modeOf(flags, args);
  va_end(args);
  if (isFakePath(path)) return openFake(path, flags);
  return realOpenat(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  resolve();
  va_list args;
  va_start(args, flags);
  int mode = modeOf(flags, args);
  va_end(args);
  if (isFakePath(path)) return openFake(path, flags);
  return realOpenat(dirfd, path, flags, mode);
}

int __openat_2(int dirfd, const char* path, int flags) {
  resolve();
  if (isFakePath(path)) return openFake(path, flags);
  return realOpenat(dirfd, path, flags);
}

/* Writes the lines as the log shows them: DTR and RTS together give "DTR|RTS", DTR with an unnamed
   bit 0x20 gives "DTR|0x20", and no bits at all give "0x0", so the text is never empty. */
static void lineNames(int lines, char* out, size_t size) {
  out[0] = '\0';
  if (lines & TIOCM_DTR) strncat(out, "DTR", size - 1);
  if (lines & TIOCM_RTS) strncat(out, *out ? "|RTS" : "RTS", size - strlen(out) - 1);
  int rest = lines & ~(TIOCM_DTR | TIOCM_RTS);
  if (rest || !*out)
    snprintf(out + strlen(out), size - strlen(out), "%s0x%x", *out ? "|" : "", rest);
}

/* errno is set after the log line, since the log's own calls could overwrite it. */
static int failWithEio(const char* what) {
  logLine("%s -> EIO", what);
  errno = EIO;
  return -1;
}

/* With a limit of 2 the first two line changes succeed and the requests that ask here fail from
   then on; with 0 they fail from the start. Unset or empty means no limit. */
static int unplugged(void) {
  const char* after = getenv("ZT_FAKE_DEVICE_EIO_AFTER");
  return after && *after && lineChanges >= atoi(after);
}

static int answerSerial(unsigned long request, void* argument) {
  char text[64];
  char lines[48];
  switch (request) {
    case TIOCEXCL:
    case TIOCNXCL:
      /* The exclusive mode is only logged; no later open is refused because of it. */
      snprintf(text, sizeof text, "%s", request == TIOCEXCL ? "TIOCEXCL" : "TIOCNXCL");
      if (unplugged()) return failWithEio(text);
      logLine("%s", text);
      return 0;
    case TIOCMGET:
      if (unplugged()) return failWithEio("TIOCMGET");
      logLine("TIOCMGET");
      *(int*)argument = modemLines;
      return 0;
    case TIOCMBIS:
    case TIOCMBIC:
    case TIOCMSET: {
      /* The bits are read and named before the unplugged test, so a failed request shows in the
         log with the lines it tried to change. */
      int bits = *(const int*)argument;
      lineNames(bits, lines, sizeof lines);
      snprintf(text, sizeof text, "%s %s",
               request == TIOCMBIS   ? "TIOCMBIS"
               : request == TIOCMBIC ? "TIOCMBIC"
                                     : "TIOCMSET",
               lines);
      if (unplugged()) return failWithEio(text);
      logLine("%s", text);
      /* TIOCMBIS raises the given lines, TIOCMBIC drops them and TIOCMSET replaces the whole set.
         After an open, with DTR and RTS up, TIOCMBIC DTR leaves RTS alone. */
      if (request == TIOCMBIS) modemLines |= bits;
      if (request == TIOCMBIC) modemLines &= ~bits;
      if (request == TIOCMSET) modemLines = bits;
      /* Counts requests, not differences: setting a line that is already set counts as well. */
      ++lineChanges;
      return 0;
    }
  }
  /* A request with no case above is refused as by a file that is no terminal, and logged by number
     so that a test can see it. */
  logLine("ioctl 0x%lx -> ENOTTY", request);
  errno = ENOTTY;
  return -1;
}

static int answerParallel(unsigned long request, void* argument) {
  char text[64];
  switch (request) {
    case PPEXCL:
      /* The unplugged test comes before the claim test here and in the register requests, so EIO
         wins over EINVAL. */
      if (unplugged()) return failWithEio("PPEXCL");
      /* ppdev: too late once the port is claimed. */
      logLine(parallelClaimed ? "PPEXCL -> EINVAL" : "PPEXCL");
      if (parallelClaimed) {
        errno = EINVAL;
        return -1;
      }
      return 0;
    case PPCLAIM:
      if (unplugged()) return failWithEio("PPCLAIM");
      logLine("PPCLAIM");
      parallelClaimed = 1;
      parallelControl = 0x0C; /* the claim raises INIT, pin 16 */
      return 0;
    case PPRELEASE:
      logLine("PPRELEASE");
      parallelClaimed = 0;
      return 0;
    case PPWCONTROL:
      snprintf(text, sizeof text, "PPWCONTROL %02X", *(const unsigned char*)argument);
      if (unplugged()) return failWithEio(text);
      if (!parallelClaimed) {
        logLine("%s -> EINVAL", text);
        errno = EINVAL;
        return -1;
      }
      logLine("%s", text);
      /* Only the low four bits are kept, while the log shows the byte as it was passed. Writing 1B
         logs "PPWCONTROL 1B" and stores 0B; with ZT_FAKE_DEVICE_CONTROL_HIGH=C0, PPRCONTROL then
         reports CB. */
      parallelControl = *(const unsigned char*)argument & 0x0F;
      ++lineChanges;
      return 0;
    case PPRCONTROL:
      if (unplugged()) return failWithEio("PPRCONTROL");
      if (!parallelClaimed) {
        logLine("PPRCONTROL -> EINVAL");
        errno = EINVAL;
        return -1;
      }
      logLine("PPRCONTROL");
      *(unsigned char*)argument =
          (unsigned char)(parallelControl |
                          (strtoul(env("ZT_FAKE_DEVICE_CONTROL_HIGH"), NULL, 16) & 0xF0));
      return 0;
  }
  logLine("ioctl 0x%lx -> ENOTTY", request);
  errno = ENOTTY;
  return -1;
}

/* A descriptor received from another process that opened the fake. */
static int adopted(int fd) {
  if (fd < 0 || fd >= MAX_FDS || strcmp(env("ZT_FAKE_DEVICE_ADOPT"), "1") != 0) return 0;
  const char* path = getenv("ZT_FAKE_DEVICE_PATH");
  struct stat fake, held;
  if (!path || !*path || realStat(path, &fake) != 0 || realFstat(fd, &held) != 0) return 0;
  if (fake.st_dev != held.st_dev || fake.st_ino != held.st_ino) return 0;
  fakeFds[fd] = 1;
  parallelClaimed = 1;
  logLine("adopted");
  return 1;
}

int ioctl(int fd, unsigned long request, ...) {
  resolve();
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  if (!isFakeFd(fd) && !adopted(fd)) return realIoctl(fd, request, argument);
  return isParallel() ? answerParallel(request, argument) : answerSerial(request, argument);
}

int close(int fd) {
  resolve();
  if (isFakeFd(fd)) {
    logLine("close");
    /* Cleared before the real close frees the number; otherwise another file opened under it would
       be answered as the device. */
    fakeFds[fd] = 0;
  }
  return realClose(fd);
}

/* Anything that is the fake file looks like the character device. */
static int disguise(int result, struct stat* info) {
  /* After a failed call info holds nothing to compare, so the result goes back untouched. */
  if (result != 0) return result;
  const char* path = getenv("ZT_FAKE_DEVICE_PATH");
  struct stat fake;
  /* Calls realStat, not stat, which would come back into this function. Device and inode together
     identify the file, so it is recognized through a descriptor or another path too. */
  if (!path || !*path || realStat(path, &fake) != 0) return result;
  if (info->st_dev != fake.st_dev || info->st_ino != fake.st_ino) return result;
  unsigned major = 188, minor = 99;
  /* sscanf leaves major and minor alone where nothing matches, which is how the defaults 188:99
     hold when the variable is unset. */
  sscanf(env("ZT_FAKE_DEVICE_RDEV"), "%u:%u", &major, &minor);
  /* Only the file type is replaced; the permission bits stay those of the test's file. */
  info->st_mode = (info->st_mode & ~S_IFMT) | S_IFCHR;
  info->st_rdev = makedev(major, minor);
  return result;
}

int stat(const char* path, struct stat* info) {
  resolve();
  return disguise(realStat(path, info), info);
}

/* For a symbolic link to the fake file lstat reports the link's own inode, which differs from the
   file's, so the link still looks like a link. */
int lstat(const char* path, struct stat* info) {
  resolve();
  return disguise(realLstat(path, info), info);
}

int fstat(int fd, struct stat* info) {
  resolve();
  return disguise(realFstat(fd, info), info);
}

int fstatat(int dirfd, const char* path, struct stat* info, int flags) {
  resolve();
  return disguise(realFstatat(dirfd, path, info, flags), info);
}

/* On 64-bit Linux struct stat64 has the layout of struct stat. */
_Static_assert(sizeof(struct stat64) == sizeof(struct stat), "stat64 is stat");
/* The 64-bit names are separate symbols that programs may refer to, so each is defined; passing
   through the plain versions keeps the disguise in one place. */
int stat64(const char* path, struct stat64* info) { return stat(path, (struct stat*)info); }
int lstat64(const char* path, struct stat64* info) { return lstat(path, (struct stat*)info); }
int fstat64(int fd, struct stat64* info) { return fstat(fd, (struct stat*)info); }
int fstatat64(int dirfd, const char* path, struct stat64* info, int flags) {
  return fstatat(dirfd, path, (struct stat*)info, flags);
}
