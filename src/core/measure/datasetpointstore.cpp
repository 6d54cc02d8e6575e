#include "measure/datasetpointstore.h"

#include "db/dataset.h"

#include <charconv>

DataSetPointStore::DataSetPointStore(DataSet* points, DataSet* diagnoses,
                                     std::function<int()> selectedColumn)
    : m_points(points), m_diagnoses(diagnoses), m_selectedColumn(std::move(selectedColumn)) {}

PointSide DataSetPointStore::SelectedSide() const {
    return m_selectedColumn ? SideOfColumn(m_selectedColumn()) : PointSide::None;
}

bool DataSetPointStore::writeSide(int score, PointSide side) {
    if (!m_points->Active() || m_points->IsEmpty()) return false;
    m_points->Edit();
    if (side == PointSide::Left)
        m_points->setValue(QStringLiteral("Base_Left"), score);
    else if (side == PointSide::Right)
        m_points->setValue(QStringLiteral("Base_Right"), score);
    return true;
}

void DataSetPointStore::StorePoint(int score, PointSide side) {
    // Moving on stores the row; on the last row the set stays where it is, stored all the same.
    if (writeSide(score, side)) m_points->Next();
}

void DataSetPointStore::HoldPoint(int score, PointSide side) {
    writeSide(score, side);
}

void DataSetPointStore::StoreUtest(float utest) {
    m_diagnoses->Close();
    m_diagnoses->Open();
    m_diagnoses->Last();
    m_diagnoses->Edit();
    // The voltage as the decimal the device sent (2.1, not the 2.0999999 of its single value).
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, utest).ptr;
    double value = utest;
    std::from_chars(text, end, value);
    m_diagnoses->setValue(QStringLiteral("Utest"), value);
    m_diagnoses->Post();
}
