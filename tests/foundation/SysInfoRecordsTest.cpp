/*
 * Checks the system information records without a service, by building them from text. A record is
 * a list of "key=value" lines whose values may end in a type mark such as <S>, <N> or <B>; getters
 * look up a key and convert, and setters change the line and also note it as pending. Parts
 * missing from the basic text are fetched through a callback on first use. The last tests cover
 * what happens to objects already handed out when such a fetch fails first and succeeds later.
 */
#include "foundation/Exceptions.h"
#include "foundation/uQvSysInfoGW.h"

#include <gtest/gtest.h>

namespace {

// One text and one getter with the value it should give. The getter receives a client and a
// server, both built from the same text, so one table can cover both types.
struct ReadCase
{
    const char *name;
    QString text;
    std::function<QVariant(TSysClient &, TSysServer &)> read;
    QVariant expected; // invalid: EConvertError
};

} // namespace

TEST(SysInfoRecords, TypedReads)
{
    auto adminExist = [](TSysClient &c, TSysServer &) { return QVariant(c.AdminExist()); };
    auto monoUser = [](TSysClient &, TSysServer &s) { return QVariant(s.MonoUser()); };
    // The mark at the end is removed before converting, so "Port=-1433<N>" gives -1433. Truth
    // follows two rules. A Boolean accepts "True" or "true" and the digits 1 and 0, is false when
    // absent, and raises on "Si". A flag such as MonoUsuario is true for exactly "S" or "True"; a
    // lower-case "s" is simply false. Keys ignore case, and of two lines with the same key the
    // first one counts.
    const QList<ReadCase> cases = {
        {"Boolean True", QStringLiteral("AdminExist=True<B>"), adminExist, true},
        {"Boolean lower case", QStringLiteral("adminexist=true<B>"), adminExist, true},
        {"Boolean digit 1", QStringLiteral("AdminExist=1<B>"), adminExist, true},
        {"Boolean digit 0", QStringLiteral("AdminExist=0<B>"), adminExist, false},
        {"Boolean absent", QStringLiteral("Other=True<B>"), adminExist, false},
        {"Boolean not convertible", QStringLiteral("AdminExist=Si<B>"), adminExist, QVariant()},
        {"S flag", QStringLiteral("MonoUsuario=S<S>"), monoUser, true},
        {"True flag", QStringLiteral("MonoUsuario=True<S>"), monoUser, true},
        {"s flag in lower case", QStringLiteral("MonoUsuario=s<S>"), monoUser, false},
        {"N flag", QStringLiteral("MonoUsuario=N<S>"), monoUser, false},
        {"common dir falls back", QStringLiteral("DirComunes=<S>\r\nComunes=C:\\Com\\<S>"),
         [](TSysClient &c, TSysServer &) { return QVariant(c.CommonDir()); }, QStringLiteral("C:\\Com\\")},
        {"common dir", QStringLiteral("DirComunes=D:\\X\\<S>\r\nComunes=C:\\Com\\<S>"),
         [](TSysClient &c, TSysServer &) { return QVariant(c.CommonDir()); }, QStringLiteral("D:\\X\\")},
        {"integer", QStringLiteral("Port=-1433<N>"), [](TSysClient &, TSysServer &s) { return QVariant(s.Port()); },
         -1433},
        {"integer not convertible", QStringLiteral("Port=abc<N>"),
         [](TSysClient &, TSysServer &s) { return QVariant(s.Port()); }, QVariant()},
        {"first line of a name wins", QStringLiteral("Description=uno<S>\r\nDESCRIPTION=dos<S>"),
         [](TSysClient &c, TSysServer &) { return QVariant(c.Description()); }, QStringLiteral("uno")},
        {"text keeps its '='", QStringLiteral("WorkingDir=a=b<S>"),
         [](TSysClient &c, TSysServer &) { return QVariant(c.WorkingDir()); }, QStringLiteral("a=b")},
        {"country read key", QStringLiteral("CountryCode=AR<S>\r\nCountryCustomization=CL<S>"),
         [](TSysClient &c, TSysServer &) { return QVariant(c.CountryCode()); }, QStringLiteral("CL")},
        {"pelno exactly", QStringLiteral("PlataformaServer=Pelno<S>"),
         [](TSysClient &, TSysServer &s) { return QVariant(s.IsPelno()); }, false},
        {"backup enabled by 1", QStringLiteral("vindoBackupEnable=1<N>"),
         [](TSysClient &, TSysServer &s) { return QVariant(s.VindoBackupEnable()); }, true},
        {"backup not by 2", QStringLiteral("vindoBackupEnable=2<N>"),
         [](TSysClient &, TSysServer &s) { return QVariant(s.VindoBackupEnable()); }, false},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The records are built outside the check for an exception, because text that cannot be
        // converted must not fail until its value is read.
        TSysClient client(c.text, cdoBasic);
        TSysServer server(c.text, sdoBasic);
        if (!c.expected.isValid()) {
            EXPECT_THROW(c.read(client, server), EConvertError);
        } else {
            EXPECT_EQ(c.read(client, server), c.expected);
        }
    }
}

TEST(SysInfoRecords, WritesKeepPendingChangesUnderTheWrittenKeys)
{
    TSysClientW client(QStringLiteral("InstallationNumber=0001\r\nTipoSistema=A<S>"), cdoBasic);
    EXPECT_EQ(client.InstallationNumber(), QStringLiteral("0001"));
    // Writes the key SystemType, whereas the getter reads TipoSistema. SystemType() therefore
    // still gives "A" below, while ReadString finds the new "G" under the written key.
    client.SetSystemType(QStringLiteral("G"));
    client.SetAdminExist(true);
    client.SetEvents(-5);
    client.SetDescription(QStringLiteral("Caja"));
    client.SetDescription(QStringLiteral("Caja 2"));
    EXPECT_EQ(client.SystemType(), QStringLiteral("A"));
    EXPECT_EQ(client.ReadString(QStringLiteral("SystemType")), QStringLiteral("G"));
    // Pending changes are a log in call order, not a set of keys: both descriptions are listed,
    // although the record itself holds just the last one. Events is stored under the key
    // AuditEvents.
    EXPECT_EQ(client.ModifiedValues(), QStringLiteral("SystemType=G<S>\r\nAdminExist=True<B>\r\nAuditEvents=-5<N>\r\n"
                                                      "Description=Caja<S>\r\nDescription=Caja 2<S>\r\n"));
    EXPECT_EQ(client.Events(), -5);
    EXPECT_EQ(client.Description(), QStringLiteral("Caja 2"));

    // Sub-records write into the client's lines but keep their own pending changes.
    client.ConnectionInfo().SetDataPort(1433);
    EXPECT_EQ(client.ReadInteger(QStringLiteral("DataPort"), 0), 1433);
    EXPECT_EQ(client.ConnectionInfo().ModifiedValues(), QStringLiteral("DataPort=1433<N>\r\n"));
    EXPECT_FALSE(client.ModifiedValues().contains(QStringLiteral("DataPort")));

    TSysServerW server(QString(), sdoBasic);
    // True and false are written differently from setter to setter: S<S> or N<S> for the two flags
    // and 1<N> for the backup switch, unlike the True<B> of a Boolean. A getter has to follow the
    // form its setter uses.
    server.SetMonoUser(true);
    server.SetCompUseRol(false);
    server.SetVindoBackupEnable(true);
    EXPECT_EQ(server.ModifiedValues(),
              QStringLiteral("MonoUsuario=S<S>\r\nCOMP_USARROLES=N<S>\r\nvindoBackupEnable=1<N>\r\n"));
    EXPECT_TRUE(server.MonoUser());
    EXPECT_TRUE(server.VindoBackupEnable());
}

TEST(SysInfoRecords, BinaryValues)
{
    TSysServerW server(QString(), sdoBasic);
    // Binary text is stored as two hexadecimal digits per character: a, b and c become 61, 62 and
    // 63.
    server.WriteBinary(QStringLiteral("ConnectionStream"), QStringLiteral("abc"));
    EXPECT_EQ(server.ReadValue(QStringLiteral("ConnectionStream")), QStringLiteral("616263<Y>"));
    EXPECT_EQ(server.ConnectionStream(), QStringLiteral("abc"));
    // "ñ" takes one byte, F1, and the line break becomes 0D0A. Written plainly, the break would
    // split the value over two lines of the record.
    server.SetConnectionStream(QStringLiteral("ñ\r\n"));
    EXPECT_EQ(server.ReadValue(QStringLiteral("ConnectionStream")), QStringLiteral("F10D0A<Y>"));
    EXPECT_EQ(server.ConnectionStream(), QStringLiteral("ñ\r\n"));

    // Damaged digits do not raise. 61 gives "a", the pair ZZ gives a zero character and the single
    // 6 at the end adds nothing, so the result has two characters.
    TSysServer odd(QStringLiteral("ConnectionStream=61ZZ6<Y>"), sdoBasic);
    EXPECT_EQ(odd.ConnectionStream(), QStringLiteral("a") + QChar(0));
    EXPECT_EQ(odd.ReadBinary(QStringLiteral("Missing"), QStringLiteral("def")), QStringLiteral("def"));
}

TEST(SysInfoRecords, MergeAddsReplacesAndRemoves)
{
    TSysPlatformClient record(QStringLiteral("A=1\r\nB=2\r\nC=3"));
    // b=20 replaces B=2 in the same position and brings its own spelling of the key, the empty C=
    // removes that line, and D=4 goes to the end. A=1 is not mentioned and stays.
    record.MergeSysInfo(QStringLiteral("b=20\r\nC=\r\nD=4\r\n"));
    EXPECT_EQ(record.Lines(), (QStringList{QStringLiteral("A=1"), QStringLiteral("b=20"), QStringLiteral("D=4")}));
    EXPECT_FALSE(record.HasException());
    // An error arrives as an ordinary line under a reserved key, so merging an answer is enough
    // for HasException to notice it.
    record.MergeSysInfo(QStringLiteral("SysInfoException=falla"));
    EXPECT_TRUE(record.HasException());
    EXPECT_EQ(record.GetExceptionText(), QStringLiteral("falla"));
}

TEST(SysInfoRecords, ExportOptions)
{
    TSysClientW client(QStringLiteral("InstallationNumber=1"), cdoBasic);
    TSysExpOptions &options = client.SysExpOptions();
    EXPECT_EQ(options.Count(), 0);
    options.Add(QStringLiteral("Exp.Excel"));
    options.Add(QStringLiteral("Exp.Pdf"));
    // Differs from the first option only in case, so it counts as a duplicate and the list stays
    // at two.
    options.Add(QStringLiteral("EXP.EXCEL"));
    ASSERT_EQ(options.Count(), 2);
    EXPECT_EQ(options.GetSysExpOption(0).Key(), QStringLiteral("ExpOption0"));
    EXPECT_EQ(options.GetSysExpOption(1).Key(), QStringLiteral("ExpOption1"));
    EXPECT_EQ(options.GetSysExpOption(1).COM_Classname(), QStringLiteral("Exp.Pdf"));
    EXPECT_EQ(options.ModifiedValues(),
              QStringLiteral("ExpOption0=COM_Classname=Exp.Excel\r\nExpOption1=COM_Classname=Exp.Pdf\r\n"));
    EXPECT_EQ(client.ReadValue(QStringLiteral("ExpOption1")), QStringLiteral("COM_Classname=Exp.Pdf"));
    // With two options the last valid index is 1, and an index past the end raises instead of
    // giving an empty option.
    EXPECT_THROW(options.GetSysExpOption(2), Exception);

    // Fields are separated by commas, and quotes allow a blank inside a value, as in "Planilla
    // Excel". A key needs only to contain ExpOption, so MyExpOptionX is listed too. A missing
    // COM_Classname reads as empty, and so does one whose quote is never closed, rather than
    // giving part of the text.
    TSysClient listed(QStringLiteral("ExpOption0=COM_Classname=A.B,Name=\"Planilla Excel\"<S>\r\n"
                                     "MyExpOptionX=Name=x\r\nExpOption2=COM_Classname=\"sin cerrar<S>"),
                      cdoBasic);
    TSysExpOptions &read = listed.SysExpOptions();
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.GetSysExpOption(0).COM_Classname(), QStringLiteral("A.B"));
    EXPECT_EQ(read.GetSysExpOption(0).Name(), QStringLiteral("Planilla Excel"));
    EXPECT_EQ(read.GetSysExpOption(1).Key(), QStringLiteral("MyExpOptionX"));
    EXPECT_EQ(read.GetSysExpOption(1).COM_Classname(), QString());
    EXPECT_EQ(read.GetSysExpOption(2).COM_Classname(), QString());

    // With ExpOption0 and ExpOption2 listed, a new option must not take ExpOption2's place.
    TSysClient gap(QStringLiteral("ExpOption0=COM_Classname=A<S>\r\nExpOption2=COM_Classname=C<S>"), cdoBasic);
    gap.SysExpOptions().Add(QStringLiteral("D"));
    EXPECT_EQ(gap.ReadString(QStringLiteral("ExpOption2")), QStringLiteral("COM_Classname=C"));
    // The index is the position in the list, not the number in the key: the new option is third,
    // at index 2, but its key is ExpOption3. The free number 1 is not filled.
    EXPECT_EQ(gap.SysExpOptions().GetSysExpOption(2).Key(), QStringLiteral("ExpOption3"));
    EXPECT_EQ(gap.SysExpOptions().ModifiedValues(), QStringLiteral("ExpOption3=COM_Classname=D\r\n"));
}

TEST(SysInfoRecords, OnDemandPartsAreFetchedOnce)
{
    TSysClient client(QStringLiteral("InstallationNumber=0001\r\nDescription=x<S>"), cdoBasic);
    QList<int> asked;
    // Answers each request with a different part of the record and notes the option number, so the
    // end of the test can compare which parts were fetched and in what order.
    client.SetOnDemandData([&](const QString &installation, int option, QString &text) {
        EXPECT_EQ(installation, QStringLiteral("0001"));
        asked << option;
        switch (option) {
        case 1: text = QStringLiteral("{FF060F58-535B-4876-9655-FA5598CF857B}=host:211<S>"); break;
        case 2: text = QStringLiteral("DictionaryCnxnStr=Provider=SQLOLEDB<S>"); break;
        case 3: text = QStringLiteral("UltimoAccesoEmpresa=EMP1<S>\r\nMostrarTeclado=True<B>"); break;
        case 4: text = QStringLiteral("ExpOption0=COM_Classname=A.B"); break;
        }
    });
    EXPECT_EQ(client.CUConfig().Company(), QStringLiteral("EMP1"));
    EXPECT_TRUE(client.CUConfig().ReadBool(QStringLiteral("MostrarTeclado"), false));
    // The mark <S> stays in this value, since a service location is returned as it was stored.
    EXPECT_EQ(client.SysServiceLocation().BoardControl(), QStringLiteral("host:211<S>"));
    EXPECT_EQ(client.SysExpOptions().Count(), 1);
    EXPECT_EQ(client.DictionaryCnxnStr(), QStringLiteral("Provider=SQLOLEDB"));
    EXPECT_EQ(client.DictionaryCnxnStr(), QStringLiteral("Provider=SQLOLEDB"));
    // Needs no fetch of its own, so it must add nothing to the list of requests.
    client.ConnectionInfo();
    // The order is that of first use: current user, locations, export options, dictionary. The
    // second reads of CUConfig and DictionaryCnxnStr found their part present and asked for
    // nothing.
    EXPECT_EQ(asked, (QList<int>{3, 1, 4, 2}));
}

TEST(SysInfoRecords, FailedFetchIsRetriedInsteadOfReadAsData)
{
    TSysClient client(QStringLiteral("InstallationNumber=0001"), cdoBasic);
    int calls = 0;
    client.SetOnDemandData([&](const QString &, int, QString &text) {
        text = ++calls == 1 ? QStringLiteral("SysInfoException=El servicio no responde")
                            : QStringLiteral("UltimoAccesoUsuario=ANA<S>");
    });
    // The first fetch fails, and the getter gives an empty value without raising. The part must
    // not be marked as fetched, or the user would stay empty for the life of the record.
    EXPECT_EQ(client.CUConfig().User(), QString());
    EXPECT_FALSE(client.HasException()) << "the failure is not merged into the record";
    EXPECT_EQ(client.CUConfig().User(), QStringLiteral("ANA"));
    // Served from the record, because the second fetch succeeded; that keeps the number of calls
    // at two.
    EXPECT_EQ(client.CUConfig().User(), QStringLiteral("ANA"));
    EXPECT_EQ(calls, 2);
}

TEST(SysInfoRecords, ListsAndExecuteAnswers)
{
    TSysClients clients(QStringLiteral("0001=Caja\r\n0002=Otra\r\n"));
    // The line break at the end of the text must not produce a third, empty entry.
    EXPECT_EQ(clients.Clients(), (QStringList{QStringLiteral("0001=Caja"), QStringLiteral("0002=Otra")}));
    EXPECT_FALSE(clients.ThereIsException());
    TSysServers failed(QStringLiteral("SysInfoException=sin servicio"));
    EXPECT_TRUE(failed.ThereIsException());
    EXPECT_EQ(failed.ExceptionText(), QStringLiteral("sin servicio"));

    // Each line is split at its first "=", so OutPutParams gives "a=1" whole. Result keeps its
    // <S>, as the answer is handed on without removing the mark.
    TSysInfoExecute answer(QStringLiteral("ProcessLogicalName=Echo\r\nResult=OK<S>\r\nOutPutParams=a=1"));
    EXPECT_EQ(answer.ProcessLogicalName(), QStringLiteral("Echo"));
    EXPECT_EQ(answer.Result().toString(), QStringLiteral("OK<S>"));
    EXPECT_EQ(answer.OutputParam().toString(), QStringLiteral("a=1"));
}

TEST(SysInfoRecords, AnOptionHandedOutBeforeALateFetchStaysTheListsOwn)
{
    TSysClient client(QStringLiteral("InstallationNumber=0001\r\nExpOption0=COM_Classname=Exp.Excel"), cdoBasic);
    int calls = 0;
    client.SetOnDemandData([&](const QString &, int, QString &text) {
        text = ++calls == 1 ? QStringLiteral("SysInfoException=El servicio no responde")
                            : QStringLiteral("ExpOption0=COM_Classname=Exp.Excel\r\nExpOption1=COM_Classname=Exp.Pdf");
    });
    // The first fetch fails during this call, so the option comes from the ExpOption0 line of the
    // basic text.
    TSysExpOption &held = client.SysExpOptions().GetSysExpOption(0);
    // Asking for the options again repeats the fetch, which now succeeds and brings a second
    // option.
    ASSERT_EQ(client.SysExpOptions().Count(), 2);
    // The fetched text names ExpOption0 again, and its existing object must be kept. If the list
    // were rebuilt with new objects, held would refer to a destroyed one.
    EXPECT_EQ(&client.SysExpOptions().GetSysExpOption(0), &held);
    EXPECT_EQ(held.Key(), QStringLiteral("ExpOption0"));
    EXPECT_EQ(held.COM_Classname(), QStringLiteral("Exp.Excel"));
    EXPECT_EQ(client.SysExpOptions().GetSysExpOption(1).COM_Classname(), QStringLiteral("Exp.Pdf"));
    EXPECT_EQ(calls, 2);
}

TEST(SysInfoRecords, LateFetchOfExportOptionsUpdatesTheObjectHandedOut)
{
    TSysClient client(QStringLiteral("InstallationNumber=0001"), cdoBasic);
    int calls = 0;
    client.SetOnDemandData([&](const QString &, int, QString &text) {
        text = ++calls == 1 ? QStringLiteral("SysInfoException=El servicio no responde")
                            : QStringLiteral("ExpOption0=COM_Classname=Exp.Excel\r\nExpOption1=COM_Classname=Exp.Pdf");
    });
    TSysExpOptions &first = client.SysExpOptions();
    EXPECT_EQ(first.Count(), 0);
    // Repeats the failed fetch and fills the same list object, so a caller that kept the first
    // reference does not need to ask for it again.
    TSysExpOptions &second = client.SysExpOptions();
    EXPECT_EQ(&second, &first);
    // The reference taken before the fetch sees the fetched options.
    ASSERT_EQ(first.Count(), 2);
    EXPECT_EQ(first.GetSysExpOption(1).COM_Classname(), QStringLiteral("Exp.Pdf"));
    EXPECT_EQ(&client.SysExpOptions(), &first);
    // One failed call and one successful one; the later accesses must not fetch again.
    EXPECT_EQ(calls, 2);
}
