// The restaurant log-on's touch screens and their parts: the log-on's user
// and company pages, the keyboard's three layouts and the list views.
#include "Gallery.h"

#include "app/ShapeMv.h"
#include "app/uFrmLogueoKuvel.h"
#include "app/uGridScrollWrapper.h"
#include "app/uQvTouchKeyboard.h"
#include "app/uSelectableCardListView.h"
#include "app/uframeBaseKeyboard.h"
#include "app/ufrmTouchKeyboard.h"
#include "controls/URadPureThemeStyler.h"
#include "data/uControlesMirva.h"
#include "platform/db/DataSet.h"

#include <QLineEdit>
#include <QPalette>
#include <QTimer>

namespace {

// Prepares the log-on at a fixed size on the requested page. For the company page it also adds
// four companies and selects one, then queues a refresh of the scroll arrows for the next turn of
// the event loop; that call is dropped if the view is destroyed first.
TfrmLogueoKuvel *logOnView(TipoDeVista page)
{
    TRadPureThemeStyler::InstallApplicationLook();
    auto *view = new TfrmLogueoKuvel();
    // Clears any maximised or full-screen state, so that the fixed size on the next line takes
    // effect.
    view->setWindowState(Qt::WindowNoState);
    view->resize(1024, 768);
    view->SetUser(QStringLiteral("demo"));
    view->SetInicializeView(page);
    if (page == tvCompany) {
        // Each pair holds the code first and the name second, while TCompany takes the name first,
        // hence n[1] before n[0] below.
        const char *const names[][2] = {{"DEMO", "Empresa de Demostración S.A."},
                                        {"PARR", "Parrilla La Costanera"},
                                        {"CAFE", "Café del Puerto S.R.L."},
                                        {"PIZZ", "Pizzería Don Ángel"}};
        for (const auto &n : names)
            view->SetCompany(std::make_unique<TCompany>(TCompany{QString::fromUtf8(n[1]), QString::fromLatin1(n[0])}));
        view->SetNameUserLogued(QStringLiteral("demo"));
        // Selects by code, so the company must have been added by the loop above.
        view->SelectCompany(QStringLiteral("PARR"));
        // The scroll arrows as the wrapper's check shows them once the cards are laid out.
        QTimer::singleShot(0, view, [view] { view->Scroll()->RefreshControls(); });
    }
    return view;
}

// A window with the keyboard shown inside it over a line edit.
QWidget *keyboardWindow(TKeyboardType type, bool symbols)
{
    TRadPureThemeStyler::InstallApplicationLook();
    auto *w = new QWidget();
    w->resize(900, 360);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(76, 76, 76));
    w->setPalette(pal);
    auto *edit = new QLineEdit(w);
    edit->setGeometry(20, 15, 300, 30);
    edit->setText(QStringLiteral("Texto escrito"));
    auto *keyboard = new TQvTouchKeyboard(w);
    // Ties the keyboard's deletion to the window's destroyed signal, as the function returns only
    // the window and the caller never sees the keyboard.
    QObject::connect(w, &QObject::destroyed, [keyboard] { delete keyboard; });
    // The rectangle matches the window's own 900 by 360, so the keyboard is placed within it.
    keyboard->Show(type, QRect(0, 0, 900, 360));
    if (symbols) {
        // The symbols are reached by pressing a key on the frame, as a user would, so Show must
        // already have created one. The only caller asking for symbols uses the alphanumeric
        // keyboard.
        TframeBaseKeyboard *frame = keyboard->Form()->CurrentFrame();
        frame->KeyPressed(frame->Key(QStringLiteral("shpAlfaNumericLeft")));
    }
    return w;
}

// A card list over its own memory table, kept alive by the window.
class ListWindow : public QWidget
{
public:
    // Fills the table, creates the list, sets its fields and mode, and binds it to the data before
    // choosing the selection. The flag decides between several ticked cards and a single chosen
    // one.
    explicit ListWindow(bool multiSelect)
    {
        TRadPureThemeStyler::InstallApplicationLook();
        resize(760, 560);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(76, 76, 76));
        setPalette(pal);
        table.AddField(QStringLiteral("id"), platform::db::ftString, 10);
        table.AddField(QStringLiteral("nombre"), platform::db::ftString, 40);
        table.AddField(QStringLiteral("importe"), platform::db::ftFloat);
        table.Open();
        const char *const rows[] = {"Mesa 1 - Salón", "Mesa 2 - Salón", "Mesa 3 - Terraza", "Barra",
                                    "Delivery", "Mostrador", "Mesa 7 - Patio", "Mesa 8 - Patio"};
        int i = 0;
        for (const char *r : rows) {
            table.Append();
            // The counter rises here and is used again for the amount, so this line must come
            // first: the first row gets id 1 and 1000.5, the eighth id 8 and 8004.
            table.FieldByName(u"id")->SetAsString(QString::number(++i));
            table.FieldByName(u"nombre")->SetAsString(QString::fromUtf8(r));
            table.FieldByName(u"importe")->SetAsFloat(i * 1000.5);
            table.Post();
        }
        source.SetDataSet(&table);
        list = TSelectableItemListView::Create<TSelectableCardListView>(this);
        list->SetParent(this);
        list->SetMultiSelect(multiSelect);
        list->SetShowcheckColumn(multiSelect);
        list->SetUseVisualIdSearch(multiSelect);
        list->Fields({QStringLiteral("nombre")});
        // Selections are made by this field's value, which is why the ids further down are
        // strings.
        list->SetkeyField(QStringLiteral("id"));
        list->SetSearchField(QStringLiteral("nombre"));
        list->SetDatabinding(&source);
        list->SetCardWidth(multiSelect ? 220 : 170);
        if (multiSelect) {
            // By id these are the second, fifth and sixth rows: Mesa 2, Delivery and Mostrador.
            list->AddSelectedItems({QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("6")});
            list->SetAlphaNumericSearchField(QStringLiteral("nombre"));
        } else {
            // Chooses the third row, Mesa 3, by its key.
            list->SetKeyValue(QStringLiteral("3"));
        }
    }
    // Members are destroyed in reverse order, so the window drops its hold on the list first, then
    // the source, then the table. Reordering them could leave the list bound to data that is
    // already gone.
    TCustomMemDataMv table;
    platform::db::TDataSource source;
    std::shared_ptr<TSelectableCardListView> list;
};

} // namespace

GENCOT_GALLERY_WINDOW(galleryLogueoKuvelUsuario, "frmLogueoKuvel-usuario")
{
    return logOnView(tvUser);
}

GENCOT_GALLERY_WINDOW(galleryLogueoKuvelEmpresas, "frmLogueoKuvel-empresas")
{
    return logOnView(tvCompany);
}

GENCOT_GALLERY_WINDOW(galleryTecladoLetras, "teclado-tactil-letras")
{
    return keyboardWindow(kt_AlfaNum, false);
}

// The same alphanumeric keyboard as the letters entry, with the layout key pressed once after it
// is shown.
GENCOT_GALLERY_WINDOW(galleryTecladoSimbolos, "teclado-tactil-simbolos")
{
    return keyboardWindow(kt_AlfaNum, true);
}

GENCOT_GALLERY_WINDOW(galleryTecladoNumerico, "teclado-tactil-numerico")
{
    return keyboardWindow(kt_Num, false);
}

GENCOT_GALLERY_WINDOW(galleryListaTarjetas, "lista-tarjetas-seleccion-simple")
{
    return new ListWindow(false);
}

// Uses the same card list class as the single-selection entry; only the flag differs, which adds
// check marks, wider cards and three ticked rows.
GENCOT_GALLERY_WINDOW(galleryListaItems, "lista-items-seleccion-multiple")
{
    return new ListWindow(true);
}
