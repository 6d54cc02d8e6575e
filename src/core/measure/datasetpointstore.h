#pragma once
// The point store over the main window's data sets: point values go into Base_Left or
// Base_Right of the current row of the point set (ADODataSet4), Utest into the last row of the
// diagnosis list (ADODataSet2). The selected column of the measurement table is asked for at
// each store (column 4 left, 5 right, any other none).
#include "measure/measureports.h"

#include <functional>

class DataSet;

class DataSetPointStore : public PointStore {
public:
    // Both data sets must outlive the store. `selectedColumn` gives the selected column of the
    // measurement table (DBGrid2), hidden columns counted.
    DataSetPointStore(DataSet* points, DataSet* diagnoses, std::function<int()> selectedColumn);

    PointSide SelectedSide() const override;
    // With no row to write (a closed or empty point set) nothing is stored.
    void StorePoint(int score, PointSide side) override;
    void HoldPoint(int score, PointSide side) override;
    void StoreUtest(float utest) override;

private:
    bool writeSide(int score, PointSide side);

    DataSet* m_points;
    DataSet* m_diagnoses;
    std::function<int()> m_selectedColumn;
};
