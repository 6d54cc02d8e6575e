/*
 * Turns each current sample into instructions for the readout, gauge and chart, keeping only
 * counters and flags between calls. Automatic and manual traces have separate positions, so
 * neither moves the other.
 */
#include "measure/currenttrace.h"

CurrentReadout::Shown CurrentReadout::DiagnosisCurrent(float v, int utestWhole) {
    Shown shown;
    // The readout changes on the 20th frame, then on every 20th after it.
    if (++m_counter == kEvery) {
        shown.readout = v;
        m_counter = 0;
    }
    if (utestWhole != 0) shown.gauge = int(v * 10.0f);
    shown.overload = v >= 16.0f; // single precision, as the value is kept
    return shown;
}

CurrentTrace::Update CurrentTrace::Idle() {
    Update u;
    if (!m_idle) {
        u.clear = true;
        m_index = 0;
        m_idle = true;
    }
    return u;
}

CurrentTrace::Update CurrentTrace::Contact(float v) {
    Update u;
    // PointTaken sets this flag without clearing, so the finished trace stays visible until the
    // next contact.
    if (m_idle) {
        u.clear = true;
        m_index = 0;
    }
    m_idle = false;
    u.add = true;
    u.x = m_index * kStepMs;
    u.y = v;
    // The 150th sample is drawn at 2980; the index then reaches 150, 150 × 20 = 3000, and the
    // trace wraps.
    if (++m_index * kStepMs >= kAxisMs) {
        m_index = 0;
        u.clearAfter = true;
    }
    return u;
}

CurrentTrace::Update CurrentTrace::ManualSample(float v) {
    Update u;
    if (!m_manualStarted) {
        m_manualIndex = 0;
        u.clear = true;
        m_manualStarted = true;
    }
    if (!m_manualUsed) {
        m_manualIndex = 0;
        u.clear = true;
    }
    m_manualUsed = true;
    u.add = true;
    u.x = m_manualIndex * kStepMs;
    u.y = v >= 15.0f ? 15.0 : double(v);
    if (++m_manualIndex * kStepMs >= kAxisMs) {
        m_manualIndex = 0;
        u.clearAfter = true;
    }
    return u;
}
