#pragma once
// A small patient database that tells orderings apart: three cards whose orders by surname, by
// number and by date all differ (two of them born in the same year), four points over three
// organ systems, and a measurement row whose point does not exist.
#include "support/fixtures.h"

inline QString makeSmallDatabase(const QString& path) {
    // Dates: days since 1899-12-30. 45361 = 2024-03-10, 45598 = 2024-11-02, 45047 = 2023-05-01.
    return fixtures::makeDatabase(
        path,
        {"INSERT INTO Card_Index (\"index\", Number, Famili, Name, God, Date, Pol) VALUES "
         "(1, 9, 'Borisov', 'Ivan', 1970, 45361, 1),"
         "(2, 5, 'Zueva', 'Anna', 1985, 45598, 0),"
         "(3, 2, 'Antonov', 'Petr', 1990, 45047, 1)",
         "INSERT INTO Table_Sys_Krv VALUES (0, 'Other'), (1, 'Heart'), (2, 'Lungs')",
         "INSERT INTO Table_Toch_Krv (Nomer_Toch, Name_Toch, Sys_Nomer, Sys_Nomer_Grup, X1, Y1, "
         "Express, Mar1) VALUES "
         "(1, 'Shen Men', 1, 1, 100, 100, 1, 2),"
         "(2, 'Lung', 2, 1, 120, 200, 0, 0),"
         "(3, 'Heart', 1, 2, 110, 210, 1, 1),"
         "(4, 'Occiput', 0, 1, 60, 300, 0, 255)",
         "INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Utest) VALUES "
         "(1, 1, 45361, 3.5), (2, 1, 45400, 3.6), (1, 2, 45598, 3.2)",
         "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, Base_Right, Ind_Toch) VALUES "
         "(1, 1, 5, 6, 1), (1, 1, 7, 0, 2), (1, 1, 50, 51, 3), (1, 1, 0, 0, 4), (1, 1, 3, 3, 99),"
         "(1, 2, 8, 8, 1), (1, 2, 9, 9, 2),"
         "(2, 1, 4, 4, 1)"});
}
