// The main window's grids size their columns to what they hold, from the
// first document typed in on.
#include "MainWindowFixture.h"

#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"
#include "cot/UFrmConfiguracion.h"
#include "platform/db/DataSetModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>

namespace {

// The columns in sight whose texts do not fit their width.
QStringList Cortadas(QTableView *view)
{
    QStringList cortadas;
    // The width needed is the larger of the widest cell's hint and the header's own hint. A column
    // that is short is reported as "title (have < need)", so a failed comparison with the empty
    // list says which column to look at and by how much.
    QHeaderView *h = view->horizontalHeader();
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        // QTableView redeclares sizeHintForColumn as protected, so the call goes through the base
        // class, where it is public; being virtual, it still runs the table's version.
        const int necesita = qMax(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(c), h->sectionSizeHint(c));
        if (view->columnWidth(c) < necesita)
            cortadas << QStringLiteral("%1 (%2 < %3)")
                            .arg(view->model()->headerData(c, Qt::Horizontal).toString())
                            .arg(view->columnWidth(c))
                            .arg(necesita);
    }
    return cortadas;
}

} // namespace

class MainWindowLayout : public MainWindowFixture
{
};

TEST_F(MainWindowLayout, TheSelectionGridFitsItsFirstDocumentTypedIn)
{
    Abrir();
    window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
    window->DBLookupTipoComp->setFocus();
    QTest::keyClicks(window->DBLookupTipoComp, QStringLiteral("FAC"));
    QTest::keyClick(window->DBLookupTipoComp, Qt::Key_Return);
    window->txtNroComp->setFocus();
    QTest::keyClicks(window->txtNroComp, QStringLiteral("A000100000101"));
    QTest::keyClick(window->txtNroComp, Qt::Key_Return);
    ASSERT_EQ(window->ModeloSeleccion->rowCount(), 1);
    // Pending events run before the measuring, so widths the grid adjusts through the event loop
    // have settled.
    QCoreApplication::processEvents();
    EXPECT_EQ(Cortadas(window->cxGridDBTableView2), QStringList()) << Cortadas(window->cxGridDBTableView2).join(
        QStringLiteral(", ")).toStdString();
}

TEST_F(MainWindowLayout, TheAgencySettingsShowTheWholeAddress)
{
    // The addresses run from short to long: the field must fit each one, and the dialog must keep
    // at least 540 pixels even for the shortest.
    const QString direcciones[] = {
        QStringLiteral("https://127.0.0.1/x"),
        QStringLiteral("https://127.0.0.1:41234/TransporteBienes/SeguridadCliente/presentarRemitos.do"),
        QStringLiteral("https://cot.test.arba.gov.ar/TransporteBienes/SeguridadCliente/presentarRemitos.do"),
    };
    for (const QString &url : direcciones) {
        // The address has to be in GVA123 before the dialog is built, as the dialog reads it from
        // there.
        Ejecutar(QStringLiteral("UPDATE GVA123 SET URL = '") + url + u'\'');
        TfrmConfiguracion dialogo(nullptr, dm.get());
        dialogo.show();
        QLineEdit *campo = dialogo.txtURL;
        QStyleOptionFrame marco;
        marco.initFrom(campo);
        // The style gives the rectangle left for text inside the frame, which is narrower than the
        // widget.
        const int visible = campo->style()->subElementRect(QStyle::SE_LineEditContents, &marco, campo).width();
        EXPECT_EQ(campo->text(), url);
        EXPECT_LE(campo->fontMetrics().horizontalAdvance(url), visible) << url.toStdString();
        EXPECT_GE(dialogo.width(), 540) << url.toStdString();
    }
}
