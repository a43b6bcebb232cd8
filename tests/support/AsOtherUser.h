#pragma once
// Runs the process as another account while it lives. Root reads and writes
// any file, so a test of a file the user may write but not read needs an
// account the permissions apply to; without root nothing is switched.
#include <sys/types.h>
#include <unistd.h>

#include <string>

#include <cstdlib>

namespace testsupport {

class AsOtherUser
{
public:
    static constexpr uid_t kNobody = 65534;
    AsOtherUser() : m_switched(geteuid() == 0 && seteuid(kNobody) == 0) {}
    ~AsOtherUser()
    {
        if (m_switched && seteuid(0) != 0)
            std::abort();
    }
    AsOtherUser(const AsOtherUser &) = delete;
    AsOtherUser &operator=(const AsOtherUser &) = delete;

    // Empty when a file can be handed to kNobody here; else why not, for a
    // skipped test: no root, or a user namespace (a container's) that maps no
    // such user, where chown answers EINVAL.
    static std::string CannotHandOver();

private:
    bool m_switched;
};

} // namespace testsupport
