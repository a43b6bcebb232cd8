/*
 * Shows a list of log lines in a one-column table and saves them to a text file on request.
 * FormCreate builds all the widgets once, from the constructor; ShowLog then fills the table,
 * centres the dialog and runs it. It also keeps the list in fErrorList, and saving from the
 * context menu writes that copy, not the table's contents.
 */
#include "UFrmLog.h"

#include "ModalRunner.h"
#include "uMirvaMessage.h"

#include "controls/URadPureThemeStyler.h"
#include "platform/text/Cp1252.h"
#include "platform/text/DurableFile.h"

#include <QAction>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TFrmLogRepos::TFrmLogRepos(QWidget *parent) : QDialog(parent)
{
    FormCreate();
}

void TFrmLogRepos::FormCreate()
{
    setObjectName(QStringLiteral("FrmLogRepos"));
    resize(346, 208);
    GridTitle = QStringLiteral("Log del Proceso");

    Grid = new QFrame(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    m_model = new QStandardItemModel(0, 1, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Descripción")});
    TableView = new QTableView(Grid);
    TableView->setObjectName(QStringLiteral("TableView"));
    TableView->setModel(m_model);
    TableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The column stretches to the table's width and long lines wrap in it, so the rows must size
    // themselves to their contents or the wrapped text would be cut.
    TableView->setWordWrap(true);
    TableView->verticalHeader()->hide();
    TableView->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto *gridLayout = new QVBoxLayout(Grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(TableView);

    pmnLog = new QMenu(this);
    pmnLog->setObjectName(QStringLiteral("pmnLog"));
    Enviaraarchivo1 = pmnLog->addAction(QStringLiteral("Enviar a archivo"));
    Enviaraarchivo1->setObjectName(QStringLiteral("Enviaraarchivo1"));
    connect(Enviaraarchivo1, &QAction::triggered, this, &TFrmLogRepos::Enviaraarchivo1Click);
    for (QWidget *w : {static_cast<QWidget *>(Grid), static_cast<QWidget *>(TableView)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // popup() wants screen coordinates, so the position is mapped from the widget that sent
        // it.
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &pos) { pmnLog->popup(w->mapToGlobal(pos)); });
    }

    SaveDlg = new QFileDialog(this);
    SaveDlg->setObjectName(QStringLiteral("SaveDlg"));
    SaveDlg->setAcceptMode(QFileDialog::AcceptSave);
    SaveDlg->selectFile(QStringLiteral("Log.txt"));

    cxTabCtrlMain = new QFrame(this);
    cxTabCtrlMain->setObjectName(QStringLiteral("cxTabCtrlMain"));
    btnCerrar = new QPushButton(QStringLiteral("&Cerrar"), cxTabCtrlMain);
    btnCerrar->setObjectName(QStringLiteral("btnCerrar"));
    connect(btnCerrar, &QPushButton::clicked, this, &TFrmLogRepos::btnCerrarClick);
    auto *bottom = new QHBoxLayout(cxTabCtrlMain);
    bottom->addStretch();
    bottom->addWidget(btnCerrar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addWidget(cxTabCtrlMain);
}

void TFrmLogRepos::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFrmLogRepos::FormShow()
{
    TRadPureThemeStyler theme;
    theme.SetStyleToForm(this);
}

// A parent frame of 1000 by 800 at the origin has its centre at (499, 399); a dialog of 346 by 208
// goes to (326, 295). With neither parent nor screen it stays where it is.
void TFrmLogRepos::Centrar()
{
    QRect around;
    if (parentWidget())
        around = parentWidget()->window()->frameGeometry();
    else if (const QScreen *s = QGuiApplication::primaryScreen())
        around = s->availableGeometry();
    if (around.isValid())
        move(around.center() - QPoint(width() / 2, height() / 2));
}

int TFrmLogRepos::ShowLog(const QStringList &ErrorList)
{
    fErrorList = ErrorList;
    setWindowTitle(GridTitle);
    // Drops the rows of an earlier showing but keeps the header. The model owns the items appended
    // below.
    m_model->setRowCount(0);
    for (const QString &line : ErrorList) {
        auto *item = new QStandardItem(line);
        item->setData(ContentEven, Qt::BackgroundRole);
        m_model->appendRow(item);
    }
    Centrar();
    return RunModal(*this);
}

// Each line ends in CR LF, the last one too; an empty list gives no bytes. Answers whether the
// write succeeded.
bool TFrmLogRepos::GuardarEn(const QString &FileName) const
{
    QByteArray bytes;
    for (const QString &line : fErrorList) {
        bytes += platform::text::toSystemText(line);
        bytes += "\r\n";
    }
    return platform::text::DurableFile::write(FileName, bytes, platform::text::DurableFile::Replace);
}

void TFrmLogRepos::btnCerrarClick()
{
    // Closing a QDialog goes through reject(), the same way out as Esc.
    close();
}

void TFrmLogRepos::Enviaraarchivo1Click()
{
    // Goes through RunModal like the log itself, so an installed runner can answer for the file
    // dialog too.
    if (RunModal(*SaveDlg) != QDialog::Accepted)
        return;
    // value(0) gives an empty name when nothing is selected, where at(0) would be out of range.
    const QString fileName = SaveDlg->selectedFiles().value(0);
    if (fileName.isEmpty())
        return;
    if (!GuardarEn(fileName))
        MirvaMessageBox(QStringLiteral("No se puede crear el archivo \"%1\".").arg(QDir::toNativeSeparators(fileName)),
                        windowTitle(), MB_ICONERROR);
}
