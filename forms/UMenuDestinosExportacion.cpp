/*
 * Fills a flat list with destinations and brings a click, Enter, F10 and the hot keys together in
 * Choose, which calls the owner's procedure. A hover change is turned into a selection, and when
 * the list drops its highlight it is put back on the selected line.
 */
#include "UMenuDestinosExportacion.h"

#include "foundation/UQvRepositoryImages.h"

#include <QLabel>

TMenuDestinosExportacion::TMenuDestinosExportacion(QWidget *AContainer,
                                                   TOnExecuteDestinoExportacionSelectedItem AProcedure)
    : FListView(new TListViewDestinosExportacion(AContainer)), FDestinoDeExportacionProcedure(std::move(AProcedure))
{
    FListView->ScrollBox()->setObjectName(QStringLiteral("ListViewDestinosExportacion"));
    FListView->SetOnPressEnterKey([this](TDestinoExportacion d) { Choose(d); });
    FListView->SetOnItemClick([this](TDestinoExportacion d) { Choose(d); });
    // SelectDestino hovers the same line again, but HoverIndex has recorded it before reporting
    // it, so the nested call returns at once.
    FListView->SetOnHoverChange([this](TDestinoExportacion d) { SelectDestino(d); });
    FListView->SetOnExit([this] {
        if (FListView->HasSelected())
            FListView->HoverIndex(FListView->SelectedIndex());
    });
    FListView->SetOnHotKeyDown([this](int &AKey) { HotKeyDown(AKey); });
    FListView->SetOneLineWithSelectionStyle();
    FListView->SetCursor(Qt::PointingHandCursor);
}

TMenuDestinosExportacion::~TMenuDestinosExportacion()
{
    // The container must still exist here, because the list deletes a scroll box that is the
    // container's child.
    delete FListView;
}

void TMenuDestinosExportacion::AddDestino(TDestinoExportacion ADestino)
{
    QIcon icon;
    RepositoryImages().GetIcon(ImageEnum(ADestino), icon, is32p);
    FListView->Add(ADestino, {TitleText(ADestino)}, icon);
    // The caption's ampersand marks the hot key: shown underlined.
    QLabel *label = FListView->Item(FListView->Count() - 1)->TextLines().constFirst();
    const QString caption = TitleText(ADestino);
    const qsizetype amp = caption.indexOf(u'&');
    QString text = caption.toHtmlEscaped();
    // In "Sa&ve" the ampersand is at 2, so "Sa", an underlined "v" and "e" are joined. Each piece
    // is escaped on its own to keep the tags intact; a trailing ampersand stays as text.
    if (amp >= 0 && amp + 1 < caption.size())
        text = caption.left(amp).toHtmlEscaped() + QStringLiteral("<u>") + caption.mid(amp + 1, 1).toHtmlEscaped() +
               QStringLiteral("</u>") + caption.mid(amp + 2).toHtmlEscaped();
    label->setTextFormat(Qt::RichText);
    label->setText(text);
}

void TMenuDestinosExportacion::SelectDestino(TDestinoExportacion AValue)
{
    // HoverValue and SelectValue throw for a value that is not in the list.
    if (!FListView->Contains(AValue))
        return;
    FListView->HoverValue(AValue);
    FListView->SelectValue(AValue);
}

void TMenuDestinosExportacion::SelectFirst()
{
    if (!FListView->IsEmpty())
        FListView->SelectIndex(0);
}

void TMenuDestinosExportacion::DoDestinoDeExportacionSelectedItemProcedure()
{
    if (FListView->HasSelected())
        Choose(FListView->SelectedValue());
}

void TMenuDestinosExportacion::Choose(TDestinoExportacion ADestino)
{
    if (FDestinoDeExportacionProcedure)
        FDestinoDeExportacionProcedure(ADestino);
}

void TMenuDestinosExportacion::HotKeyDown(int &AKey)
{
    if (AKey == Qt::Key_Return || AKey == Qt::Key_Enter || AKey == Qt::Key_F10) {
        DoDestinoDeExportacionSelectedItemProcedure();
        return;
    }
    const TDestinoExportacion d = DestinoFromHotKey(AKey);
    if (d == deNone || !FListView->Contains(d))
        return;
    // Selecting comes first, so the list already shows the line when the owner's procedure runs.
    SelectDestino(d);
    Choose(d);
}
