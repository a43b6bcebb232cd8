// Document selection: the query of each variant, the same selections on the
// company's database, manual loads, the dialog's synchronisation, the
// destination switch and the article lines of a document.
#include "CotFixture.h"

#include "foundation/uQvWriteToLog.h"

namespace {

// Reads one field of the visible rows as text, in row order, so comparing the lists checks the
// order as well. The field is looked up without asking first whether the dataset is active.
QStringList Column(TDataSet *ds, const char *name)
{
    QStringList values;
    const TField *f = ds->FieldByName(QString::fromLatin1(name));
    for (int i = 0; i < int(ds->VisibleRows().size()); ++i)
        values << ds->FieldValueAt(i, f).toString();
    return values;
}

// One variant of the query. An empty tipo asks for all types; cliente is H for regular customers,
// O for occasional ones and C for those of the classifier; direccion goes to SetDireccion before
// the text is built.
struct QueryCase
{
    const char *name;
    const char *tipo;
    const char *cliente;
    const char *direccion;
    bool procesados;
};

} // namespace

// The T-SQL that SQL Server receives, for a connection not yet connected.
TEST(CotQueryText, VariantsAreThoseKeptInTheTests)
{
    TCB4DataBaseMV sqlServer;
    sqlServer.SetDatabaseName(QStringLiteral("dbgenCOT"));
    sqlServer.SetConnectionString(QStringLiteral("Driver=FreeTDS;Server=127.0.0.1;Port=1"));
    TRecordingMessageBox messages;
    // Declared after the connection and the recorder, so it is destroyed before them.
    std::unique_ptr<TdmGenCOT> dm(new TdmGenCOT);
    // Set directly, without the classifier dialog; the variant with customer mode C needs it.
    dm->Clasif_Query = QStringLiteral("WHERE [ID_GVA14ITC] IN (SELECT [ID_GVA14ITC] FROM [GVA14ITC] WHERE IDFOLDER IN ('0101'))");
    // The names are just headings in the kept file and do not drive the query: "fac-occasional",
    // for instance, is built with type N/C.
    const QueryCase cases[] = {
        {"fac-regular", "FAC", "H", "C", false},
        {"fac-occasional", "N/C", "O", "T", true},
        {"rem-regular", "REM", "C", "C", false},
        {"rem-occasional", "REM", "O", "C", true},
        {"rem-occasional-without-cot", "REM", "O", "C", false},
        {"all-regular", "", "H", "T", false},
    };
    // All variants go into one text, each under its own heading line, so a difference can be
    // traced to its variant.
    QString all;
    for (const auto &c : cases) {
        // Has to come before the text is built, since the destination is state of the data module
        // and not an argument.
        dm->SetDireccion(QString::fromLatin1(c.direccion));
        // Nearly every filter gets a value, so that its clause appears in the text. The amount has
        // a decimal comma and the kilos are empty, which also pins down how those two are written.
        all += QStringLiteral("-- %1\n").arg(QString::fromLatin1(c.name))
               + dm->TextoConsultaComprobantes(QString::fromLatin1(c.tipo), QStringLiteral("A0001"),
                                               QStringLiteral("A0009"), QStringLiteral("01/12/2026"),
                                               QStringLiteral("31/12/2026"), QString::fromLatin1(c.cliente),
                                               QStringLiteral("000001"), QStringLiteral("01"),
                                               QStringLiteral("La Plata"), QStringLiteral("02"), QStringLiteral("01"),
                                               QStringLiteral("T01"), QStringLiteral("01"), false,
                                               QStringLiteral("1000,5"), QString(), c.procesados)
               + u'\n';
    }
    const QString path = QStringLiteral(GENCOT_TEST_SOURCE_DIR "/tests/cot/data/queries-sqlserver.sql");
    // With this variable set the kept file is rewritten first and the comparison then reads back
    // what was just written. A run that is meant to check the queries must leave it unset, and a
    // rewritten file has to be read before it is kept.
    if (qEnvironmentVariableIsSet("GENCOT_WRITE_GOLDEN"))
        testsupport::writeAll(path, all.toUtf8());
    EXPECT_EQ(all, QString::fromUtf8(testsupport::readAll(path)));
    // Anything else than a number for the minimums never reaches the SQL text.
    EXPECT_THROW(dm->TextoConsultaComprobantes(QString(), {}, {}, {}, {}, QStringLiteral("H"), {}, {}, {}, {}, {}, {},
                                               {}, true, QStringLiteral("0) or 1=1 --"), QStringLiteral("0"), false),
                 Exception);
}

// Runs the selection on the fixture's database without the dialog. The helpers fill in the
// arguments these tests do not vary and read the results back as lists.
class CotSelection : public CotFixture
{
protected:
    // Beware of afectaStk: true also lets in documents that do not affect stock, and false keeps
    // them out. The minimum of kilos is "0", and the number range, carrier and remaining filters
    // stay empty.
    bool Obtener(const QString &tipo, const QString &cliente, const QString &codigo, bool afectaStk = true,
                 bool procesados = false, const QString &importe = QStringLiteral("0"), const QString &desde = {},
                 const QString &hasta = {})
    {
        // Tipo_Carga is state of the data module that outlives the call. It is 2 for each query
        // made here, and the tests set 1 or 3 themselves before loading rows into the grid.
        dm->Tipo_Carga = 2;
        return dm->ObtenerComprobantes(tipo, {}, {}, desde, hasta, cliente, codigo, {}, {}, {}, {}, {}, {},
                                       afectaStk, importe, QStringLiteral("0"), procesados);
    }
    QStringList Listed() { return Column(dm->cmdSeleccionComprobantesB, "T_Comp"); }
    // Takes the dataset, because the candidates, the main grid and the number list all have an
    // N_Comp field.
    QStringList Numbers(TDataSet *ds) { return Column(ds, "N_Comp"); }
};

TEST_F(CotSelection, QueriesRunOnTheCompanyDatabase)
{
    // One regular customer, every type (none of its dispatch notes is valid), by type and number.
    ASSERT_TRUE(Obtener(QString(), QStringLiteral("H"), QStringLiteral("000001")));
    // Type and number are joined because a number alone is ambiguous: A000100000101 is both a FAC
    // and an N/C of this customer.
    QStringList docs;
    for (int i = 0; i < Listed().size(); ++i)
        docs << Listed().at(i) + u' ' + Numbers(dm->cmdSeleccionComprobantesB).at(i);
    EXPECT_EQ(docs, (QStringList{QStringLiteral("FAC A000100000101"), QStringLiteral("N/C A000100000101"),
                                 QStringLiteral("N/D A000100000011")}));

    // Occasional customers: the invoice first, then the dispatch note, whatever the engine's own order.
    ASSERT_TRUE(Obtener(QString(), QStringLiteral("O"), QString()));
    EXPECT_EQ(Numbers(dm->cmdSeleccionComprobantesB),
              (QStringList{QStringLiteral("B000100000046"), QStringLiteral("R000100000021")}));
    // FieldByName reads the current row, so the position is set first.
    dm->cmdSeleccionComprobantesB->First();
    EXPECT_EQ(dm->cmdSeleccionComprobantesB->FieldByName(u"Razon_Soci")->AsString(), QStringLiteral("Roberto Díaz"));

    // Documents that do not affect stock only when asked; dates read day first.
    ASSERT_TRUE(Obtener(QStringLiteral("FAC"), QStringLiteral("H"), QStringLiteral("000005"), false));
    // The call above succeeded: finding nothing is a valid result, not a failure.
    EXPECT_TRUE(Listed().isEmpty());
    ASSERT_TRUE(Obtener(QStringLiteral("FAC"), QStringLiteral("H"), QStringLiteral("000005"), true));
    EXPECT_EQ(Numbers(dm->cmdSeleccionComprobantesB), QStringList{QStringLiteral("T000100000009")});
    // Both ends of the range are included, so the same day twice selects that day's documents.
    ASSERT_TRUE(Obtener(QStringLiteral("FAC"), QStringLiteral("H"), QString(), true, false, QStringLiteral("0"),
                        QStringLiteral("10/12/2026"), QStringLiteral("10/12/2026")));
    EXPECT_EQ(Numbers(dm->cmdSeleccionComprobantesB),
              (QStringList{QStringLiteral("A000100000101"), QStringLiteral("B000100000045")}));

    // The classifier's customers.
    dm->Clasif_Query = QStringLiteral("WHERE [ID_GVA14ITC] IN (SELECT [ID_GVA14ITC] FROM [GVA14ITC] WHERE IDFOLDER IN ('0101'))");
    // No customer code is given; the folder filter set above decides whose documents are listed.
    ASSERT_TRUE(Obtener(QStringLiteral("REM"), QStringLiteral("C"), QString()));
    EXPECT_EQ(Numbers(dm->cmdSeleccionComprobantesB), QStringList{QStringLiteral("X000100000020")});
}

TEST_F(CotSelection, ProcessedDocumentsOnlyWhenAsked)
{
    // Marks the invoice as processed directly in the table, without sending anything. It has to
    // happen before the query that should miss it.
    conn->Execute(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 3 WHERE N_COMP = 'B000100000046'"));
    ASSERT_TRUE(Obtener(QStringLiteral("FAC"), QStringLiteral("O"), QString()));
    EXPECT_TRUE(Listed().isEmpty());
    ASSERT_TRUE(Obtener(QStringLiteral("FAC"), QStringLiteral("O"), QString(), true, true));
    // The same search finds it again once procesados is true.
    EXPECT_EQ(Numbers(dm->cmdSeleccionComprobantesB), QStringList{QStringLiteral("B000100000046")});
}

// Building the text throws for a minimum that is not a number, but ObtenerComprobantes answers
// False instead. The query stays closed and the list empty, so no earlier result can be taken for
// the answer.
TEST_F(CotSelection, MinimumWithLettersFailsAndListsNothing)
{
    EXPECT_FALSE(Obtener(QStringLiteral("FAC"), QStringLiteral("O"), QString(), true, false, QStringLiteral("12a")));
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_FALSE(dm->adsConsultaComprobantes->Active());
}

// The loads here return True even when nothing is added: a repeated document, a No to the
// question, a number that does not exist. What happened has to be read from the messages and the
// number of rows.
TEST_F(CotSelection, ManualLoads)
{
    dm->Tipo_Carga = 1;
    EXPECT_TRUE(dm->CargarManualEnGrilla(QStringLiteral("FAC"), QStringLiteral("A000100000101")));
    // Again: the warning with type and number, nothing added, still True.
    EXPECT_TRUE(dm->CargarManualEnGrilla(QStringLiteral("FAC"), QStringLiteral("A000100000101")));
    // A single request for two loads: the first, successful one was silent.
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(messages.Requests.at(0).Text, QStringLiteral("El comprobante FAC A000100000101 ya existe."));
    // The same number of another type is another document.
    EXPECT_TRUE(dm->CargarManualEnGrilla(QStringLiteral("N/C"), QStringLiteral("A000100000101")));
    // Not affecting stock: asked; No leaves it out, Yes takes it.
    messages.Answers = {IDNO};
    EXPECT_TRUE(dm->CargarManualEnGrilla(QStringLiteral("FAC"), QStringLiteral("T000100000009")));
    EXPECT_EQ(messages.Requests.last().Text, QStringLiteral("El comprobante no afecta stock, ¿Desea incluirlo?"));
    // The FAC and the N/C loaded before; the No added no row.
    EXPECT_EQ(Numbers(dm->cmdSeleccionComprobantes).size(), 2);
    messages.Answers = {IDYES};
    EXPECT_TRUE(dm->CargarManualEnGrilla(QStringLiteral("FAC"), QStringLiteral("T000100000009")));
    EXPECT_EQ(Numbers(dm->cmdSeleccionComprobantes).size(), 3);
    // A number that does not exist, and an annulled one.
    const int before = int(messages.Requests.size());
    EXPECT_TRUE(dm->CargarManualEnGrilla(QStringLiteral("FAC"), QStringLiteral("A999999999999")));
    EXPECT_TRUE(dm->CargarManualEnGrilla(QStringLiteral("FAC"), QStringLiteral("A000100000102")));
    // One message for each of the two loads; the annulled document gets the same text as one that
    // does not exist.
    ASSERT_EQ(messages.Requests.size(), before + 2);
    EXPECT_EQ(messages.Requests.last().Text, QStringLiteral("Comprobante con datos inválidos o inexistente"));
    EXPECT_EQ(Numbers(dm->cmdSeleccionComprobantes).size(), 3);

    // What a row holds: the shipping address of a regular customer, the occasional customer's own data.
    dm->cmdSeleccionComprobantes->Locate(QStringLiteral("T_Comp"), DbValue(QStringLiteral("FAC")), 0);
    TDataSet *g = dm->cmdSeleccionComprobantes;
    EXPECT_EQ(g->FieldByName(u"Dom_Trans")->AsString(), QStringLiteral("Calle 50 800"));
    EXPECT_EQ(g->FieldByName(u"Destino")->AsString(), QStringLiteral("Cliente"));
    EXPECT_EQ(g->FieldByName(u"Detalle")->AsString(), QStringLiteral("Consultar"));
    EXPECT_EQ(g->FieldByName(u"ImporteConImpuesto")->AsFloat(), 36300.0);
    EXPECT_EQ(g->FieldByName(u"Nombre_Pro")->AsString(), QStringLiteral("Buenos Aires"));
    dm->Tipo_Carga = 3;
    EXPECT_TRUE(dm->CargarManualEnGrilla(QStringLiteral("REM"), QStringLiteral("R000100000021")));
    // There is one REM in the grid, so the type is enough to find the row.
    g->Locate(QStringLiteral("T_Comp"), DbValue(QStringLiteral("REM")), 0);
    EXPECT_EQ(g->FieldByName(u"Razon_Soci")->AsString(), QStringLiteral("Obras Norte"));
    EXPECT_EQ(g->FieldByName(u"CUIT")->AsString(), QStringLiteral("20-17654321-9"));
    // This is the value the article lines of a dispatch note are asked with, as
    // ArticleLinesAndNumberLists does for the same document.
    EXPECT_EQ(g->FieldByName(u"TComp_In_S")->AsString(), QStringLiteral("RE"));
}

// Takes three ticked candidates over into a grid that already holds one of them, then repeats it.
// The grid must end with each document once, and a later manual load must recognise the rows that
// came in this way.
TEST_F(CotSelection, SynchronisationTakesTheTickedRowsInReverseOrder)
{
    ASSERT_TRUE(Obtener(QString(), QStringLiteral("H"), QStringLiteral("000001")));
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}}); // already in the grid
    TDataSet *b = dm->cmdSeleccionComprobantesB;
    // Each row is edited and posted on its own, so the ticks are stored before the synchronisation
    // reads them.
    for (b->First(); !b->Eof(); b->Next()) {
        b->Edit();
        b->FieldByName(u"Seleccion")->SetAsBoolean(true);
        b->Post();
    }
    // The FAC already in the grid stays first. Inserting each other type at position 1 turns the
    // rest round: N/C gives FAC, N/C, and then N/D gives FAC, N/D, N/C.
    QStringList expected{QStringLiteral("FAC")};
    for (const QString &t : Listed())
        if (t != QLatin1String("FAC"))
            expected.insert(1, t);
    dm->Tipo_Carga = 3;
    EXPECT_TRUE(dm->SincronizarGrillaSeleccionConGrillaAscii());
    EXPECT_EQ(Column(dm->cmdSeleccionComprobantes, "T_Comp"), expected);
    // Repeated documents are passed over in silence here, unlike in a manual load.
    EXPECT_TRUE(messages.Requests.isEmpty());
    // Once more: nothing is taken twice, and a row taken then is known to a manual load.
    EXPECT_TRUE(dm->SincronizarGrillaSeleccionConGrillaAscii());
    EXPECT_EQ(Column(dm->cmdSeleccionComprobantes, "T_Comp"), expected);
    const QStringList numeros = Column(dm->cmdSeleccionComprobantes, "N_Comp");
    dm->Tipo_Carga = 1;
    // Position 1 is the N/D A000100000011, which came in through the synchronisation. The manual
    // load has to find it and warn, exactly as for a row loaded by hand.
    EXPECT_TRUE(dm->CargarManualEnGrilla(expected.at(1), numeros.at(1)));
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(messages.Requests.last().Text,
              QStringLiteral("El comprobante %1 %2 ya existe.").arg(expected.at(1), numeros.at(1)));
    EXPECT_EQ(Column(dm->cmdSeleccionComprobantes, "T_Comp"), expected);
}

// Switches one row between the carrier's and the customer's address. The second document in the
// grid means that the row has to be located first, as the change is made on the current one.
TEST_F(CotSelection, DestinationSwitch)
{
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}, {QStringLiteral("FAC"), QStringLiteral("B000100000045")}});
    TDataSet *g = dm->cmdSeleccionComprobantes;
    g->Locate(QStringLiteral("N_Comp"), DbValue(QStringLiteral("A000100000101")), 0);
    // The row is put into edit before each switch; the switch itself ends the edit, as the check
    // for dsBrowse shows.
    g->Edit();
    dm->ModificarDatosEnGrilla(QStringLiteral("T"));
    EXPECT_EQ(g->FieldByName(u"Destino")->AsString(), QStringLiteral("Transportista"));
    EXPECT_EQ(g->FieldByName(u"Dom_Trans")->AsString(), QStringLiteral("Av. Mitre 1500"));
    EXPECT_EQ(g->FieldByName(u"Localidad_T")->AsString(), QStringLiteral("Avellaneda"));
    EXPECT_EQ(g->FieldByName(u"Cod_Postal")->AsString(), QStringLiteral("1870"));
    g->Edit();
    dm->ModificarDatosEnGrilla(QStringLiteral("C"));
    EXPECT_EQ(g->FieldByName(u"Destino")->AsString(), QStringLiteral("Cliente"));
    EXPECT_EQ(g->FieldByName(u"Dom_Trans")->AsString(), QStringLiteral("Belgrano 345"));
    EXPECT_EQ(g->State(), dsBrowse);
    // The customers' dataset is shared through the data module, so no filter may remain on it
    // after the address has been looked up.
    EXPECT_FALSE(dm->adsCliente->Filtered());
    // No carrier on the row: the address is left empty.
    g->Edit();
    // Changed within the same edit, so the switch already sees the row without a carrier. The
    // customer's address from the step before must not remain under the new destination.
    g->FieldByName(u"Cod_Transp")->SetAsString(QString());
    dm->ModificarDatosEnGrilla(QStringLiteral("T"));
    EXPECT_EQ(g->FieldByName(u"Dom_Trans")->AsString(), QString());
    EXPECT_EQ(g->FieldByName(u"Localidad_T")->AsString(), QString());
}

// The lines of an invoice are found by type and number alone, whereas the dispatch note is also
// asked with its internal type and number.
TEST_F(CotSelection, ArticleLinesAndNumberLists)
{
    ASSERT_TRUE(dm->ObtenerDetalleGrilla(QStringLiteral("FAC"), QStringLiteral("A000100000101"), {}, {}));
    EXPECT_EQ(Column(dm->cmdDetalleGrilla, "Cod_Articu"), (QStringList{QStringLiteral("ART001"), QStringLiteral("ART002")}));
    // The last line is ART002, so the amount and the description checked next are those of the
    // second article.
    dm->cmdDetalleGrilla->Last();
    EXPECT_EQ(dm->cmdDetalleGrilla->FieldByName(u"Importe")->AsFloat(), 25000.0);
    EXPECT_EQ(dm->cmdDetalleGrilla->FieldByName(u"Gva125Descripcio")->AsString(), QStringLiteral("Cemento"));
    ASSERT_TRUE(dm->ObtenerDetalleGrilla(QStringLiteral("REM"), QStringLiteral("R000100000021"), QStringLiteral("RE"),
                                         QStringLiteral("00000021")));
    // Read as text like the other columns, hence "7" and "1" instead of numbers.
    EXPECT_EQ(Column(dm->cmdDetalleGrilla, "Equivalencia"), (QStringList{QStringLiteral("7"), QStringLiteral("1")}));

    dm->TraerComprobantes(QStringLiteral("REM"));
    EXPECT_EQ(Numbers(dm->adsComprobantes), (QStringList{QStringLiteral("R000100000021"), QStringLiteral("X000100000020")}));
    // A second call replaces the list of the first, so no REM number is left in it.
    dm->TraerComprobantes(QStringLiteral("N/C"));
    EXPECT_EQ(Numbers(dm->adsComprobantes), QStringList{QStringLiteral("A000100000101")});
}

TEST_F(CotSelection, FailedManualLoadLeavesNoHalfRow)
{
    // A good row is loaded first, to see that the failure leaves it alone.
    Cargar({{QStringLiteral("FAC"), QStringLiteral("A000100000101")}});
    // An ID type out of range of its column makes the copy of the row fail halfway.
    conn->Execute(QStringLiteral("UPDATE GVA14 SET TIPO_DOC = 70000 WHERE COD_CLIENT = '000002'"));
    dm->Tipo_Carga = 3;
    // One of the cases where the load answers False: the row could not be copied, unlike a
    // document that is merely refused or unknown.
    EXPECT_FALSE(dm->CargarManualEnGrilla(QStringLiteral("FAC"), QStringLiteral("B000100000045")));
    EXPECT_EQ(Numbers(dm->cmdSeleccionComprobantes), QStringList{QStringLiteral("A000100000101")});
    // The unfinished row is gone and the dataset is back to browsing, so the next load does not
    // start in the middle of an insert.
    EXPECT_EQ(dm->cmdSeleccionComprobantes->State(), dsBrowse);
}

// With the statistics a company's database has, one day of documents is read
// through the date indexes the schema declares, never by scanning the documents.
TEST_F(CotSelection, OneDayIsReadThroughTheDateIndexes)
{
    // Only the two dates narrow the search, so no other filter can offer the planner a different
    // way in.
    const QString text = dm->TextoConsultaComprobantes(
        QString(), QString(), QString(), QStringLiteral("10/12/2026"), QStringLiteral("10/12/2026"),
        QStringLiteral("H"), QString(), QString(), QString(), QString(), QString(), QString(), QString(), false,
        QStringLiteral("0"), QStringLiteral("0"), false);
    // A separate connection to the same database file, used for the statistics and the plan.
    SqliteBackend db(file, false);
    db.open();
    // Stores the statistics SQLite's planner uses to choose between indexes. It has to run before
    // the plan is asked for.
    db.execute(QStringLiteral("ANALYZE"));
    // The text passes through the dialect of the company's connection first, so the plan is that
    // of the statement in the form SQLite receives.
    const auto rs = db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + conn->Dialect().prepare(text));
    QStringList plan;
    // The description of each step is the last column of EXPLAIN QUERY PLAN; the others are
    // numbers that link the steps.
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        plan << rs->value(rs->columnCount() - 1).toString();
    const QString all = plan.join(u'\n');
    // Both indexes must appear, as the selection reads invoices and dispatch notes from separate
    // tables.
    EXPECT_TRUE(all.contains(QLatin1String("GVA12_FECHA_EMIS"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("STA14_FECHA_MOV"))) << all.toStdString();
    // Finding the indexes is not enough, since another part of the query could still walk a whole
    // table. A step that looks rows up begins with SEARCH, one that goes through them all with
    // SCAN.
    for (const QString &step : plan)
        EXPECT_FALSE(step.startsWith(QLatin1String("SCAN GVA12")) || step.startsWith(QLatin1String("SCAN STA14")))
            << step.toStdString();
}
