#pragma once
// The gallery: `gencot-gallery <folder>` opens every window it knows and
// saves each as "<folder>/<name>.png". A window joins it from a source file of
// its own in tests/gallery/ (all are built in):
//
//     #include "Gallery.h"
//     GENCOT_GALLERY_WINDOW(galleryFrmMain, "frmMain")
//     {
//         auto *w = new TfrmMain(...);      // the gallery owns and deletes it
//         return w;
//     }
//
// The factory may use env (folders; more may be added) and may raise: the
// gallery then reports the window as failed and ends with a non-zero code.
#include <QString>

#include <functional>

class QWidget;
class TInicializacion;

struct TGalleryEnv {
    QString OutputDir; // where the PNGs go
    QString WorkDir;   // a scratch folder of this run, removed at the end

    // The demo installation (user "demo", company "DEMO"), built in the
    // scratch folder on first use; raises when it cannot be built.
    QString DemoFolder();
    // The program's context logged on to the demo as its user, its company
    // connection open, and set as the global Inicializacion; made on first
    // use and kept to the end of the process (its destructor logs, and the
    // log's per-thread data is gone by the time static objects go). Raises
    // when the log-on fails.
    TInicializacion *DemoContext();

private:
    QString FDemoFolder;
};

using TGalleryFactory = std::function<QWidget *(TGalleryEnv &env)>;

// Adds a window; answers true so it can initialise a static.
bool AddGalleryWindow(const QString &AName, TGalleryFactory AFactory);

#define GENCOT_GALLERY_WINDOW(id, name)                                               \
    static QWidget *id(TGalleryEnv &env);                                             \
    [[maybe_unused]] static const bool id##_registered = AddGalleryWindow(QStringLiteral(name), id); \
    static QWidget *id([[maybe_unused]] TGalleryEnv &env)
