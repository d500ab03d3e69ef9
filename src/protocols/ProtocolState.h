#pragma once

#include <QList>
#include <QString>

// One protocol collected for the protocol report.
struct SelectedProtocol {
    QString ProtocolName;
    QString ProtocolVits;

    friend bool operator==(const SelectedProtocol&, const SelectedProtocol&) = default;
};

// The protocol report prints this many positions; the finder collects no more.
inline constexpr int MaxSelectedProtocols = 10;

// The protocols collected in the finder, in the order of its "Selected Protocols" list;
// the protocol report reads them.
struct ProtocolState {
    QList<SelectedProtocol> ProtocolSelection;

    void clearProtocols() { ProtocolSelection.clear(); }
};
