#include "flow/file_failure.h"

#include <cerrno>

int failure_for_errno(int err, FileAccess access) {
    switch (err) {
    case ENOENT:
        // Reading: the file is missing, which the recovery mends. Creating:
        // the directory itself has gone.
        return access == FileAccess::read ? 53 : 76;
    case EMFILE:
    case ENFILE:
        // No handle free: "not found" to a reader, "too many files" to the creator.
        return access == FileAccess::read ? 53 : 67;
    case ENOSPC:
    case EDQUOT:
        return 67;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:  // a lease or mandatory lock held by another program
        return 70;
    case ENOTDIR:
        return 76;
    case ENXIO:
    case ENODEV:
        return 68;
    case EIO:
        return 57;
    default:  // EISDIR, ELOOP, ENAMETOOLONG and other refusals
        return 75;
    }
}
