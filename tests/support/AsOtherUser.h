#pragma once
// Runs the process as another account while it lives. Root reads and writes
// any file, so a test of a file the user may write but not read needs an
// account the permissions apply to; without root nothing is switched.
#include <sys/types.h>
#include <unistd.h>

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

private:
    bool m_switched;
};

} // namespace testsupport
