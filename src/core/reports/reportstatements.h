#pragma once
// The statements of the diagnosis and the statistics reports, the product's own texts (spaces
// included). In the data kinds `Id_Klient` (the patient's card index) and `N_Diag` (the
// diagnosis number) are parameters; the statistics report's patient has only `Id_Klient`.
// A point counts as measured when its two sides add up to anything but 0; a side that files
// from older versions left empty (NULL) counts as 0 there, as it does everywhere else, or the
// whole sum would be empty and a point measured on one side only would be left out.
#include <QString>

namespace statements {

// Points list by report kind.
// Kind 0: every point, grouped by system.
inline QString ReportAllPointsBySystem() {
    return QStringLiteral(
        "select TT.Nomer_Toch, TT.Name_Toch, TT.Sys_Nomer, TS.Name_Sys from Table_Toch_Krv TT, "
        "Table_Sys_Krv TS WHERE ( TS.Nomer_Sys = TT.Sys_Nomer ) ORDER BY TT.Sys_Nomer, "
        "TT.Nomer_Toch");
}
// Kinds 1 and 5 (kind 5: its system list): the measured points of a diagnosis.
inline QString ReportMeasuredBySystem() {
    return QStringLiteral(
        "select TT.Name_Toch, TI.Base_Left, TI.Base_Right, TT.Sys_Nomer, TS.Name_Sys from "
        "Table_Toch_Krv TT, Tabl_Izmer_Krv TI, Table_Sys_Krv TS WHERE ( ti.Ind_kl = Id_Klient ) "
        "AND ( TI.Ind_izmer = N_Diag  ) AND ( TT.Nomer_Toch = TI.Ind_Toch ) AND ( TS.Nomer_Sys = "
        "TT.Sys_Nomer ) AND ( coalesce(TI.Base_Left,0)+coalesce(TI.Base_Right,0) <> 0 ) ORDER BY "
        "TT.Sys_Nomer, TT.Nomer_Toch");
}
// Kind 2: the express points, grouped by system.
inline QString ReportExpressPointsBySystem() {
    return QStringLiteral(
        "select TT.Nomer_Toch, TT.Name_Toch, TT.Sys_Nomer, TS.Name_Sys from Table_Toch_Krv TT, "
        "Table_Sys_Krv TS WHERE ( TS.Nomer_Sys = TT.Sys_Nomer ) AND ( TT.Express = true) ORDER "
        "BY TS.Nomer_Sys, TT.Nomer_Toch");
}
// Kind 3: the measured express points of a diagnosis.
inline QString ReportMeasuredExpressBySystem() {
    return QStringLiteral(
        "select TT.Nomer_Toch, TT.Name_Toch, TI.Base_Left, TI.Base_Right, TT.Sys_Nomer, "
        "TS.Name_Sys from Table_Toch_Krv TT, Tabl_Izmer_Krv TI, Table_Sys_Krv TS WHERE ( "
        "ti.Ind_kl = Id_Klient ) AND ( TI.Ind_izmer = N_Diag  ) AND ( TT.Nomer_Toch = "
        "TI.Ind_Toch ) AND ( TS.Nomer_Sys = TT.Sys_Nomer ) AND ( "
        "coalesce(TI.Base_Left,0)+coalesce(TI.Base_Right,0) <> 0) AND ( TT.Express = true) "
        "order by TS.Nomer_Sys, TT.Nomer_Toch");
}
// Kind 4: every point in point order.
inline QString ReportAllPoints() {
    return QStringLiteral("select TT.Nomer_Toch, TT.Name_Toch, (0) as Sys_Nomer, ('') as "
                          "Name_Sys from Table_Toch_Krv TT order by TT.Nomer_Toch");
}
// Kind 5: the measured points of a diagnosis in point order.
inline QString ReportMeasured() {
    return QStringLiteral(
        "select TT.Nomer_Toch, TT.Name_Toch, TI.Base_Left, TI.Base_Right, (0) as Sys_Nomer, ('') "
        "as Name_Sys from Table_Toch_Krv TT, Tabl_Izmer_Krv TI WHERE ( TI.Ind_kl = Id_Klient ) "
        "AND ( TI.Ind_izmer = N_Diag  ) AND ( TT.Nomer_Toch = TI.Ind_Toch ) AND ( "
        "coalesce(TI.Base_Left,0)+coalesce(TI.Base_Right,0) <> 0 ) ORDER BY TT.Nomer_Toch");
}
// The patient and the diagnosis (data kinds).
inline QString ReportPatientAndDiagnosis() {
    return QStringLiteral(
        "select TN.Famili, TN.Name, TN.Otches, TN.God,  TD.Data_Izmer, TD.Utest, TN.Pol, "
        "TN.Anam, TN.Recom, TN.Zakl from Card_Index  TN, Table_Date_Krv TD WHERE ( TN.index = "
        "Id_Klient ) AND ((TD.Ind_Kl = TN.index) AND (TD.Nomer_Izm = N_Diag))");
}

// The organ systems by number (the statistics report's system headers).
inline QString StatisticsSystems() {
    return QStringLiteral("select Nomer_Sys, Name_Sys from Table_Sys_Krv");
}
// The patient of the statistics report.
inline QString StatisticsPatient() {
    return QStringLiteral(
        "select TN.Famili, TN.Name, TN.Otches, TN.God,  TN.Pol, TN.Anam, TN.Recom from "
        "Card_Index TN WHERE ( TN.index = Id_Klient )");
}

} // namespace statements
