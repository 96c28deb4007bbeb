#pragma once

// Where the relay of remote sessions is, and whom to trust for its certificate beside the
// system: a clinic may run its relay under its own certificate authority.

#include "remote/RelayUrl.h"

#include <QList>
#include <QSslCertificate>

#include <optional>
#include <string>

struct TRelaySettings {
    std::optional<TRelayUrl> Relay;
    QList<QSslCertificate> Authorities;
};

// Reads [Session] Relay (wss://...) and RelayAuthority (a PEM file of certificates), never
// writing them; relayArgument ("" for none) wins over the file. A relay that is no secure
// WebSocket address is none.
TRelaySettings ReadRelaySettings(const std::string& settingsFileName, const std::string& relayArgument);
