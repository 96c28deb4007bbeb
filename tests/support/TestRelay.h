#pragma once

// Debian's nats-server run with the shipped relay configuration on 127.0.0.1, under a
// certificate authority made for the test: secure WebSocket and the plain protocol on free
// ports, which a restart keeps.

#include "tests/support/TempDir.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace TestSupport {

// Runs a helper program to its end; its exit status, or -1 when it outlasted the bound.
int RunToEnd(const std::vector<std::string>& arguments, const std::string& output);

class TTestRelay {
public:
    // configFile: the shipped configuration, whose site values the test replaces.
    explicit TTestRelay(const std::string& configFile);
    ~TTestRelay();
    TTestRelay(const TTestRelay&) = delete;
    TTestRelay& operator=(const TTestRelay&) = delete;

    // False when the server did not start (its log says why).
    bool Running() const { return !FPorts.empty(); }
    // The port of "wss" or "nats"; -1 when there is none.
    int Port(const std::string& scheme) const;
    std::string WebSocketUrl() const;
    // The test authority's certificate, which the relay's is signed by.
    std::string AuthorityFile() const { return FDir.File("ca.pem"); }
    const TTempDir& Dir() const { return FDir; }
    std::string Log() const { return FDir.Read("relay.log"); }

    // Gone, as a relay that crashed or lost its network is.
    void Stop();
    // Back on the same ports.
    void Start();
    void Restart();

private:
    void MakeAuthority();
    std::string Configuration(int webSocketPort, int localPort) const;
    void Launch();

    TTempDir FDir;
    std::string FConfigFile;
    pid_t FServer = -1;
    std::string FPorts;
    int FWebSocketPort = -1;
    int FLocalPort = -1;
};

} // namespace TestSupport
