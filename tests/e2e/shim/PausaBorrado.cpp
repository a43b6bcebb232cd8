// Preloaded into a driver (LD_PRELOAD) by tests that must catch a program
// between two of its steps: a file whose name ends with GENCOT_PAUSA_SUFIJO
// is deleted, and one put in place by renameat2 under a name ending with
// GENCOT_PAUSA_RENOMBRE is renamed, only once the file GENCOT_PAUSA_PUERTA
// exists (at most 60 s); while it waits, the file GENCOT_PAUSA_PUERTA +
// ".esperando" says so. A file put in place by renameat2 under a name that
// contains GENCOT_FALLA_RENOMBRE is refused as a full disk would (ENOSPC).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

void Esperar(const char *path, const char *variable)
{
    const char *sufijo = std::getenv(variable);
    const char *puerta = std::getenv("GENCOT_PAUSA_PUERTA");
    if (!sufijo || !puerta || !*sufijo || !path)
        return;
    const size_t largo = std::strlen(path), largoSufijo = std::strlen(sufijo);
    if (largo < largoSufijo || std::strcmp(path + largo - largoSufijo, sufijo) != 0)
        return;
    char aviso[4096];
    std::snprintf(aviso, sizeof aviso, "%s.esperando", puerta);
    const int fd = ::open(aviso, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
    for (int i = 0; i < 60000 && ::access(puerta, F_OK) != 0; ++i) {
        const timespec pausa{0, 1000000};
        ::nanosleep(&pausa, nullptr);
    }
}

} // namespace

extern "C" int unlink(const char *path)
{
    using Unlink = int (*)(const char *);
    static Unlink real = reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlink"));
    Esperar(path, "GENCOT_PAUSA_SUFIJO");
    return real(path);
}

extern "C" int renameat2(int olddirfd, const char *oldpath, int newdirfd, const char *newpath, unsigned int flags)
{
    using Renameat2 = int (*)(int, const char *, int, const char *, unsigned int);
    static Renameat2 real = reinterpret_cast<Renameat2>(dlsym(RTLD_NEXT, "renameat2"));
    Esperar(newpath, "GENCOT_PAUSA_RENOMBRE");
    if (const char *falla = std::getenv("GENCOT_FALLA_RENOMBRE"); falla && *falla && newpath && std::strstr(newpath, falla)) {
        errno = ENOSPC;
        return -1;
    }
    return real(olddirfd, oldpath, newdirfd, newpath, flags);
}
