/*
 * Turns the columns of one parameter row into typed getters. The plain ones name a column and pass
 * it to a base reader (Texto, Logico, Entero, Real or Letra), so callers ask the base again at
 * each call instead of getting a copy held here. Others fold case, take a first letter, test a
 * position inside FILLER or apply a longer rule in the .cpp. The class's one field of its own is
 * the cached currency symbol.
 */
#pragma once
// Parameters of the suite's restaurant module (the one-row table TRA16), read
// as the company parameter records are: the table stays open, Refrescar reads
// it again. The current currency's symbol is asked of the main connection of
// the application context once it is needed, and kept once found.
// Main thread only.
#include "UTParamsTabla.h"

class TParamsKuvel : public TParamsTabla
{
public:
    // The table name is fixed here; the caller chooses just the database.
    explicit TParamsKuvel(const QString &DatabaseName) : TParamsTabla(QStringLiteral("TRA16"), DatabaseName) {}
    // Acts on the parameter table alone: a currency symbol already found stays in
    // FSiglaMonedaCorriente.
    void Refrescar() { Reabrir(); }

    // The same value as GetT_Delivery under a second name, so a change to that getter reaches the
    // callers of both.
    QString T_Delivery() const { return GetT_Delivery(); }

    // Text 52 expected 52
    QString GetAgregaEspecificacion() const { return Texto("AGR_ESPEC"); }
    QString GetDeposDef() const { return Texto("depos_def"); }
    QString GetCalleEmpresa() const { return Texto("calle"); }
    QString GetCalleIntersEmpresa() const { return Texto("intersecc"); }
    QString GetPartidoEmpresa() const { return Texto("Partido"); }
    QString GetProvinciaEmpresa() const { return Texto("Provincia"); }
    // This code is what GetSiglaMonedaCorriente's query matches with TRA60.cod_moneda to find the
    // symbol.
    QString GetMonedaCorriente() const { return Texto("Moneda_Cte"); }
    QString GetMonedaExtranjera() const { return Texto("Moneda_Ext"); }
    QString GetEntCigarrillo() const { return Texto("ENT_CIGARRILLOS"); }
    QString GetEntTickets() const { return Texto("ENT_TICKET"); }
    QString GetSalTickets() const { return Texto("SAL_TICKET"); }
    QString GetSeparadorHabitual() const { return Texto("COD_SEPARA"); }
    QString GetTipoComprobantePropina() const { return Texto("T_Comp_Pro"); }
    // Tip settings come in parallel sets, S_ columns for the salon and D_ columns for delivery;
    // the same pairing recurs below among the flags and the amounts.
    QString GetModalidadPropinaSalon() const { return Texto("S_Mod_Pro"); }
    QString GetTipoPropinaSalon() const { return Texto("S_Tipo_Pro"); }
    QString GetComprobanteLiquidacionPropianaSalon() const { return Texto("S_Comp_Pro"); }
    QString GetModalidadPropinaDelivery() const { return Texto("D_Mod_Pro"); }
    QString GetTipoPropinaDelivery() const { return Texto("D_Tipo_Pro"); }
    QString GetComprobanteLiquidacionPropianaDelivery() const { return Texto("D_comp_Pro"); }
    QString GetImp_CtaCte() const { return Texto("IMP_CTACTE"); }
    QString GetImp_Cerrar() const { return Texto("IMP_CERRAR"); }
    QString GetAsignaCli() const { return Texto("ASIGNA_CLI"); }
    QString GetClienteHab() const { return Texto("CLIENT_HAB"); }
    QString GetOrdenIngCargaRapida() const { return Texto("ORDEN_DEF"); }
    QString GetLogoMini() const { return Texto("LOGO_MINI"); }
    QString GetLogoExt() const { return Texto("LOGO_EXT"); }
    QString GetCodigoZona() const { return Texto("CL_COD_ZON"); }
    QString GetCodigoProvincia() const { return Texto("CL_COD_PRO"); }
    // Each of these seven texts has a numeric partner further down for the same kind of document:
    // ASIG_CTAMO goes with CTA_MOST, ASIG_CTAME with CTA_MESA, and so on to ASIG_CTADP with
    // CTA_DESPP.
    QString GetAsigCtaDefFactMostrador() const { return Texto("ASIG_CTAMO"); }
    QString GetAsigCtaDefFactMesa() const { return Texto("ASIG_CTAME"); }
    QString GetAsigCtaDefFactCliente() const { return Texto("ASIG_CTACL"); }
    QString GetAsigCtaDefFactDirecta() const { return Texto("ASIG_CTADI"); }
    QString GetAsigCtaDefFactPedido() const { return Texto("ASIG_CTAPE"); }
    QString GetAsigCtaDefDespachoComanda() const { return Texto("ASIG_CTADC"); }
    QString GetAsigCtaDefDespachoPedido() const { return Texto("ASIG_CTADP"); }
    QString GetImpAgrupadaFacturar() const { return Texto("IMP_FACTUR"); }
    QString GetImpAgrupadaDespacho() const { return Texto("IMP_DESPAC"); }
    QString GetModoInhabilitadoArt_Rub() const { return Texto("MOD_INHABI"); }
    QString GetLapsoModi() const { return Texto("LAPSO_MODI"); }
    QString GetModiDesde() const { return Texto("MODI_DESDE"); }
    QString GetFacCerCte() const { return Texto("FAC_CERCTE"); }
    QString GetCteCerFac() const { return Texto("CTE_CERFAC"); }
    QString GetControlaCantImpComanda() const { return Texto("CTRL_IMPRE"); }
    // The text as stored; GetEnviarAntesModificarEstado is the method that interprets its first
    // letter for the salon and delivery cases.
    QString GetEnviarAutomatico() const { return Texto("ENVIO_AUT"); }
    QString GetCajaUsrPropios() const { return Texto("MOD_PROPIO"); }
    QString GetModiAfect() const { return Texto("MODI_AFECT"); }
    QString GetRutaPublicidadCliente() const { return Texto("PUBLIC_CLI"); }
    QString GetPerfilObligatorioMozo() const { return Texto("PERFIL_OBLIGATORIO_MOZO"); }
    QString GetScriptPromociones() const { return Texto("SCRIPT_PROMOCIONES"); }
    QString GetResponsableIVAEmisor() const { return Texto("RESP_IVA"); }
    // Reads the same column as GetEnvio but keeps the letters as stored, so a comparison with a
    // capital can succeed on one and fail on the other.
    QString GetImprimeComanda() const { return Texto("ENVIO"); }
    QString GetT_Delivery() const { return Texto("T_Delivery"); }
    // Boolean 34 expected 34
    bool GetAgregaItem() const { return Logico("Agr_item"); }
    bool GetAgregaPromo() const { return Logico("Agr_Promo"); }
    bool OrganizaSalon() const { return Logico("Org_salon"); }
    bool Libera_Automatico() const { return Logico("Libera_aut"); }
    bool GetImprimeTodas() const { return Logico("IMP_TODO"); }
    bool GetMesaMozo() const { return Logico("Mesa_Mozo"); }
    bool GetEnviarYCerrar() const { return Logico("CER_ENV"); }
    bool GetReabrirAutomatico() const { return Logico("REABRIR_AU"); }
    bool GetCambiaSeparadorAlEnviar() const { return Logico("CAMBIA_SEP"); }
    bool GetImprimeSeparadorNoAsignado() const { return Logico("IMP_NOASIG"); }
    bool GetCrontrolaCierreCajaPropina() const { return Logico("CtrCie_Pro"); }
    bool GetUsaPropinaSalon() const { return Logico("S_Usa_Prop"); }
    bool GetUsaPropinaFacturaMostradorSalon() const { return Logico("S_Most_Pro"); }
    bool GetAfectaTotalBoletaPropinaSalon() const { return Logico("S_Bol_Pro"); }
    bool GetAfectaTotalFacturaPropinaSalon() const { return Logico("S_Fac_Pro"); }
    bool GetRindeYLiquidaPropinaSalon() const { return Logico("S_Ren_Prop"); }
    bool GetUsaPropinaDelivery() const { return Logico("D_Usa_Prop"); }
    bool GetUsaPropinaFacturaMostradorDelivery() const { return Logico("D_Most_Pro"); }
    bool GetAfectaTotalBoletaPropinaDelivery() const { return Logico("D_Bol_Pro"); }
    bool GetAfectaTotalFacturaPropinaDelivery() const { return Logico("D_Fac_Pro"); }
    bool GetRindeYLiquidaPropinaDelivery() const { return Logico("D_Ren_Prop"); }
    bool GetCerr_ComFac() const { return Logico("Cer_ComFac"); }
    bool GetSelectCliCtaCte() const { return Logico("CTACTE_CLI"); }
    bool GetUsaTurno() const { return Logico("USA_TURNO"); }
    bool GetTurnoUnico() const { return Logico("TURNO_UNI"); }
    bool GetProponerPagaConAlCobrar() const { return Logico("PAGO_AUT"); }
    bool GetActualizaDemoraEntrega() const { return Logico("ACT_DEMORA"); }
    bool GetRevierteStockAlAnularComanda() const { return Logico("REV_STOCK"); }
    bool GetDetallaComandasEnviadasACtaCteAlCerrarCaja() const { return Logico("CIE_CTACTE"); }
    bool GetModificaCobranza() const { return Logico("MOD_PAGO"); }
    bool GetModCierre() const { return Logico("MOD_CIERRE"); }
    bool GetModContabilidad() const { return Logico("MOD_CONTAB"); }
    bool GetModExport() const { return Logico("MOD_EXPORT"); }
    bool GetUsaCubMenor() const { return Logico("USA_CUBMEN"); }
    // Integer 11 expected 11
    qint32 GetAnchoImagen() const { return Entero("IMG_ANCHO"); }
    qint32 GetAltoImagen() const { return Entero("IMG_ALTO"); }
    qint32 GetDecimalesPrecio() const { return Entero("precio_dec"); }
    qint32 GetSolapaDefecto() const { return Entero("Solapa_def"); }
    qint32 GetNroEmpresa() const { return Entero("Nro"); }
    qint32 GetModoMostrador() const { return Entero("Mod_Most"); }
    qint32 GetModoDelivery() const { return Entero("Mod_Deliv"); }
    qint32 GetDiasModi() const { return Entero("DIAS_MODI"); }
    qint32 GetMaxCantImpComanda() const { return Entero("MAX_IMPRE"); }
    qint32 GetCajaAfect() const { return Entero("CAJA_AFECT"); }
    qint32 GetDemoraEntrega() const { return Entero("DEMORA_ENT"); }
    // Unsigned integer 1 expected 1
    quint32 GetColorFondo() const { return quint32(Entero("COLOR_PUBL")); }
    // Float 14 expected 14
    double GetCuentaVuelto() const { return Real("Cta_Vuelto"); }
    // Account codes come as double, so a caller that needs an integer key converts them itself. A
    // double holds whole numbers exactly up to 2 to the 53rd.
    double GetCodCuentaPropina() const { return Real("CodCta_Pro"); }
    double GetImporteDefectoPropinaSalon() const { return Real("S_Imp_Pro"); }
    // The default amount and the default percentage are both exposed; nothing here picks one over
    // the other.
    double GetPorcentajeDefectoPropinaSalon() const { return Real("S_Porc_Pro"); }
    double GetImporteDefectoPropinaDelivery() const { return Real("D_Imp_Pro"); }
    double GetPorcentajeDefectoPropinaDelivery() const { return Real("D_Porc_Pro"); }
    double GetCondicionDeVenta() const { return Real("CL_CON_VTA"); }
    double GetCtaDefFactMostrador() const { return Real("CTA_MOST"); }
    double GetCtaDefFactMesa() const { return Real("CTA_MESA"); }
    double GetCtaDefFactCliente() const { return Real("CTA_CLIENT"); }
    double GetCtaDefFactDirecta() const { return Real("CTA_DIRECT"); }
    double GetCtaDefFactPedido() const { return Real("CTA_PEDIDO"); }
    double GetCtaDefDespachoComanda() const { return Real("CTA_DESPC"); }
    double GetCtaDefDespachoPedido() const { return Real("CTA_DESPP"); }
    // Double 2 expected 2
    double GetImporteConsideroInvitacion() const { return Real("IMPORTE_CONSIDERO_INVITACION"); }
    double GetCantidadMediaPorcion() const { return Real("CANTIDAD_MEDIA_PORCION"); }

    // This getter and the four after it fold the text to capitals so that callers can compare with
    // capital letters: "c" and "C" both come out as "C". Blanks are not removed here.
    QString GetDestino() const { return Texto("destino").toUpper(); }
    QString GetDestinoDeliv() const { return Texto("dest_deliv").toUpper(); }
    QString GetEnvio() const { return Texto("envio").toUpper(); }
    QString GetModalidadEntrega() const { return Texto("Modal_Entr").toUpper(); }
    QString GetSeteoDestino() const { return Texto("SETEO_DEST").toUpper(); }
    // The flags from here on hold a letter in a text column rather than a logical value, so they
    // go through Letra with 'S' and not through Logico.
    bool GetCierreciego() const { return Letra("Cierre_cie", u'S', false); }
    bool GetAsignaPosicion() const { return Letra("Posicion", u'S', false); }
    bool GetDeslogueoAutomaticoMozo() const { return Letra("Deslog_Aut", u'S', false); }
    bool GetUsaPerfilObligatorioMozo() const { return Letra("USA_PERFIL_OBLIGATORIO_MOZO", u'S', false); }
    bool GetModAsientoExportado() const { return Letra("MODIFICA_COMP_TRANSFERIDO", u'S', false); }
    bool GetModAsientoGenerado() const { return Letra("MODIFICA_COMP_CONTABILIZADO", u'S', false); }
    bool GetUsaMapaMesaHotSpots() const { return Letra("Mapa_graf", u'S', false); }
    // The letter that counts here is 'A', not 'S'. ValorEs compares exactly, so a stored "a" reads
    // as false.
    bool GetObservacionAutomatica() const { return ValorEs("Observ_Aut", u'A'); }
    bool GetSectorExclusivo() const { return ValorEs("Sector_exc", u'S'); }
    // A null or empty column reads as false, and so does a longer text such as "SI", because
    // ValorEs wants the single letter.
    bool GetControlaPrecioCero() const { return ValorEs("CONTR_CERO", u'S'); }
    // Tests the first letter after trimming: "SI" and " S" give true, while "s" gives false
    // because case is not folded.
    bool GetUtilizaPromociones() const;
    // The first day of the week, Sunday = 1.
    qint32 GetIniSemana() const { return Texto("Ini_semana").toUpper() == QStringLiteral("D") ? 1 : 2; }
    // C gives tpSoloComanda, F gives tpSoloFactura and S gives tpComandaFactura, in either case
    // and with blanks ignored. Other text, empty included, gives tpNinguna.
    TAgrupaFueraMenu GetAgr_Fmenu() const;
    // Raise the conversion error when the column holds no integer.
    qint32 GetCondVenta() const;
    // A blank column counts as 0 and does not raise. Other text must be an integer once trimmed: "
    // 12 " gives 12, "1A" raises.
    qint32 GetCajaModi() const;
    // The margin is a fraction of a day: "0130" gives 90 / 1440 = 0.0625. An empty column gives 0,
    // but four characters that are no valid time raise.
    TDateTime GetMargenReserva() const;
    // The columns are expected to hold a letter; empty gives a blank.
    QChar GetModoPublicidad() const { return PrimeraLetra(Texto("Publicidad").toUpper()); }
    // Folds the letter after taking it; the blank of an empty column passes through unchanged, so
    // a caller has to expect it besides the letters.
    QChar GetEstadoReestablecerComanda() const { return PrimeraLetra(Texto("ESTADO_COMANDA_RESTABLECER")).toUpper(); }

    // FILLER packs three flags, one character each: "S S" turns on the first and third and leaves
    // the second off. The positions are part of the stored format and must not be renumbered.
    bool GetUsaMapaGoogle() const { return FlagFiller(1); }
    bool GetBusquedaEstrictaCliente() const { return FlagFiller(2); }
    bool GetCtaCteComandasCerradas() const { return FlagFiller(3); }

    // Needs both settings: with promotions on but SCRIPT_PROMOCIONES empty the answer is still
    // false.
    bool GetUsaDescuentosMediosPago() const { return GetUtilizaPromociones() && !GetScriptPromociones().isEmpty(); }
    // Depends on the kind of order as well as on the setting: with "L" stored, Salon true gives
    // true, and Delivery alone gives false. An empty ENVIO_AUT gives false.
    bool GetEnviarAntesModificarEstado(bool Salon, bool Delivery) const;
    // Empty when no currency matches; asked again on the next call then.
    QString GetSiglaMonedaCorriente();

private:
    // Compares the whole value, without trimming or folding case; null and empty give false
    // whatever the letter.
    bool ValorEs(const char *Column, QChar Letra) const;
    // Posicion counts from 1. A position past the end of the text answers false, so a row with a
    // short FILLER has its later flags off. Only a capital S counts.
    bool FlagFiller(int Posicion) const;
    // Guards at(0), which must not be called on an empty string.
    static QChar PrimeraLetra(const QString &Text) { return Text.isEmpty() ? QChar(u' ') : Text.at(0); }

    // Empty means that no symbol has been found yet. GetSiglaMonedaCorriente tests it before
    // querying and is not const because it writes here.
    QString FSiglaMonedaCorriente;
};

// "HHMM" as a time of day; any other length gives midnight. Hours above 23
// or minutes above 59, or digits that are not a number, raise EConvertError.
TDateTime TimeFromHHMM(const QString &Text);
