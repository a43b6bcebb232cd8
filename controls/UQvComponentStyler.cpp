/*
 * Supplies the fallback behaviour for controls without a styler of their own, and the functions
 * that switch and read enabled and read-only state on a plain QWidget. The null styler's three
 * operations first pass the control's class name to the log, which drops the ignored names; two of
 * them then hand the state change to QvControlState. Those functions keep no table of controls:
 * the state is in the widget itself, in its own property or in a dynamic one attached to it.
 */
#include "UQvComponentStyler.h"

#include "foundation/uQvWriteToLog.h"

#include <QAbstractItemView>
#include <QMetaObject>
#include <QMetaProperty>
#include <QVariant>
#include <QWidget>

bool TQvComponentStyler::HasInnerChildren(const QWidget *) const
{
    return false;
}

TQvComponentStylerNull::TQvComponentStylerNull()
{
    const char *const names[] = {
        // the system's own frames and inner parts
        "TEditCantFrm", "TEditDayFrm", "TEditTimeFrm", "TEditTipoHoraFrm", "TFraAuditoria", "TfraAuxiliares",
        "TfraEstadoTipoAsiento", "TfraJerarquia", "TframeJerarquia", "TFrameProvinciaPais", "TframeUnidadAdicional",
        "TFraParamAsiento", "TfraParametroOrdenRpt", "TFraParamGeneral", "TfraTipoAuxiliarAuxiliares",
        "TfrClaseIndicador", "TFrmCargaHorario", "TfrmClasificador", "TfrmDireccion", "TfrmModulos",
        "TfrmSeleccionadorART", "TfrmSeleccionadorCLI", "TfrmSeleccionadorCN", "TfrmSeleccionadorPROV",
        "TfrmSeleccionadorS", "TWizardPageMv", "TGridToGridWithFilter", "TcxControlScrollBar",
        "TcxCustomComboBoxInnerEdit", "TcxCustomInnerMemo", "TcxCustomInnerTextEdit", "TcxCustomRadioGroupButton",
        "TcxDBRadioGroupButton", "TcxSizeGrip", "TPopupDataList", "TPopupDataListMV", "TTimerSpeedButton",
        "TcxCheckGroupButton", "TcxInnerListBox",
        // Qt's inner widgets a walk can meet
        "QSizeGrip", "QSplitterHandle", "QToolBarSeparator", "QToolBarExtension", "QTableCornerButton",
        "QAbstractScrollAreaScrollBarContainer", "QComboBoxPrivateContainer", "QDockWidgetTitleButton",
        "QFocusFrame", "QRubberBand"};
    for (const char *n : names)
        FIgnoredControlClassNames.append(QString::fromLatin1(n));
}

void TQvComponentStylerNull::SetStyle(QWidget *AComponent)
{
    LoguearComponent(AComponent);
}

// The unnamed format flag has no effect here, since this styler has no colours. Each call logs the
// class again; names already logged are not remembered.
void TQvComponentStylerNull::SetControlEnabled(QWidget *AComponent, bool AEnabled, bool)
{
    LoguearComponent(AComponent);
    QvControlState::ApplyEnabled(AComponent, AEnabled);
}

void TQvComponentStylerNull::SetControlReadOnly(QWidget *AComponent, bool AReadOnly, bool)
{
    LoguearComponent(AComponent);
    QvControlState::ApplyReadOnly(AComponent, AReadOnly);
}

void TQvComponentStylerNull::LoguearComponentClassNoContemplado(const QString &AClassName) const
{
    if (FIgnoredControlClassNames.contains(AClassName, Qt::CaseSensitive))
        return;
    TManagedLogFile::Write(ltMsg, QStringLiteral("TQvComponentStylerNull.LoguearComponentClassNoContemplado: ") +
                                      AClassName);
}

void TQvComponentStylerNull::LoguearComponent(const QWidget *AComponent) const
{
    if (AComponent)
        LoguearComponentClassNoContemplado(QvControlState::ClassNameOf(AComponent));
}

namespace QvControlState {

namespace {
// A dynamic property on the view, so the saved value goes away with the view and needs no cleanup.
const char kSavedTriggers[] = "qvEditTriggersBeforeReadOnly";
}

// The class name comes from the meta-object, so a subclass declared without Q_OBJECT reports the
// name of its nearest base that has it. Null gives an empty string.
QString ClassNameOf(const QWidget *AControl)
{
    return AControl ? QString::fromLatin1(AControl->metaObject()->className()) : QString();
}

void ApplyEnabled(QWidget *AControl, bool AEnabled)
{
    if (AControl)
        AControl->setEnabled(AEnabled);
}

bool ApplyReadOnly(QWidget *AControl, bool AReadOnly)
{
    if (!AControl)
        return false;
    const QMetaObject *mo = AControl->metaObject();
    const int idx = mo->indexOfProperty("readOnly");
    // A writable property wins over the item view branch, and the result is that of the write
    // itself.
    if (idx >= 0 && mo->property(idx).isWritable())
        return mo->property(idx).write(AControl, AReadOnly);
    if (auto *view = qobject_cast<QAbstractItemView *>(AControl)) {
        // The triggers the view had are kept, so switching back restores them.
        const QVariant saved = view->property(kSavedTriggers);
        if (AReadOnly) {
            // Saved only on the first request. A second read-only call would otherwise store
            // NoEditTriggers over the real value, and switching back would leave the view
            // uneditable.
            if (!saved.isValid())
                view->setProperty(kSavedTriggers, static_cast<int>(view->editTriggers()));
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        } else if (saved.isValid()) {
            view->setEditTriggers(QAbstractItemView::EditTriggers(saved.toInt()));
            // Writing an invalid QVariant removes the dynamic property, which also makes
            // IsReadOnly answer false again.
            view->setProperty(kSavedTriggers, QVariant());
        }
        return true;
    }
    return false;
}

bool IsReadOnly(const QWidget *AControl)
{
    if (!AControl)
        return false;
    const QMetaObject *mo = AControl->metaObject();
    const int idx = mo->indexOfProperty("readOnly");
    // Reading needs no writable property, so a control can report read-only here although
    // ApplyReadOnly cannot change it.
    if (idx >= 0)
        return mo->property(idx).read(AControl).toBool();
    // The saved triggers are the mark of read-only. A view that was given NoEditTriggers by other
    // means counts as not read-only.
    if (auto *view = qobject_cast<const QAbstractItemView *>(AControl))
        return view->property(kSavedTriggers).isValid();
    return false;
}

} // namespace QvControlState
