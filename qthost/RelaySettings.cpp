/*
 * Settles the relay address from the argument or the settings file, then parses it and loads the
 * extra certificates.
 */
#include "qthost/RelaySettings.h"

#include "toolkit/IniFile.h"

TRelaySettings ReadRelaySettings(const std::string& settingsFileName, const std::string& relayArgument)
{
    TRelaySettings settings;
    std::string relay = relayArgument;
    std::string authority;
    if (!settingsFileName.empty()) {
        const TIniFile file(settingsFileName);
        if (relay.empty())
            relay = file.ReadString("Session", "Relay").value_or("");
        // The argument replaces only the address: the authority still comes from the file, and
        // without a file name Authorities stays empty.
        authority = file.ReadString("Session", "RelayAuthority").value_or("");
    }
    if (!relay.empty())
        settings.Relay = ParseRelayUrl(relay);
    if (!authority.empty())
        settings.Authorities = QSslCertificate::fromPath(QString::fromStdString(authority));
    return settings;
}
