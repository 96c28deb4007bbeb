/*
 * Runs the inviting end of a remote session. Invite makes a room code and a TRemoteLink, whose two
 * callbacks drive the rest: Received stores the client's lamp and refreshes its view, Changed
 * leads to ShowLink. When the link comes up, ShowLink snapshots the bar into Mirrored and sends
 * its settings; from then on BarChanged works out its commands from that snapshot and moves it
 * forward.
 */
#include "qthost/InvitePanel.h"

#include "lightbar/Host.h"
#include "qthost/ControlWindow.h"
#include "qthost/QtText.h"
#include "qthost/RemoteLink.h"
#include "remote/RemoteControl.h"
#include "remote/RoomCode.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {} // namespace

struct TInvitePanel::TImpl {
    TRelaySettings Relay;
    std::optional<TRoomCode> Code;
    std::unique_ptr<TRemoteLink> Link;
    // The state ShowLink last handled, kept so that it can tell a change to Up from a repeated Up.
    TLinkState Shown = TLinkState::Joining;
    // The therapist's bar as the client was last told it.
    TControlState Mirrored;
    // Empty from each new invitation until that client's first report; the view then gets a
    // default state.
    std::optional<TClientLamp> ClientLamp;
    // The client's lamp steps on its own time: the view looks every tick whether it moved.
    QTimer Follow;
};

// The relay settings are copied, but the bar is held by reference and must outlive the panel.
TInvitePanel::TInvitePanel(const TControl& bar, const TRelaySettings& relay, QWidget* parent)
    : QWidget(parent), FBar(bar), F(std::make_unique<TImpl>())
{
    F->Relay = relay;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    FInvite = new QPushButton(TextOf(TText::ControlInvite), this);
    FInvite->setObjectName(QStringLiteral("invite"));
    FCode = new QLabel(this);
    FCode->setObjectName(QStringLiteral("roomCode"));
    FCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FCopy = new QPushButton(TextOf(TText::ControlCopyCode), this);
    FCopy->setObjectName(QStringLiteral("copyCode"));
    FCopy->setEnabled(false);
    row->addWidget(FInvite);
    row->addWidget(FCode, 1);
    row->addWidget(FCopy);
    layout->addLayout(row);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("clientStatus"));
    FStatus->setWordWrap(true);
    layout->addWidget(FStatus);
    FClientView = new TBarView(
        [this] {
            TControlState state;
            if (!F->ClientLamp)
                return state;
            const TClientLamp& lamp = *F->ClientLamp;
            state.Running = lamp.Running;
            state.LampCount = lamp.Count;
            state.Color = lamp.Color;
            // The lamp's position is worked out on the client's clock: a local time of 100000 with
            // an offset of 5000 asks LampAt for 105000. Until an offset is known, 0 stands in.
            const std::int64_t clientNow = TRemoteLink::Now() + (F->Link ? F->Link->ClockOffset().value_or(0) : 0);
            state.LitLamp = LampAt(lamp, clientNow);
            return state;
        },
        this);
    FClientView->setObjectName(QStringLiteral("clientView"));
    FClientView->hide();
    layout->addWidget(FClientView);
    // Qt's default coarse timer may be off by about 5 percent, which would make the steps uneven.
    // The timer is started only by TakeClientLamp.
    F->Follow.setTimerType(Qt::PreciseTimer);
    F->Follow.setInterval(TickMilliseconds);
    F->Follow.callOnTimeout([this] { FClientView->LampMoved(); });
    connect(FInvite, &QPushButton::clicked, this, [this] { Invite(); });
    connect(FCopy, &QPushButton::clicked, this, [this] {
        if (F->Code)
            QGuiApplication::clipboard()->setText(QString::fromStdString(F->Code->Display()));
    });
}

// Defined here because unique_ptr needs the complete TImpl to delete it.
TInvitePanel::~TInvitePanel() = default;

// A new invitation ends the last one: its code is never used again.
void TInvitePanel::Invite()
{
    // The link goes together with its callbacks, so a late report from the previous client cannot
    // bring the hidden view back.
    F->Link.reset();
    F->ClientLamp.reset();
    F->Follow.stop();
    FClientView->hide();
    if (!F->Relay.Relay) {
        FStatus->setText(TextOf(TText::RemoteNoRelay));
        return;
    }
    F->Code = TRoomCode::Generate();
    // If this stayed Up from the last session, the new client's first Up would not count as a
    // change and it would get no settings.
    F->Shown = TLinkState::Joining;
    F->Link = std::make_unique<TRemoteLink>(TRole::Therapist, *F->Code, F->Relay);
    F->Link->Received = [this](const TRemoteMessage& message) {
        if (const auto* lamp = std::get_if<TClientLamp>(&message)) {
            F->ClientLamp = *lamp;
            TakeClientLamp();
        }
    };
    F->Link->Changed = [this] { ShowLink(); };
    FCode->setText(TextOf(TText::ControlCode, {{"code", F->Code->Display()}}));
    FCopy->setEnabled(true);
    ShowLink();
}

// F->Link must be set: it is dereferenced unchecked. Invite calls this only after creating the
// link, and otherwise the link itself does.
void TInvitePanel::ShowLink()
{
    TRemoteLink& link = *F->Link;
    const TLinkState state = link.State();
    // Only the step into Up sends the settings; further calls while Up just refresh the status
    // text. Shown is therefore updated after this test.
    if (state == TLinkState::Up && F->Shown != TLinkState::Up) {
        // A client heard for the first time, or again: it takes the therapist's settings.
        F->Mirrored = FBar.ControlState();
        for (const TRemoteMessage& command : SettingsCommands(F->Mirrored))
            link.Send(command);
    }
    F->Shown = state;
    switch (state) {
    case TLinkState::Up: {
        const std::optional<std::int64_t> roundTrip = link.RoundTrip();
        // Whole-number division drops the fraction, so 42700 shows as 42; an ellipsis stands in
        // until a round trip is measured.
        const std::string ms = roundTrip ? std::to_string(*roundTrip / 1000) : std::string("…");
        FStatus->setText(TextOf(TText::ControlClientUp, {{"ms", ms}}));
        break;
    }
    case TLinkState::Down: FStatus->setText(TextOf(TText::ControlClientDown)); break;
    case TLinkState::Failed:
        FStatus->setText(TextOf(TText::ControlClientFailed));
        FCode->clear();
        FCopy->setEnabled(false);
        break;
    case TLinkState::Joining:
        FStatus->setText(
            TextOf(link.Reach() == TRelayReach::Unreachable ? TText::LinkUnreachable : TText::ControlClientWaiting));
        break;
    }
}

// A standing lamp needs only the one repaint requested here, so the timer runs just while the
// client's lamp does.
void TInvitePanel::TakeClientLamp()
{
    FClientView->show();
    FClientView->update();
    if (F->ClientLamp->Running)
        F->Follow.start();
    else
        F->Follow.stop();
}

// Changes made while the link is not Up are dropped, not queued; ShowLink takes a fresh snapshot
// when it comes up.
void TInvitePanel::BarChanged(TControlChanges changes)
{
    if (!F->Link || F->Link->State() != TLinkState::Up
        || !(Has(changes, TControlChange::Run) || Has(changes, TControlChange::Settings)))
        return;
    const TControlState now = FBar.ControlState();
    for (const TRemoteMessage& command : MirrorCommands(F->Mirrored, now))
        F->Link->Send(command);
    // Moved forward only after the commands are worked out, as they depend on the old value.
    F->Mirrored = now;
}
