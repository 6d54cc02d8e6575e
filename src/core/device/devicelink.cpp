#include "device/devicelink.h"
#include "base/commandboundary.h"
#include "base/timeservice.h"

#include <QMetaMethod>

DeviceLink::DeviceLink(QObject* parent) : QObject(parent), m_time(TimeService::current()) {}

void DeviceLink::bytesArrived() {
    // A handler that is running looks again when it returns.
    if (m_inHandler) return;
    scheduleDelivery();
}

void DeviceLink::portClosed() {
    m_scheduled = false;
    ++m_generation;
    CommandBoundary::Run([this] { emit closed(); });
}

void DeviceLink::scheduleDelivery() {
    // A link nobody listens to is polled (the port search's receiving timer): announcing its
    // bytes again and again would only keep the event loop busy.
    static const QMetaMethod rx = QMetaMethod::fromSignal(&DeviceLink::rxChar);
    if (m_scheduled || !isSignalConnected(rx)) return;
    m_scheduled = true;
    // Delivered from the event loop, not from inside the peer's own signal, so the handler is
    // free to wait and pump messages.
    const quint64 generation = m_generation;
    m_time.callLater(0, this, [this, generation] { deliver(generation); });
}

void DeviceLink::deliver(quint64 generation) {
    if (generation != m_generation) return;
    m_scheduled = false;
    if (m_inHandler || !Active()) return;
    const int count = BytesWaiting();
    if (count <= 0) return;

    struct HandlerScope {
        DeviceLink* link;
        explicit HandlerScope(DeviceLink* l) : link(l) { link->m_inHandler = true; }
        ~HandlerScope() {
            link->m_inHandler = false;
            // Bytes that came in while the handler ran, or that it left queued: one
            // notification announces them all.
            if (link->Active() && link->BytesWaiting() > 0) link->scheduleDelivery();
        }
    } scope(this);
    ++m_notifications;
    // A silent stop or an error in the handler ends this notification only.
    CommandBoundary::Run([this, count] { emit rxChar(count); });
}
