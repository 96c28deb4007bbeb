#pragma once

// The therapist's side of a remote session, in the control window: "Invite a client" makes a
// room code and shows it, then the client's link (up or down, round trip) and the client's bar
// as the client shows it, drawn on the client's time. Whatever the therapist's bar does from
// then on (the window's controls, the bar's keys and menu) is sent to the client as commands:
// the therapist's own bar keeps running beside it as before.

#include "lightbar/Control.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class TBarView;
struct TRelaySettings;

class TInvitePanel : public QWidget {
public:
    TInvitePanel(const TControl& bar, const TRelaySettings& relay, QWidget* parent);
    ~TInvitePanel() override;
    TInvitePanel(const TInvitePanel&) = delete;
    TInvitePanel& operator=(const TInvitePanel&) = delete;

    // From the control window's observer call, with every change of the therapist's bar.
    void BarChanged(TControlChanges changes);

private:
    struct TImpl;
    void Invite();
    void ShowLink();
    void TakeClientLamp();

    const TControl& FBar;
    std::unique_ptr<TImpl> F;
    QPushButton* FInvite = nullptr;
    QLabel* FCode = nullptr;
    QPushButton* FCopy = nullptr;
    QLabel* FStatus = nullptr;
    TBarView* FClientView = nullptr;
};
