// Keyboard-shortcut storage over a fixture shortcut table, and the shortcut
// text format.
#include "DataTestSupport.h"
#include "ErpFixture.h"

#include "data/udmConfigureKeys.h"
#include "data/uShortCutText.h"

#include <QPointer>

#include <gtest/gtest.h>

using datatest::ErpFixture;
using platform::db::DbValue;

namespace {

// The tests store this text in TRA71.FORM and pass it to the lookups. A row is found by ACCION and
// FORM together, so both sides must spell it alike.
const QString kForm = QStringLiteral("ACCION;FORM_TfrmPrueba");

// Base fixture for the tests on the shortcut table. Members are built in declaration order and
// destroyed in reverse, so erp has to stay above keys: the schema then exists before keys is built
// and until keys is gone.
class ConfigureKeys : public ::testing::Test
{
protected:
    ConfigureKeys() = default;
    // Lets a derived fixture choose the schema options. They have to arrive through the
    // constructor because erp builds its schema before SetUp runs.
    explicit ConfigureKeys(const ErpSchema::Options &options) : erp(options) {}

    // Writes one shortcut row straight into the table, past the object under test. The arguments
    // teclas and def are the current key and the default key; an empty teclas with a filled def is
    // a shortcut the user has removed.
    void row(const QString &accion, const QString &form, const QString &teclas, const QString &def)
    {
        erp.insert(QStringLiteral("TRA71"), {{QStringLiteral("ACCION"), DbValue(accion)},
                                             {QStringLiteral("FORM"), DbValue(form)},
                                             {QStringLiteral("ORDEN"), DbValue(erp.lastId + 1)},
                                             {QStringLiteral("TECLAS"), DbValue(teclas)},
                                             {QStringLiteral("TECLAS_DEF"), DbValue(def)}});
    }
    QString teclas(const QString &accion, const QString &form)
    {
        auto rs = erp.conn.OpenQuery(QStringLiteral("SELECT TECLAS FROM TRA71 WHERE ACCION = ? AND FORM = ?"),
                                     {DbValue(accion), DbValue(form)});
        return rs->recordCount() ? rs->value(0).toString() : QStringLiteral("<none>");
    }
    // Builds an action owned by the list, so no test deletes it. The object name is what ties the
    // action to a row's ACCION, and the tag has to be set before GetShortCuts looks at the action.
    QAction *action(TActionList &list, const char *name, const char *keys, int tag = 0)
    {
        auto *a = new QAction(&list);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        SetActionTag(a, tag);
        return a;
    }

    ErpFixture erp;
    TConfigureKeys keys{QStringLiteral("TRA71"), QStringLiteral("Vexa"), QString()};
};

// Gives each action a different starting key, so the result tells a key that was replaced from one
// that was kept or cleared. A row replaces the key, and an action without a usable row loses its
// key unless it is one of the exceptions below.
TEST_F(ConfigureKeys, StoredShortcutsGoOnTheWindowsActions)
{
    row(QStringLiteral("actGrabar"), kForm, QStringLiteral("Ctrl+G"), QStringLiteral("F2"));
    row(QStringLiteral("actFija"), kForm, QStringLiteral("F3"), QString());
    row(QStringLiteral("ArtSCNombrada"), kForm, QStringLiteral("Shift+F4"), QString());
    row(QStringLiteral("ACTMAYUS"), kForm, QStringLiteral("F6"), QString());
    row(QStringLiteral("actVacia"), kForm, QString(), QStringLiteral("F9"));
    row(QStringLiteral("actOtra"), QStringLiteral("ACCION;FORM_TfrmOtra"), QStringLiteral("F7"), QString());
    TActionList main, more;
    QAction *grabar = action(main, "actGrabar", "F2");
    // Tag 1 marks a fixed key: the row offers F3, yet the action must still have F10 after the
    // load.
    QAction *fija = action(main, "actFija", "F10", 1);
    // Has no row at all, like actOtra in this window, but keeps F11 where actOtra ends up empty.
    // The two carry the same tag, so the difference comes from the name.
    QAction *cd = action(main, "ActCDLibre", "F11");
    QAction *sc = action(more, "ArtSCNombrada", "F12");
    // The row is spelled ACTMAYUS. Names are matched with their letter case, so its F6 is not
    // taken, and F5 is cleared as for an action without a row.
    QAction *mayus = action(more, "actMayus", "F5");
    // The row exists with an empty TECLAS. That means "no key", so F9 is cleared even though
    // TECLAS_DEF holds the same F9; loading never falls back to the default.
    QAction *vacia = action(more, "actVacia", "F9");
    QAction *otra = action(more, "actOtra", "F8");

    // Both lists go in one call, since a window can spread its actions over several lists. The
    // expectations cover actions from each of them.
    keys.GetShortCuts({&main, &more}, kForm);

    EXPECT_EQ(grabar->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_EQ(fija->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_EQ(cd->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(sc->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F4));
    EXPECT_EQ(mayus->shortcut(), QKeySequence());
    EXPECT_EQ(vacia->shortcut(), QKeySequence());
    EXPECT_EQ(otra->shortcut(), QKeySequence());
}

// GetTeclas keeps what it read for a window and answers from that copy. A change made elsewhere
// stays unseen until InicializarFormTeclas drops the copy.
TEST_F(ConfigureKeys, TeclasAreReadOncePerWindowUntilReset)
{
    row(QStringLiteral("actGrabar"), kForm, QStringLiteral("F2"), QStringLiteral("F2"));
    EXPECT_EQ(keys.GetTeclas(QStringLiteral("actGrabar"), kForm), QStringLiteral("F2"));
    // Changes the table behind the object's back. The next lookup must still say F2, which proves
    // that it did not query again.
    erp.exec(QStringLiteral("UPDATE TRA71 SET TECLAS = 'F5'"));
    EXPECT_EQ(keys.GetTeclas(QStringLiteral("actGrabar"), kForm), QStringLiteral("F2"));
    // An action without a row gives an empty text, not an error, while the copy of the window is
    // in use.
    EXPECT_EQ(keys.GetTeclas(QStringLiteral("actNinguna"), kForm), QString());
    keys.InicializarFormTeclas();
    EXPECT_EQ(keys.GetTeclas(QStringLiteral("actGrabar"), kForm), QStringLiteral("F5"));
    // Asking for another window must not answer from the rows of kForm. The action exists there
    // with F5, but "otra" has no rows, so the result is empty.
    EXPECT_EQ(keys.GetTeclas(QStringLiteral("actGrabar"), QStringLiteral("otra")), QString());
}

// Separates the two ways of writing. ActualizarAccion sets the key and appends the row when there
// is none; AgregarAccion appends a missing row but leaves an existing one as it is, so actGrabar
// ends with Ctrl+S and not F12.
TEST_F(ConfigureKeys, UpdateAppendAndAddRows)
{
    row(QStringLiteral("actGrabar"), kForm, QStringLiteral("F2"), QStringLiteral("F2"));
    TdmConfigureKeys *dm = keys.Datamodule();
    dm->ActualizarAccion(QStringLiteral("actGrabar"), kForm, QStringLiteral("Ctrl+S"));
    dm->ActualizarAccion(QStringLiteral("actNueva"), kForm, QStringLiteral("Ins"));
    dm->AgregarAccion(QStringLiteral("actGrabar"), kForm, QStringLiteral("F12"));
    dm->AgregarAccion(QStringLiteral("actOtra"), kForm, QStringLiteral("Del"));
    EXPECT_EQ(teclas(QStringLiteral("actGrabar"), kForm), QStringLiteral("Ctrl+S"));
    EXPECT_EQ(teclas(QStringLiteral("actNueva"), kForm), QStringLiteral("Ins"));
    EXPECT_EQ(teclas(QStringLiteral("actOtra"), kForm), QStringLiteral("Del"));
    // One row was there and two were appended. COUNT(DISTINCT) skips nulls and merges equal
    // values, so 3 also shows that the appended rows received ids of their own.
    EXPECT_EQ(erp.count(QStringLiteral("SELECT COUNT(DISTINCT ID_TRA71) FROM TRA71")), 3);
}

// Restoring copies TECLAS_DEF over TECLAS, for one window or, with an empty window name, for the
// whole table. It fills keys that were removed too: a2 goes from empty to F3.
TEST_F(ConfigureKeys, RestoreDefaultsOfOneWindowOrAll)
{
    row(QStringLiteral("a1"), kForm, QStringLiteral("F5"), QStringLiteral("F2"));
    row(QStringLiteral("a2"), kForm, QString(), QStringLiteral("F3"));
    // The same action name in a second window shows whether the restore is limited by FORM. The
    // apostrophe in the window's name would break a filter or statement that pasted the name in
    // unquoted.
    row(QStringLiteral("a1"), QStringLiteral("O'Otra"), QStringLiteral("F8"), QStringLiteral("F4"));
    keys.RestaurarTeclas(kForm);
    EXPECT_EQ(teclas(QStringLiteral("a1"), kForm), QStringLiteral("F2"));
    EXPECT_EQ(teclas(QStringLiteral("a2"), kForm), QStringLiteral("F3"));
    EXPECT_EQ(teclas(QStringLiteral("a1"), QStringLiteral("O'Otra")), QStringLiteral("F8"));
    EXPECT_FALSE(erp.conn.InTransaction());
    // The empty name stands for all windows, so the row left at F8 by the first call now gets its
    // default F4.
    keys.RestaurarTeclas(QString());
    EXPECT_EQ(teclas(QStringLiteral("a1"), QStringLiteral("O'Otra")), QStringLiteral("F4"));
    // The table is no longer filtered afterwards.
    EXPECT_EQ(keys.Datamodule()->tblConfiguraTeclado->RecordCount(), 3);
}

// A restore is all or nothing, both in the table and in the data module's own view of it. The
// second half matters because the same dataset goes on being used after the error.
TEST_F(ConfigureKeys, RestoreThatFailsHalfwayLeavesEveryRowAsItWas)
{
    row(QStringLiteral("a1"), kForm, QStringLiteral("F5"), QStringLiteral("F2"));
    row(QStringLiteral("a2"), kForm, QStringLiteral("F6"), QStringLiteral("F3"));
    row(QStringLiteral("a3"), QStringLiteral("otra"), QStringLiteral("F7"), QStringLiteral("F4"));
    // The trigger refuses an update of a2 alone. If a1 is written first, its F2 is already in
    // place when the error comes, and only a rollback brings F5 back.
    erp.exec(QStringLiteral("CREATE TRIGGER no_a2 BEFORE UPDATE ON TRA71 WHEN NEW.ACCION = 'a2' "
                            "BEGIN SELECT RAISE(ABORT, 'bloqueada'); END"));
    EXPECT_ANY_THROW(keys.RestaurarTeclas(kForm));
    EXPECT_FALSE(erp.conn.InTransaction());
    EXPECT_EQ(teclas(QStringLiteral("a1"), kForm), QStringLiteral("F5"));
    EXPECT_EQ(teclas(QStringLiteral("a2"), kForm), QStringLiteral("F6"));
    // Looks at the dataset instead of the table: after the failure the filter must be off again,
    // the row of the other window visible, and the record for a1 must read F5, not a leftover F2
    // from the abandoned edit.
    TCB4TableMV *tbl = keys.Datamodule()->tblConfiguraTeclado;
    EXPECT_FALSE(tbl->FilteredTable());
    EXPECT_EQ(tbl->RecordCount(), 3);
    EXPECT_TRUE(tbl->Locate(QStringLiteral("accion"), DbValue(QStringLiteral("a1")), 0));
    EXPECT_EQ(tbl->FieldByName(u"teclas")->AsString(), QStringLiteral("F5"));
}

// Fixes the order inside Grabar: OnScrollActions writes the changes within the transaction, the
// commit follows, and OnGrabado runs last. A window that reloads its keys in OnGrabado therefore
// takes values that are already permanent.
TEST_F(ConfigureKeys, SaveCommitsBeforeTheWindowTakesTheKeys)
{
    row(QStringLiteral("actGrabar"), kForm, QStringLiteral("F2"), QStringLiteral("F2"));
    TdmConfigureKeys *dm = keys.Datamodule();
    TActionList list;
    QAction *grabar = action(list, "actGrabar", "F2");
    bool applied = false;
    // Stands in for the editor walking through its actions. One write hits an existing row and the
    // other has to append one, so the commit covers both kinds.
    dm->OnScrollActions = [&](QObject *) {
        dm->ActualizarAccion(QStringLiteral("actGrabar"), kForm, QStringLiteral("Ctrl+G"));
        dm->ActualizarAccion(QStringLiteral("actNueva"), kForm, QStringLiteral("F7"));
    };
    // Checks the state from inside the event, since afterwards it would be too late to tell
    // whether the commit came first. The reload uses the same keys object, so it also shows that
    // no older copy of the window is served.
    dm->OnGrabado = [&](QObject *) {
        applied = true;
        EXPECT_FALSE(erp.conn.InTransaction());
        keys.GetShortCuts({&list}, kForm);
    };
    dm->Grabar();
    // Without this check the test could pass with OnGrabado never called, because the expectation
    // on the transaction sits inside the handler.
    EXPECT_TRUE(applied);
    EXPECT_EQ(grabar->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_EQ(teclas(QStringLiteral("actNueva"), kForm), QStringLiteral("F7"));
}

// The counterpart of the successful save: an error in OnScrollActions undoes what was written,
// skips OnGrabado and reaches the caller.
TEST_F(ConfigureKeys, FailingSaveRollsBackAndLeavesTheWindowAlone)
{
    row(QStringLiteral("actGrabar"), kForm, QStringLiteral("F2"), QStringLiteral("F2"));
    TdmConfigureKeys *dm = keys.Datamodule();
    TActionList list;
    QAction *grabar = action(list, "actGrabar", "F2");
    bool applied = false;
    dm->OnScrollActions = [&](QObject *) {
        dm->ActualizarAccion(QStringLiteral("actGrabar"), kForm, QStringLiteral("Ctrl+G"));
        dm->ActualizarAccion(QStringLiteral("actNueva"), kForm, QStringLiteral("F7"));
        // Thrown after both writes, so there is an updated row as well as an appended one to undo.
        throw std::runtime_error("falla");
    };
    dm->OnGrabado = [&](QObject *) { applied = true; };
    // The original exception type has to come through; a rollback that replaced it with an error
    // of its own would fail here.
    EXPECT_THROW(dm->Grabar(), std::runtime_error);
    EXPECT_FALSE(applied);
    EXPECT_FALSE(erp.conn.InTransaction());
    EXPECT_EQ(grabar->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(teclas(QStringLiteral("actGrabar"), kForm), QStringLiteral("F2"));
    EXPECT_EQ(teclas(QStringLiteral("actNueva"), kForm), QStringLiteral("<none>"));
    // The data module still writes afterwards.
    dm->ActualizarAccion(QStringLiteral("actGrabar"), kForm, QStringLiteral("F4"));
    EXPECT_EQ(teclas(QStringLiteral("actGrabar"), kForm), QStringLiteral("F4"));
}

// Action names whose order changes with letter case ("ActO..." sorts before
// "actA..." byte by byte, after it folded), in two windows whose names do the
// same; the table's texts under the ERP's case-insensitive collation or byte
// by byte.
class MixedCaseKeys : public ConfigureKeys, public ::testing::WithParamInterface<bool>
{
protected:
    // schema() is static because it runs before the base class exists. GetParam() is static in
    // GoogleTest as well, so it can be used this early.
    MixedCaseKeys() : ConfigureKeys(schema(GetParam())) {}
    static ErpSchema::Options schema(bool folding)
    {
        ErpSchema::Options options;
        options.foldingCollation = folding;
        return options;
    }

    // Fills twelve rows, six names in two windows, with key F2 and default F3. Since both windows
    // hold the same names, a write that finds the wrong window's row shows up as a changed F2
    // there.
    void SetUp() override
    {
        for (const QString &form : {kForm, kOtra})
            for (const char *accion : kAcciones)
                row(QString::fromLatin1(accion), form, QStringLiteral("F2"), QStringLiteral("F3"));
    }
    // Every row of the table as "accion/form=teclas", compared byte by byte.
    QStringList rows()
    {
        QStringList all;
        auto rs = erp.conn.OpenQuery(QStringLiteral("SELECT ACCION, FORM, TECLAS FROM TRA71"));
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            all << rs->value(0).toString() + u'/' + rs->value(1).toString() + u'=' + rs->value(2).toString();
        // The query has no ORDER BY and the collation differs between runs, so both this list and
        // the one from expected() are sorted by code unit before they are compared.
        all.sort(Qt::CaseSensitive);
        return all;
    }
    // The table's rows with the keys given for kForm, its other rows holding
    // Unchanged; kOtra keeps "F2".
    QStringList expected(const QMap<QString, QString> &changed, const QString &Unchanged = QStringLiteral("F2"))
    {
        QStringList all;
        for (const QString &form : {kForm, kOtra})
            for (const char *accion : kAcciones) {
                // With {actZoom: Ctrl+Z} the kForm entry for actZoom ends in "=Ctrl+Z", the other
                // five kForm entries in "=F2", and the six of kOtra in "=F2". The names come from
                // kAcciones, so an extra row in the table makes the lists differ in length.
                const QString name = QString::fromLatin1(accion);
                all << name + u'/' + form + u'='
                           + (form == kForm ? changed.value(name, Unchanged) : QStringLiteral("F2"));
            }
        all.sort(Qt::CaseSensitive);
        return all;
    }
    // Saves as the shortcut editor does: every changed action written inside Grabar.
    void save(const QMap<QString, QString> &changed)
    {
        TdmConfigureKeys *dm = keys.Datamodule();
        // The handler holds references to locals of this call, which is why it is removed once
        // Grabar has returned.
        dm->OnScrollActions = [&](QObject *) {
            // QMap iterates in case-sensitive key order, so ActOnScreenKeyboard is written before
            // actAceptar. Under the folding collation the table sorts these two the other way
            // round.
            for (auto it = changed.begin(); it != changed.end(); ++it)
                dm->ActualizarAccion(it.key(), kForm, it.value());
        };
        dm->Grabar();
        dm->OnScrollActions = nullptr;
    }

    // Byte by byte "TfrmPrueba" comes before "tfrmOtra", since capitals sort first; folded,
    // "tfrmotra" comes before "tfrmprueba". The order of the two windows thus flips with the
    // collation, as the order of the actions does.
    static inline const QString kOtra = QStringLiteral("ACCION;FORM_tfrmOtra");
    static constexpr const char *kAcciones[] = {"actAceptar", "actBuscar", "ActOnScreenKeyboard", "actSalir",
                                                "ActAyuda", "actZoom"};
};

// Saves four times on the same data module and compares the whole table after each save, so a row
// appended by mistake or a key written to another row is caught at the save that caused it.
TEST_P(MixedCaseKeys, SavingUpdatesTheWindowsOwnRow)
{
    const QList<QMap<QString, QString>> saves = {
        {{QStringLiteral("ActOnScreenKeyboard"), QStringLiteral("Ctrl+K")}},
        {{QStringLiteral("ActAyuda"), QStringLiteral("F1")}},
        {{QStringLiteral("actZoom"), QStringLiteral("Ctrl+Z")},
         {QStringLiteral("ActAyuda"), QStringLiteral("Shift+F1")}},
        {{QStringLiteral("actAceptar"), QStringLiteral("Ctrl+Enter")},
         {QStringLiteral("ActOnScreenKeyboard"), QStringLiteral("Alt+K")},
         {QStringLiteral("actSalir"), QStringLiteral("Esc")}},
    };
    // Collects what all saves so far have set. ActAyuda is saved as F1 and later as Shift+F1, and
    // insert() keeps the later value.
    QMap<QString, QString> total;
    for (const auto &changed : saves) {
        SCOPED_TRACE(QStringList(changed.keys()).join(u',').toStdString());
        save(changed);
        total.insert(changed);
        EXPECT_EQ(rows(), expected(total));
    }

    // Finally loads the keys as a window would. F9 is neither stored nor a default, so an action
    // that was not matched to its row cannot pass by accident.
    TActionList list;
    QList<QAction *> actions;
    for (const char *accion : kAcciones)
        actions << action(list, accion, "F9");
    keys.GetShortCuts({&list}, kForm);
    for (QAction *a : actions) {
        SCOPED_TRACE(a->objectName().toStdString());
        EXPECT_EQ(ShortCutToText(a->shortcut()), total.value(a->objectName(), QStringLiteral("F2")));
    }
}

// Writes without Grabar around them, each followed by an AgregarAccion that must find the row just
// written. If it missed the row, an entry with F12 would appear in rows().
TEST_P(MixedCaseKeys, SavingOneActionAtATimeOutsideASave)
{
    TdmConfigureKeys *dm = keys.Datamodule();
    QMap<QString, QString> total;
    for (const char *accion : kAcciones) {
        const QString name = QString::fromLatin1(accion);
        // The size is taken before this action is inserted, so the keys run from Ctrl+F1 for the
        // first name to Ctrl+F6 for the sixth, and no two rows share one.
        const QString key = QStringLiteral("Ctrl+F%1").arg(total.size() + 1);
        SCOPED_TRACE(name.toStdString());
        dm->ActualizarAccion(name, kForm, key);
        dm->AgregarAccion(name, kForm, QStringLiteral("F12"));
        total.insert(name, key);
        EXPECT_EQ(rows(), expected(total));
    }
}

// Puts one changed key back to its default and checks that the other window keeps F2. The later
// save runs on the dataset that the restore has filtered and released, so it also covers the state
// left behind.
TEST_P(MixedCaseKeys, RestoringPutsTheDefaultsBackWithoutAddingRows)
{
    save({{QStringLiteral("ActOnScreenKeyboard"), QStringLiteral("Ctrl+K")}});
    keys.RestaurarTeclas(kForm);
    EXPECT_EQ(rows(), expected({}, QStringLiteral("F3")));
    // A save after the restore still finds the rows.
    const QMap<QString, QString> changed = {{QStringLiteral("ActAyuda"), QStringLiteral("F1")},
                                            {QStringLiteral("actBuscar"), QStringLiteral("Ctrl+B")}};
    save(changed);
    EXPECT_EQ(rows(), expected(changed, QStringLiteral("F3")));
}

// Runs each of these tests twice, with the folding collation off and on.
INSTANTIATE_TEST_SUITE_P(Collations, MixedCaseKeys, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Folded" : "Binary"; });

// Adds articles whose shortcuts are stored under the prefix "ART" followed by the article code, so
// article A1 belongs to the row ARTA1.
class ArticleKeys : public ConfigureKeys
{
protected:
    void SetUp() override
    {
        erp.exec(QStringLiteral("INSERT INTO STA11 (ID_STA11, Cod_Articu, Descripcio, Favorito, Promo_menu) "
                                "VALUES (1, 'A1', 'Agua', 1, 'A'), (2, 'B2', 'Burger', 0, 'P'), (3, 'C3', 'Cafe', 0, 'M')"));
        // Three cases in one window: ARTA1 has a key, ARTB2 has a default but no key, ARTC3 has
        // neither. The second ARTA1 row belongs to another window and must not leak into kForm.
        row(QStringLiteral("ARTA1"), kForm, QStringLiteral("Ctrl+1"), QString());
        row(QStringLiteral("ARTB2"), kForm, QString(), QStringLiteral("Ctrl+2"));
        row(QStringLiteral("ARTC3"), kForm, QString(), QString());
        row(QStringLiteral("ARTA1"), QStringLiteral("otra"), QStringLiteral("Ctrl+9"), QString());
    }
};

// The call empties the list and fills it with one action per article that qualifies. ARTB2 gets an
// action although its key is empty, while ARTC3, whose key and default are both empty, gets none.
TEST_F(ArticleKeys, LookupActionsReplaceTheListsActions)
{
    TActionList list;
    QAction *old = action(list, "vieja", "F1");
    // QPointer turns null when its object is destroyed, which shows that the former action was
    // deleted and not merely taken out of the list. The plain pointer old dangles from then on.
    QPointer<QAction> watch(old);
    QList<QString> executed;
    keys.GetAdicionalShortCuts(&list, kForm, QStringLiteral("ART"),
                               [&](QAction *a) { executed << a->objectName(); }, {}, QString(),
                               QStringLiteral("STA11"), QStringLiteral("Cod_Articu"), QStringLiteral("Descripcio"));
    EXPECT_TRUE(watch.isNull());
    QStringList names;
    for (QAction *a : list.Actions())
        names << a->objectName();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("ARTA1"), QStringLiteral("ARTB2")}));
    QAction *a1 = list.findChild<QAction *>(QStringLiteral("ARTA1"));
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(a1->toolTip(), QStringLiteral("Agua"));
    // Proves that the callback is connected to the new action and receives that action itself.
    a1->trigger();
    EXPECT_EQ(executed, QList<QString>{QStringLiteral("ARTA1")});

    // Takes the bare article code and adds the prefix itself. The window of the last lookup is
    // remembered, and asking for "otra" must switch to that window's row instead of answering
    // Ctrl+1 again.
    EXPECT_EQ(keys.GetAdicionalShortCut(kForm, QStringLiteral("ART"), QStringLiteral("A1")), QStringLiteral("Ctrl+1"));
    EXPECT_EQ(keys.FormAdicional(), kForm);
    EXPECT_EQ(keys.GetAdicionalShortCut(QStringLiteral("otra"), QStringLiteral("ART"), QStringLiteral("A1")),
              QStringLiteral("Ctrl+9"));
    EXPECT_EQ(keys.GetAdicionalShortCut(kForm, QStringLiteral("ART"), QStringLiteral("ZZ")), QString());
}

// The query is built for the exact name STA11; a lower-case spelling or another table gives null,
// so callers have to test the result.
TEST_F(ArticleKeys, LookupQueryOnlyForTheArticlesTable)
{
    EXPECT_EQ(keys.GetAdicionalQuery(kForm, QStringLiteral("sta11"), QStringLiteral("ART")), nullptr);
    EXPECT_EQ(keys.GetAdicionalQuery(kForm, QStringLiteral("STA14"), QStringLiteral("ART")), nullptr);
    // The caller owns the returned dataset, hence the unique_ptr.
    std::unique_ptr<TADODataSetMV> q(keys.GetAdicionalQuery(kForm, QStringLiteral("STA11"), QStringLiteral("ART")));
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->Active());
    QStringList rows;
    for (q->First(); !q->Eof(); q->Next())
        rows << q->FieldByName(u"Cod_Articu")->AsString() + u'=' + q->FieldByName(u"teclas")->AsString()
                    + u'/' + q->FieldByName(u"Descripcio")->AsString();
    // All three articles come back, including those without a key, and A1 appears once with
    // Ctrl+1: the row of "otra" takes no part. Sorting keeps the check independent of the query's
    // order.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("A1=Ctrl+1/Agua"), QStringLiteral("B2=/Burger"),
                                 QStringLiteral("C3=/Cafe")}));
    TConfigureKeys noTable{QString(), QStringLiteral("Vexa"), QString()};
    EXPECT_EQ(noTable.GetAdicionalQuery(kForm, QStringLiteral("STA11"), QStringLiteral("ART")), nullptr);
}

// Combines 80 key names with 6 prefixes and demands that reading and writing each text gives it
// back unchanged. Since different texts must all survive, "Del" and "Num Del" have to map to
// different sequences.
TEST(ShortCutText, EveryNamedKeyRoundTrips)
{
    QStringList names{QStringLiteral("BkSp"), QStringLiteral("Tab"),  QStringLiteral("Esc"),   QStringLiteral("Enter"),
                      QStringLiteral("Space"), QStringLiteral("PgUp"), QStringLiteral("PgDn"), QStringLiteral("End"),
                      QStringLiteral("Home"), QStringLiteral("Left"), QStringLiteral("Up"),    QStringLiteral("Right"),
                      QStringLiteral("Down"), QStringLiteral("Ins"),  QStringLiteral("Del")};
    for (char c = 'A'; c <= 'Z'; ++c)
        names << QString(QLatin1Char(c));
    for (int d = 0; d <= 9; ++d)
        names << QString::number(d);
    for (int f = 1; f <= 24; ++f)
        names << QStringLiteral("F%1").arg(f);
    names << QStringLiteral("Num *") << QStringLiteral("Num +") << QStringLiteral("Num -") << QStringLiteral("Num Del")
          << QStringLiteral("Num /");
    // The prefixes list the modifiers in the order in which they are written: Shift, Ctrl, Alt. A
    // text in another order would not come back as it was.
    for (const QString &prefix : {QString(), QStringLiteral("Shift+"), QStringLiteral("Ctrl+"), QStringLiteral("Alt+"),
                                  QStringLiteral("Shift+Ctrl+"), QStringLiteral("Shift+Ctrl+Alt+")}) {
        for (const QString &name : names) {
            const QString text = prefix + name;
            SCOPED_TRACE(text.toStdString());
            const QKeySequence seq = TextToShortCut(text);
            EXPECT_FALSE(seq.isEmpty());
            EXPECT_EQ(ShortCutToText(seq), text);
        }
    }
}

// Covers what a round trip cannot show: the Qt value behind a text, input in another letter case,
// Qt keys that share one name, and texts that mean nothing.
TEST(ShortCutText, QtSequencesAndOddTexts)
{
    EXPECT_EQ(TextToShortCut(QStringLiteral("Shift+Ctrl+A")), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(TextToShortCut(QStringLiteral("ctrl+del")), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_EQ(ShortCutToText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)), QStringLiteral("Shift+Ctrl+A"));
    // Qt has separate codes for the main Return key and the keypad's Enter; the latter also has to
    // be written as "Enter".
    EXPECT_EQ(ShortCutToText(QKeySequence(Qt::Key_Enter)), QStringLiteral("Enter"));
    EXPECT_EQ(ShortCutToText(QKeySequence(Qt::Key_Insert)), QStringLiteral("Ins"));
    EXPECT_EQ(ShortCutToText(QKeySequence()), QString());
    // The keypad's operators are not the main keyboard's; its digits are.
    EXPECT_EQ(TextToShortCut(QStringLiteral("Num +")), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    EXPECT_EQ(ShortCutToText(QKeySequence(Qt::Key_Plus)), QString());
    EXPECT_EQ(ShortCutToText(QKeySequence(Qt::KeypadModifier | Qt::Key_7)), QStringLiteral("7"));
    // A text that is understood in part gives an empty sequence, not a partial one: "Ctrl+" lacks
    // a key, and "Mayus+A" has a valid key behind an unknown modifier.
    for (const char *odd : {"", "Ctrl+", "Bogus", "Ctrl+Bogus", "Mayus+A"}) {
        SCOPED_TRACE(odd);
        EXPECT_TRUE(TextToShortCut(QString::fromLatin1(odd)).isEmpty());
    }
}

} // namespace
