-- Tables of the patient database. The template "etalon.ett" is built from this file and the
-- reference rows beside it; every database file the program makes is a copy of the template.
--
-- Declared types tell the program how to read each column:
--   INTEGER PRIMARY KEY AUTOINCREMENT  autonumber
--   LONG / SMALLINT / BYTE             32-, 16-bit and unsigned 8-bit integers
--   BOOLEAN                            yes/no, stored 1/0
--   DATETIME                           days since 1899-12-30, time as the fraction (REAL)
--   DOUBLE                             floating point
--   VARCHAR(n)                         text of at most n characters
--   MEMO                               unbounded text
-- Table_Toch_Krv.Location is not read by the program; the template sets it to 1 for the
-- points on the back of the auricle (65 and 66) and 0 for the others. The reference rows are
-- in systems.csv and points.csv; tools/makeetalon builds the template from the three files.
-- CHECK constraints refuse what the original engine refuses: bytes outside 0..255, integers
-- outside their width, text longer than its column.

-- The indexes are also added to older files when they are opened (Connection::schemaIndexes
-- lists them; keep the two in step).

CREATE TABLE Card_Index (
    "index"  INTEGER PRIMARY KEY AUTOINCREMENT,
    Number   LONG CHECK (Number IS NULL OR Number BETWEEN -2147483648 AND 2147483647),
    Famili   VARCHAR(30) CHECK (length(Famili) <= 30),
    Name     VARCHAR(30) CHECK (length(Name) <= 30),
    Otches   VARCHAR(30) CHECK (length(Otches) <= 30),
    God      SMALLINT CHECK (God IS NULL OR God BETWEEN -32768 AND 32767),
    Adres    VARCHAR(30) CHECK (length(Adres) <= 30),
    Tel      VARCHAR(15) CHECK (length(Tel) <= 15),
    Prof     VARCHAR(15) CHECK (length(Prof) <= 15),
    Date     DATETIME,
    Pol      BOOLEAN NOT NULL DEFAULT 0 CHECK (Pol IN (0, 1)),
    Anam     MEMO,
    Recom    MEMO,
    Zakl     MEMO
);
-- The card list by number and newest first, with the columns it shows.
CREATE INDEX Card_Index_Number ON Card_Index (Number, Famili, Name, Otches, God, Adres, Tel,
    Prof, Date, Pol);
CREATE INDEX Card_Index_Newest ON Card_Index (-Date, Number, Famili, Name, Otches, God, Adres,
    Tel, Prof, Date, Pol);

CREATE TABLE Table_Date_Krv (
    Nomer_Izm  BYTE CHECK (Nomer_Izm IS NULL OR Nomer_Izm BETWEEN 0 AND 255),
    "index"    INTEGER PRIMARY KEY AUTOINCREMENT,
    Ind_Kl     LONG,
    Data_Izmer DATETIME,
    Save_Flag  BOOLEAN NOT NULL DEFAULT 0 CHECK (Save_Flag IN (0, 1)),
    Utest      DOUBLE,
    Memo       MEMO
);
CREATE INDEX Table_Date_Krv_Ind_Kl ON Table_Date_Krv (Ind_Kl, Nomer_Izm);

CREATE TABLE Tabl_Izmer_Krv (
    "Index"    INTEGER PRIMARY KEY AUTOINCREMENT,
    Ind_kl     LONG,
    Ind_izmer  BYTE CHECK (Ind_izmer IS NULL OR Ind_izmer BETWEEN 0 AND 255),
    Base_Left  BYTE CHECK (Base_Left IS NULL OR Base_Left BETWEEN 0 AND 255),
    Base_Right BYTE CHECK (Base_Right IS NULL OR Base_Right BETWEEN 0 AND 255),
    Ind_Toch   BYTE CHECK (Ind_Toch IS NULL OR Ind_Toch BETWEEN 0 AND 255),
    Flag_Izmer BOOLEAN NOT NULL DEFAULT 0 CHECK (Flag_Izmer IN (0, 1))
);
CREATE INDEX Tabl_Izmer_Krv_Diag ON Tabl_Izmer_Krv (Ind_kl, Ind_izmer);

CREATE TABLE Table_Toch_Krv (
    "index"        INTEGER PRIMARY KEY AUTOINCREMENT,
    Nomer_Toch     BYTE CHECK (Nomer_Toch IS NULL OR Nomer_Toch BETWEEN 0 AND 255),
    Name_Toch      VARCHAR(70) CHECK (length(Name_Toch) <= 70),
    Sys_Nomer      BYTE CHECK (Sys_Nomer IS NULL OR Sys_Nomer BETWEEN 0 AND 255),
    Sys_Nomer_Grup BYTE CHECK (Sys_Nomer_Grup IS NULL OR Sys_Nomer_Grup BETWEEN 0 AND 255),
    Place          VARCHAR(200) CHECK (length(Place) <= 200),
    X1             SMALLINT CHECK (X1 IS NULL OR X1 BETWEEN -32768 AND 32767),
    Y1             SMALLINT CHECK (Y1 IS NULL OR Y1 BETWEEN -32768 AND 32767),
    Location       BOOLEAN NOT NULL DEFAULT 0 CHECK (Location IN (0, 1)),
    Express        BOOLEAN NOT NULL DEFAULT 0 CHECK (Express IN (0, 1)),
    Mar1           BYTE DEFAULT 255 CHECK (Mar1 IS NULL OR Mar1 BETWEEN 0 AND 255),
    Mar2           BYTE DEFAULT 255 CHECK (Mar2 IS NULL OR Mar2 BETWEEN 0 AND 255),
    Mar3           BYTE DEFAULT 255 CHECK (Mar3 IS NULL OR Mar3 BETWEEN 0 AND 255),
    Mar4           BYTE DEFAULT 255 CHECK (Mar4 IS NULL OR Mar4 BETWEEN 0 AND 255),
    Mar5           BYTE DEFAULT 255 CHECK (Mar5 IS NULL OR Mar5 BETWEEN 0 AND 255)
);
CREATE INDEX Table_Toch_Krv_Nomer_Toch ON Table_Toch_Krv (Nomer_Toch);

CREATE TABLE Table_Sys_Krv (
    Nomer_Sys  LONG,
    Name_Sys   VARCHAR(50) CHECK (length(Name_Sys) <= 50)
);
