#pragma once

// The client's side of a remote session: the bar follows the therapist's commands from the
// relay, reports its lamp back, stops at the end of its pass when the link is lost, and shows
// the link's state in a small mark in the bottom-left corner, away from the bar and drawn only
// when that state changes. The bar's own keys and menu keep working throughout (Ctrl+S stops,
// Ctrl+Q leaves).

#include <memory>
#include <string>

class TControl;
class TLightBarWindow;
class TRoomCode;
struct TRelaySettings;

class TJoinedClient {
public:
    // The bar window must be open.
    TJoinedClient(TLightBarWindow& bar, TControl& control, const TRoomCode& code, const TRelaySettings& relay);
    ~TJoinedClient();
    TJoinedClient(const TJoinedClient&) = delete;
    TJoinedClient& operator=(const TJoinedClient&) = delete;

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

// "" when the user gave up; the code as typed otherwise. Asked in a small box before the bar opens.
std::string AskRoomCode();
