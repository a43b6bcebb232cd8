// Preloaded into a driver (LD_PRELOAD) by tests that must catch a program
// between two of its steps: a file whose name ends with GENCOT_PAUSA_SUFIJO
// is deleted only once the file GENCOT_PAUSA_PUERTA exists (at most 60 s);
// while it waits, the file GENCOT_PAUSA_PUERTA + ".esperando" says so.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern "C" int unlink(const char *path)
{
    using Unlink = int (*)(const char *);
    static Unlink real = reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlink"));
    const char *sufijo = std::getenv("GENCOT_PAUSA_SUFIJO");
    const char *puerta = std::getenv("GENCOT_PAUSA_PUERTA");
    if (sufijo && puerta && *sufijo) {
        const size_t largo = std::strlen(path), largoSufijo = std::strlen(sufijo);
        if (largo >= largoSufijo && std::strcmp(path + largo - largoSufijo, sufijo) == 0) {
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
    }
    return real(path);
}
