/*
 * Finds out by trying on a temporary file whether files can be given to another user, and returns
 * the reason if not or an empty string if so.
 */
#include "AsOtherUser.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace testsupport {

std::string AsOtherUser::CannotHandOver()
{
    if (geteuid() != 0)
        return "not root: no file can be handed to user 65534";
    // An array, because mkstemp writes the final name into it.
    char probe[] = "/tmp/gencot-other-user-XXXXXX";
    const int fd = ::mkstemp(probe);
    if (fd < 0)
        return std::string("no probe file in /tmp: ") + std::strerror(errno);
    ::close(fd);
    const int rc = ::fchownat(AT_FDCWD, probe, kNobody, kNobody, AT_SYMLINK_NOFOLLOW);
    // Saved at once, since unlink may overwrite errno.
    const int code = errno;
    ::unlink(probe);
    if (rc == 0)
        return {};
    if (code == EINVAL)
        return "user 65534 cannot exist here (this user namespace does not map it: chown answers EINVAL)";
    return std::string("chown to user 65534 fails: ") + std::strerror(code);
}

} // namespace testsupport
