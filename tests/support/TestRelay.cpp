/*
 * Runs a real nats-server for a test, with certificates made by openssl in a temporary directory.
 * The constructor makes the certificates, writes the configuration, starts the server and then
 * reads the ports it chose from the ports file. Those two numbers are kept and written into the
 * configuration of later starts, while the ports text itself lives only as long as the server and
 * so also tells whether it is up.
 */
#include "tests/support/TestRelay.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TextFile.h"
#include "tests/support/Wait.h"

#include <sys/wait.h>

#include <regex>
#include <stdexcept>

namespace TestSupport {

int RunToEnd(const std::vector<std::string>& arguments, const std::string& output)
{
    const pid_t pid = SpawnChild(
        {.Arguments = arguments, .Environment = InheritedEnvironment(), .OutputFile = output, .InheritedFd = -1});
    int status = -1;
    // With WNOHANG waitpid returns 0 while the child runs, so the poll goes on until it returns
    // the pid and has filled in the status.
    const bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60s);
    if (!ended) {
        StopChild(pid);
        return -1;
    }
    // A program ended by a signal has no exit status and also gives -1, so only 0 means success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TTestRelay::TTestRelay(const std::string& configFile) : FConfigFile(configFile)
{
    // The certificates must exist before the start, because the configuration names their files.
    // The ports can only be read after it: this first start asks for free ones.
    MakeAuthority();
    Start();
    FWebSocketPort = Port("wss");
    FLocalPort = Port("nats");
}

TTestRelay::~TTestRelay()
{
    Stop();
}

// A certificate authority, and a relay certificate it signed for 127.0.0.1.
void TTestRelay::MakeAuthority()
{
    const std::string log = FDir.File("openssl.log");
    const std::vector<std::string> curve = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"};
    // Puts the key options shared by both certificate requests between the subcommand and the
    // options of that request.
    auto request = [&](std::vector<std::string> head, std::vector<std::string> tail) {
        head.insert(head.end(), curve.begin(), curve.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    FDir.Write("relay.ext", "subjectAltName=IP:127.0.0.1\n");
    // The steps build on each other: the last one signs relay.csr with ca.key, so the chain stops
    // at the first failure.
    const bool made = RunToEnd(request({"openssl", "req", "-x509"},
                                       {"-keyout", FDir.File("ca.key"), "-out", FDir.File("ca.pem"), "-days", "2",
                                        "-subj", "/CN=Vislamp test authority"}),
                               log)
            == 0
        && RunToEnd(
               request({"openssl", "req"},
                       {"-keyout", FDir.File("relay.key"), "-out", FDir.File("relay.csr"), "-subj", "/CN=127.0.0.1"}),
               log)
            == 0
        && RunToEnd({"openssl", "x509", "-req", "-in", FDir.File("relay.csr"), "-CA", FDir.File("ca.pem"), "-CAkey",
                     FDir.File("ca.key"), "-CAcreateserial", "-out", FDir.File("relay.pem"), "-days", "2", "-extfile",
                     FDir.File("relay.ext")},
                    log)
            == 0;
    if (!made)
        throw std::runtime_error("openssl could not make the test authority:\n" + FDir.Read("openssl.log"));
}

// The shipped file with only its site values replaced: local ports (-1: any free one) and the
// test's files.
std::string TTestRelay::Configuration(int webSocketPort, int localPort) const
{
    std::string config = ReadTextFile(FConfigFile).value_or("");
    const std::pair<const char*, std::string> siteValues[] = {
        {"RELAY_WEBSOCKET", "127.0.0.1:" + std::to_string(webSocketPort)},
        {"RELAY_LOCAL", "127.0.0.1:" + std::to_string(localPort)},
        {"RELAY_CERT", FDir.File("relay.pem")},
        {"RELAY_KEY", FDir.File("relay.key")}};
    for (const auto& [name, value] : siteValues) {
        const std::regex line("^" + std::string(name) + ":.*$", std::regex::multiline);
        if (!std::regex_search(config, line))
            throw std::runtime_error(std::string("the relay configuration no longer sets ") + name);
        config = std::regex_replace(config, line, std::string(name) + ": \"" + value + "\"");
    }
    return config;
}

void TTestRelay::Start()
{
    // A second start while a server is held does nothing, so its pid is not lost.
    if (FServer > 0)
        return;
    FDir.Write("relay.conf", Configuration(FWebSocketPort, FLocalPort));
    FServer = SpawnChild({.Arguments = {"nats-server", "-c", FDir.File("relay.conf"), "--ports_file_dir", FDir.Path()},
                          .Environment = InheritedEnvironment(),
                          .OutputFile = FDir.File("relay.log"),
                          .InheritedFd = -1});
    // The server puts its own pid in the file name: pid 4321 writes nats-server_4321.ports, so a
    // file left by an earlier server is not taken for this one.
    const std::string portsFile = "nats-server_" + std::to_string(FServer) + ".ports";
    // The outcome is not checked here: when no ports file appears in time, the text read below is
    // empty and Running() says false.
    WaitUntil([&] { return FDir.Read(portsFile).find("wss") != std::string::npos; }, 30s);
    FPorts = FDir.Read(portsFile);
}

void TTestRelay::Stop()
{
    if (FServer <= 0)
        return;
    StopChild(FServer);
    // Resetting the pid lets Start() launch again; the port numbers stay, so clients find the
    // relay where it was.
    FServer = -1;
    FPorts.clear();
}

void TTestRelay::Restart()
{
    Stop();
    Start();
}

int TTestRelay::Port(const std::string& scheme) const
{
    std::smatch match;
    const std::regex url(scheme + "://127\\.0\\.0\\.1:([0-9]+)");
    return std::regex_search(FPorts, match, url) ? std::stoi(match[1]) : -1;
}

std::string TTestRelay::WebSocketUrl() const
{
    return "wss://127.0.0.1:" + std::to_string(FWebSocketPort) + "/";
}

} // namespace TestSupport
