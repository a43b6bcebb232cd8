// The customers' classifier: the folders shown per module, marking in the
// tree, the folder condition and the items it selects, classifying an item,
// the folder dialog's checks and the service's reload decision.
#include "ClasificadorFixture.h"

#include "app/ModalRunner.h"
#include "forms/UClasificador.h"
#include "forms/ufrmSeleccionRubros.h"

#include <QPushButton>
#include <QTest>

namespace {

QStringList L(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list << QString::fromUtf8(t);
    return list;
}

QStringList Texts(const QList<TMessageBoxRequest> &requests)
{
    QStringList texts;
    for (const auto &r : requests)
        texts << r.Text;
    return texts;
}

struct ModalScope
{
    explicit ModalScope(ModalRunner runner) { SetModalRunner(std::move(runner)); }
    ~ModalScope()
    {
        SetModalRunner({});
        FreeClasificador();
    }
};

} // namespace

TEST_F(ClasificadorFixture, FoldersShownFollowTheModuleLetters)
{
    struct Case
    {
        const char *modules;
        QStringList roots;
    };
    const Case cases[] = {
        {"V", {QStringLiteral("Mayoristas"), QStringLiteral("Minoristas"), QStringLiteral("O'Higgins")}},
        // Folders of the customers also serve the potential customers.
        {"Z", {QStringLiteral("Mayoristas"), QStringLiteral("Minoristas"), QStringLiteral("O'Higgins"),
               QStringLiteral("Potenciales")}},
        {"K", {QStringLiteral("Rubros de stock")}},
        {"", {QStringLiteral("Mayoristas"), QStringLiteral("Minoristas"), QStringLiteral("O'Higgins"),
              QStringLiteral("Potenciales"), QStringLiteral("Rubros de stock")}},
    };
    for (const Case &c : cases) {
        auto frame = Frame(QString::fromLatin1(c.modules));
        QStringList roots;
        for (int i = 0; i < frame->dxArbolClasificador->topLevelItemCount(); ++i)
            roots << frame->dxArbolClasificador->topLevelItem(i)->text(0);
        EXPECT_EQ(roots, c.roots) << c.modules;
    }
}

TEST_F(ClasificadorFixture, MarkingABranchMarksItsDescendantsAndUnmarkingALeafItsAncestorsOnly)
{
    auto frame = Frame(QStringLiteral("V"));
    Mark(frame.get(), QStringLiteral("01"), frame->actSeleccionar);
    EXPECT_EQ(MarkedKeys(frame.get()),
              L({"01", "0101", "0105", "0107", "010701", "010702"}));

    Mark(frame.get(), QStringLiteral("010701"), frame->actDeSeleccionar);
    EXPECT_EQ(MarkedKeys(frame.get()), L({"0101", "0105", "010702"}));

    // A leaf alone, then the tool bar's unmark of a branch.
    Mark(frame.get(), QStringLiteral("0201"), frame->actToolbarSelect);
    EXPECT_EQ(MarkedKeys(frame.get()), L({"0101", "0105", "010702", "0201"}));
    Mark(frame.get(), QStringLiteral("01"), frame->actToolbarDeselect);
    EXPECT_EQ(MarkedKeys(frame.get()), L({"0201"}));

    // Outside multi-select mode nothing is marked.
    auto single = Frame(QStringLiteral("V"), false);
    Mark(single.get(), QStringLiteral("0101"), single->actSeleccionar);
    EXPECT_TRUE(MarkedKeys(single.get()).isEmpty());
}

TEST_F(ClasificadorFixture, CtrlSpaceAndCtrlClickMarkAsTheUserExpects)
{
    auto frame = Frame(QStringLiteral("V"));
    frame->show();
    QTreeWidget *tree = frame->dxArbolClasificador;
    tree->expandAll();
    tree->setCurrentItem(Node(frame.get(), QStringLiteral("0107")));
    QTest::keyClick(tree, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(MarkedKeys(frame.get()), L({"0107", "010701", "010702"}));
    // On a marked node it unmarks the branch and the ancestors.
    tree->setCurrentItem(Node(frame.get(), QStringLiteral("010701")));
    QTest::keyClick(tree, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(MarkedKeys(frame.get()), L({"010702"}));

    const QRect leaf = tree->visualItemRect(Node(frame.get(), QStringLiteral("0105")));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, leaf.center());
    EXPECT_EQ(MarkedKeys(frame.get()), L({"0105", "010702"}));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, leaf.center());
    EXPECT_EQ(MarkedKeys(frame.get()), L({"010702"}));
    // A plain click only selects.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, leaf.center());
    EXPECT_EQ(MarkedKeys(frame.get()), L({"010702"}));
    EXPECT_TRUE(tree->currentItem()->font(0).bold() == false);
}

TEST_F(ClasificadorFixture, FolderConditionAndTheItemsItSelects)
{
    struct Case
    {
        const char *name;
        QStringList keys;
        QString condition;
        QStringList items;
        QStringList names;
    };
    const Case cases[] = {
        {"two keys",
         {QStringLiteral("0101"), QStringLiteral("0105")},
         QStringLiteral("WHERE [ID_GVA14ITC] IN (SELECT [ID_GVA14ITC] FROM [GVA14ITC] WHERE IDFOLDER IN "
                        "('0101','0105'))"),
         {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")},
         {QStringLiteral("Almacenes"), QStringLiteral("Barracas")}},
        {"a quote in a key is data",
         {QStringLiteral("0'5")},
         QStringLiteral("WHERE [ID_GVA14ITC] IN (SELECT [ID_GVA14ITC] FROM [GVA14ITC] WHERE IDFOLDER IN ('0''5'))"),
         {QStringLiteral("C6")},
         {QStringLiteral("O'Higgins")}},
        {"marked folder without items", {QStringLiteral("010702")},
         QStringLiteral("WHERE [ID_GVA14ITC] IN (SELECT [ID_GVA14ITC] FROM [GVA14ITC] WHERE IDFOLDER IN ('010702'))"),
         {QString()},
         {QStringLiteral("Sur")}},
        // Never "IDFOLDER IN ()".
        {"no folder", {}, QString(), {QString()}, {}},
    };
    for (const Case &c : cases) {
        auto frame = Frame(QStringLiteral("V"));
        for (const QString &key : c.keys)
            Mark(frame.get(), key, frame->actSeleccionar);
        EXPECT_EQ(frame->GetWhereSentenceForJoin(), c.condition) << c.name;
        EXPECT_EQ(frame->FolderNames(), c.names) << c.name;
        QStringList items = frame->FolderItems();
        items.sort();
        EXPECT_EQ(items, c.items) << c.name;
    }
}

TEST_F(ClasificadorFixture, ItemsOfAFolderIncludeItsSubFoldersByKeyPrefixOnly)
{
    auto frame = Frame(QStringLiteral("V"));
    TdmArbolClasificador *dm = frame->dm();
    QString ids;
    QStringList codes = dm->GetFolderItems(QStringLiteral("01"), ids);
    codes.sort();
    EXPECT_EQ(codes, L({"C1", "C2", "C3", "C4"}));
    EXPECT_EQ(dm->FieldNameForWhere(), QStringLiteral("ID_GVA14ITC"));
    EXPECT_EQ(dm->GetFolderItems(QStringLiteral("0107  "), ids), QStringList{QStringLiteral("C4")});
    EXPECT_EQ(ids, QStringLiteral("4"));
    // Wildcards in a key are plain characters.
    EXPECT_TRUE(dm->GetFolderItems(QStringLiteral("0_"), ids).isEmpty());
    EXPECT_TRUE(dm->GetFolderItems(QStringLiteral("%"), ids).isEmpty());
    EXPECT_EQ(dm->GetFolderName(QStringLiteral("0105")), QStringLiteral("Barracas"));
    EXPECT_EQ(dm->GetFolderName(QStringLiteral("99")), QStringLiteral("No encontrada"));
    EXPECT_EQ(dm->GetRelationName(1), QStringLiteral("Principal"));
    EXPECT_EQ(dm->GetRelationName(5), QStringLiteral("No encontrada"));
}

TEST_F(ClasificadorFixture, ExistsItemBindsItsValuesAndFollowsTheBranchRule)
{
    auto frame = Frame(QStringLiteral("V"));
    TdmArbolClasificador *dm = frame->dm();
    struct Case
    {
        const char *name;
        const char *folder;
        const char *code;
        bool exists;
    };
    const Case cases[] = {
        // Branch 01 takes an item once: anywhere in it counts.
        {"same folder", "0101", "C1", true},
        {"elsewhere in the branch", "0105", "C1", true},
        {"deep in the branch", "0101", "C4", true},
        {"not in the branch", "0101", "C5", false},
        // Branch 02 takes an item in several folders: only this very folder counts.
        {"duplicates allowed, same folder", "0201", "C5", true},
        {"duplicates allowed, other folder", "02", "C5", false},
        {"a quote in the code", "0101", "C1' OR '1'='1", false},
        {"a quote in the folder", "0'5", "C6", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dm->ExistsItem(QString::fromUtf8(c.folder), QString::fromUtf8(c.code)), c.exists) << c.name;
}

TEST_F(ClasificadorFixture, InsertModeRefusesIntermediateFoldersAndDuplicatesInABranch)
{
    auto frame = Frame(QStringLiteral("V"));
    frame->SetInsertMode(true);
    frame->SetCodeToInsert(QStringLiteral("C9"));
    frame->dxArbolClasificador->expandAll();
    Mark(frame.get(), QStringLiteral("0107"), frame->actSeleccionar);
    Mark(frame.get(), QStringLiteral("010701"), frame->actSeleccionar);
    Mark(frame.get(), QStringLiteral("010702"), frame->actSeleccionar);
    EXPECT_EQ(Texts(messages.Requests),
              L({"No se puede insertar un ítem sobre una carpeta intermedia",
                 "La carpeta \"Sur\" no se puede seleccionar. La carpeta \"Distribuidoras\" no admite duplicidad de "
                 "ítems y ya seleccionó la carpeta \"Norte\"."}));
    EXPECT_EQ(messages.Requests.value(1).Icon(), TMessageIcon::Information);
    EXPECT_EQ(MarkedKeys(frame.get()), L({"010701"}));
    EXPECT_EQ(frame->dxArbolClasificador->currentItem(), Node(frame.get(), QStringLiteral("010702")));
    // A branch that accepts duplicates takes a second leaf.
    Mark(frame.get(), QStringLiteral("020201"), frame->actSeleccionar);
    Mark(frame.get(), QStringLiteral("020202"), frame->actSeleccionar);
    EXPECT_EQ(MarkedKeys(frame.get()), L({"010701", "020201", "020202"}));

    messages.Requests.clear();
    frame->actAddItemToSelectedFolderExecute();
    EXPECT_TRUE(messages.Requests.isEmpty()) << Texts(messages.Requests).join(u'|').toStdString();
    QString ids;
    for (const char *folder : {"010701", "020201", "020202"})
        EXPECT_TRUE(frame->dm()->GetFolderItems(QString::fromLatin1(folder), ids).contains(QStringLiteral("C9")))
            << folder;
    // Again: the item is there now.
    frame->actAddItemToSelectedFolderExecute();
    EXPECT_EQ(Texts(messages.Requests),
              L({"Algunos ítems no se copiaron porque la carpeta \"Norte\" no admite multiplicidad de ítems.",
                 "Algunos ítems no se copiaron porque la carpeta \"Cadenas\" no admite multiplicidad de ítems.",
                 "Algunos ítems no se copiaron porque la carpeta \"Independientes\" no admite multiplicidad de "
                 "ítems."}));
    // A folder with sub-folders never takes an item.
    EXPECT_FALSE(frame->dm()->AddItem(QStringLiteral("0107"), QStringLiteral("C8")));
}

TEST_F(ClasificadorFixture, DialogKeepsItsTreeUnlessAnotherClassifierOrAnEmptySelection)
{
    int showings = 0;
    QStringList marksSeen;
    QList<bool> reloads;
    std::function<void(TfrmSeleccionRubros &)> user;
    ModalScope scope([&](QDialog &d) {
        auto &f = static_cast<TfrmSeleccionRubros &>(d);
        ++showings;
        marksSeen << MarkedKeys(f.FrameArbolClasificador).join(u',');
        user(f);
        return d.result();
    });
    user = [&](TfrmSeleccionRubros &f) {
        Mark(f.FrameArbolClasificador, QStringLiteral("0101"), f.FrameArbolClasificador->actSeleccionar);
        Mark(f.FrameArbolClasificador, QStringLiteral("0105"), f.FrameArbolClasificador->actSeleccionar);
        f.btnAceptar->click();
    };
    QString where;
    QStringList items = GetItemsPorRubroClasificador(u'V', logOn, where, true, false);
    items.sort();
    EXPECT_EQ(items, L({"C1", "C2", "C3"}));
    EXPECT_EQ(where, QStringLiteral("WHERE [ID_GVA14ITC] IN (SELECT [ID_GVA14ITC] FROM [GVA14ITC] WHERE IDFOLDER IN "
                                    "('0101','0105'))"));
    EXPECT_EQ(GetFoldersNamesClasificador(), L({"Almacenes", "Barracas"}));
    EXPECT_EQ(Clasificador()->FormSeleccionador()->windowTitle(), QStringLiteral("CLASIFICADOR DE CLIENTES"));

    // The same classifier after a selection with codes: the marks are still there; cancelling gives nothing.
    user = [](TfrmSeleccionRubros &f) { f.btnCancelar->click(); };
    EXPECT_TRUE(GetItemsPorRubroClasificador(u'V', logOn, where, true, false).isEmpty());
    EXPECT_TRUE(where.isEmpty());
    // The names of the last built condition stay.
    EXPECT_EQ(GetFoldersNamesClasificador(), L({"Almacenes", "Barracas"}));
    // After the cancel the tree is loaded afresh, without marks.
    GetItemsPorRubroClasificador(u'V', logOn, where, true, false);
    EXPECT_EQ(marksSeen, (QStringList{QString(), QStringLiteral("0101,0105"), QString()}));
    EXPECT_EQ(showings, 3);
}

TEST_F(ClasificadorFixture, DialogClosesOnlyWithAMarkedFolderAndNeverOnAnEmptyClassifier)
{
    bool stayedOpen = false;
    ModalScope scope([&](QDialog &d) {
        auto &f = static_cast<TfrmSeleccionRubros &>(d);
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(&f, Qt::Key_F10);
        stayedOpen = f.isVisible() && f.result() != QDialog::Accepted;
        Mark(f.FrameArbolClasificador, QStringLiteral("02"), f.FrameArbolClasificador->actSeleccionar);
        QTest::keyClick(&f, Qt::Key_F10);
        return d.result();
    });
    QString where;
    EXPECT_EQ(GetItemsPorRubroClasificador(u'V', logOn, where, true, false), QStringList{QStringLiteral("C5")});
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Texts(messages.Requests), QStringList{QStringLiteral("Debe seleccionar al menos una carpeta")});
    EXPECT_EQ(messages.Requests.value(0).Title, QStringLiteral("Atención"));
    EXPECT_EQ(messages.Requests.value(0).Icon(), TMessageIcon::Warning);

    // A classifier without metadata, one whose tables are missing, one with a single folder.
    messages.Requests.clear();
    Run(companyFile, "DELETE FROM GVA14FLD WHERE IDFOLDER <> '0202'");
    FreeClasificador();
    EXPECT_TRUE(GetItemsPorRubroClasificador(u'K', logOn, where, true, false).isEmpty());
    EXPECT_TRUE(GetItemsPorRubroClasificador(u'P', logOn, where, true, false).isEmpty());
    EXPECT_TRUE(GetItemsPorRubroClasificador(u'V', logOn, where, true, false).isEmpty());
    EXPECT_TRUE(where.isEmpty());
    const QStringList texts = Texts(messages.Requests);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], QStringLiteral("No existen items clasificados"));
    EXPECT_TRUE(texts[1].contains(QLatin1String("CPA01FLD"))) << texts[1].toStdString();
    EXPECT_EQ(texts[2], QStringLiteral("No existen items clasificados"));
}

TEST_F(ClasificadorFixture, SingleFolderPickAnswersTheSelectedFolder)
{
    ModalScope scope([&](QDialog &d) {
        auto &f = static_cast<TfrmSeleccionRubros &>(d);
        // It starts on the folder asked for.
        EXPECT_EQ(f.FrameArbolClasificador->dxArbolClasificador->currentItem()->text(0), QStringLiteral("Norte"));
        f.FrameArbolClasificador->dxArbolClasificador->setCurrentItem(Node(f.FrameArbolClasificador, QStringLiteral("0201")));
        f.btnAceptar->click();
        return d.result();
    });
    QString id = QStringLiteral("010701"), desc;
    EXPECT_TRUE(Clasificador()->GetFolderData(u'V', u'V', logOn, id, desc));
    EXPECT_EQ(id, QStringLiteral("0201"));
    EXPECT_EQ(desc, QStringLiteral("Kioscos"));
    EXPECT_TRUE(Clasificador()->WhereCondition().isEmpty());
}

TEST(Clasificador, ProgramParametersPerModule)
{
    auto logOn = std::make_shared<testsupport::FakeLogOn>();
    logOn->company = std::make_shared<testsupport::FakeCompany>(QStringLiteral("Empresa"), QStringLiteral("3"),
                                                                QStringLiteral("C:\\Datos\\Empresa1"));
    logOn->user = std::make_shared<testsupport::FakeUser>(QStringLiteral("ANA"), QStringLiteral("7"));
    struct Case
    {
        const char *modulo;
        const char *systemType;
        const char *parameters;
    };
    const Case cases[] = {
        {"GV", "", "\"C:\\Datos\\Empresa1\" 10196 \"ANA\" 3 1978 V"},
        {"GV", "ZUBRA_MOKEL", "\"C:\\Datos\\Empresa1\" 10196 \"ANA\" 3 1981 V"},
        {"ST", "", "\"C:\\Datos\\Empresa1\" 10194 \"ANA\" 3 1972 K"},
        {"ST", "ZUBRA_MOKEL", "\"C:\\Datos\\Empresa1\" 10194 \"ANA\" 3 1975 K"},
        {"CP", "ZUBRA_MOKEL", "\"C:\\Datos\\Empresa1\" 10194 \"ANA\" 3 1972 P"},
        {"ZV", "", "\"C:\\Datos\\Empresa1\" 10200 \"ANA\" 3 2219 V"},
        {"XX", "", ""},
    };
    QStringList launched;
    TClasificador::SetLauncher([&](const QString &program, const QString &parameters) {
        EXPECT_TRUE(program.endsWith(QLatin1String("/Lomberin.exe"))) << program.toStdString();
        launched << parameters;
    });
    TClasificador clasificador;
    for (const Case &c : cases) {
        logOn->systemType = QString::fromLatin1(c.systemType);
        clasificador.Clasificar(QString::fromLatin1(c.modulo), logOn);
        EXPECT_EQ(launched.value(launched.size() - 1), QString::fromUtf8(c.parameters)) << c.modulo;
    }
    TClasificador::SetLauncher({});
    // The suite's server is not installed: no key, and no failure.
    EXPECT_TRUE(clasificador.GetKeyClasificador(QStringLiteral("GV"), u'V', logOn).isEmpty());
}

TEST(Clasificador, WithoutALogOnNothingIsShownAndTheCallerIsTold)
{
    int showings = 0;
    SetModalRunner([&](QDialog &) {
        ++showings;
        return int(QDialog::Accepted);
    });
    QString where = QStringLiteral("antes");
    EXPECT_THROW(GetItemsPorRubroClasificador(u'V', nullptr, where, true, false), platform::logon::LogOnServerError);
    EXPECT_EQ(showings, 0);
    SetModalRunner({});
    FreeClasificador();
}
