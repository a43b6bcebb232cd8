/*
 * Runs a search box whose results drop down in a grid over the owner widget. Keys in the edit
 * restart a short timer; when it fires, Search passes the text to LoadResults, which asks the
 * attached finder for records, arranges the columns and shows the panel. AcceptSelection then
 * stores the key, closes the panel, returns the focus and calls the handlers. FState,
 * FShowingPrompt and FShowingResults steer almost every step, and focus changes read them too, so
 * they must be set before the focus moves or the text changes.
 */
#include "uQuickFinder.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include "data/UadoUtils.h"
#include "foundation/UQvRepositoryImages.h"
#include "platform/db/DataSetModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

using namespace platform::db;

namespace {
// The sides of the owner the result panel keeps its distance to when the owner is resized.
enum TAnchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

struct TLayout {
    int FontSize;
    int BorderWidth;
    bool IconColour; // else $808080
    int Offset;      // panel top below the edit
    int BottomGap;
    int Anchors;     // 0: the panel keeps those it had
};
// The default branch also serves qftSecondaryFinder. Its anchors are 0, so SetQuickFinderType
// leaves the panel's anchors as they were.
TLayout layoutOf(TQuickFinderType t)
{
    switch (t) {
    case qftMenuFinder: return {11, 2, true, 17, 21, akTop | akRight | akBottom};
    case qftMainFinder: return {10, 2, true, 5, 21, akTop | akRight | akBottom};
    case qftMenuVexaFinder: return {11, 2, true, 1, 1, akLeft | akTop | akBottom};
    default: return {9, 1, false, 1, 1, 0};
    }
}

// Display lines: "FIELD" or "FIELD=Label".
QString lineField(const QString &line)
{
    // Only the first equals sign splits: "NAME=Full name" gives "NAME", and a label may hold
    // further signs.
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.left(eq);
}
bool lineHasLabel(const QString &line)
{
    return line.indexOf(u'=') >= 0;
}
// The line number doubles as the field's place among the labelled columns. -1 means the field is
// not listed, and LoadResults hides it.
int displayLine(const QStringList &lines, const QString &field)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lineField(lines[i]).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QColor kSelectedRow(0xE1, 0xE1, 0xE1);

// Paints a result cell itself, in place of the style, so that the parts matching the search text
// can stand on the highlight colour.
class THighlightDelegate : public QStyledItemDelegate
{
public:
    THighlightDelegate(TQuickFinder *AFinder, TQuickFinderGrid *AGrid)
        : QStyledItemDelegate(AGrid), FFinder(AFinder), FGrid(AGrid)
    {
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect cell = option.rect;
        p->save();
        p->fillRect(cell, selected ? kSelectedRow : QColor(Qt::white));
        p->setPen(Qt::black);
        p->setFont(option.font);
        const Qt::Alignment align =
            Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        const bool right = align & Qt::AlignRight;
        const QRect textRect = cell.adjusted(2, 2, -2, -2);
        const QString search = FGrid->FSearchText;
        const auto parts = TQuickFinderGrid::HighlightParts(search, text);
        // A cell with a single part, whether nothing matched or the match covers it all, is drawn
        // plain in one call.
        if (search.isEmpty() || !FFinder->Finder() || parts.size() < 2) {
            p->drawText(textRect, int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom), text);
            p->restore();
            return;
        }
        const QFontMetrics fm(option.font);
        // The parts are drawn from left to right even in a right-aligned cell, so the start is
        // worked out from the whole width: with cell.right() 199 and a text 50 wide, x is 145.
        int x = right ? cell.right() - 4 - fm.horizontalAdvance(text) : textRect.left();
        const QPalette pal = QApplication::palette();
        for (const auto &[part, lit] : parts) {
            const int w = fm.horizontalAdvance(part);
            const QRect r(x, textRect.bottom() + 1 - fm.height(), w, fm.height());
            if (lit) {
                p->fillRect(r, pal.color(QPalette::Highlight));
                p->setPen(pal.color(QPalette::HighlightedText));
            } else {
                p->setPen(Qt::black);
            }
            p->drawText(r, int(Qt::AlignLeft | Qt::AlignBottom), part);
            x += w;
        }
        p->restore();
    }

private:
    TQuickFinder *FFinder;
    TQuickFinderGrid *FGrid;
};
} // namespace

// --- The edit ----------------------------------------------------------------------

void TQuickFinderEdit::SetFocus()
{
    setFocus();
    // Qt's own setFocus does not come through here. Only callers of SetFocus run the callback,
    // which clears a prompt still standing in the edit.
    if (FOnSetFocus)
        FOnSetFocus();
}

// --- The box -------------------------------------------------------------------------

TCustomQuickFinder::TCustomQuickFinder(QWidget *AOwner)
    : QFrame(AOwner), FEditor(new TQuickFinderEdit(this)), FImage(new QLabel(this))
{
    setMinimumSize(160, 22);
    resize(160, 22);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFrameShape(QFrame::Box);
    FFinderWidth = width() - 1;
    FEditor->setObjectName(QStringLiteral("FEditor"));
    FEditor->setFocusPolicy(Qt::ClickFocus);
    FEditor->setFrame(false);
    QFont font(QStringLiteral("Calibri light"));
    font.setPointSize(10);
    FEditor->setFont(font);
    // The 26 leaves room for the icon: at width 160 the edit is 130 wide and ends at 132, the icon
    // starts 5 further at 137 and ends at 156. resizeEvent repeats the same sums and must change
    // with them.
    FEditor->setGeometry(2, 1, width() - 2 * 2 - 26, height() - 2);
    FImage->setObjectName(QStringLiteral("FImage"));
    FImage->setAlignment(Qt::AlignCenter);
    FImage->setGeometry(FEditor->geometry().right() + 1 + 5, FEditor->y(), 19, 17);
    FImage->setCursor(Qt::PointingHandCursor);
    FImage->installEventFilter(this);
    connect(FEditor, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.isEmpty())
            SetDefaultStyle();
    });
    connect(FEditor, &QLineEdit::returnPressed, this, [this] {
        if (OnFind)
            OnFind(this, FEditor->text());
    });
    FEditor->FOnSetFocus = [this] { EditorFocused(); };
    SetDefaultStyle();
}

void TCustomQuickFinder::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    // The edit keeps both its margins, the icon its place at the right edge.
    FEditor->setGeometry(2, 1, qMax(0, width() - 2 * 2 - 26), FEditor->height());
    FImage->move(FEditor->geometry().right() + 1 + 5, FEditor->y());
}

// State, text colour and icon change together, because IconClick decides by FState what a click on
// the visible icon does.
void TCustomQuickFinder::SetStyle(TQuickFinderState AState, const QColor &AColor, int AImage)
{
    FState = AState;
    QPalette pal = FEditor->palette();
    pal.setColor(QPalette::Text, AColor);
    FEditor->setPalette(pal);
    QIcon icon;
    RepositoryImages().GetIcon(TImageEnum(AImage), icon, is16p);
    FImage->setPixmap(icon.pixmap(16, 16));
}

void TCustomQuickFinder::SetDefaultStyle()
{
    SetStyle(qfsNormal, Qt::black, ieQuickFinderSearch);
}

void TCustomQuickFinder::SetShowingGridStyle()
{
    SetStyle(qfsShowingGrid, QColor(0x60, 0x60, 0x60), ieQuickFinderCancel);
}

void TCustomQuickFinder::SetNotFoundStyle()
{
    // $0013E4: red 228, green 19.
    SetStyle(qfsNotFound, QColor(228, 19, 0), ieQuickFinderNotFound);
}

// In the normal state the icon searches; in the other two it empties the edit. Clearing raises
// textChanged, whose handler brings the normal style back.
void TCustomQuickFinder::IconClick()
{
    if (FState == qfsNormal) {
        Search();
        return;
    }
    FEditor->clear();
    if (FEditor->isEnabled() && FEditor->isVisible())
        FEditor->setFocus();
}

bool TCustomQuickFinder::eventFilter(QObject *o, QEvent *e)
{
    if (o == FImage && e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        IconClick();
        return true;
    }
    return QFrame::eventFilter(o, e);
}

// --- The grid -------------------------------------------------------------------------

TQuickFinderGrid::TQuickFinderGrid(TQuickFinder *AFinder, QWidget *AParent) : QTableView(AParent), FFinder(AFinder)
{
    // The view does not take ownership of a delegate; the grid passed as its parent deletes it.
    setItemDelegate(new THighlightDelegate(AFinder, this));
    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background: #F7F7F7; color: black; "
                                                     "border: 0px; border-right: 1px solid #E1E1E1; "
                                                     "padding-left: 2px; }"));
    QFont f(QStringLiteral("Segoe UI"));
    f.setPointSize(9);
    setFont(f);
}

// Cuts a text into matched and unmatched parts that join up to the original again. Searching "an"
// in "Banana" gives "B", "an" lit, "an" lit, "a". An empty search or no match gives the whole text
// as one unlit part.
QList<std::pair<QString, bool>> TQuickFinderGrid::HighlightParts(const QString &ASearch, const QString &AText)
{
    QList<std::pair<QString, bool>> out;
    if (ASearch.isEmpty())
        return {{AText, false}};
    QString rest = AText;
    while (true) {
        // The position counts from 1, and 0 means none. It is found in the folded text but used on
        // the original, so folding must keep each character in its place.
        const int p = TQuickFinder::AccentInsensitivePos(ASearch, rest);
        if (p == 0)
            break;
        if (p > 1)
            out.append({rest.left(p - 1), false});
        out.append({rest.mid(p - 1, ASearch.size()), true});
        // The rest shrinks by at least one character each round, as the search is not empty here,
        // so the loop ends.
        rest = rest.mid(p - 1 + ASearch.size());
    }
    if (out.isEmpty())
        return {{AText, false}};
    if (!rest.isEmpty())
        out.append({rest, false});
    return out;
}

// --- The finder -------------------------------------------------------------------------

TQuickFinder::TQuickFinder(QWidget *AOwner)
    : TCustomQuickFinder(AOwner), FTimer(new QTimer(this)), FPanel(new QFrame(AOwner)),
      FGrid(new TQuickFinderGrid(this, FPanel)), FDataSet(new TCustomClientDatasetMV(this)),
      FModel(new TDataSetModel(this)), FOwner(AOwner)
{
    TQvStyler::RegisterControlClass<TQvControlStylerDummy>(QStringLiteral("TQuickFinder"));
    FFinderPrompt = QStringLiteral("Buscar...");
    // While this is set, Search ignores the edit, so the prompt is never sent to the finder.
    FShowingPrompt = true;
    FEditor->setText(FFinderPrompt);
    QPalette pal = FEditor->palette();
    pal.setColor(QPalette::Text, pal.color(QPalette::PlaceholderText));
    FEditor->setPalette(pal);
    FEditor->installEventFilter(this);
    // Drops the base class's handlers: Return goes through EditKeyDown here, and text changes get
    // the handler below. This must precede the new connect, which it would otherwise remove as
    // well.
    disconnect(FEditor, &QLineEdit::returnPressed, this, nullptr);
    disconnect(FEditor, &QLineEdit::textChanged, this, nullptr);
    // Any edit of the text brings back the normal look, which also ends the not-found state. An
    // empty text closes the results too.
    connect(FEditor, &QLineEdit::textChanged, this, [this](const QString &t) {
        SetDefaultStyle();
        if (t.isEmpty()) {
            HideResults();
            FShowingPrompt = false;
        }
        update();
    });

    // Being single-shot and restarted by key releases, the timer fires once after the keys have
    // rested for the interval.
    FTimer->setSingleShot(true);
    FTimer->setInterval(250);
    connect(FTimer, &QTimer::timeout, this, &TQuickFinder::Search);

    FModel->SetDataSet(FDataSet);
    FPanel->setObjectName(QStringLiteral("Panel"));
    FPanel->hide();
    FPanel->setAutoFillBackground(true);
    FPanel->setFrameShape(QFrame::Box);
    FGrid->setObjectName(QStringLiteral("Grid"));
    FGrid->setModel(FModel);
    FModel->AttachView(FGrid);
    // Keys reach the grid, double clicks its viewport, and resizes the panel and the owner, so
    // each is watched separately.
    FGrid->installEventFilter(this);
    FGrid->viewport()->installEventFilter(this);
    FPanel->installEventFilter(this);
    if (AOwner)
        AOwner->installEventFilter(this);
    // Set before the type, because the secondary type brings no anchors and would leave the field
    // without a value.
    FPanelAnchors = akLeft | akTop;
    SetQuickFinderType(qftSecondaryFinder);
    FNonFocusableClasses = {QString::fromLatin1(metaObject()->className()), QStringLiteral("TcxTabControl"),
                            QStringLiteral("TcxCustomInnerTreeView")};
    // Every finder follows the focus on its own.
    FFocusConnection = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget *, QWidget *now) { ActiveControlChanged(now); });
}

TQuickFinder::~TQuickFinder()
{
    // Set first: deleting the panel can move the focus and resize widgets, and the handlers for
    // both return at once on this flag.
    FDestroying = true;
    disconnect(FFocusConnection);
    FTimer->stop();
    // The panel is a child of the owner, not of this box, so it would stay behind if it were not
    // deleted here.
    delete FPanel;
}

int TQuickFinder::Delay() const
{
    return FTimer->interval();
}

void TQuickFinder::SetDelay(int AValue)
{
    // Zero is accepted; the search then runs as soon as the event loop is free.
    if (AValue < 0)
        throw std::out_of_range("Range check error");
    FTimer->setInterval(AValue);
}

void TQuickFinder::SetPrompt(const QString &AValue)
{
    FFinderPrompt = AValue;
    FEditor->setText(AValue);
}

void TQuickFinder::SetQuickFinderType(TQuickFinderType AValue)
{
    FType = AValue;
    const TLayout l = layoutOf(AValue);
    // A type without anchors keeps those of the type set before it, so the result depends on the
    // order of the calls.
    if (l.Anchors)
        FPanelAnchors = l.Anchors;
    QFont f = FGrid->font();
    f.setPointSize(l.FontSize);
    FGrid->setFont(f);
    FGrid->horizontalHeader()->setFont(f);
    // The row height follows the font, with 6 pixels to spare, so a larger type gets taller rows.
    FGrid->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
    FPanel->setLineWidth(l.BorderWidth);
    QPalette pal = FPanel->palette();
    const QColor c = l.IconColour ? TQvRepositoryImages::IconColor() : QColor(0x80, 0x80, 0x80);
    pal.setColor(QPalette::Window, c);
    pal.setColor(QPalette::WindowText, c);
    FPanel->setPalette(pal);
}

void TQuickFinder::SetFocus()
{
    setFocus();
    FEditor->SetFocus();
}

void TQuickFinder::Enable()
{
    FEnabled = true;
    SetDefaultStyle();
    setEnabled(true);
    FEditor->setEnabled(true);
    update();
}

void TQuickFinder::Disable()
{
    // Kept apart from Qt's own enabled state because ResetToPrompt reads it: a disabled box does
    // not get the normal style back.
    FEnabled = false;
    setEnabled(false);
    FEditor->setEnabled(false);
    update();
}

void TQuickFinder::ShowIndicator()
{
    FEditor->setEnabled(false);
    QPalette pal = FEditor->palette();
    pal.setColor(QPalette::Text, pal.color(QPalette::PlaceholderText));
    FEditor->setPalette(pal);
    // The greyed box shows while a long search runs; only painting is let through.
    FEditor->repaint();
}

// Closes what ShowIndicator opened. Disabling the edit can cost it the focus, so a visible edit
// takes it again.
void TQuickFinder::HideIndicator()
{
    FEditor->setEnabled(true);
    QPalette pal = FEditor->palette();
    pal.setColor(QPalette::Text, Qt::black);
    FEditor->setPalette(pal);
    if (FEditor->isVisible())
        FEditor->setFocus();
}

// Returns the place counted from 1, or 0 when Sub does not occur: "jose" in "San José" gives 5.
// Case and the listed accents are ignored on both sides.
int TQuickFinder::AccentInsensitivePos(const QString &Sub, const QString &Text)
{
    static const QString from = QStringLiteral("áéíóúüÁÉÍÓÚÜ");
    static const QString to = QStringLiteral("aeiouuAEIOUU");
    auto fold = [](QString s) {
        for (QChar &c : s) {
            // Both strings run in step: the place of the accented letter in one is the place of
            // its plain letter in the other.
            const qsizetype i = from.indexOf(c);
            if (i >= 0)
                c = to[i];
        }
        // Every letter, not A to Z only: Ñ matches ñ.
        return s.toLower();
    };
    return int(fold(Text).indexOf(fold(Sub))) + 1;
}

QString TQuickFinder::CapitalizeLabel(const QString &S)
{
    // "FECHA_ALTA" becomes "Fecha alta": the first letter stays large, the rest goes small, and
    // underscores turn into spaces.
    QString out = S.left(1).toUpper() + S.mid(1).toLower();
    return out.replace(u'_', u' ');
}

// Reached from the timer, the Return key and the icon. Stopping the timer first keeps one text
// from being searched twice.
void TQuickFinder::Search()
{
    FTimer->stop();
    // The prompt is no search.
    if (FShowingPrompt)
        return;
    const QString text = FEditor->text().trimmed();
    if (text.isEmpty())
        return;
    const int count = LoadResults(text);
    if (count <= 0)
        return;
    // A single record whose forced field equals the typed text exactly, case included, is taken
    // without asking the user to choose.
    if (count == 1 && !ForceSelectFieldName.isEmpty()) {
        TField *f = FDataSet->FindField(ForceSelectFieldName);
        if (f && f->AsString() == text) {
            AcceptSelection();
            FEditor->SetFocus();
            return;
        }
    }
    ShowResults();
}

// Returns the number of records found. Without a finder, or with incomplete field definitions, it
// returns 0 early and leaves the box's style and the old results untouched.
int TQuickFinder::LoadResults(const QString &AText)
{
    if (!FFinder)
        return 0;
    // Called before GetFields, so what the handler changes in the finder already counts for this
    // search.
    if (BeforeFind)
        BeforeFind(this);
    const TQuickFinderFields fields = FFinder->GetFields();
    if (fields.KeyField.isEmpty() || fields.SearchFields.isEmpty() || fields.DisplayFields.isEmpty())
        return 0;
    FSearchText = AText;
    // The delegate reads this copy when it paints, so it must be the text the records were found
    // with, not what the edit holds later.
    FGrid->FSearchText = AText;
    FGrid->FShowColumnTitles = ShowColumnTitles;
    FGrid->horizontalHeader()->setVisible(ShowColumnTitles);
    FDataSet->Close();
    const RecordsetPtr rs = FFinder->Find(AText);
    FDataSet->SetRecordsetMV(rs);
    int count = 0;
    if (rs) {
        FDataSet->Open();
        FDataSet->First();
        count = FDataSet->RecordCount();
        // One slot for each display line; a field with a label lands in its line's slot, and
        // unused slots stay null. With the lines "CODE" and "NAME=Full name", NAME comes first and
        // CODE follows.
        QList<TField *> labelled(fields.DisplayFields.size(), nullptr);
        QList<TField *> plain;
        for (TField *f : FDataSet->Fields()) {
            const int line = displayLine(fields.DisplayFields, f->FieldName());
            f->Visible = line >= 0;
            if (line < 0)
                continue;
            const QString &l = fields.DisplayFields[line];
            f->DisplayLabel = CapitalizeLabel(lineHasLabel(l) ? l.mid(l.indexOf(u'=') + 1) : f->FieldName());
            if (lineHasLabel(l))
                labelled[line] = f;
            else
                plain << f;
        }
        // Sent once all fields have their visibility and label, and before the columns are looked
        // up through the model below.
        FDataSet->DataEvent(deLayoutChange);
        // Labelled lines first, in their order; the other shown fields after them.
        QList<TField *> order;
        for (TField *f : labelled)
            if (f)
                order << f;
        order << plain;
        QHeaderView *h = FGrid->horizontalHeader();
        for (int visual = 0; visual < order.size(); ++visual)
            for (int c = 0; c < FModel->columnCount(); ++c)
                if (FModel->FieldAt(c) == order[visual]) {
                    // Places are filled from the left, so the wanted column stands at this place
                    // or further right, and moving it leaves the finished ones alone.
                    h->moveSection(h->visualIndex(c), visual);
                    break;
                }
        FGrid->setShowGrid(FModel->columnCount() != 1);
        FitColumnWidths();
    }
    // A finder that returned no recordset ends here too, as count is still 0.
    if (count == 0) {
        SetNotFoundStyle();
        HideResults();
        if (FEditor->isEnabled() && FEditor->isVisible())
            FEditor->setFocus();
    } else {
        SetShowingGridStyle();
        ShowResults();
    }
    update();
    return count;
}

// Sets each column to its widest title or value plus 6 pixels. It measures all rows of the model,
// so its cost grows with the result.
void TQuickFinder::FitColumnWidths()
{
    const QFontMetrics fm(FGrid->font());
    const QFontMetrics title(FGrid->horizontalHeader()->font());
    // Paired with EnableControls at the end; an early return between them would leave the data
    // set's controls disabled.
    FDataSet->DisableControls();
    FDataSet->First();
    QList<int> widths;
    for (int c = 0; c < FModel->columnCount(); ++c)
        widths << title.horizontalAdvance(FModel->headerData(c, Qt::Horizontal).toString()) + 6;
    const int rows = FModel->rowCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < FModel->columnCount(); ++c) {
            const QString t = FModel->index(r, c).data().toString();
            if (!t.isEmpty())
                widths[c] = std::max(widths[c], fm.horizontalAdvance(t) + 6);
        }
    for (int c = 0; c < widths.size(); ++c)
        FGrid->setColumnWidth(c, widths[c]);
    // Kept because PositionResults may stretch the last column; later placements start from these
    // widths again.
    FFittedWidths = widths;
    FDataSet->First();
    FDataSet->EnableControls();
}

void TQuickFinder::ShowResults()
{
    if (OnShowGrid)
        OnShowGrid(this);
    // Set before the focus moves: the edit's FocusOut would otherwise take the branch that resets
    // to the prompt.
    FShowingResults = true;
    FGrid->show();
    FPanel->show();
    PositionResults();
    FPanel->setFocus();
    FGrid->setFocus();
    if (FDataSet->Active())
        FDataSet->First();
}

void TQuickFinder::HideResults()
{
    // A hidden grid would hand the focus to the window's next control, which would then be
    // taken for the one to return to: the edit takes it first.
    if (FPanel->isAncestorOf(QApplication::focusWidget()) && FEditor->isEnabled() && FEditor->isVisible())
        FEditor->setFocus();
    FShowingResults = false;
    FGrid->hide();
    FPanel->hide();
    if (OnHideGrid)
        OnHideGrid(this);
}

// Places the panel below the edit, in the owner's coordinates. Does nothing without an owner or
// during destruction.
void TQuickFinder::PositionResults()
{
    if (FDestroying || !FOwner)
        return;
    const QRect R = FOwner->contentsRect();
    const QPoint xy = mapTo(FOwner, QPoint(0, 0));
    const int X = xy.x(), Y = xy.y(), W = width();
    const TLayout l = layoutOf(FType);
    // Measured on the widths the values asked for, so that placing the panel
    // again gives the same result.
    QHeaderView *header = FGrid->horizontalHeader();
    // Stored widths are used only while they match the model's columns one to one; otherwise the
    // current widths of the grid count.
    const bool fitted = FFittedWidths.size() == FModel->columnCount();
    int columns = 0, lastShown = -1;
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (header->isSectionHidden(c))
            continue;
        columns += fitted ? FFittedWidths[c] : FGrid->columnWidth(c);
        lastShown = c;
    }
    const int arrow = FGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The columns' total plus room for a vertical scroll bar and 6 spare pixels.
    const int wanted = arrow + 6 + columns;
    const int top = Y + FEditor->y() + FEditor->height() + l.Offset;
    // The panel reaches down to the gap above the owner's lower edge: with an inner height of 600
    // from 0, top 40 and gap 21, it is 539 high.
    const int height = R.bottom() + 1 - top - l.BottomGap;
    int left = 0, width = 0;
    switch (FType) {
    case qftMenuFinder:
    case qftMainFinder:
        // At least as wide as the columns or the space from the box to the right edge, but at most
        // three quarters of the owner. With owner 1000, X 700, border 2 and wanted 400: max(302,
        // 404) is 404, below the limit of 750, so a main finder starts at 596.
        width = std::min(std::max(R.width() - X + 2, 2 * l.BorderWidth + wanted), R.width() * 3 / 4);
        left = R.width() - width - (FType == qftMenuFinder ? 1 : 0);
        // The last shown column takes the room the others leave, so that the
        // columns fill the panel and a right-aligned value stays in view.
        if (width > wanted && lastShown >= 0)
            FGrid->setColumnWidth(lastShown, width - wanted + (fitted ? FFittedWidths[lastShown]
                                                                          : FGrid->columnWidth(lastShown)));
        else if (lastShown >= 0 && fitted)
            FGrid->setColumnWidth(lastShown, FFittedWidths[lastShown]);
        break;
    case qftSecondaryFinder:
        switch (QuickFinderPosition) {
        // At least twice the box's width, and never ending left of the box: X 50 and W 160 give
        // max(320, 210) = 320.
        case qfpDefault: left = 0; width = std::max(2 * W, X + W); break;
        case qfpLeft: left = 0; width = X + W - 3; break;
        case qfpCenterLeft: left = 0; width = 2 * W + X; break;
        case qfpCenterRight: left = X - W; width = R.width() - left; break;
        case qfpRight: left = X - 2; width = std::min(wanted, R.width() - left); break;
        }
        break;
    case qftMenuVexaFinder:
        left = X - 2;
        width = std::min(wanted, R.width() - left);
        break;
    }
    FPanel->setGeometry(left, top, width, height);
    FGrid->setGeometry(FPanel->contentsRect());
    // The base from which FollowAnchors measures until the next placement.
    FAnchoredOwnerSize = R.size();
    FAnchoredGeometry = FPanel->geometry();
    if (FFinder)
        FPanel->raise();
}

void TQuickFinder::FollowAnchors()
{
    if (FDestroying || !FOwner)
        return;
    const QSize now = FOwner->contentsRect().size();
    // Without an earlier placement there is nothing to compare with, so the present geometry
    // becomes the base and the panel stays put.
    if (!FAnchoredOwnerSize.isValid()) {
        FAnchoredOwnerSize = now;
        FAnchoredGeometry = FPanel->geometry();
        return;
    }
    // Measured from the placement, not from the last change: a panel
    // squeezed to nothing grows back to its own size.
    const int dw = now.width() - FAnchoredOwnerSize.width();
    const int dh = now.height() - FAnchoredOwnerSize.height();
    QRect g = FAnchoredGeometry;
    // Two opposite anchors stretch the panel, a far one alone moves it. With right, top and bottom
    // set, an owner 50 wider and 30 higher shifts it 50 to the right and makes it 30 higher.
    if ((FPanelAnchors & akRight) && (FPanelAnchors & akLeft))
        g.setWidth(std::max(0, g.width() + dw));
    else if (FPanelAnchors & akRight)
        g.translate(dw, 0);
    if ((FPanelAnchors & akBottom) && (FPanelAnchors & akTop))
        g.setHeight(std::max(0, g.height() + dh));
    else if (FPanelAnchors & akBottom)
        g.translate(0, dh);
    if (g != FPanel->geometry())
        FPanel->setGeometry(g);
}

// Takes the current record as the user's choice. Does nothing when the data set is closed or
// empty, so Return on an empty grid has no effect.
void TQuickFinder::AcceptSelection()
{
    if (!FDataSet->Active() || FDataSet->IsEmpty())
        return;
    // The chosen record, as the grid showed it before it was hidden.
    const int recNo = FDataSet->RecNo();
    SetDefaultStyle();
    HideResults();
    const TQuickFinderFields fields = FFinder ? FFinder->GetFields() : TQuickFinderFields{};
    TField *key = fields.KeyField.isEmpty() ? nullptr : FDataSet->FindField(fields.KeyField);
    if (key) {
        // Hiding the grid runs OnHideGrid, whose handler may have moved the data set, so the
        // chosen record is made current again before its key is read.
        if (FDataSet->RecNo() != recNo)
            FDataSet->SetRecNo(recNo);
        // Stored before the focus returns and before the handlers run, so both can already read
        // the new key.
        FSelectedKey = key->Value();
        // No pending events are run here: a handler must not come back into this one.
        ReturnFocus();
        if (AfterFind || AfterFindEx) {
            if (AfterFind)
                AfterFind(FSelectedKey);
            if (AfterFindEx) {
                const RecordsetPtr rs = FDataSet->Recordset();
                // Record numbers count from 1 while move takes a distance: record 3 is reached by
                // moving 2 from the first.
                rs->moveFirst();
                rs->move(recNo - 1);
                // The handler gets a recordset of its own with the same structure and just the
                // chosen row, not the whole result.
                RecordsetPtr one = TQvDB::CopyStructureWithoutShape(rs);
                one->addNew();
                TQvDB::CopyFieldsValue(rs, one, {}, false);
                one->updateBatch(true);
                AfterFindEx(one);
            }
        } else if (FEditor->isEnabled() && FEditor->isVisible()) {
            FEditor->setFocus();
        }
    }
    // A search still waiting would open the results again after the choice.
    FTimer->stop();
}

void TQuickFinder::ReturnFocus()
{
    // Needed before anything else here, because ResetToPrompt returns at once while the state is
    // still that of an open grid.
    SetDefaultStyle();
    if (FLastActiveControl && FLastActiveControl->isEnabled() && FLastActiveControl->isVisible())
        FLastActiveControl->setFocus();
    if (FEditor->hasFocus() && FState != qfsShowingGrid) {
        // Nowhere to go back to: the edit keeps the focus, empty, for the
        // next search (a prompt would be searched with the typing).
        FTimer->stop();
        HideResults();
        FEditor->clear();
        FShowingPrompt = false;
        return;
    }
    ResetToPrompt();
}

void TQuickFinder::ResetToPrompt()
{
    // With results on display the typed text must stay, so this does nothing. A caller that wants
    // the prompt regardless sets the default style first, as ReturnFocus does.
    if (FState == qfsShowingGrid)
        return;
    // A search still waiting for the keys to rest would read the prompt.
    FTimer->stop();
    FShowingPrompt = true;
    HideResults();
    if (FEnabled)
        SetDefaultStyle();
    // Signals are held back because the textChanged handler would treat the prompt as typed text,
    // and an empty prompt would clear FShowingPrompt again.
    const QSignalBlocker block(FEditor);
    FEditor->setText(FFinderPrompt);
    update();
}

void TQuickFinder::EditorFocused()
{
    // Text other than the prompt is left as it is, so returning to the edit does not lose a
    // search.
    if (FEditor->text() == FFinderPrompt)
        FEditor->clear();
}

bool TQuickFinder::IsInside(QWidget *w) const
{
    return w == FEditor || w == FPanel || w == FGrid;
}

// Runs on each focus change in the application. It remembers the last control outside the finder,
// which ReturnFocus goes back to, and restores the prompt once the finder is left. A null widget
// is ignored.
void TQuickFinder::ActiveControlChanged(QWidget *AActive)
{
    if (!AActive || FDestroying)
        return;
    bool inside = IsInside(AActive);
    if (!inside && FShowingResults)
        ResetToPrompt();
    // A widget whose parent has this same class counts as inside, so the edit of another finder is
    // not remembered as the control to return to.
    if (QWidget *parent = AActive->parentWidget())
        inside = inside || QString::fromLatin1(parent->metaObject()->className())
                                   .compare(QString::fromLatin1(metaObject()->className()), Qt::CaseInsensitive) == 0;
    if (inside)
        return;
    // Controls of the listed classes and whole windows are not remembered either, so ReturnFocus
    // keeps its earlier target.
    if (!FNonFocusableClasses.contains(QString::fromLatin1(AActive->metaObject()->className()), Qt::CaseInsensitive) &&
        !AActive->isWindow()) {
        FLastActiveControl = AActive;
        // Leaves the open-grid state first; otherwise the reset on the next line would do nothing.
        SetDefaultStyle();
        ResetToPrompt();
        if (OnExit)
            OnExit(this);
    }
    if (FEditor->text().isEmpty())
        ResetToPrompt();
}

void TQuickFinder::EditFocusFromGrid()
{
    // Straight to the edit: disabling the panel on the way would hand the focus to the next
    // control of the window first, which would then be taken for the one to return to.
    if (FEditor->isEnabled() && FEditor->isVisible())
        FEditor->setFocus();
}

// Returns true when the key is used up and must not reach the edit. False lets the edit handle it
// as usual.
bool TQuickFinder::EditKeyDown(QKeyEvent *e)
{
    // A key going down stops the waiting search; its release starts the wait again.
    FTimer->stop();
    switch (e->key()) {
    case Qt::Key_Tab:
        // Returns false after the reset, so Tab still moves the focus on.
        ResetToPrompt();
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Search();
        // When the data set holds no recordset, Return acts like Tab. The key is posted, not sent,
        // so it is handled after this one has finished.
        if (!FDataSet->Recordset())
            QCoreApplication::postEvent(FEditor, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        return true;
    case Qt::Key_Down:
        if (FShowingResults) {
            FPanel->setFocus();
            FGrid->setFocus();
            // The first record is already selected when the results open, so Down from the edit
            // goes straight to the second.
            if (FDataSet->RecordCount() > 1 && FDataSet->RecNo() == 1)
                FDataSet->Next();
            return true;
        }
        return false;
    case Qt::Key_Escape:
        // Puts the focus into the panel, behind its siblings, so that HideResults finds it there
        // and hands it to the edit before ReturnFocus looks for the earlier control.
        if (FType == qftMenuFinder) {
            FPanel->lower();
            FPanel->show();
            FPanel->setFocus();
            FGrid->show();
            FGrid->setFocus();
        }
        HideResults();
        ReturnFocus();
        return true;
    case Qt::Key_Backspace:
        if (e->modifiers() & Qt::ControlModifier) {
            FEditor->clear();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Keys that move within the grid return false and reach it. Return chooses, Escape closes, and the
// others go back to the edit.
bool TQuickFinder::GridKeyDown(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        AcceptSelection();
        return true;
    case Qt::Key_Escape:
        // The focus leaves before the panel is hidden, so Qt does not pick the next control by
        // itself.
        EditFocusFromGrid();
        SetDefaultStyle();
        HideResults();
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Down:
        return false;
    case Qt::Key_Up:
        // Ctrl+Up on the first record steps back to the edit and leaves the results open; plain Up
        // there stays in the grid.
        if ((e->modifiers() & Qt::ControlModifier) && FDataSet->RecNo() == 1) {
            EditFocusFromGrid();
            return true;
        }
        return false;
    default: {
        // Tab and Shift+Tab too: they lead out of the grid, to the edit.
        EditFocusFromGrid();
        // Typing goes on in the edit.
        const QString t = e->text();
        // Printable characters and the backspace character count as typing. A letter such as "a"
        // (97) is passed on, while Tab (9) and Delete (127) only move the focus.
        const bool typed = !t.isEmpty() && (t[0] == QChar(8) || t[0].unicode() >= 32) && t[0] != QChar(127);
        if (typed || e->key() == Qt::Key_Backspace) {
            // A copy is sent because the original belongs to the grid. It passes through this
            // object's filter again, so EditKeyDown sees it like a key typed in the edit.
            QKeyEvent copy(QEvent::KeyPress, e->key(), e->modifiers(), t);
            QCoreApplication::sendEvent(FEditor, &copy);
        }
        return true;
    }
    }
}

bool TQuickFinder::eventFilter(QObject *o, QEvent *e)
{
    // Resizes are only listened to and still reach their widget. The grid follows its panel, and
    // the panel follows the owner.
    if (e->type() == QEvent::Resize) {
        if (o == FOwner)
            FollowAnchors();
        else if (o == FPanel)
            FGrid->setGeometry(FPanel->contentsRect());
    }
    if (o == FEditor) {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (EditKeyDown(static_cast<QKeyEvent *>(e)))
                return true;
            break;
        case QEvent::KeyRelease:
            // Escape has just closed the finder and must not start a search, and a held key waits
            // for its real release.
            if (static_cast<QKeyEvent *>(e)->key() != Qt::Key_Escape && !static_cast<QKeyEvent *>(e)->isAutoRepeat())
                FTimer->start();
            break;
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
            // Entering the edit starts a fresh search with empty text. While results are open the
            // text stays, which typing on from the grid depends on.
            if (!(FShowingResults && !FShowingPrompt)) {
                FPanel->hide();
                FShowingPrompt = false;
                FEditor->clear();
            }
            break;
        case QEvent::FocusOut:
            // With results open the focus may just have gone to the grid, so the new focus widget
            // decides; otherwise leaving the edit brings the prompt back.
            if (FShowingResults)
                ActiveControlChanged(QApplication::focusWidget());
            else
                ResetToPrompt();
            break;
        default:
            break;
        }
    } else if (o == FGrid) {
        if (e->type() == QEvent::KeyPress)
            return GridKeyDown(static_cast<QKeyEvent *>(e));
    } else if (o == FGrid->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        AcceptSelection();
        return true;
    }
    return TCustomQuickFinder::eventFilter(o, e);
}
